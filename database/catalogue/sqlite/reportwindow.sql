-- The bank movement report window on SQLite: company list, validation of the code fields,
-- lookups. to_char(n,'09') is written out: a blank for the sign (or "-"), two digits; a
-- number that does not fit the picture prints as "###".

-- @name RResumoEmpenhoBancario.Q_Empresa
select codigo_empresa,
       '(' || CASE WHEN codigo_empresa >= 100 OR codigo_empresa <= -100 THEN '###'
                   WHEN codigo_empresa < 0 THEN '-' || printf('%02d', -codigo_empresa)
                   ELSE ' ' || printf('%02d', codigo_empresa) END || ') ' || razao_social AS razao_social
  from korva_fis.empresa
 where codigo_empresa in (select codigo_empresa from korva.empresas_permitidas)
union
select 0 AS codigo_empresa, '<Todas>' AS razao_social
order by 2

-- @name RResumoEmpenhoBancario.NumEdit3Exit.chave
SELECT CC.SEQUENCIAL_CONTA_CORRENTE, CC.NUMERO_CONTA, CC.NOME
  FROM KORVA_FIN.CONTA_CORRENTE CC
 WHERE (:CONTAS_ATIVAS = 0 OR CC.ATIVA = 'S')
AND CC.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE

-- @name RResumoEmpenhoBancario.NumEdit3Exit.numero
SELECT CC.SEQUENCIAL_CONTA_CORRENTE, CC.NUMERO_CONTA, CC.NOME
  FROM KORVA_FIN.CONTA_CORRENTE CC
 WHERE (:CONTAS_ATIVAS = 0 OR CC.ATIVA = 'S')
AND CC.NUMERO_CONTA = :NUMERO_CONTA
AND CC.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN CC.CODIGO_EMPRESA ELSE :CODIGO_EMPRESA END

-- @name RResumoEmpenhoBancario.NumEdit2Exit
Select ativo, tipo_empenho_financeiro, codigo_grupo_empenho, descricao from korva_ger.empenho 
 Where codigo_empenho = :codigo_empenho 

-- @name RResumoEmpenhoBancario.SpeedButton2
SELECT CC.rowid AS ROWID, CC.NUMERO_CONTA AS "Número Conta", CC.NOME AS "Nome Conta", A.CODIGO_BANCO AS "Código Banco"
  FROM KORVA_FIN.CONTA_CORRENTE CC, KORVA_FIN.AGENCIA A
 WHERE CC.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA

-- @name RResumoEmpenhoBancario.SpeedButton8
select descricao AS "Descrição", codigo_grupo_empenho AS "Código" from KORVA_GER.grupo_empenho

-- @name RResumoEmpenhoBancario.SpeedButton1
select descricao AS "Descrição", codigo_empenho AS "Código" from KORVA_GER.empenho
 where ativo = 1 and tipo_empenho_financeiro = 1

-- @name RResumoEmpenhoBancario.btnObjetoCusto
select descricao AS "Descrição", codigo_objeto_custo AS "Código" from KORVA_GER.objeto_custo
 where ativo = 1
