-- Where a line of the bank movement report comes from, on PostgreSQL: one bank movement, every
-- source of the report's statement that lists it and what each line rests on, bound to the
-- movement's key and to the report's own parameters. The canonical file says what the
-- statements return; here as there:
--   - the sources are the report statement's, read from the one movement (Movimento, by its
--     key) instead of the period's, each without its origin flag (pedida says whether the
--     report asked for it) and the payments' and reversals' without the amount condition
--     (valor_positivo says whether the movement's amount is above 0);
--   - the payments' and reversals' amounts are the report's: the same proration, written as
--     in the report's statement (parts, whole, direction, the cut shares and their
--     remainders, the spare cents to the largest remainders, ties to the lowest cost-row key;
--     a sum rounded once), with its parts and whole, the gross value in cents and whether the
--     line took a spare cent (sobra) returned beside the amount. A reversed movement's line
--     that the report leaves out (mantida 0) says why (duplicada): the payment lists it, or
--     another reversal of the movement does; the payment counts only when the report asks
--     for the payments;
--   - the report's nineteen columns come out as the report writes them, and motivo is NULL
--     for a line the report prints, else the first of the report's conditions that leaves
--     it out, in the order of the statement; the printed lines come first, in the report's
--     order.

-- @name OrigemLancamento.Movimento
SELECT M.sequencial_movimento_bancario, M.sequencial_conta_corrente, C.numero_conta, NULLIF(C.nome, '') AS nome_conta,
       C.codigo_empresa AS empresa_conta, C.ativa, M.codigo_empresa, M.data, M.valor, NULLIF(M.documento, '') AS documento,
       NULLIF(M.complemento, '') AS complemento, NULLIF(M.origem, '') AS origem, E.codigo_especie_movimento,
       E.descricao AS descricao_especie, E.tipo, M.codigo_historico, H.descricao AS historico, M.codigo_empenho,
       M.codigo_objeto_custo, M.id_movimento_contrapartida
  FROM korva_fin.movimento_bancario M
  JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
  LEFT JOIN korva_fin.conta_corrente C ON C.sequencial_conta_corrente = M.sequencial_conta_corrente
  LEFT JOIN korva_fin.historico_bancario H ON H.codigo_historico_bancario = M.codigo_historico
 WHERE M.sequencial_movimento_bancario = CAST(CAST(:movimento AS numeric) AS bigint)

-- @name OrigemLancamento.Linhas
WITH
-- The movement, with the report's conditions on the movement itself (period, base date,
-- bank account) worked out once.
Movimento AS MATERIALIZED (
        SELECT M.sequencial_movimento_bancario, M.sequencial_conta_corrente, M.codigo_empresa, M.origem,
               M.documento, M.complemento, M.data, M.valor, M.codigo_empenho, M.codigo_objeto_custo,
               M.codigo_historico, M.id_movimento_contrapartida, E.tipo, E.codigo_especie_movimento,
               CASE WHEN M.data BETWEEN CAST(:DATA_INICIAL AS timestamp) AND CAST(:DATA_FINAL AS timestamp) + interval '86399 seconds'
                         AND M.data <= CAST(:data_base AS timestamp) THEN 1 ELSE 0 END AS no_periodo,
               CASE WHEN CAST(:conta AS numeric) = 0 OR M.sequencial_conta_corrente = CAST(CAST(:conta AS numeric) AS bigint)
                    THEN 1 ELSE 0 END AS na_conta
          FROM korva_fin.movimento_bancario M
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
         WHERE M.sequencial_movimento_bancario = CAST(CAST(:movimento AS numeric) AS bigint)),
