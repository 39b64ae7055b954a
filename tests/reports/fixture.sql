-- Shapes of the report added to the demo data (both engines): the period edges, open-ended
-- periods, payable titles of value 0 or none, cost rows without value, two equal cost rows,
-- half-cent shares, codes with no row behind them, surcharges and discounts without
-- accounting account or whose account maps to no ledger account, NULL origins and
-- descriptions, empty texts, several titles on one movement, texts with quotes and commas,
-- a partial reversal, a reversal whose payment row is gone, shares that must add up to the
-- cent (thirds, a negative gross value), tied fractions of shares of different sizes, a
-- partial reversal whose share on one cost row is the payment's, two equal payment rows of one
-- title in one movement, one of them reversed; a payment reversed twice, with its payment row
-- or without; a reversal that lists the paid title twice; reversals of a deleted payment that
-- list one title twice, and two of them that list it a different number of times; shares
-- whose half cents only their exact sum shows (cost rows covering part of the title), cost
-- rows of a negative value, and of both signs; a payment and a bank movement at the same
-- moment under one ledger account, the payment's lines of two cost objects around the other's.
-- A 300-character accented description with line breaks is bound by the test (movement 200).

-- Cost object 0 lets a list of cost objects take in the movements without one.
INSERT INTO korva_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES
(0, 'Geral', 1),
(12, 'Filial Norte', 1),
(15, 'Filial Sul', 1);

-- 1007 maps to a ledger account that does not exist; 1008 to none.
INSERT INTO korva_fis.conta_contabil (codigo_conta_contabil, descricao, conta) VALUES
(1007, 'Conta de sistema antigo', 997),
(1008, 'Conta sem vínculo', NULL);

INSERT INTO korva_fin.cliente (codigo_cliente, razao_social) VALUES
(6, 'Empório "Bom Gosto", Ltda');

INSERT INTO korva_fin.movimento_bancario
  (sequencial_movimento_bancario, sequencial_conta_corrente, codigo_empresa, codigo_especie_movimento,
   codigo_historico, origem, documento, complemento, data, valor, codigo_empenho, codigo_objeto_custo,
   id_movimento_contrapartida) VALUES
