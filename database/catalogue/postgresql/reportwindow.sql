-- The bank movement report window on PostgreSQL: company list, validation of the code
-- fields, lookups. to_char(n,'09') gives the blank for the sign here too; a number that does
-- not fit the picture prints as "###" as on the original engine (PostgreSQL would write
-- " ##"). The list is sorted by character codes, as the original engine sorts it.

-- @name RResumoEmpenhoBancario.Q_Empresa
select codigo_empresa, razao_social from (
select codigo_empresa,
       '(' || CASE WHEN abs(codigo_empresa) >= 100 THEN '###' ELSE to_char(codigo_empresa, '09') END
           || ') ' || razao_social AS razao_social
  from korva_fis.empresa
 where codigo_empresa in (select codigo_empresa from korva.empresas_permitidas)
union
select 0 AS codigo_empresa, '<Todas>' AS razao_social
) AS empresas
order by razao_social COLLATE "C"

-- @name RResumoEmpenhoBancario.NumEdit3Exit.chave
SELECT CC.SEQUENCIAL_CONTA_CORRENTE, CC.NUMERO_CONTA, CC.NOME
  FROM KORVA_FIN.CONTA_CORRENTE CC
 WHERE (CAST(:CONTAS_ATIVAS AS integer) = 0 OR CC.ATIVA = 'S')
AND CC.SEQUENCIAL_CONTA_CORRENTE = CAST(:SEQUENCIAL_CONTA_CORRENTE AS numeric)

-- @name RResumoEmpenhoBancario.NumEdit3Exit.numero
SELECT CC.SEQUENCIAL_CONTA_CORRENTE, CC.NUMERO_CONTA, CC.NOME
  FROM KORVA_FIN.CONTA_CORRENTE CC
 WHERE (CAST(:CONTAS_ATIVAS AS integer) = 0 OR CC.ATIVA = 'S')
AND CC.NUMERO_CONTA = CAST(:NUMERO_CONTA AS numeric)
AND CC.CODIGO_EMPRESA = CASE WHEN CAST(:CODIGO_EMPRESA AS numeric) = 0 THEN CC.CODIGO_EMPRESA
                             ELSE CAST(:CODIGO_EMPRESA AS numeric) END

-- @name RResumoEmpenhoBancario.NumEdit2Exit
Select ativo, tipo_empenho_financeiro, codigo_grupo_empenho, descricao from korva_ger.empenho 
 Where codigo_empenho = CAST(:codigo_empenho AS numeric) 

-- @name RResumoEmpenhoBancario.SpeedButton2
SELECT CAST(CC.ctid AS text) AS ROWID, CC.NUMERO_CONTA AS "Número Conta", CC.NOME AS "Nome Conta",
       A.CODIGO_BANCO AS "Código Banco"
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
