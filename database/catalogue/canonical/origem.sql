-- Where a line of the bank movement report comes from (the preview's "Origem do lançamento" and
-- the batch run's trace), as the original engine would read it: one bank movement and every
-- source of the report's statement that lists it, bound to the movement's key (:movimento)
-- and to the report's own parameters, bound as for the report.
--
-- OrigemLancamento.Movimento: the movement as it is stored, with its bank account (number,
-- name, company, active), kind (its description and type D, C or M), history and counterpart.
--
-- OrigemLancamento.Linhas: every line a source of the report's statement gives the movement,
-- whether the report prints it or not, each with what it rests on:
--   - the report's nineteen columns, the same expressions as the report's statement;
--   - fonte, the source (1 bancário, 2 Estornos on the reversed movement, 3 Estornos on the
--     generated movement, 4 transferência, 5 pagamentos, 6 and 7 its surcharges, 8 and 9 its
--     discounts, 10 recebimentos, 11 and 12 their surcharges, 13 and 14 their discounts, 15
--     identificação de créditos, 16 liquidação cheques), chave1 the source's row (payment,
--     reversal title row, receipt, unidentified credit, cheque settlement), chave2 the cost
--     row, estorno the reversal;
--   - titulo, numero_titulo, codigo_participante and nome_participante (supplier or client),
--     valor_titulo and valor_bruto (the gross value paid, received or reversed; for a cheque
--     the settled value), conta_contabil and descricao_conta_contabil of a surcharge or
--     discount, the source's own ledger account and cost object (empenho_fonte,
--     objeto_custo_fonte) before the joins;
--   - of a payment's or reversal's line, the proration of the report's statement, written
--     out there once and repeated here as it stands, so that the cents are the report's: the
--     cost row's value (valor_custo), its part (parte) of the whole (todo), the gross value
--     in cents (bruto_centavos; the exact share in cents is bruto_centavos x parte / todo),
--     the cents printed (valor) and whether the line took one of the spare cents (sobra 1);
--   - duplicada: a reversed movement's line the report leaves out because the payment lists
--     it ('pagamento', counted only when the report asks for the payments) or because
--     another reversal of the movement lists it ('estorno');
--   - motivo: NULL when the report prints the line, else the first of the report's conditions
--     that leaves it out, in the order of the statement: 'origem' (its origin not asked for),
--     'valor_movimento' (the source asks for an amount above 0), 'pagamento' or 'estorno' (as
--     duplicada), 'periodo', 'conta', 'sem_conta', 'conta_inativa', 'empresa',
--     'empresa_permitida', 'grupo', 'empenho', 'valor_zero', 'objeto_custo', 'demonstrativo'.
-- The sources are read from the one movement, each without its origin flag and the payments'
-- and reversals' without the amount condition; the lines the report prints come first, in
-- the report's order.

-- @name OrigemLancamento.Movimento
SELECT M.sequencial_movimento_bancario, M.sequencial_conta_corrente, C.numero_conta, C.nome nome_conta,
       C.codigo_empresa empresa_conta, C.ativa, M.codigo_empresa, M.data, M.valor, M.documento documento,
       M.complemento complemento, M.origem origem, E.codigo_especie_movimento,
       E.descricao descricao_especie, E.tipo, M.codigo_historico, H.descricao historico, M.codigo_empenho,
       M.codigo_objeto_custo, M.id_movimento_contrapartida
  FROM korva_fin.movimento_bancario M
  JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
  LEFT JOIN korva_fin.conta_corrente C ON C.sequencial_conta_corrente = M.sequencial_conta_corrente
  LEFT JOIN korva_fin.historico_bancario H ON H.codigo_historico_bancario = M.codigo_historico
 WHERE M.sequencial_movimento_bancario = :movimento

