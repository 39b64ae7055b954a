-- Demo data of the host's database, the same on both engines (plain INSERTs that SQLite and
-- PostgreSQL both read). The companies' logos, a description with line breaks and a very
-- long one are added by the loader, which binds them as values.
--
-- Period covered: October and November 2026. What the rows are there to show:
--   companies 1 and 2 permitted, 3 not; logos on 1 and 3, none on 2;
--   account number 12345 in companies 1 and 2, number 67890 twice in company 1 (two agencies);
--   inactive accounts 3 (company 1) and 7 (company 2);
--   ledger accounts inactive (204), not financial (205), both (206), without group (601);
--   cost object 4 inactive;
--   movements of every source of the report: plain bank entries (1-18), payments (20-25) with
--   titles of two cost rows (NF-1001), one (NF-2002, NF-5005), none (NF-3003), a half-cent
--   proration (NF-4004: 100.01 paid on a title of 200.00 split 100.00 / 100.00, each share
--   50.005, rounded 50.01), surcharges and discounts (NF-2002, NF-3003, NF-5005), a payment
--   reversal (25 reversed, 26 generated), receipts with surcharges and discounts (30-33),
--   unidentified credits (40 identified, 41 not), post-dated cheque settlements (50, 51),
--   transfers by each history flag and by counterpart movement (60-64); a demonstrative
--   movement (7), a zero amount (9), a movement at 18:00 on the period's last day (16);
--   a movement without origin whose ledger account (999) and cost object (99) have no row
--   behind them (19); a title whose only cost row has no value (NF-7007, paid by 27).

INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj) VALUES
(1, 'Korva Comércio de Alimentos Ltda', 'Korva Alimentos', '12.345.678/0001-90'),
(2, 'Distribuidora Ávila & Irmãos S.A.', 'Ávila Distribuidora', '98.765.432/0001-10'),
(3, 'Indústria Éxito do Brasil Ltda', 'Éxito', '11.222.333/0001-44');

INSERT INTO korva.empresas_permitidas (codigo_empresa) VALUES (1), (2);

INSERT INTO korva_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia, nome) VALUES
(1, 1, '1234-5', 'Centro'),
(2, 237, '0456-7', 'Avenida Paulista'),
(3, 341, '7890', 'Matriz'),
(4, 104, '0012', 'Praça da Sé');

INSERT INTO korva_fin.conta_corrente
  (sequencial_conta_corrente, codigo_empresa, sequencial_agencia, numero_conta, nome, ativa) VALUES
(1, 1, 1, 12345, 'Banco do Brasil - Movimento', 'S'),
(2, 1, 2, 67890, 'Bradesco - Cobrança', 'S'),
(3, 1, 3, 55555, 'Itaú - Conta Antiga', 'N'),
(4, 2, 3, 12345, 'Itaú - Movimento', 'S'),
(5, 2, 4, 24680, 'Caixa - Aplicações', 'S'),
(6, 3, 1, 13579, 'Banco do Brasil - Fábrica', 'S'),
(7, 2, 2, 11111, 'Bradesco - Encerrada', 'N'),
(8, 1, 3, 67890, 'Itaú - Cobrança', 'S');

INSERT INTO korva_ger.grupo_empenho (codigo_grupo_empenho, descricao) VALUES
(1, 'Receitas Operacionais'),
(2, 'Despesas Administrativas'),
(3, 'Despesas Financeiras'),
(4, 'Receitas Financeiras'),
(5, 'Impostos e Taxas');

INSERT INTO korva_ger.empenho
  (codigo_empenho, descricao, ativo, tipo_empenho_financeiro, codigo_grupo_empenho) VALUES
(101, 'Vendas de Mercadorias', 1, 1, 1),
(102, 'Prestação de Serviços', 1, 1, 1),
(201, 'Aluguéis', 1, 1, 2),
(202, 'Energia Elétrica', 1, 1, 2),
(203, 'Material de Escritório', 1, 1, 2),
(204, 'Telefonia', 0, 1, 2),
(205, 'Viagens e Estadas', 1, 0, 2),
(206, 'Consultoria Externa', 0, 0, 2),
(207, 'Serviços de Terceiros', 1, 1, 2),
(301, 'Juros Pagos', 1, 1, 3),
(302, 'Tarifas Bancárias', 1, 1, 3),
(303, 'Multas Pagas', 1, 1, 3),
(304, 'Descontos Concedidos', 1, 1, 3),
(401, 'Juros Recebidos', 1, 1, 4),
(402, 'Descontos Obtidos', 1, 1, 4),
(403, 'Rendimentos de Aplicações', 1, 1, 4),
(501, 'ISS a Recolher', 1, 1, 5),
(601, 'Adiantamentos Diversos', 1, 1, NULL);