(200, 1, 1, 1, 1, 'B', 'DEP-0200', NULL, '2026-10-01 00:00:00', 111.11, 101, 12, NULL),
(201, 1, 1, 1, 1, 'B', 'DEP-0201', 'Antes do período', '2026-09-30 23:59:59', 22.22, 102, 15, NULL),
(202, 1, 1, 2, 13, 'C', 'SAQ-0202', 'Recibo "A", lote 3', '2026-11-30 23:59:59', 33.33, 203, 12, NULL),
(203, 1, 1, 1, 1, 'B', 'DEP-0203', 'Depois do período', '2026-12-01 00:00:00', 44.44, 102, NULL, NULL),
(204, 1, 1, 3, 2, 'B', '', '', '2026-10-21 09:00:00', -50.00, 302, NULL, NULL),
(205, 1, 1, 11, 14, 'A', 'REN-0205', 'Não aparece', '2026-10-22 06:00:00', 12.34, 601, NULL, NULL),
(206, 1, 1, 1, 1, 'B', 'DEP-0206', 'O mais antigo', '1999-01-04 08:00:00', 10.00, 101, NULL, NULL),
(207, 1, 1, 1, 1, 'B', 'DEP-0207', 'O mais recente', '2031-06-30 12:00:00', 20.00, 101, NULL, NULL),
(210, 1, 1, 4, 3, 'P', 'NF-8008', NULL, '2026-10-23 10:00:00', 1000.00, NULL, NULL, NULL),
(211, 1, 1, 4, 3, 'P', 'NF-9009', NULL, '2026-10-24 10:00:00', 80.00, NULL, NULL, NULL),
(212, 1, 1, 4, 3, 'P', 'NF-9010', NULL, '2026-10-25 10:00:00', 50.00, NULL, NULL, NULL),
(213, 1, 1, 4, 3, 'P', 'NF-9011', NULL, '2026-10-26 10:00:00', 40.00, NULL, NULL, NULL),
(214, 1, 1, 4, 3, 'P', 'NF-9012', NULL, '2026-10-27 10:00:00', 100.01, NULL, NULL, NULL),
(215, 1, 1, 4, 3, 'P', 'NF-9013', NULL, '2026-10-28 10:00:00', 0.07, NULL, NULL, NULL),
(216, 1, 1, 4, 3, 'P', 'NF-9014', NULL, '2026-10-29 10:00:00', 253.75, NULL, 15, NULL),
(217, 1, 1, 4, 3, NULL, 'NF-9015', NULL, '2026-10-30 10:00:00', 60.00, NULL, NULL, NULL),
(222, 1, 1, 4, 3, 'P', 'NF-9016', NULL, '2026-11-15 10:00:00', 201.00, NULL, NULL, NULL),
(270, 1, 1, 4, 3, 'P', 'NF-9017', NULL, '2026-11-24 10:00:00', 1000.00, NULL, NULL, NULL),
(271, 1, 1, 4, 3, 'P', 'NF-9018', NULL, '2026-11-25 10:00:00', 45.00, NULL, NULL, NULL),
(272, 1, 1, 4, 3, 'P', 'NF-9019', NULL, '2026-11-26 10:00:00', 100.00, NULL, NULL, NULL),
(273, 1, 1, 4, 3, 'P', 'NF-9020', NULL, '2026-11-27 10:00:00', 20.00, NULL, NULL, NULL),
(275, 1, 1, 4, 3, 'P', 'NF-9021', NULL, '2026-11-27 11:00:00', 30.00, NULL, NULL, NULL),
(274, 1, 1, 8, 10, 'E', 'NF-9017', 'Estorno de título com custo sem valor', '2026-11-28 10:00:00', 1000.00, NULL, NULL, NULL),
(219, 1, 1, 8, 10, 'E', 'NF-9009', 'Estorno de título sem valor', '2026-11-02 10:00:00', 80.00, NULL, NULL, NULL),
(220, 2, 1, 5, 4, 'R', 'DP-9020', NULL, '2026-11-04 11:00:00', 497.00, NULL, 12, NULL),
(221, 2, 1, 5, 4, 'R', 'DP-9022', NULL, '2026-11-14 11:00:00', 105.00, NULL, NULL, NULL),
(230, 2, 1, 1, 8, 'I', 'CRD-0230', 'Crédito identificado', '2026-11-06 09:00:00', 70.00, NULL, 15, NULL),
(240, 2, 1, 10, 9, 'Q', 'CH-000789', NULL, '2026-11-08 10:00:00', 95.00, NULL, NULL, NULL),
(250, 1, 1, 6, 5, 'B', 'TRF-0250', 'Para a filial', '2026-11-09 10:00:00', 150.00, NULL, 12, NULL),
(260, 1, 1, 9, 11, 'B', 'PRV-0260', 'Previsão da filial', '2026-11-10 10:00:00', 999.99, 101, 12, NULL),
(261, 1, 1, 1, 1, 'B', 'DEP-0261', 'Depósito sem valor', '2026-11-11 10:00:00', 0.00, 101, 12, NULL),
(280, 1, 1, 4, 3, 'P', 'NF-9022', NULL, '2026-12-02 10:00:00', 300.00, NULL, NULL, NULL),
(281, 1, 1, 8, 10, 'E', 'NF-9022', 'Estorno parcial', '2026-12-03 10:00:00', 100.00, NULL, NULL, NULL),
(282, 1, 1, 4, 3, 'P', 'NF-9023', NULL, '2026-12-04 10:00:00', 50.00, NULL, NULL, NULL),
(283, 1, 1, 8, 10, 'E', 'NF-9023', 'Estorno de pagamento apagado', '2026-12-05 10:00:00', 50.00, NULL, NULL, NULL),
(284, 1, 1, 4, 3, 'P', 'NF-9024', NULL, '2026-12-07 10:00:00', 100.00, NULL, NULL, NULL),
(285, 1, 1, 4, 3, 'P', 'NF-9025', NULL, '2026-12-08 10:00:00', 100.00, NULL, NULL, NULL),
(286, 1, 1, 4, 3, 'P', 'NF-9026', NULL, '2026-12-09 10:00:00', 100.01, NULL, NULL, NULL),
(287, 1, 1, 8, 10, 'E', 'NF-9026', 'Estorno de um centavo a menos', '2026-12-10 10:00:00', 100.00, NULL, NULL, NULL),
(288, 1, 1, 4, 3, 'P', 'NF-9027', NULL, '2026-12-11 10:00:00', 0.30, NULL, NULL, NULL),
(289, 1, 1, 4, 3, 'P', 'NF-9028', NULL, '2026-12-12 10:00:00', 100.00, NULL, NULL, NULL),
(290, 1, 1, 8, 10, 'E', 'NF-9028', 'Estorno de uma de duas parcelas', '2026-12-13 10:00:00', 50.00, NULL, NULL, NULL),
(291, 1, 1, 4, 3, 'P', 'NF-9029', NULL, '2026-12-14 10:00:00', 100.00, NULL, NULL, NULL),
(292, 1, 1, 8, 10, 'E', 'NF-9029', 'Primeiro estorno', '2026-12-15 10:00:00', 100.00, NULL, NULL, NULL),
(293, 1, 1, 8, 10, 'E', 'NF-9029', 'Segundo estorno do mesmo pagamento', '2026-12-15 11:00:00', 100.00, NULL, NULL, NULL),
(294, 1, 1, 4, 3, 'P', 'NF-9030', NULL, '2026-12-16 10:00:00', 100.00, NULL, NULL, NULL),
(295, 1, 1, 8, 10, 'E', 'NF-9030', 'Primeiro estorno', '2026-12-17 10:00:00', 100.00, NULL, NULL, NULL),
(296, 1, 1, 8, 10, 'E', 'NF-9030', 'Segundo estorno do pagamento apagado', '2026-12-17 11:00:00', 100.00, NULL, NULL, NULL),
(297, 1, 1, 4, 3, 'P', 'NF-9031', NULL, '2026-12-18 10:00:00', 100.00, NULL, NULL, NULL),
(298, 1, 1, 8, 10, 'E', 'NF-9031', 'Estorno com o título duas vezes', '2026-12-19 10:00:00', 200.00, NULL, NULL, NULL),
(299, 1, 1, 4, 3, 'P', 'NF-9032', NULL, '2026-12-20 10:00:00', 200.00, NULL, NULL, NULL),
(300, 1, 1, 8, 10, 'E', 'NF-9032', 'Estorno de duas parcelas apagadas', '2026-12-21 10:00:00', 200.00, NULL, NULL, NULL),
(301, 1, 1, 4, 3, 'P', 'NF-9033', NULL, '2026-12-22 10:00:00', 200.00, NULL, NULL, NULL),
(302, 1, 1, 8, 10, 'E', 'NF-9033', 'Estorno de uma parcela apagada', '2026-12-23 10:00:00', 100.00, NULL, NULL, NULL),
(303, 1, 1, 8, 10, 'E', 'NF-9033', 'Estorno das duas parcelas apagadas', '2026-12-23 11:00:00', 200.00, NULL, NULL, NULL),
(304, 1, 1, 4, 3, 'P', 'NF-9034', NULL, '2026-12-24 10:00:00', 100.01, NULL, NULL, NULL),
(305, 1, 1, 4, 3, 'P', 'NF-9035', NULL, '2026-12-25 10:00:00', 0.05, NULL, NULL, NULL),
(306, 1, 1, 4, 3, 'P', 'NF-9036', NULL, '2026-12-26 10:00:00', 0.07, NULL, NULL, NULL),
(307, 1, 1, 4, 3, 'P', 'NF-9037', NULL, '2026-12-27 10:00:00', 100.01, NULL, NULL, NULL),
(308, 1, 1, 4, 3, 'P', 'NF-9038', NULL, '2026-12-28 10:00:00', 10.00, NULL, NULL, NULL),
(309, 1, 1, 4, 3, 'P', 'NF-9039', NULL, '2026-12-29 10:00:00', 100.00, NULL, NULL, NULL),
(310, 1, 1, 6, 5, 'B', 'TRF-0310', 'No mesmo instante', '2026-12-29 10:00:00', 20.00, 207, 2, NULL);