Fontes AS (
        -- bancário
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               CASE WHEN M.origem IN ('B', 'C') THEN COALESCE(H.descricao, '') || ' - ' || COALESCE(M.complemento, '')
                    ELSE H.descricao END AS descricao,
               M.tipo, M.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, M.documento AS documento, M.data,
               M.codigo_empenho AS codigo_empenho,
               M.valor AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               1 AS fonte, CAST(NULL AS integer) AS chave1, CAST(NULL AS integer) AS chave2, CAST(NULL AS integer) AS estorno,
               CAST(NULL AS integer) AS titulo, CAST(NULL AS varchar) AS numero_titulo,
               CAST(NULL AS integer) AS codigo_participante, CAST(NULL AS varchar) AS nome_participante,
               CAST(NULL AS numeric) AS valor_titulo, CAST(NULL AS numeric) AS valor_bruto, CAST(NULL AS numeric) AS valor_custo,
               CAST(NULL AS numeric) AS parte, CAST(NULL AS numeric) AS todo, CAST(NULL AS numeric) AS bruto_centavos,
               0 AS sobra, CAST(NULL AS integer) AS conta_contabil, CAST(NULL AS varchar) AS descricao_conta_contabil,
               CASE WHEN :bancario = 'S' THEN 1 ELSE 0 END AS pedida, 1 AS mantida, CAST(NULL AS varchar) AS duplicada,
               1 AS valor_positivo, M.no_periodo, M.na_conta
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
        SELECT 'T' AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               H.descricao AS descricao,
               M.tipo, M.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, M.documento AS documento, M.data,
               M.codigo_empenho AS codigo_empenho,
               M.valor AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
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
        SELECT Linhas.origem, Linhas.movimento AS sequencial_movimento_bancario, Linhas.sequencial_conta_corrente,
               CASE WHEN Linhas.origem = 'P' THEN COALESCE(F.razao_social, '') || ' - ' || COALESCE(T.observacao, '') ELSE F.razao_social END AS descricao,
               Linhas.tipo, T.codigo_empresa AS codigo_empresa, Linhas.codigo_especie_movimento, Linhas.documento, Linhas.data,
               C.codigo_empenho AS codigo_empenho,
               round(Linhas.centavos / 100.0, 2) AS valor,
               C.codigo_objeto_custo AS codigo_objeto_custo,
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
                           OVER (PARTITION BY movimento, titulo, bruto_centavos, chave2, fonte, ordem ORDER BY estorno) AS primeiro
                  FROM (SELECT Q.*,
                               COUNT(CASE WHEN fonte = 5 AND :pagar = 'S' THEN 1 END)
                                   OVER (PARTITION BY movimento, titulo, bruto_centavos, chave2) AS pagamentos,
                               ROW_NUMBER()
                                   OVER (PARTITION BY movimento, titulo, bruto_centavos, chave2, fonte, estorno ORDER BY chave1) AS ordem
                          FROM (SELECT fonte, estorno, chave1, chave2, movimento, titulo, bruto, bruto_centavos, parte, todo,
                                       origem, sequencial_conta_corrente, tipo, codigo_especie_movimento, documento, data,
                                       valor_positivo, no_periodo, na_conta,
                                       CASE WHEN ROW_NUMBER() OVER (PARTITION BY fonte, chave1 ORDER BY resto DESC, chave2)
                                                 <= div(2 * SUM(resto) OVER (PARTITION BY fonte, chave1) + todo, 2 * todo)
                                            THEN 1 ELSE 0 END AS sobra,
                                       sign(bruto_centavos) * sentido
                                       * (piso + CASE WHEN ROW_NUMBER() OVER (PARTITION BY fonte, chave1 ORDER BY resto DESC, chave2)
                                                           <= div(2 * SUM(resto) OVER (PARTITION BY fonte, chave1) + todo, 2 * todo)
                                                      THEN 1 ELSE 0 END) AS centavos
                                  FROM (SELECT T.*,
                                               CASE WHEN sign(parte) = -sentido THEN -div(abs(bruto_centavos) * abs(parte), todo) - sign(fracao)
                                                    ELSE div(abs(bruto_centavos) * abs(parte), todo) END AS piso,
                                               CASE WHEN sign(parte) = -sentido AND fracao > 0 THEN todo - fracao ELSE fracao END AS resto
                                          FROM (SELECT S.*,
                                                       CASE WHEN SUM(parte) OVER (PARTITION BY fonte, chave1) < 0 THEN -1 ELSE 1 END AS sentido,
                                                       mod(abs(bruto_centavos) * abs(parte), todo) AS fracao
                                                  FROM (SELECT L.*,
                                                               CASE WHEN chave2 IS NULL THEN 1
                                                                    WHEN titulo_centavos <> 0 AND custo_centavos IS NOT NULL THEN custo_centavos * sign(titulo_centavos)
                                                                    WHEN titulo_centavos <> 0 AND chave2 = primeiro_sem_valor
                                                                    THEN greatest((titulo_centavos - COALESCE(soma_custos, 0)) * sign(titulo_centavos), 0)
                                                                    WHEN titulo_centavos <> 0 THEN 0
                                                                    WHEN soma_custos <> 0 THEN COALESCE(custo_centavos, 0) * sign(soma_custos)
                                                                    WHEN chave2 = COALESCE(primeiro_com_valor, primeiro) THEN 1
                                                                    ELSE 0 END AS parte,
                                                               CASE WHEN chave2 IS NULL THEN 1
                                                                    WHEN titulo_centavos <> 0 THEN abs(titulo_centavos)
                                                                    WHEN soma_custos <> 0 THEN abs(soma_custos)
                                                                    ELSE 1 END AS todo
                                                          FROM (SELECT X.fonte, X.estorno, X.chave1, C.sequencial_custo_titulo_pagar AS chave2, X.movimento, X.titulo,
                                                                       X.bruto, X.bruto * 100 AS bruto_centavos,
                                                                       X.origem, X.sequencial_conta_corrente, X.tipo, X.codigo_especie_movimento, X.documento, X.data,
                                                                       X.valor_positivo, X.no_periodo, X.na_conta,
                                                                       COALESCE(T.valor, 0) * 100 AS titulo_centavos, C.valor * 100 AS custo_centavos,
                                                                       SUM(C.valor) OVER custos * 100 AS soma_custos,
                                                                       MIN(CASE WHEN C.valor IS NULL THEN C.sequencial_custo_titulo_pagar END) OVER custos AS primeiro_sem_valor,
                                                                       MIN(CASE WHEN C.valor IS NOT NULL THEN C.sequencial_custo_titulo_pagar END) OVER custos AS primeiro_com_valor,
                                                                       MIN(C.sequencial_custo_titulo_pagar) OVER custos AS primeiro
                                                                  FROM (SELECT 5 AS fonte, CAST(NULL AS integer) AS estorno, P.sequencial_pagamento_titulo AS chave1, M.sequencial_movimento_bancario AS movimento,
                                                                               P.sequencial_titulo_pagar AS titulo, P.valor_bruto AS bruto, M.origem,
                                                                               M.sequencial_conta_corrente, M.tipo, M.codigo_especie_movimento, M.documento, M.data,
                                                                               CASE WHEN M.valor > 0 THEN 1 ELSE 0 END AS valor_positivo, M.no_periodo, M.na_conta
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
                                                                WINDOW custos AS (PARTITION BY X.fonte, X.chave1)) L) S) T) U) Q) W) Linhas
          JOIN korva_fin.titulo_pagar T ON T.sequencial_titulo_pagar = Linhas.titulo
          LEFT JOIN korva_fin.custo_titulo_pagar C ON C.sequencial_custo_titulo_pagar = Linhas.chave2
          LEFT JOIN korva_mat.fornecedor F ON F.codigo_fornecedor = T.codigo_fornecedor
        UNION ALL
        -- pagamentos com acrescimo 1 e 2, com desconto 1 e 2
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               CASE WHEN M.origem = 'P' THEN COALESCE(F.razao_social, '') || ' - ' || COALESCE(T.observacao, '') ELSE F.razao_social END AS descricao,
               M.tipo, T.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, M.documento AS documento, M.data,
               emp.codigo_empenho AS codigo_empenho,
               CASE K.fonte WHEN 6 THEN round(P.acrescimo1, 2) WHEN 7 THEN round(P.acrescimo2, 2)
                            WHEN 8 THEN round(P.desconto1, 2) * (-1) ELSE round(P.desconto2, 2) * (-1) END AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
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
          JOIN (VALUES (6), (7), (8), (9)) K(fonte)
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
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               COALESCE(CAST(C.codigo_cliente AS varchar), '') || ' - ' || COALESCE(C.razao_social, '') AS descricao,
               M.tipo, T.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, T.numero_titulo AS documento, M.data,
               CASE WHEN K.fonte = 10 THEN T.codigo_empenho ELSE emp.codigo_empenho END AS codigo_empenho,
               CASE K.fonte WHEN 10 THEN R.valor_bruto WHEN 11 THEN COALESCE(R.acrescimo1, 0) WHEN 12 THEN COALESCE(R.acrescimo2, 0)
                            WHEN 13 THEN COALESCE(R.desconto1, 0) * (-1) ELSE COALESCE(R.desconto2, 0) * (-1) END AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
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
          JOIN (VALUES (10), (11), (12), (13), (14)) K(fonte)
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
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               C.razao_social AS descricao,
               M.tipo, M.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, M.documento AS documento, M.data,
               M.codigo_empenho AS codigo_empenho,
               M.valor AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               15, cid.sequencial_credito_indefinido, NULL, NULL,
               NULL, NULL, C.codigo_cliente, C.razao_social, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL,
               CASE WHEN :receber = 'S' THEN 1 ELSE 0 END, 1, NULL, 1, M.no_periodo, M.na_conta
          FROM Movimento M
          JOIN korva_fin.credito_indefinido cid ON cid.sequencial_movimento_bancario = M.sequencial_movimento_bancario
          JOIN korva_fin.historico_bancario h ON h.codigo_historico_bancario = M.codigo_historico
          LEFT JOIN korva_fin.cliente C ON C.codigo_cliente = cid.codigo_cliente
        UNION ALL
        -- liquidação cheques
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               L.razao_social AS descricao,
               M.tipo, C.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, M.documento AS documento, M.data,
               C.codigo_empenho AS codigo_empenho,
               R.valor_liquido AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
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
       COALESCE(NULLIF(G.descricao, ''), 'SEM EMPENHO!') AS descricao_grupo,
       E.codigo_empenho,
       NULLIF(E.descricao, '') AS descricao_empenho,
       NULLIF(Mov.origem, '') AS origem,
       Mov.sequencial_movimento_bancario,
       Mov.codigo_empresa,
       NULLIF(Mov.documento, '') AS documento,
       Mov.codigo_especie_movimento,
       C.numero_conta,
       NULLIF(C.nome, '') AS nome_conta,
       NULLIF(substr(translate(Mov.descricao, chr(10) || chr(13), ' '), 1, 255), '') AS descricao,
       Mov.data,
       NULLIF(Mov.tipo, '') AS tipo,
       CASE WHEN Mov.tipo = 'D' THEN Mov.valor ELSE 0 END AS valor_debito,
       CASE WHEN Mov.tipo = 'C' THEN Mov.valor ELSE 0 END AS valor_credito,
       Mov.valor AS valor,
       COALESCE(Mov.codigo_objeto_custo, 0) AS codigo_objeto_custo,
       COALESCE(NULLIF(o.descricao, ''), 'SEM OBJETO DE CUSTO') AS descricao_objeto_custo,
       Mov.codigo_empenho AS empenho_fonte, Mov.codigo_objeto_custo AS objeto_custo_fonte,
       Mov.fonte, Mov.chave1, Mov.chave2, Mov.estorno, Mov.titulo, Mov.numero_titulo, Mov.codigo_participante,
       Mov.nome_participante, Mov.valor_titulo, Mov.valor_bruto, Mov.valor_custo, Mov.parte, Mov.todo, Mov.bruto_centavos,
       Mov.sobra, Mov.conta_contabil, Mov.descricao_conta_contabil, Mov.duplicada,
       CASE WHEN Mov.pedida = 0 THEN 'origem'
            WHEN Mov.valor_positivo = 0 THEN 'valor_movimento'
            WHEN Mov.mantida = 0 THEN Mov.duplicada
            WHEN Mov.no_periodo = 0 THEN 'periodo'
            WHEN Mov.na_conta = 0 THEN 'conta'
            WHEN C.sequencial_conta_corrente IS NULL THEN 'sem_conta'
            WHEN (CAST(:SOMENTE_ATIVA AS integer) = 0 OR C.ativa = 'S') IS NOT TRUE THEN 'conta_inativa'
            WHEN (CAST(:empresa AS numeric) = 0 OR C.codigo_empresa = CAST(:empresa AS numeric)) IS NOT TRUE THEN 'empresa'
            WHEN (C.codigo_empresa IN (SELECT codigo_empresa FROM korva.empresas_permitidas)) IS NOT TRUE THEN 'empresa_permitida'
            WHEN (CAST(:grupo AS numeric) = 0 OR COALESCE(G.codigo_grupo_empenho, 0) = CAST(:grupo AS numeric)) IS NOT TRUE THEN 'grupo'
            WHEN (CAST(:empenho AS numeric) = 0 OR COALESCE(E.codigo_empenho, 0) = CAST(:empenho AS numeric)) IS NOT TRUE THEN 'empenho'
            WHEN (Mov.valor <> 0) IS NOT TRUE THEN 'valor_zero'
            WHEN (CAST(:codigo_objeto_custo AS numeric) IS NULL
                  OR COALESCE(Mov.codigo_objeto_custo, 0) IN (SELECT numero FROM korva.clausula_in WHERE chave = 1)) IS NOT TRUE
            THEN 'objeto_custo'
            WHEN (((:demonstrativo <> 'S') AND (Mov.tipo <> 'M')) OR (:demonstrativo = 'S')) IS NOT TRUE THEN 'demonstrativo'
       END AS motivo
  FROM Fontes Mov
  LEFT JOIN korva_fin.conta_corrente C ON C.sequencial_conta_corrente = Mov.sequencial_conta_corrente
  LEFT JOIN korva_ger.empenho E ON E.codigo_empenho = Mov.codigo_empenho
  LEFT JOIN korva_ger.grupo_empenho G ON G.codigo_grupo_empenho = E.codigo_grupo_empenho
  LEFT JOIN korva_ger.objeto_custo o ON o.codigo_objeto_custo = Mov.codigo_objeto_custo) Rastro
 ORDER BY CASE WHEN motivo IS NULL THEN 0 ELSE 1 END,
          codigo_grupo_empenho NULLS LAST, codigo_empenho NULLS LAST,
          CASE WHEN :quebra_objeto_custo = 'S' THEN objeto_custo_fonte END NULLS LAST,
          data NULLS LAST, codigo_especie_movimento NULLS LAST, sequencial_movimento_bancario NULLS LAST,
          documento COLLATE "C" NULLS LAST, objeto_custo_fonte NULLS LAST,
          fonte, chave1 NULLS LAST, chave2 NULLS LAST, estorno NULLS LAST