INSERT INTO korva_fis.conta_contabil (codigo_conta_contabil, descricao, conta) VALUES
(1001, 'Juros Passivos', 301),
(1002, 'Multas Passivas', 303),
(1003, 'Descontos Obtidos', 402),
(1004, 'Juros Ativos', 401),
(1005, 'Descontos Concedidos', 304),
(1006, 'Tarifas Bancárias', 302);

INSERT INTO korva_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES
(1, 'Administração', 1),
(2, 'Comercial', 1),
(3, 'Produção', 1),
(4, 'Projeto Encerrado', 0),
(5, 'Logística', 1);

INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social) VALUES
(1, 'Imobiliária Central Ltda'),
(2, 'Companhia Energética Estadual'),
(3, 'Papelaria Moderna ME'),
(4, 'Consultoria Ágil S/S'),
(5, 'Transportes Rápido Sul Ltda');

INSERT INTO korva_fin.cliente (codigo_cliente, razao_social) VALUES
(1, 'Mercado Bom Preço Ltda'),
(2, 'Supermercados União S.A.'),
(3, 'Padaria São João ME'),
(4, 'Cantina D''Ávila Ltda'),
(5, 'Restaurante Sabor & Arte');

INSERT INTO korva_fin.historico_bancario
  (codigo_historico_bancario, descricao, transferencia, transferencia_automatica, gera_movimento_contrapartida) VALUES
(1, 'Depósito', 0, 0, 0),
(2, 'Tarifa Bancária', 0, 0, 0),
(3, 'Pagamento de Título', 0, 0, 0),
(4, 'Recebimento de Título', 0, 0, 0),
(5, 'Transferência entre Contas', 1, 0, 0),
(6, 'Transferência Automática', 0, 1, 0),
(7, 'Aplicação Financeira', 0, 0, 1),
(8, 'Crédito não Identificado', 0, 0, 0),
(9, 'Liquidação de Cheque Pré-datado', 0, 0, 0),
(10, 'Estorno de Pagamento', 0, 0, 0),
(11, 'Previsão de Recebimento', 0, 0, 0),
(12, 'Resgate de Aplicação', 0, 0, 0),
(13, 'Saque', 0, 0, 0),
(14, 'Rendimento', 0, 0, 0);

INSERT INTO korva_fin.especie_movimento (codigo_especie_movimento, descricao, tipo) VALUES
(1, 'Depósito', 'C'),
(2, 'Saque', 'D'),
(3, 'Tarifa', 'D'),
(4, 'Pagamento', 'D'),
(5, 'Recebimento', 'C'),
(6, 'Transferência - Saída', 'D'),
(7, 'Transferência - Entrada', 'C'),
(8, 'Estorno de Pagamento', 'C'),
(9, 'Previsão', 'M'),
(10, 'Compensação de Cheque', 'C'),
(11, 'Rendimento', 'C');

INSERT INTO korva_fin.movimento_bancario
  (sequencial_movimento_bancario, sequencial_conta_corrente, codigo_empresa, codigo_especie_movimento,
   codigo_historico, origem, documento, complemento, data, valor, codigo_empenho, codigo_objeto_custo,
   id_movimento_contrapartida) VALUES
