-- The bank movement report window: its company list, the validation of its code fields and
-- the lookups behind them (the original engine's SQL). The lookups' optional conditions are
-- appended by the window as further lines.

-- @name RResumoEmpenhoBancario.Q_Empresa
select codigo_empresa, '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social
  from korva_fis.empresa
 where codigo_empresa in (select codigo_empresa from korva.empresas_permitidas)
union
select 0 codigo_empresa, '<Todas>' razao_social from dual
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
AND CC.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA, 0, CC.CODIGO_EMPRESA, :CODIGO_EMPRESA)

-- @name RResumoEmpenhoBancario.NumEdit2Exit
Select ativo, tipo_empenho_financeiro, codigo_grupo_empenho, descricao from korva_ger.empenho 
 Where codigo_empenho = :codigo_empenho 

-- @name RResumoEmpenhoBancario.SpeedButton2
SELECT CC.ROWID, CC.NUMERO_CONTA "Número Conta", CC.NOME "Nome Conta", A.CODIGO_BANCO "Código Banco"
  FROM KORVA_FIN.CONTA_CORRENTE CC, KORVA_FIN.AGENCIA A
 WHERE CC.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA

-- @name RResumoEmpenhoBancario.SpeedButton8
select descricao "Descrição", codigo_grupo_empenho "Código" from KORVA_GER.grupo_empenho

-- @name RResumoEmpenhoBancario.SpeedButton1
select descricao "Descrição", codigo_empenho "Código" from KORVA_GER.empenho
 where ativo = 1 and tipo_empenho_financeiro = 1

-- @name RResumoEmpenhoBancario.btnObjetoCusto
select descricao "Descrição", codigo_objeto_custo "Código" from KORVA_GER.objeto_custo
 where ativo = 1
