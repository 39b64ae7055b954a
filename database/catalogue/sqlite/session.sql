-- Session, data module and shared routines on SQLite. The host keeps the session's state in
-- temporary objects of its connection (temp.korva_sessao, temp.clausula_in,
-- temp.inconsistencia_pendente); a direct connect creates them in the session set-up.

-- @name LeParametrosSessao.select
select * from korva.korva_session where name like '*BDE*%' order by n_value

-- @name LeParametrosSessao.delete
delete from korva.korva_session where name like '*BDE*%'

-- @name Database1AfterConnect.role
SELECT 1

-- @name Database1AfterConnect.nls
CREATE TEMP TABLE IF NOT EXISTS korva_sessao (empresa INTEGER, usuario TEXT, relogio TIMESTAMP);
INSERT INTO temp.korva_sessao (empresa, usuario, relogio)
  SELECT 0, :usuario, NULL WHERE NOT EXISTS (SELECT 1 FROM temp.korva_sessao);
CREATE TEMP TABLE IF NOT EXISTS clausula_in (chave INTEGER, numero NUMERIC, data TIMESTAMP, caracter TEXT);
CREATE INDEX IF NOT EXISTS temp.clausula_in_chave_ix ON clausula_in (chave, numero);
CREATE TEMP TABLE IF NOT EXISTS inconsistencia_pendente AS
  SELECT * FROM korva_fis.inconsistencia_contabilizacao WHERE 0

-- @name SetEmpresa
UPDATE temp.korva_sessao SET empresa = :empresa

-- @name GetNomeEmpresa
select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa

-- @name GetLogotipoEmpresa
SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA
 WHERE CODIGO_EMPRESA = (SELECT empresa FROM temp.korva_sessao)

-- @name GetUsuario
select (SELECT usuario FROM temp.korva_sessao) "USER"

-- @name GetEmpresa
select (SELECT empresa FROM temp.korva_sessao) EMPRESA

-- @name GetDataHoraServidor
SELECT (SELECT COALESCE(relogio, datetime('now','localtime')) FROM temp.korva_sessao) "Data"

-- @name LimpaClausulaIn
DELETE FROM temp.clausula_in WHERE CHAVE = :Chave

-- @name GravaClausulaIn.numero
INSERT INTO temp.clausula_in ( CHAVE , 
NUMERO ) 
VALUES ( :CHAVE , CAST(:DADOS AS NUMERIC) )

-- @name GravaClausulaIn.data
INSERT INTO temp.clausula_in ( CHAVE , 
DATA )
VALUES ( :CHAVE , :DADOS )

-- @name GravaClausulaIn.caracter
INSERT INTO temp.clausula_in ( CHAVE , 
CARACTER ) 
VALUES ( :CHAVE , :DADOS )