INSERT INTO korva_fin.titulo_pagar
  (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, numero_titulo, valor, observacao, data_emissao, data_vencimento) VALUES
(20, 1, 3, 'NF-8008', 1000.00, 'Duas parcelas iguais', NULL, NULL),
(21, 1, 4, 'NF-9009', 0.00, 'Título sem valor', NULL, NULL),
(22, 1, 4, 'NF-9010', 0.00, 'Título e custos sem valor', NULL, NULL),
(23, 1, 4, 'NF-9011', NULL, 'Título sem valor informado', NULL, NULL),
(24, 1, 1, 'NF-9012', 300.00, 'Três terços', NULL, NULL),
(25, 1, 1, 'NF-9013', 14.00, 'Meio centavo', NULL, NULL),
(26, 2, 77, 'NF-9014', 250.00, 'Serviço avulso', NULL, NULL),
(27, 1, NULL, 'NF-9015', 60.00, NULL, NULL, NULL),
(28, 1, 2, 'NF-9016', 200.00, 'Encargos sem conta', NULL, NULL),
(29, 1, 4, 'NF-9017', 1000.00, 'Custo sem valor cobre o resto', NULL, NULL),
(30, 1, 4, 'NF-9018', 90.00, 'Dois custos sem valor', NULL, NULL),
(31, 1, 4, 'NF-9019', 100.00, 'Custos cobrem o título', NULL, NULL),
(32, 1, 4, 'NF-9020', 0.00, 'Nenhum custo com valor', NULL, NULL),
(33, 1, 4, 'NF-9021', 0.00, 'Um custo com valor', NULL, NULL),
(34, 1, 2, 'NF-9022', 300.00, 'Estorno parcial', NULL, NULL),
(35, 1, 2, 'NF-9023', 50.00, 'Pagamento apagado', NULL, NULL),
(36, 1, 2, 'NF-9024', 90.00, 'Cem em terços', NULL, NULL),
(37, 1, 2, 'NF-9025', 200.00, 'Bruto negativo', NULL, NULL),
(38, 1, 2, 'NF-9026', 200.00, 'Estorno parcial em metades', NULL, NULL),
(39, 1, 2, 'NF-9027', 90.00, 'Frações iguais', NULL, NULL),
(40, 1, 2, 'NF-9028', 100.00, 'Duas parcelas num movimento', NULL, NULL),
(41, 1, 2, 'NF-9029', 100.00, 'Estornado duas vezes', NULL, NULL),
(42, 1, 2, 'NF-9030', 100.00, 'Pagamento apagado estornado duas vezes', NULL, NULL),
(43, 1, 2, 'NF-9031', 100.00, 'Estorno com o título duas vezes', NULL, NULL),
(44, 1, 2, 'NF-9032', 200.00, 'Duas parcelas apagadas', NULL, NULL),
(45, 1, 2, 'NF-9033', 200.00, 'Duas parcelas apagadas, dois estornos', NULL, NULL),
(46, 1, 2, 'NF-9034', 300.00, 'Custos de metade do título', NULL, NULL),
(47, 1, 2, 'NF-9035', 6.00, 'Meio centavo em três', NULL, NULL),
(48, 1, 2, 'NF-9036', 12.00, 'Meio centavo em seis', NULL, NULL),
(49, 1, 2, 'NF-9037', 100.00, 'Custos negativos', NULL, NULL),
(50, 1, 2, 'NF-9038', 90.00, 'Custos de sinais opostos', NULL, NULL),
(51, 1, 2, 'NF-9039', 100.00, 'Dois objetos de custo', NULL, NULL);