-- @name OrigemLancamento.Linhas
WITH
-- The movement, with the report's conditions on the movement itself (period, base date,
-- bank account) worked out once.
Movimento AS (
        SELECT M.sequencial_movimento_bancario, M.sequencial_conta_corrente, M.codigo_empresa, M.origem,
               M.documento, M.complemento, M.data, M.valor, M.codigo_empenho, M.codigo_objeto_custo,
               M.codigo_historico, M.id_movimento_contrapartida, E.tipo, E.codigo_especie_movimento,
               CASE WHEN M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
                         AND M.data <= :data_base THEN 1 ELSE 0 END no_periodo,
               CASE WHEN :conta = 0 OR M.sequencial_conta_corrente = :conta
                    THEN 1 ELSE 0 END na_conta
          FROM korva_fin.movimento_bancario M
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
         WHERE M.sequencial_movimento_bancario = :movimento),
Fontes AS (
        -- bancário
        SELECT M.origem origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               CASE WHEN M.origem IN ('B', 'C') THEN H.descricao || ' - ' || M.complemento
                    ELSE H.descricao END descricao,
               M.tipo, M.codigo_empresa codigo_empresa, M.codigo_especie_movimento, M.documento documento, M.data,
               M.codigo_empenho codigo_empenho,
               M.valor valor,
               M.codigo_objeto_custo codigo_objeto_custo,
               1 fonte, TO_NUMBER(NULL) chave1, TO_NUMBER(NULL) chave2, TO_NUMBER(NULL) estorno,
               TO_NUMBER(NULL) titulo, TO_CHAR(NULL) numero_titulo,
               TO_NUMBER(NULL) codigo_participante, TO_CHAR(NULL) nome_participante,
               TO_NUMBER(NULL) valor_titulo, TO_NUMBER(NULL) valor_bruto, TO_NUMBER(NULL) valor_custo,
               TO_NUMBER(NULL) parte, TO_NUMBER(NULL) todo, TO_NUMBER(NULL) bruto_centavos,
               0 sobra, TO_NUMBER(NULL) conta_contabil, TO_CHAR(NULL) descricao_conta_contabil,
               CASE WHEN :bancario = 'S' THEN 1 ELSE 0 END pedida, 1 mantida, TO_CHAR(NULL) duplicada,
               1 valor_positivo, M.no_periodo, M.na_conta
          FROM Movimento M
          JOIN korva_fin.historico_bancario H ON H.codigo_historico_bancario = M.codigo_historico
         WHERE H.transferencia = 0
           AND H.transferencia_automatica = 0
           AND H.gera_movimento_contrapartida = 0
           AND M.id_movimento_contrapartida IS NULL
           AND NOT EXISTS (SELECT 1 FROM korva_fin.recebimento_titulo R
                            WHERE R.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1 FROM korva_fin.pagamento_titulo P
                            WHERE P.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1 FROM korva_fin.movimento_cheque_pre Q
                            WHERE Q.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1
                             FROM korva_fin.estorno_pagamento EP
                             JOIN korva_fin.estorno_pagamento_titulo EPT ON EPT.id_estorno_pagamento = EP.id_estorno_pagamento
                             JOIN korva_fin.titulo_pagar TP ON TP.sequencial_titulo_pagar = EPT.sequencial_titulo_pagar
                            WHERE EP.id_movimento_estornado = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1
                             FROM korva_fin.estorno_pagamento EP
                             JOIN korva_fin.estorno_pagamento_titulo EPT ON EPT.id_estorno_pagamento = EP.id_estorno_pagamento
                             JOIN korva_fin.titulo_pagar TP ON TP.sequencial_titulo_pagar = EPT.sequencial_titulo_pagar
                            WHERE EP.id_movimento_gerado = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_indefinido CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- transferência
        SELECT 'T' origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               H.descricao descricao,
               M.tipo, M.codigo_empresa codigo_empresa, M.codigo_especie_movimento, M.documento documento, M.data,
               M.codigo_empenho codigo_empenho,
               M.valor valor,
               M.codigo_objeto_custo codigo_objeto_custo,
               4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL,
               CASE WHEN :transferencia = 'S' THEN 1 ELSE 0 END, 1, NULL, 1, M.no_periodo, M.na_conta
          FROM Movimento M
          JOIN korva_fin.historico_bancario H ON H.codigo_historico_bancario = M.codigo_historico
         WHERE (H.transferencia = 1 OR H.transferencia_automatica = 1 OR H.gera_movimento_contrapartida = 1
                OR M.id_movimento_contrapartida IS NOT NULL)
           AND NOT EXISTS (SELECT 1 FROM korva_fin.recebimento_titulo R
                            WHERE R.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1 FROM korva_fin.pagamento_titulo P
                            WHERE P.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1 FROM korva_fin.movimento_cheque_pre Q
                            WHERE Q.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- pagamentos e Estornos: the report's proration of every title row of a payment and of
        -- a reversal (its reversed and its generated movement), with what it rests on
        SELECT Linhas.origem, Linhas.movimento sequencial_movimento_bancario, Linhas.sequencial_conta_corrente,
               CASE WHEN Linhas.origem = 'P' THEN F.razao_social || ' - ' || T.observacao ELSE F.razao_social END descricao,
               Linhas.tipo, T.codigo_empresa codigo_empresa, Linhas.codigo_especie_movimento, Linhas.documento, Linhas.data,
               C.codigo_empenho codigo_empenho,
               Linhas.centavos / 100 valor,
               C.codigo_objeto_custo codigo_objeto_custo,
               Linhas.fonte, Linhas.chave1, Linhas.chave2, Linhas.estorno,
               T.sequencial_titulo_pagar, T.numero_titulo, F.codigo_fornecedor, F.razao_social, T.valor, Linhas.bruto,
               C.valor, Linhas.parte, Linhas.todo, Linhas.bruto_centavos, Linhas.sobra, NULL, NULL,
               CASE WHEN Linhas.fonte = 5 AND :pagar = 'S' OR Linhas.fonte <> 5 AND :estorno = 'S' THEN 1 ELSE 0 END,
               CASE WHEN Linhas.fonte <> 2 OR (Linhas.pagamentos = 0 AND Linhas.primeiro = 1) THEN 1 ELSE 0 END,
               CASE WHEN Linhas.fonte <> 2 OR (Linhas.pagamentos = 0 AND Linhas.primeiro = 1) THEN NULL
                    WHEN Linhas.pagamentos > 0 THEN 'pagamento' ELSE 'estorno' END,
               Linhas.valor_positivo, Linhas.no_periodo, Linhas.na_conta
          FROM (SELECT W.*,
                       ROW_NUMBER()
                           OVER (PARTITION BY movimento, titulo, bruto_centavos, chave2, fonte, ordem ORDER BY estorno) primeiro
                  FROM (SELECT Q.*,
                               COUNT(CASE WHEN fonte = 5 AND :pagar = 'S' THEN 1 END)
                                   OVER (PARTITION BY movimento, titulo, bruto_centavos, chave2) pagamentos,
                               ROW_NUMBER()
                                   OVER (PARTITION BY movimento, titulo, bruto_centavos, chave2, fonte, estorno ORDER BY chave1) ordem
                          FROM (SELECT fonte, estorno, chave1, chave2, movimento, titulo, bruto, bruto_centavos, parte, todo,
                                       origem, sequencial_conta_corrente, tipo, codigo_especie_movimento, documento, data,
                                       valor_positivo, no_periodo, na_conta,
                                       CASE WHEN ROW_NUMBER() OVER (PARTITION BY fonte, chave1 ORDER BY resto DESC, chave2)
                                                 <= FLOOR((2 * SUM(resto) OVER (PARTITION BY fonte, chave1) + todo) / (2 * todo))
                                            THEN 1 ELSE 0 END sobra,
                                       sign(bruto_centavos) * sentido
                                       * (piso + CASE WHEN ROW_NUMBER() OVER (PARTITION BY fonte, chave1 ORDER BY resto DESC, chave2)
                                                           <= FLOOR((2 * SUM(resto) OVER (PARTITION BY fonte, chave1) + todo) / (2 * todo))
                                                      THEN 1 ELSE 0 END) centavos
                                  FROM (SELECT T.*,
                                               CASE WHEN sign(parte) = -sentido THEN -((ABS(bruto_centavos) * ABS(parte) - fracao) / todo) - SIGN(fracao)
                                                    ELSE (ABS(bruto_centavos) * ABS(parte) - fracao) / todo END piso,
                                               CASE WHEN sign(parte) = -sentido AND fracao > 0 THEN todo - fracao ELSE fracao END resto
                                          FROM (SELECT S.*,
                                                       CASE WHEN SUM(parte) OVER (PARTITION BY fonte, chave1) < 0 THEN -1 ELSE 1 END sentido,
                                                       MOD(ABS(bruto_centavos) * ABS(parte), todo) fracao
                                                  FROM (SELECT L.*,
                                                               CASE WHEN chave2 IS NULL THEN 1
                                                                    WHEN titulo_centavos <> 0 AND custo_centavos IS NOT NULL THEN custo_centavos * sign(titulo_centavos)
                                                                    WHEN titulo_centavos <> 0 AND chave2 = primeiro_sem_valor
                                                                    THEN GREATEST((titulo_centavos - COALESCE(soma_custos, 0)) * sign(titulo_centavos), 0)
                                                                    WHEN titulo_centavos <> 0 THEN 0
                                                                    WHEN soma_custos <> 0 THEN COALESCE(custo_centavos, 0) * sign(soma_custos)
                                                                    WHEN chave2 = COALESCE(primeiro_com_valor, primeiro) THEN 1
                                                                    ELSE 0 END parte,
                                                               CASE WHEN chave2 IS NULL THEN 1
                                                                    WHEN titulo_centavos <> 0 THEN abs(titulo_centavos)
                                                                    WHEN soma_custos <> 0 THEN abs(soma_custos)
                                                                    ELSE 1 END todo
                                                          FROM (SELECT X.fonte, X.estorno, X.chave1, C.sequencial_custo_titulo_pagar chave2, X.movimento, X.titulo,
                                                                       X.bruto, X.bruto * 100 bruto_centavos,
                                                                       X.origem, X.sequencial_conta_corrente, X.tipo, X.codigo_especie_movimento, X.documento, X.data,
                                                                       X.valor_positivo, X.no_periodo, X.na_conta,
                                                                       COALESCE(T.valor, 0) * 100 titulo_centavos, C.valor * 100 custo_centavos,
                                                                       SUM(C.valor) OVER custos * 100 soma_custos,
                                                                       MIN(CASE WHEN C.valor IS NULL THEN C.sequencial_custo_titulo_pagar END) OVER custos primeiro_sem_valor,
                                                                       MIN(CASE WHEN C.valor IS NOT NULL THEN C.sequencial_custo_titulo_pagar END) OVER custos primeiro_com_valor,
                                                                       MIN(C.sequencial_custo_titulo_pagar) OVER custos primeiro
                                                                  FROM (SELECT 5 fonte, TO_NUMBER(NULL) estorno, P.sequencial_pagamento_titulo chave1, M.sequencial_movimento_bancario movimento,
                                                                               P.sequencial_titulo_pagar titulo, P.valor_bruto bruto, M.origem,
                                                                               M.sequencial_conta_corrente, M.tipo, M.codigo_especie_movimento, M.documento, M.data,
                                                                               CASE WHEN M.valor > 0 THEN 1 ELSE 0 END valor_positivo, M.no_periodo, M.na_conta
                                                                          FROM Movimento M
                                                                          JOIN korva_fin.pagamento_titulo P ON P.sequencial_movimento_bancario = M.sequencial_movimento_bancario
                                                                        UNION ALL
                                                                        SELECT 2, ep.id_estorno_pagamento, P.id_estorno_pagamento_titulo, M.sequencial_movimento_bancario, P.sequencial_titulo_pagar, P.valor_bruto,
                                                                               M.origem, M.sequencial_conta_corrente, M.tipo, M.codigo_especie_movimento, M.documento, M.data,
                                                                               CASE WHEN M.valor > 0 THEN 1 ELSE 0 END, M.no_periodo, M.na_conta
                                                                          FROM Movimento M
                                                                          JOIN korva_fin.estorno_pagamento ep ON ep.id_movimento_estornado = M.sequencial_movimento_bancario
                                                                          JOIN korva_fin.estorno_pagamento_titulo P ON P.id_estorno_pagamento = ep.id_estorno_pagamento
                                                                        UNION ALL
                                                                        SELECT 3, ep.id_estorno_pagamento, P.id_estorno_pagamento_titulo, M.sequencial_movimento_bancario, P.sequencial_titulo_pagar, P.valor_bruto,
                                                                               M.origem, M.sequencial_conta_corrente, M.tipo, M.codigo_especie_movimento, M.documento, M.data,
                                                                               CASE WHEN M.valor > 0 THEN 1 ELSE 0 END, M.no_periodo, M.na_conta
                                                                          FROM Movimento M
                                                                          JOIN korva_fin.estorno_pagamento ep ON ep.id_movimento_gerado = M.sequencial_movimento_bancario
                                                                          JOIN korva_fin.estorno_pagamento_titulo P ON P.id_estorno_pagamento = ep.id_estorno_pagamento) X
                                                                  JOIN korva_fin.titulo_pagar T ON T.sequencial_titulo_pagar = X.titulo
                                                                  LEFT JOIN korva_fin.custo_titulo_pagar C ON C.sequencial_titulo_pagar = T.sequencial_titulo_pagar
                                                                WINDOW custos (PARTITION BY X.fonte, X.chave1)) L) S) T) U) Q) W) Linhas
          JOIN korva_fin.titulo_pagar T ON T.sequencial_titulo_pagar = Linhas.titulo
          LEFT JOIN korva_fin.custo_titulo_pagar C ON C.sequencial_custo_titulo_pagar = Linhas.chave2
          LEFT JOIN korva_mat.fornecedor F ON F.codigo_fornecedor = T.codigo_fornecedor
        UNION ALL
        -- pagamentos com acrescimo 1 e 2, com desconto 1 e 2
        SELECT M.origem origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               CASE WHEN M.origem = 'P' THEN F.razao_social || ' - ' || T.observacao ELSE F.razao_social END descricao,
               M.tipo, T.codigo_empresa codigo_empresa, M.codigo_especie_movimento, M.documento documento, M.data,
               emp.codigo_empenho codigo_empenho,
               CASE K.fonte WHEN 6 THEN round(P.acrescimo1, 2) WHEN 7 THEN round(P.acrescimo2, 2)
                            WHEN 8 THEN round(P.desconto1, 2) * (-1) ELSE round(P.desconto2, 2) * (-1) END valor,
               M.codigo_objeto_custo codigo_objeto_custo,
               K.fonte, P.sequencial_pagamento_titulo, NULL, NULL,
               T.sequencial_titulo_pagar, T.numero_titulo, F.codigo_fornecedor, F.razao_social, T.valor, P.valor_bruto,
               NULL, NULL, NULL, NULL, 0,
               CASE K.fonte WHEN 6 THEN P.conta_acrescimo1 WHEN 7 THEN P.conta_acrescimo2
                            WHEN 8 THEN P.conta_desconto1 ELSE P.conta_desconto2 END,
               cc.descricao,
               CASE WHEN :pagar = 'S' THEN 1 ELSE 0 END, 1, NULL, CASE WHEN M.valor > 0 THEN 1 ELSE 0 END,
               M.no_periodo, M.na_conta
          FROM Movimento M
          JOIN korva_fin.pagamento_titulo P ON P.sequencial_movimento_bancario = M.sequencial_movimento_bancario
          JOIN (SELECT 6 fonte FROM dual UNION ALL SELECT 7 FROM dual UNION ALL SELECT 8 FROM dual UNION ALL SELECT 9 FROM dual) K
            ON CASE K.fonte WHEN 6 THEN COALESCE(P.acrescimo1, 0) WHEN 7 THEN COALESCE(P.acrescimo2, 0)
                            WHEN 8 THEN COALESCE(P.desconto1, 0) ELSE COALESCE(P.desconto2, 0) END > 0
          JOIN korva_fin.titulo_pagar T ON T.sequencial_titulo_pagar = P.sequencial_titulo_pagar
          LEFT JOIN korva_fis.conta_contabil cc
                 ON cc.codigo_conta_contabil = CASE K.fonte WHEN 6 THEN P.conta_acrescimo1 WHEN 7 THEN P.conta_acrescimo2
                                                            WHEN 8 THEN P.conta_desconto1 ELSE P.conta_desconto2 END
          LEFT JOIN korva_ger.empenho emp ON emp.codigo_empenho = cc.conta
          LEFT JOIN korva_mat.fornecedor F ON F.codigo_fornecedor = T.codigo_fornecedor
        UNION ALL
        -- recebimentos, com acrescimo1 e 2, com desconto1 e 2
        SELECT M.origem origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               COALESCE(TO_CHAR(C.codigo_cliente), '') || ' - ' || C.razao_social descricao,
               M.tipo, T.codigo_empresa codigo_empresa, M.codigo_especie_movimento, T.numero_titulo documento, M.data,
               CASE WHEN K.fonte = 10 THEN T.codigo_empenho ELSE emp.codigo_empenho END codigo_empenho,
               CASE K.fonte WHEN 10 THEN R.valor_bruto WHEN 11 THEN COALESCE(R.acrescimo1, 0) WHEN 12 THEN COALESCE(R.acrescimo2, 0)
                            WHEN 13 THEN COALESCE(R.desconto1, 0) * (-1) ELSE COALESCE(R.desconto2, 0) * (-1) END valor,
               M.codigo_objeto_custo codigo_objeto_custo,
               K.fonte, R.sequencial_recebimento_titulo, NULL, NULL,
               T.sequencial_titulo_receber, T.numero_titulo, C.codigo_cliente, C.razao_social, T.valor, R.valor_bruto,
               NULL, NULL, NULL, NULL, 0,
               CASE K.fonte WHEN 11 THEN R.conta_acrescimo1 WHEN 12 THEN R.conta_acrescimo2
                            WHEN 13 THEN R.conta_desconto1 WHEN 14 THEN R.conta_desconto2 END,
               cc.descricao,
               CASE WHEN :receber = 'S' THEN 1 ELSE 0 END, 1, NULL, CASE WHEN M.valor > 0 THEN 1 ELSE 0 END,
               M.no_periodo, M.na_conta
          FROM Movimento M
          JOIN korva_fin.recebimento_titulo R ON R.sequencial_movimento_bancario = M.sequencial_movimento_bancario
          JOIN (SELECT 10 fonte FROM dual UNION ALL SELECT 11 FROM dual UNION ALL SELECT 12 FROM dual
                UNION ALL SELECT 13 FROM dual UNION ALL SELECT 14 FROM dual) K
            ON K.fonte = 10
            OR CASE K.fonte WHEN 11 THEN COALESCE(R.acrescimo1, 0) WHEN 12 THEN COALESCE(R.acrescimo2, 0)
                            WHEN 13 THEN COALESCE(R.desconto1, 0) ELSE COALESCE(R.desconto2, 0) END > 0
          JOIN korva_fin.titulo_receber T ON T.sequencial_titulo_receber = R.sequencial_titulo_receber
          LEFT JOIN korva_fis.conta_contabil cc
                 ON cc.codigo_conta_contabil = CASE K.fonte WHEN 11 THEN R.conta_acrescimo1 WHEN 12 THEN R.conta_acrescimo2
                                                            WHEN 13 THEN R.conta_desconto1 WHEN 14 THEN R.conta_desconto2 END
          LEFT JOIN korva_ger.empenho emp ON emp.codigo_empenho = cc.conta
          LEFT JOIN korva_fin.cliente C ON C.codigo_cliente = T.codigo_cliente
         WHERE NOT EXISTS (SELECT 1 FROM korva_fin.credito_indefinido CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- identificação de créditos
        SELECT M.origem origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               C.razao_social descricao,
               M.tipo, M.codigo_empresa codigo_empresa, M.codigo_especie_movimento, M.documento documento, M.data,
               M.codigo_empenho codigo_empenho,
               M.valor valor,
               M.codigo_objeto_custo codigo_objeto_custo,
               15, cid.sequencial_credito_indefinido, NULL, NULL,
               NULL, NULL, C.codigo_cliente, C.razao_social, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL,
               CASE WHEN :receber = 'S' THEN 1 ELSE 0 END, 1, NULL, 1, M.no_periodo, M.na_conta
          FROM Movimento M
          JOIN korva_fin.credito_indefinido cid ON cid.sequencial_movimento_bancario = M.sequencial_movimento_bancario
          JOIN korva_fin.historico_bancario h ON h.codigo_historico_bancario = M.codigo_historico
          LEFT JOIN korva_fin.cliente C ON C.codigo_cliente = cid.codigo_cliente
        UNION ALL
        -- liquidação cheques
        SELECT M.origem origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               L.razao_social descricao,
               M.tipo, C.codigo_empresa codigo_empresa, M.codigo_especie_movimento, M.documento documento, M.data,
               C.codigo_empenho codigo_empenho,
               R.valor_liquido valor,
               M.codigo_objeto_custo codigo_objeto_custo,
               16, R.sequencial_movimento_cheque_pre, NULL, NULL,
               C.sequencial_cheque_pre, C.numero_cheque, L.codigo_cliente, L.razao_social, C.valor, R.valor_liquido,
               NULL, NULL, NULL, NULL, 0, NULL, NULL,
               CASE WHEN :receber = 'S' THEN 1 ELSE 0 END, 1, NULL, 1, M.no_periodo, M.na_conta
          FROM Movimento M
          JOIN korva_fin.movimento_cheque_pre R ON R.sequencial_movimento_bancario = M.sequencial_movimento_bancario
          JOIN korva_fin.cheque_pre C ON C.sequencial_cheque_pre = R.sequencial_cheque_pre
          LEFT JOIN korva_fin.cliente L ON L.codigo_cliente = C.codigo_cliente)
SELECT * FROM (
SELECT G.codigo_grupo_empenho,
       NVL(G.descricao, 'SEM EMPENHO!') descricao_grupo,
       E.codigo_empenho,
       E.descricao descricao_empenho,
       Mov.origem origem,
       Mov.sequencial_movimento_bancario,
       Mov.codigo_empresa,
       Mov.documento documento,
       Mov.codigo_especie_movimento,
       C.numero_conta,
       C.nome nome_conta,
       substr(translate(Mov.descricao, chr(10) || chr(13), ' '), 1, 255) descricao,
       Mov.data,
       Mov.tipo tipo,
       decode(Mov.tipo, 'D', Mov.valor, 0) valor_debito,
       decode(Mov.tipo, 'C', Mov.valor, 0) valor_credito,
       Mov.valor valor,
       COALESCE(Mov.codigo_objeto_custo, 0) codigo_objeto_custo,
       NVL(o.descricao, 'SEM OBJETO DE CUSTO') descricao_objeto_custo,
       Mov.codigo_empenho empenho_fonte, Mov.codigo_objeto_custo objeto_custo_fonte,
       Mov.fonte, Mov.chave1, Mov.chave2, Mov.estorno, Mov.titulo, Mov.numero_titulo, Mov.codigo_participante,
       Mov.nome_participante, Mov.valor_titulo, Mov.valor_bruto, Mov.valor_custo, Mov.parte, Mov.todo, Mov.bruto_centavos,
       Mov.sobra, Mov.conta_contabil, Mov.descricao_conta_contabil, Mov.duplicada,
       CASE WHEN Mov.pedida = 0 THEN 'origem'
            WHEN Mov.valor_positivo = 0 THEN 'valor_movimento'
            WHEN Mov.mantida = 0 THEN Mov.duplicada
            WHEN Mov.no_periodo = 0 THEN 'periodo'
            WHEN Mov.na_conta = 0 THEN 'conta'
            WHEN C.sequencial_conta_corrente IS NULL THEN 'sem_conta'
            WHEN CASE WHEN (:SOMENTE_ATIVA = 0 OR C.ativa = 'S') THEN 1 ELSE 0 END = 0 THEN 'conta_inativa'
            WHEN CASE WHEN (:empresa = 0 OR C.codigo_empresa = :empresa) THEN 1 ELSE 0 END = 0 THEN 'empresa'
            WHEN CASE WHEN (C.codigo_empresa IN (SELECT codigo_empresa FROM KORVA.EMPRESAS_PERMITIDAS)) THEN 1 ELSE 0 END = 0 THEN 'empresa_permitida'
            WHEN CASE WHEN (:grupo = 0 OR COALESCE(G.codigo_grupo_empenho, 0) = :grupo) THEN 1 ELSE 0 END = 0 THEN 'grupo'
            WHEN CASE WHEN (:empenho = 0 OR COALESCE(E.codigo_empenho, 0) = :empenho) THEN 1 ELSE 0 END = 0 THEN 'empenho'
            WHEN CASE WHEN (Mov.valor <> 0) THEN 1 ELSE 0 END = 0 THEN 'valor_zero'
            WHEN CASE WHEN (:codigo_objeto_custo IS NULL
                  OR COALESCE(Mov.codigo_objeto_custo, 0) IN (SELECT numero FROM KORVA.CLAUSULA_IN WHERE chave = 1)) THEN 1 ELSE 0 END = 0
            THEN 'objeto_custo'
            WHEN CASE WHEN (((:demonstrativo <> 'S') AND (Mov.tipo <> 'M')) OR (:demonstrativo = 'S')) THEN 1 ELSE 0 END = 0 THEN 'demonstrativo'
       END motivo
  FROM Fontes Mov
  LEFT JOIN korva_fin.conta_corrente C ON C.sequencial_conta_corrente = Mov.sequencial_conta_corrente
  LEFT JOIN korva_ger.empenho E ON E.codigo_empenho = Mov.codigo_empenho
  LEFT JOIN korva_ger.grupo_empenho G ON G.codigo_grupo_empenho = E.codigo_grupo_empenho
  LEFT JOIN korva_ger.objeto_custo o ON o.codigo_objeto_custo = Mov.codigo_objeto_custo) Rastro
 ORDER BY CASE WHEN motivo IS NULL THEN 0 ELSE 1 END,
          codigo_grupo_empenho NULLS LAST, codigo_empenho NULLS LAST,
          CASE WHEN :quebra_objeto_custo = 'S' THEN objeto_custo_fonte END NULLS LAST,
          data NULLS LAST, codigo_especie_movimento NULLS LAST, sequencial_movimento_bancario NULLS LAST,
          documento NULLS LAST, objeto_custo_fonte NULLS LAST,
          fonte, chave1 NULLS LAST, chave2 NULLS LAST, estorno NULLS LAST