-- plain bank entries
(1, 1, 1, 1, 1, 'B', 'DEP-0001', 'Depósito em dinheiro da loja', '2026-10-05 09:30:00', 5000.00, 101, 2, NULL),
(2, 1, 1, 3, 2, 'B', 'TAR-1031', 'Tarifa de manutenção de conta', '2026-10-31 18:00:00', 45.90, 302, NULL, NULL),
(3, 2, 1, 2, 13, 'C', 'SAQ-0003', 'Saque para o caixa', '2026-10-10 11:00:00', 300.00, 203, 1, NULL),
(4, 4, 2, 1, 1, 'B', 'DEP-0004', 'Depósito de vendas da filial', '2026-10-15 14:00:00', 1200.00, 102, 5, NULL),
(5, 3, 1, 3, 2, 'B', 'TAR-0005', 'Tarifa da conta antiga', '2026-10-20 10:00:00', 12.00, 302, NULL, NULL),
(6, 6, 3, 1, 1, 'B', 'DEP-0006', 'Depósito da fábrica', '2026-10-01 08:00:00', 8000.00, 101, 3, NULL),
(7, 1, 1, 9, 11, 'B', 'PRV-0007', 'Previsão de recebimento de vendas', '2026-11-20 00:00:00', 10000.00, 101, 2, NULL),
(8, 1, 1, 11, 14, 'A', 'REN-0008', 'Rendimento automático', '2026-11-02 06:00:00', 80.00, 403, NULL, NULL),
(9, 1, 1, 1, 1, 'B', 'DEP-0009', 'Depósito devolvido pelo banco', '2026-11-03 10:00:00', 0.00, 101, NULL, NULL),
(10, 1, 1, 1, 1, 'B', 'DEP-0010', 'Depósito com observação', '2026-11-04 15:20:00', 150.00, 102, 1, NULL),
(11, 2, 1, 3, 2, 'B', 'TAR-0011', 'Tarifa de cobrança', '2026-11-05 09:00:00', 23.45, 302, NULL, NULL),
(12, 1, 1, 2, 13, 'B', 'SAQ-0012', 'Saque sem classificação', '2026-11-06 12:00:00', 500.00, NULL, NULL, NULL),
(13, 2, 1, 2, 13, 'B', 'SAQ-0013', 'Adiantamento a funcionário', '2026-11-07 16:00:00', 700.00, 601, 1, NULL),
(14, 1, 1, 2, 13, 'B', 'SAQ-0014', 'Despesa do projeto encerrado', '2026-11-09 10:30:00', 250.00, 207, 4, NULL),
(15, 5, 2, 3, 2, 'B', 'TAR-0015', 'Tarifa de aplicação', '2026-11-10 08:00:00', 9.90, 302, NULL, NULL),
(16, 1, 1, 1, 1, 'B', 'DEP-0016', 'Depósito do último dia do mês', '2026-11-30 18:00:00', 420.00, 101, 2, NULL),
(17, 8, 1, 1, 1, 'B', 'DEP-0017', 'Depósito na conta de cobrança', '2026-11-12 13:00:00', 610.00, 102, 2, NULL),
(18, 7, 2, 3, 2, 'B', 'TAR-0018', 'Tarifa de encerramento', '2026-10-25 09:00:00', 35.00, 302, NULL, NULL),
(19, 1, 1, 1, 1, NULL, 'DEP-0019', 'Depósito de sistema antigo', '2026-11-11 10:00:00', 330.00, 999, 99, NULL),
-- payments of payable titles, and the movement generated by a reversal
(20, 1, 1, 4, 3, 'P', 'NF-1001', NULL, '2026-10-10 10:00:00', 1000.00, NULL, NULL, NULL),
(21, 1, 1, 4, 3, 'P', 'NF-2002', NULL, '2026-10-12 10:00:00', 357.00, NULL, NULL, NULL),
(22, 2, 1, 4, 3, 'P', 'NF-3003', NULL, '2026-10-14 10:00:00', 985.00, NULL, NULL, NULL),
(23, 1, 1, 4, 3, 'P', 'NF-4004', NULL, '2026-10-16 10:00:00', 100.01, NULL, NULL, NULL),
(24, 1, 1, 4, 3, 'P', 'NF-5005', NULL, '2026-11-10 10:00:00', 795.70, NULL, 5, NULL),
(25, 1, 1, 4, 3, 'P', 'NF-6006', NULL, '2026-11-13 10:00:00', 500.00, NULL, NULL, NULL),
(26, 1, 1, 8, 10, 'E', 'NF-6006', 'Estorno do pagamento em duplicidade', '2026-11-16 10:00:00', 500.00, NULL, NULL, NULL),
(27, 2, 1, 4, 3, 'P', 'NF-7007', NULL, '2026-11-17 10:00:00', 300.00, NULL, NULL, NULL),
-- receipts of receivable titles
(30, 2, 1, 5, 4, 'R', 'DP-0001', NULL, '2026-10-20 11:00:00', 1500.00, NULL, NULL, NULL),
(31, 2, 1, 5, 4, 'R', 'DP-0002', NULL, '2026-10-22 11:00:00', 2277.00, NULL, 2, NULL),
(32, 4, 2, 5, 4, 'R', 'DP-0003', NULL, '2026-11-05 11:00:00', 775.00, NULL, NULL, NULL),
(33, 8, 1, 5, 4, 'R', 'DP-0004', NULL, '2026-11-18 11:00:00', 400.00, NULL, NULL, NULL),
-- unidentified credits
(40, 1, 1, 1, 8, 'I', 'CRD-0040', 'Crédito de origem desconhecida', '2026-11-19 09:00:00', 250.00, 101, NULL, NULL),
(41, 4, 2, 1, 8, 'I', 'CRD-0041', 'Crédito a identificar', '2026-11-20 09:00:00', 99.90, NULL, NULL, NULL),
-- post-dated cheque settlements
(50, 2, 1, 10, 9, 'Q', 'CH-000123', NULL, '2026-11-21 10:00:00', 620.00, NULL, NULL, NULL),
(51, 5, 2, 10, 9, 'Q', 'CH-000456', NULL, '2026-11-23 10:00:00', 180.00, NULL, NULL, NULL),
-- transfers: by the history's flags (60-63) and by the counterpart movement alone (64)
(60, 1, 1, 6, 5, 'B', 'TRF-0060', 'Para a conta de cobrança', '2026-10-05 10:00:00', 2000.00, NULL, NULL, NULL),
(61, 2, 1, 7, 5, 'B', 'TRF-0060', 'Da conta de movimento', '2026-10-05 10:00:00', 2000.00, NULL, NULL, 60),
(62, 1, 1, 6, 6, 'B', 'TRF-0062', 'Transferência automática para aplicação', '2026-10-28 07:00:00', 150.00, NULL, NULL, NULL),
(63, 5, 2, 7, 7, 'B', 'APL-0063', 'Aplicação em CDB', '2026-11-03 09:00:00', 3000.00, NULL, NULL, NULL),
(64, 4, 2, 7, 12, 'B', 'RES-0064', 'Resgate de aplicação', '2026-11-25 09:00:00', 1000.00, NULL, NULL, 63);