INSERT INTO korva_fin.custo_titulo_pagar
  (sequencial_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho, codigo_objeto_custo, valor) VALUES
(20, 20, 207, 12, 500.00),
(21, 20, 207, 12, 500.00),
(22, 21, 201, 15, 300.00),
(23, 21, 202, 15, 100.00),
(25, 22, 203, 15, 0.00),
(24, 22, 201, 12, 0.00),
(26, 23, 201, 1, 1.00),
(27, 23, 202, 1, 3.00),
(28, 25, 207, 1, 1.00),
(29, 25, 203, 1, 13.00),
(30, 27, 996, 98, 60.00),
(31, 24, 207, 1, 100.00),
(32, 24, 207, 2, 100.00),
(33, 24, 207, 3, 100.00),
(34, 29, 207, 1, 600.00),
(35, 29, 201, 2, NULL),
(36, 30, 203, 3, 30.00),
(37, 30, 201, 1, NULL),
(38, 30, 202, 2, NULL),
(39, 31, 207, 1, 60.00),
(40, 31, 207, 2, 40.00),
(41, 31, 201, 3, NULL),
(42, 32, 202, 2, NULL),
(43, 32, 201, 1, NULL),
(44, 33, 201, 1, NULL),
(45, 33, 203, 3, 10.00),
(46, 34, 207, 1, 300.00),
(47, 36, 201, 1, 30.00),
(48, 36, 201, 2, 30.00),
(49, 36, 201, 3, 30.00),
(50, 37, 202, 1, 100.00),
(51, 37, 202, 2, 100.00),
(52, 38, 207, 1, 100.00),
(53, 38, 207, 2, 100.00),
(54, 39, 201, 1, 40.00),
(55, 39, 201, 2, 40.00),
(56, 39, 201, 3, 10.00),
(57, 40, 207, 1, 100.00),
(58, 41, 207, 1, 100.00),
(59, 42, 207, 1, 100.00),
(60, 43, 207, 1, 100.00),
(61, 44, 207, 1, 200.00),
(62, 45, 207, 1, 200.00),
(63, 46, 207, 1, 50.00),
(64, 46, 207, 2, 50.00),
(65, 46, 207, 3, 50.00),
(66, 47, 207, 1, 1.00),
(67, 47, 207, 2, 1.00),
(68, 47, 207, 3, 1.00),
(69, 48, 207, 1, 1.00),
(70, 48, 207, 2, 1.00),
(71, 48, 207, 3, 1.00),
(72, 48, 207, 5, 1.00),
(73, 48, 207, 12, 1.00),
(74, 48, 207, 15, 1.00),
(75, 49, 207, 1, -50.00),
(76, 49, 207, 2, -50.00),
(77, 50, 207, 1, 60.00),
(78, 50, 207, 2, 60.00),
(79, 50, 207, 3, -30.00),
(80, 51, 207, 1, 50.00),
(81, 51, 207, 3, 50.00);

