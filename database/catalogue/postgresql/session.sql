-- Session, data module and shared routines on PostgreSQL. The host's packages are
-- functions in the schemas; the session's company lives in the setting korva.empresa.

-- @name LeParametrosSessao.select
select * from korva.korva_session where name like '*BDE*%' order by n_value

-- @name LeParametrosSessao.delete
delete from korva.korva_session where name like '*BDE*%'

-- @name Database1AfterConnect.role
SELECT korva.habilita_papel(CAST(:senha AS text))

-- @name Database1AfterConnect.nls
SELECT korva.inicia_sessao(), korva.set_nls_parameters()

-- A connection of the library's own starts its session as the host starts one (rows that an
-- earlier connection with the same process id left are forgotten) and reads dates day first.

-- @name SetEmpresa
SELECT korva.pkg_korva_set_empresa(CAST(:empresa AS numeric))

-- @name GetNomeEmpresa
select RAZAO_SOCIAL AS NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa = CAST(:empresa AS numeric)

-- @name GetLogotipoEmpresa
SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA
 WHERE CODIGO_EMPRESA = korva.pkg_korva_get_empresa()

-- @name GetUsuario
select current_user AS "USER"

-- @name GetEmpresa
select korva.pkg_korva_get_empresa() AS EMPRESA

-- @name GetDataHoraServidor
SELECT korva.sysdate() AS "Data"

-- @name LimpaClausulaIn
DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = CAST(:Chave AS integer)

-- @name GravaClausulaIn.numero
INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , 
NUMERO ) 
VALUES ( CAST(:CHAVE AS integer) , CAST(CAST(:DADOS AS text) AS numeric) )

-- @name GravaClausulaIn.data
INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , 
DATA )
VALUES ( CAST(:CHAVE AS integer) , CAST(CAST(:DADOS AS text) AS timestamp) )

-- @name GravaClausulaIn.caracter
INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , 
CARACTER ) 
VALUES ( CAST(:CHAVE AS integer) , CAST(:DADOS AS text) )