UPDATE korva_fin.movimento_bancario SET id_movimento_contrapartida = 61 WHERE sequencial_movimento_bancario = 60;

INSERT INTO korva_fin.titulo_pagar
  (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, numero_titulo, valor, observacao, data_emissao, data_vencimento) VALUES
(1, 1, 1, 'NF-1001', 1000.00, 'Aluguel de outubro', '2026-10-01 00:00:00', '2026-10-10 00:00:00'),
(2, 1, 2, 'NF-2002', 350.00, 'Energia de setembro', '2026-09-25 00:00:00', '2026-10-05 00:00:00'),
(3, 1, 3, 'NF-3003', 1000.00, 'Material de escritório', '2026-10-02 00:00:00', '2026-10-15 00:00:00'),
(4, 1, 4, 'NF-4004', 200.00, 'Consultoria - primeira parcela', '2026-10-03 00:00:00', '2026-10-16 00:00:00'),
(5, 2, 1, 'NF-5005', 800.00, 'Aluguel da filial', '2026-10-20 00:00:00', '2026-11-05 00:00:00'),
(6, 1, 5, 'NF-6006', 500.00, 'Frete de mercadorias', '2026-11-01 00:00:00', '2026-11-13 00:00:00'),
(7, 1, 3, 'NF-7007', 300.00, 'Toner e papel', '2026-11-03 00:00:00', '2026-11-17 00:00:00');

INSERT INTO korva_fin.custo_titulo_pagar
  (sequencial_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho, codigo_objeto_custo, valor) VALUES
(1, 1, 201, 1, 600.00),
(2, 1, 203, 2, 400.00),
(3, 2, 202, 1, 350.00),
(4, 4, 207, 1, 100.00),
(5, 4, 207, 3, 100.00),
(6, 5, 201, 5, 800.00),
(7, 6, 207, 5, 500.00),
(8, 7, 203, 3, NULL);