INSERT INTO korva_fin.pagamento_titulo
  (sequencial_pagamento_titulo, sequencial_movimento_bancario, sequencial_titulo_pagar, data_pagamento,
   valor_bruto, acrescimo1, acrescimo2, desconto1, desconto2,
   conta_acrescimo1, conta_acrescimo2, conta_desconto1, conta_desconto2, valor_liquido) VALUES
(20, 210, 20, NULL, 1000.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1000.00),
(21, 211, 21, NULL, 80.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 80.00),
(22, 212, 22, NULL, 50.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 50.00),
(23, 213, 23, NULL, 40.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 40.00),
(24, 214, 24, NULL, 100.01, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 100.01),
(25, 215, 25, NULL, 0.07, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0.07),
(26, 216, 26, NULL, 250.00, 5.00, 1.25, 2.50, NULL, 1007, 1002, 1008, NULL, 253.75),
(27, 217, 27, NULL, 60.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 60.00),
(28, 222, 28, NULL, 200.00, NULL, 2.00, NULL, 1.00, NULL, NULL, NULL, 1008, 201.00),
(29, 270, 29, NULL, 1000.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1000.00),
(30, 271, 30, NULL, 45.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 45.00),
(31, 272, 31, NULL, 100.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 100.00),
(32, 273, 32, NULL, 20.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 20.00),
(33, 275, 33, NULL, 30.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 30.00),
(34, 280, 34, NULL, 300.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 300.00),
(35, 284, 36, NULL, 100.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 100.00),
(36, 285, 37, NULL, 200.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 200.00),
(37, 285, 37, NULL, -100.01, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, -100.01),
(38, 286, 38, NULL, 100.01, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 100.01),
(39, 288, 39, NULL, 0.30, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0.30),
(40, 289, 40, NULL, 50.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 50.00),
(41, 289, 40, NULL, 50.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 50.00),
(42, 291, 41, NULL, 100.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 100.00),
(43, 297, 43, NULL, 100.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 100.00),
(44, 304, 46, NULL, 100.01, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 100.01),
(45, 305, 47, NULL, 0.05, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0.05),
(46, 306, 48, NULL, 0.07, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0.07),
(47, 307, 49, NULL, 100.01, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 100.01),
(48, 308, 50, NULL, 10.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 10.00),
(49, 309, 51, NULL, 100.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 100.00);

