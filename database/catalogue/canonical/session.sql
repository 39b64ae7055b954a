-- Session, data module and shared routines, as the original engine reads them.

-- @name LeParametrosSessao.select
select * from korva.korva_session where name like '*BDE*%' order by n_value

-- @name LeParametrosSessao.delete
delete korva.korva_session where name like '*BDE*%'

-- @name Database1AfterConnect.role
SET ROLE KORVA_USER IDENTIFIED BY :senha

-- @name Database1AfterConnect.nls
BEGIN KORVA.SET_NLS_PARAMETERS; END;

-- @name SetEmpresa
BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;

-- @name GetNomeEmpresa
select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa

-- @name GetLogotipoEmpresa
SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA
 WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA

-- @name GetUsuario
select user "USER" from dual

-- @name GetEmpresa
select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual

-- @name GetDataHoraServidor
SELECT SYSDATE "Data" FROM DUAL

-- @name LimpaClausulaIn
DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave

-- @name GravaClausulaIn.numero
INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , 
NUMERO ) 
VALUES ( :CHAVE , :DADOS )

-- @name GravaClausulaIn.data
INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , 
DATA )
VALUES ( :CHAVE , :DADOS )

-- @name GravaClausulaIn.caracter
INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , 
CARACTER ) 
VALUES ( :CHAVE , :DADOS )