INSERT INTO korva_fin.pagamento_titulo
  (sequencial_pagamento_titulo, sequencial_movimento_bancario, sequencial_titulo_pagar, data_pagamento,
   valor_bruto, acrescimo1, acrescimo2, desconto1, desconto2,
   conta_acrescimo1, conta_acrescimo2, conta_desconto1, conta_desconto2, valor_liquido) VALUES
(1, 20, 1, '2026-10-10 10:00:00', 1000.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1000.00),
(2, 21, 2, '2026-10-12 10:00:00', 350.00, 7.00, NULL, NULL, NULL, 1001, NULL, NULL, NULL, 357.00),
(3, 22, 3, '2026-10-14 10:00:00', 1000.00, NULL, NULL, 15.00, NULL, NULL, NULL, 1003, NULL, 985.00),
(4, 23, 4, '2026-10-16 10:00:00', 100.01, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 100.01),
(5, 24, 5, '2026-11-10 10:00:00', 800.00, 12.50, 3.20, 15.00, 5.00, 1001, 1002, 1003, 1003, 795.70),
(6, 25, 6, '2026-11-13 10:00:00', 500.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 500.00),
(7, 27, 7, '2026-11-17 10:00:00', 300.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 300.00);

INSERT INTO korva_fin.estorno_pagamento
  (id_estorno_pagamento, id_movimento_estornado, id_movimento_gerado, data_estorno, motivo) VALUES
(1, 25, 26, '2026-11-16 10:00:00', 'Pagamento em duplicidade');

INSERT INTO korva_fin.estorno_pagamento_titulo
  (id_estorno_pagamento_titulo, id_estorno_pagamento, sequencial_titulo_pagar, valor_bruto) VALUES
(1, 1, 6, 500.00);

INSERT INTO korva_fin.titulo_receber
  (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_titulo, valor, codigo_empenho, data_emissao, data_vencimento) VALUES
(1, 1, 1, 'DP-0001', 1500.00, 101, '2026-09-20 00:00:00', '2026-10-20 00:00:00'),
(2, 1, 2, 'DP-0002', 2300.00, 101, '2026-09-22 00:00:00', '2026-10-22 00:00:00'),
(3, 2, 3, 'DP-0003', 780.00, 102, '2026-10-05 00:00:00', '2026-11-05 00:00:00'),
(4, 1, 4, 'DP-0004', 400.00, 102, '2026-10-18 00:00:00', '2026-11-18 00:00:00');

INSERT INTO korva_fin.recebimento_titulo
  (sequencial_recebimento_titulo, sequencial_movimento_bancario, sequencial_titulo_receber, data_recebimento,
   valor_bruto, acrescimo1, acrescimo2, desconto1, desconto2,
   conta_acrescimo1, conta_acrescimo2, conta_desconto1, conta_desconto2, valor_liquido) VALUES
(1, 30, 1, '2026-10-20 11:00:00', 1500.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1500.00),
(2, 31, 2, '2026-10-22 11:00:00', 2300.00, 23.00, NULL, 46.00, NULL, 1004, NULL, 1005, NULL, 2277.00),
(3, 32, 3, '2026-11-05 11:00:00', 780.00, NULL, 5.00, NULL, 10.00, NULL, 1004, NULL, 1005, 775.00),
(4, 33, 4, '2026-11-18 11:00:00', 400.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 400.00);

INSERT INTO korva_fin.credito_indefinido
  (sequencial_credito_indefinido, sequencial_movimento_bancario, codigo_cliente, data_identificacao) VALUES
(1, 40, 2, '2026-11-19 15:00:00'),
(2, 41, NULL, NULL);

INSERT INTO korva_fin.cheque_pre
  (sequencial_cheque_pre, codigo_empresa, codigo_cliente, codigo_empenho, numero_cheque, valor, data_vencimento) VALUES
(1, 1, 3, 101, 'CH-000123', 620.00, '2026-11-21 00:00:00'),
(2, 2, 5, 102, 'CH-000456', 180.00, '2026-11-23 00:00:00');

INSERT INTO korva_fin.movimento_cheque_pre
  (sequencial_movimento_cheque_pre, sequencial_cheque_pre, sequencial_movimento_bancario, valor_liquido) VALUES
(1, 1, 50, 620.00),
(2, 2, 51, 180.00);