INSERT INTO korva_fin.estorno_pagamento
  (id_estorno_pagamento, id_movimento_estornado, id_movimento_gerado, data_estorno, motivo) VALUES
(10, 211, 219, '2026-11-02 10:00:00', 'Título sem valor'),
(11, 270, 274, '2026-11-28 10:00:00', 'Custo sem valor'),
(12, 280, 281, '2026-12-03 10:00:00', 'Estorno parcial'),
(13, 282, 283, '2026-12-05 10:00:00', 'Pagamento apagado'),
(14, 286, 287, '2026-12-10 10:00:00', 'Um centavo a menos'),
(15, 289, 290, '2026-12-13 10:00:00', 'Uma de duas parcelas'),
(16, 291, 292, '2026-12-15 10:00:00', 'Primeiro estorno'),
(17, 291, 293, '2026-12-15 11:00:00', 'Segundo estorno'),
(18, 294, 295, '2026-12-17 10:00:00', 'Primeiro estorno'),
(19, 294, 296, '2026-12-17 11:00:00', 'Segundo estorno'),
(20, 297, 298, '2026-12-19 10:00:00', 'Título duas vezes'),
(21, 299, 300, '2026-12-21 10:00:00', 'Duas parcelas apagadas'),
(22, 301, 302, '2026-12-23 10:00:00', 'Uma parcela'),
(23, 301, 303, '2026-12-23 11:00:00', 'Duas parcelas');

INSERT INTO korva_fin.estorno_pagamento_titulo
  (id_estorno_pagamento_titulo, id_estorno_pagamento, sequencial_titulo_pagar, valor_bruto) VALUES
(10, 10, 21, 80.00),
(11, 11, 29, 1000.00),
(12, 12, 34, 100.00),
(13, 13, 35, 50.00),
(14, 14, 38, 100.00),
(15, 15, 40, 50.00),
(16, 16, 41, 100.00),
(17, 17, 41, 100.00),
(18, 18, 42, 100.00),
(19, 19, 42, 100.00),
(20, 20, 43, 100.00),
(21, 20, 43, 100.00),
(22, 21, 44, 100.00),
(23, 21, 44, 100.00),
(24, 22, 45, 100.00),
(25, 23, 45, 100.00),
(26, 23, 45, 100.00);

INSERT INTO korva_fin.titulo_receber
  (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_titulo, valor, codigo_empenho, data_emissao, data_vencimento) VALUES
(20, 1, 88, 'DP-9020', 300.00, 888, NULL, NULL),
(21, 1, 6, 'DP-9021', 200.00, 102, NULL, NULL),
(22, 1, 6, 'DP-9022', 100.00, 102, NULL, NULL);

INSERT INTO korva_fin.recebimento_titulo
  (sequencial_recebimento_titulo, sequencial_movimento_bancario, sequencial_titulo_receber, data_recebimento,
   valor_bruto, acrescimo1, acrescimo2, desconto1, desconto2,
   conta_acrescimo1, conta_acrescimo2, conta_desconto1, conta_desconto2, valor_liquido) VALUES
(21, 220, 21, NULL, 200.00, NULL, NULL, NULL, NULL, 1004, NULL, NULL, NULL, 200.00),
(20, 220, 20, NULL, 300.00, NULL, NULL, NULL, 3.00, NULL, NULL, NULL, 1005, 297.00),
(22, 221, 22, NULL, 100.00, 4.00, 3.00, 1.50, 0.50, NULL, 1008, 1007, NULL, 105.00);

INSERT INTO korva_fin.credito_indefinido
  (sequencial_credito_indefinido, sequencial_movimento_bancario, codigo_cliente, data_identificacao) VALUES
(20, 230, 88, NULL);

INSERT INTO korva_fin.cheque_pre
  (sequencial_cheque_pre, codigo_empresa, codigo_cliente, codigo_empenho, numero_cheque, valor, data_vencimento) VALUES
(20, 2, NULL, NULL, 'CH-000789', 95.00, NULL);

INSERT INTO korva_fin.movimento_cheque_pre
  (sequencial_movimento_cheque_pre, sequencial_cheque_pre, sequencial_movimento_bancario, valor_liquido) VALUES
(20, 20, 240, 90.00);
