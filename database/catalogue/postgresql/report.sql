-- The bank movement report on PostgreSQL. The same rows as the original engine's statement:
--   - "||" there ignores NULL and an empty string is NULL: operands of a concatenation go
--     through COALESCE, texts that may come out empty through NULLIF(..., '');
--   - ":DATA_FINAL + 0.99999" (a date plus a fraction of a day) ends the last day at
--     23:59:59: plus 86399 seconds; the base date is compared as it is;
--   - parameters are cast where they stand, numbers to numeric (codes compared with integer
--     columns through bigint, which keeps the indexes of those columns usable);
--   - the gross value of a payable title row (a payment's or a reversal's) is spread over the
--     title's cost rows in whole cents by the rule written out in the canonical statement:
--     each cost row's part (parte) of a whole (todo), in cents; the share |G| x |parte| / todo
--     cut into whole cents and a remainder by numeric's exact div and mod; the shares read in
--     the direction of the title row's sum (sentido), cut down to the cent, and the cents
--     they lack against the sum rounded once (round half away from zero) given to the largest
--     remainders, ties to the lowest cost-row key. This is written once, for the payments and
--     both movements of a reversal;
--   - a surcharge or discount whose accounting account is missing or maps to no ledger
--     account stays, without ledger account (LEFT JOIN; see the canonical statement);
--   - the sources are joined with UNION ALL: two equal lines (two cost rows of one title
--     under the same ledger account and cost object) are two amounts, never one, but no
--     line of a bank movement is listed twice. A line of a reversed movement with the same
--     movement, title, cost row and gross value as a payment's line (its key) is that
--     payment's line: every such reversal line is left out, and the payment's lines stand,
--     as many as it has (two payment rows of one title in one movement stay two lines),
--     however many reversals name the movement or list the title. Where the payment lists no
--     line with the key (its rows were deleted, or the payments are not asked for), the
--     reversals describe the movement, each of them whole: the movement keeps as many lines
--     with the key as the reversal that lists the most, the lines of each reversal numbered
--     by their title-row keys and, of each number, the lowest reversal's line kept (two rows
--     of one title in one reversal stay two lines); the lines carry their reversal's key for
--     it (NULL for a payment's). A reversal's generated movement keeps all its lines; a
--     partial reversal (another gross value) keeps every line beside the payment's, also one
--     whose amount on a cost row is the payment's;
--   - without the break by cost object (:quebra_objeto_custo 'N') the lines of a ledger
--     account follow the date, kind, key and document, the cost object last, so that a
--     movement's lines stand together; with it, the cost object comes first;
--   - ascending order puts nulls last; the last keys (source, detail row) only settle the
--     order of lines the report's keys leave tied, so that both engines print them alike;
--   - the cost follows the period's movements, not the size of the tables: the movements of
--     the period, the account and the companies asked for are read once (Periodo,
--     materialized; the server chooses the date's index or a scan from the bound dates), and
--     each of them is looked up once in every table that links to it (receipts, payments,
--     cheque settlements, reversals, unidentified credits), carrying the answers as flags:
--     the plain movements and the transfers are told by them, and a source reaches its own
--     rows only from the movements that have some. For a period shorter than a quarter of
--     the days the movements span (Extensao, from the two ends of the date's index) each
--     look-up is a probe of an index (EXISTS with OFFSET 0, which the server can neither
--     join nor hash); for a longer one the server hashes each table's movement keys once,
--     cheaper than a probe per movement;
--   - the rows a source takes from a movement (titles, cost rows, suppliers, clients,
--     cheques) are reached through their indexes, in LATERAL subqueries that OFFSET 0 keeps
--     apart: left to itself the server reads those tables whole into hash joins once a period
--     holds a few thousand movements (it cannot estimate a materialized set), reads that grow
--     with the database and not with the period;
--   - the lines are gathered (Linhas, materialized) before the bank accounts, ledger
--     accounts, groups and cost objects are joined to them, so that these small tables are
--     hashed: under the cost of the probes the server sees no difference between a hash
--     and a loop over them per line. Sources that read the same rows are read together,
--     each line keeping its source's number: a payment's two surcharges and two discounts,
--     a receipt with its surcharges and discounts; the proration sums and minima are
--     windows over the title's cost rows instead of a subquery per line, and the payments'
--     and reversals' lines carry their movement's columns through the window sorts.

-- @name RResumoEmpenhoBancario.Q_Relatorio
WITH
-- Whether the period is short against the days the movements span (their first and last
-- date come from the index of the date).
Extensao AS (
        SELECT COALESCE(least(CAST(:DATA_FINAL AS timestamp) + interval '86399 seconds', CAST(:data_base AS timestamp), ultimo)
                        - greatest(CAST(:DATA_INICIAL AS timestamp), primeiro) < (ultimo - primeiro) / 4, true) AS curto
          FROM (SELECT min(data) AS primeiro, max(data) AS ultimo FROM korva_fin.movimento_bancario) D),
-- The movements of the period, the account and the companies, read once for every source,
-- each with what links it to the other tables: for a short period one probe of an index per
-- table and movement, for a long one a look-up in the table's movement keys hashed once.
Periodo AS MATERIALIZED (
        SELECT M.sequencial_movimento_bancario, M.sequencial_conta_corrente, M.codigo_empresa, M.origem,
               M.documento, M.complemento, M.data, M.valor, M.codigo_empenho, M.codigo_objeto_custo,
               M.codigo_historico, M.id_movimento_contrapartida, E.tipo, E.codigo_especie_movimento,
               CASE WHEN (SELECT curto FROM Extensao) THEN EXISTS (SELECT 1 FROM korva_fin.recebimento_titulo R
                        WHERE R.sequencial_movimento_bancario = M.sequencial_movimento_bancario OFFSET 0)
                    ELSE EXISTS (SELECT 1 FROM korva_fin.recebimento_titulo R
                        WHERE R.sequencial_movimento_bancario = M.sequencial_movimento_bancario) END AS recebe,
               CASE WHEN (SELECT curto FROM Extensao) THEN EXISTS (SELECT 1 FROM korva_fin.pagamento_titulo P
                        WHERE P.sequencial_movimento_bancario = M.sequencial_movimento_bancario OFFSET 0)
                    ELSE EXISTS (SELECT 1 FROM korva_fin.pagamento_titulo P
                        WHERE P.sequencial_movimento_bancario = M.sequencial_movimento_bancario) END AS paga,
               CASE WHEN (SELECT curto FROM Extensao) THEN EXISTS (SELECT 1 FROM korva_fin.movimento_cheque_pre Q
                        WHERE Q.sequencial_movimento_bancario = M.sequencial_movimento_bancario OFFSET 0)
                    ELSE EXISTS (SELECT 1 FROM korva_fin.movimento_cheque_pre Q
                        WHERE Q.sequencial_movimento_bancario = M.sequencial_movimento_bancario) END AS liquida,
               CASE WHEN (SELECT curto FROM Extensao) THEN EXISTS (SELECT 1
                         FROM korva_fin.estorno_pagamento EP
                         JOIN korva_fin.estorno_pagamento_titulo EPT ON EPT.id_estorno_pagamento = EP.id_estorno_pagamento
                         JOIN korva_fin.titulo_pagar TP ON TP.sequencial_titulo_pagar = EPT.sequencial_titulo_pagar
                        WHERE EP.id_movimento_estornado = M.sequencial_movimento_bancario OFFSET 0)
                    ELSE EXISTS (SELECT 1
                         FROM korva_fin.estorno_pagamento EP
                         JOIN korva_fin.estorno_pagamento_titulo EPT ON EPT.id_estorno_pagamento = EP.id_estorno_pagamento
                         JOIN korva_fin.titulo_pagar TP ON TP.sequencial_titulo_pagar = EPT.sequencial_titulo_pagar
                        WHERE EP.id_movimento_estornado = M.sequencial_movimento_bancario) END AS estornado,
               CASE WHEN (SELECT curto FROM Extensao) THEN EXISTS (SELECT 1
                         FROM korva_fin.estorno_pagamento EP
                         JOIN korva_fin.estorno_pagamento_titulo EPT ON EPT.id_estorno_pagamento = EP.id_estorno_pagamento
                         JOIN korva_fin.titulo_pagar TP ON TP.sequencial_titulo_pagar = EPT.sequencial_titulo_pagar
                        WHERE EP.id_movimento_gerado = M.sequencial_movimento_bancario OFFSET 0)
                    ELSE EXISTS (SELECT 1
                         FROM korva_fin.estorno_pagamento EP
                         JOIN korva_fin.estorno_pagamento_titulo EPT ON EPT.id_estorno_pagamento = EP.id_estorno_pagamento
                         JOIN korva_fin.titulo_pagar TP ON TP.sequencial_titulo_pagar = EPT.sequencial_titulo_pagar
                        WHERE EP.id_movimento_gerado = M.sequencial_movimento_bancario) END AS gerado,
               CASE WHEN (SELECT curto FROM Extensao) THEN EXISTS (SELECT 1 FROM korva_fin.credito_indefinido CI
                        WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario OFFSET 0)
                    ELSE EXISTS (SELECT 1 FROM korva_fin.credito_indefinido CI
                        WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario) END AS identificado
          FROM korva_fin.movimento_bancario M
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
          JOIN korva_fin.conta_corrente C ON C.sequencial_conta_corrente = M.sequencial_conta_corrente
         WHERE M.data BETWEEN CAST(:DATA_INICIAL AS timestamp) AND CAST(:DATA_FINAL AS timestamp) + interval '86399 seconds'
           AND M.data <= CAST(:data_base AS timestamp)
           AND (CAST(:conta AS numeric) = 0 OR M.sequencial_conta_corrente = CAST(CAST(:conta AS numeric) AS bigint))
           AND (CAST(:SOMENTE_ATIVA AS integer) = 0 OR C.ativa = 'S')
           AND (CAST(:empresa AS numeric) = 0 OR C.codigo_empresa = CAST(:empresa AS numeric))
           AND C.codigo_empresa IN (SELECT codigo_empresa FROM korva.empresas_permitidas)),
-- The lines of every source.
Linhas AS MATERIALIZED (
        SELECT * FROM (
        -- bancário
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               CASE WHEN M.origem IN ('B', 'C') THEN COALESCE(H.descricao, '') || ' - ' || COALESCE(M.complemento, '')
                    ELSE H.descricao END AS descricao,
               M.tipo, M.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, M.documento AS documento, M.data,
               M.codigo_empenho AS codigo_empenho,
               M.valor AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               1 AS fonte, CAST(NULL AS integer) AS chave1, CAST(NULL AS integer) AS chave2
          FROM Periodo M
          JOIN korva_fin.historico_bancario H ON H.codigo_historico_bancario = M.codigo_historico
         WHERE H.transferencia = 0
           AND H.transferencia_automatica = 0
           AND H.gera_movimento_contrapartida = 0
           AND M.id_movimento_contrapartida IS NULL
           AND :bancario = 'S'
           AND NOT (M.recebe OR M.paga OR M.liquida OR M.estornado OR M.gerado OR M.identificado)
        UNION ALL
        -- transferência
        SELECT 'T' AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               H.descricao AS descricao,
               M.tipo, M.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, M.documento AS documento, M.data,
               M.codigo_empenho AS codigo_empenho,
               M.valor AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               4 AS fonte, CAST(NULL AS integer) AS chave1, CAST(NULL AS integer) AS chave2
          FROM Periodo M
          JOIN korva_fin.historico_bancario H ON H.codigo_historico_bancario = M.codigo_historico
         WHERE (H.transferencia = 1 OR H.transferencia_automatica = 1 OR H.gera_movimento_contrapartida = 1
                OR M.id_movimento_contrapartida IS NOT NULL)
           AND :transferencia = 'S'
           AND NOT (M.recebe OR M.paga OR M.liquida)
        UNION ALL
        -- pagamentos e Estornos: the lines of every title row of a payment (pagamentos) and of
        -- a reversal (Estornos: its reversed and its generated movement), each spread over
        -- the title's cost rows in whole cents that add up to the row's value (see above);
        -- a reversed movement's line is left out where the payment lists it, and listed once
        -- however many reversals list it. The amounts are worked out on the keys alone; the
        -- texts are joined to the result.
        SELECT Linhas.origem, Linhas.movimento AS sequencial_movimento_bancario, Linhas.sequencial_conta_corrente,
               CASE WHEN Linhas.origem = 'P' THEN COALESCE(T.razao_social, '') || ' - ' || COALESCE(T.observacao, '') ELSE T.razao_social END AS descricao,
               Linhas.tipo, T.codigo_empresa AS codigo_empresa, Linhas.codigo_especie_movimento, Linhas.documento, Linhas.data,
               C.codigo_empenho AS codigo_empenho,
               round(Linhas.centavos / 100.0, 2) AS valor,
               C.codigo_objeto_custo AS codigo_objeto_custo,
               Linhas.fonte, Linhas.chave1, Linhas.chave2
          FROM (SELECT W.*,
                       ROW_NUMBER()
                           OVER (PARTITION BY movimento, titulo, bruto_centavos, chave2, fonte, ordem ORDER BY estorno) AS primeiro
                  FROM (SELECT Q.*,
                               COUNT(CASE WHEN fonte = 5 THEN 1 END)
                                   OVER (PARTITION BY movimento, titulo, bruto_centavos, chave2) AS pagamentos,
                               ROW_NUMBER()
                                   OVER (PARTITION BY movimento, titulo, bruto_centavos, chave2, fonte, estorno ORDER BY chave1) AS ordem
                          FROM (SELECT fonte, estorno, chave1, chave2, movimento, titulo, bruto_centavos,
                                       origem, sequencial_conta_corrente, tipo, codigo_especie_movimento, documento, data,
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
                                                                       X.bruto * 100 AS bruto_centavos,
                                                                       X.origem, X.sequencial_conta_corrente, X.tipo, X.codigo_especie_movimento, X.documento, X.data,
                                                                       COALESCE(T.valor, 0) * 100 AS titulo_centavos, C.valor * 100 AS custo_centavos,
                                                                       SUM(C.valor) OVER custos * 100 AS soma_custos,
                                                                       MIN(CASE WHEN C.valor IS NULL THEN C.sequencial_custo_titulo_pagar END) OVER custos AS primeiro_sem_valor,
                                                                       MIN(CASE WHEN C.valor IS NOT NULL THEN C.sequencial_custo_titulo_pagar END) OVER custos AS primeiro_com_valor,
                                                                       MIN(C.sequencial_custo_titulo_pagar) OVER custos AS primeiro
                                                                  FROM (SELECT 5 AS fonte, CAST(NULL AS integer) AS estorno, P.sequencial_pagamento_titulo AS chave1, M.sequencial_movimento_bancario AS movimento,
                                                                               P.sequencial_titulo_pagar AS titulo, P.valor_bruto AS bruto, M.origem,
                                                                               M.sequencial_conta_corrente, M.tipo, M.codigo_especie_movimento, M.documento, M.data
                                                                          FROM Periodo M
                                                                          CROSS JOIN LATERAL (SELECT P.sequencial_pagamento_titulo, P.sequencial_titulo_pagar, P.valor_bruto
                                                                                                FROM korva_fin.pagamento_titulo P
                                                                                               WHERE P.sequencial_movimento_bancario = M.sequencial_movimento_bancario OFFSET 0) P
                                                                         WHERE M.paga AND M.valor > 0 AND :pagar = 'S'
                                                                        UNION ALL
                                                                        SELECT fonte, P.id_estorno_pagamento, P.id_estorno_pagamento_titulo, M.sequencial_movimento_bancario, P.sequencial_titulo_pagar, P.valor_bruto,
                                                                               M.origem, M.sequencial_conta_corrente, M.tipo, M.codigo_especie_movimento, M.documento, M.data
                                                                          FROM Periodo M
                                                                          CROSS JOIN LATERAL (SELECT 2 AS fonte, ep.id_estorno_pagamento, P.id_estorno_pagamento_titulo, P.sequencial_titulo_pagar, P.valor_bruto
                                                                                                FROM korva_fin.estorno_pagamento ep
                                                                                                JOIN korva_fin.estorno_pagamento_titulo P ON P.id_estorno_pagamento = ep.id_estorno_pagamento
                                                                                               WHERE M.estornado AND ep.id_movimento_estornado = M.sequencial_movimento_bancario
                                                                                              UNION ALL
                                                                                              SELECT 3, ep.id_estorno_pagamento, P.id_estorno_pagamento_titulo, P.sequencial_titulo_pagar, P.valor_bruto
                                                                                                FROM korva_fin.estorno_pagamento ep
                                                                                                JOIN korva_fin.estorno_pagamento_titulo P ON P.id_estorno_pagamento = ep.id_estorno_pagamento
                                                                                               WHERE M.gerado AND ep.id_movimento_gerado = M.sequencial_movimento_bancario
                                                                                              OFFSET 0) P
                                                                         WHERE (M.estornado OR M.gerado) AND M.valor > 0 AND :estorno = 'S') X
                                                                  CROSS JOIN LATERAL (SELECT T.valor FROM korva_fin.titulo_pagar T
                                                                                       WHERE T.sequencial_titulo_pagar = X.titulo OFFSET 0) T
                                                                  LEFT JOIN LATERAL (SELECT C.sequencial_custo_titulo_pagar, C.valor FROM korva_fin.custo_titulo_pagar C
                                                                                      WHERE C.sequencial_titulo_pagar = X.titulo OFFSET 0) C ON true
                                                                WINDOW custos AS (PARTITION BY X.fonte, X.chave1)) L) S) T) U) Q) W) Linhas
          CROSS JOIN LATERAL (SELECT T.codigo_empresa, T.observacao, F.razao_social
                                FROM korva_fin.titulo_pagar T
                                LEFT JOIN korva_mat.fornecedor F ON F.codigo_fornecedor = T.codigo_fornecedor
                               WHERE T.sequencial_titulo_pagar = Linhas.titulo OFFSET 0) T
          LEFT JOIN LATERAL (SELECT C.codigo_empenho, C.codigo_objeto_custo FROM korva_fin.custo_titulo_pagar C
                              WHERE C.sequencial_custo_titulo_pagar = Linhas.chave2 OFFSET 0) C ON true
         WHERE Linhas.fonte <> 2 OR (Linhas.pagamentos = 0 AND Linhas.primeiro = 1)
        UNION ALL
        -- pagamentos com acrescimo 1 e 2, com desconto 1 e 2: each surcharge or discount of a
        -- payment that is above 0, under the ledger account of its accounting account
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               CASE WHEN M.origem = 'P' THEN COALESCE(P.razao_social, '') || ' - ' || COALESCE(P.observacao, '') ELSE P.razao_social END AS descricao,
               M.tipo, P.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, M.documento AS documento, M.data,
               emp.codigo_empenho AS codigo_empenho,
               CASE K.fonte WHEN 6 THEN round(P.acrescimo1, 2) WHEN 7 THEN round(P.acrescimo2, 2)
                            WHEN 8 THEN round(P.desconto1, 2) * (-1) ELSE round(P.desconto2, 2) * (-1) END AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               K.fonte, P.sequencial_pagamento_titulo AS chave1, CAST(NULL AS integer) AS chave2
          FROM Periodo M
          CROSS JOIN LATERAL (SELECT P.sequencial_pagamento_titulo, P.acrescimo1, P.acrescimo2, P.desconto1, P.desconto2,
                                     P.conta_acrescimo1, P.conta_acrescimo2, P.conta_desconto1, P.conta_desconto2,
                                     T.codigo_empresa, T.observacao, F.razao_social
                                FROM korva_fin.pagamento_titulo P
                                JOIN korva_fin.titulo_pagar T ON T.sequencial_titulo_pagar = P.sequencial_titulo_pagar
                                LEFT JOIN korva_mat.fornecedor F ON F.codigo_fornecedor = T.codigo_fornecedor
                               WHERE P.sequencial_movimento_bancario = M.sequencial_movimento_bancario
                                 AND (COALESCE(P.acrescimo1, 0) > 0 OR COALESCE(P.acrescimo2, 0) > 0
                                      OR COALESCE(P.desconto1, 0) > 0 OR COALESCE(P.desconto2, 0) > 0)
                              OFFSET 0) P
          JOIN (VALUES (6), (7), (8), (9)) K(fonte)
            ON CASE K.fonte WHEN 6 THEN COALESCE(P.acrescimo1, 0) WHEN 7 THEN COALESCE(P.acrescimo2, 0)
                            WHEN 8 THEN COALESCE(P.desconto1, 0) ELSE COALESCE(P.desconto2, 0) END > 0
          LEFT JOIN korva_fis.conta_contabil cc
                 ON cc.codigo_conta_contabil = CASE K.fonte WHEN 6 THEN P.conta_acrescimo1 WHEN 7 THEN P.conta_acrescimo2
                                                            WHEN 8 THEN P.conta_desconto1 ELSE P.conta_desconto2 END
          LEFT JOIN korva_ger.empenho emp ON emp.codigo_empenho = cc.conta
         WHERE M.paga AND M.valor > 0
           AND :pagar = 'S'
        UNION ALL
        -- recebimentos, com acrescimo1 e 2, com desconto1 e 2: the receipt's gross value under
        -- the title's ledger account; each surcharge or discount above 0 under the ledger
        -- account of its accounting account
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               COALESCE(CAST(R.codigo_cliente AS varchar), '') || ' - ' || COALESCE(R.razao_social, '') AS descricao,
               M.tipo, R.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, R.numero_titulo AS documento, M.data,
               CASE WHEN K.fonte = 10 THEN R.codigo_empenho ELSE emp.codigo_empenho END AS codigo_empenho,
               CASE K.fonte WHEN 10 THEN R.valor_bruto WHEN 11 THEN COALESCE(R.acrescimo1, 0) WHEN 12 THEN COALESCE(R.acrescimo2, 0)
                            WHEN 13 THEN COALESCE(R.desconto1, 0) * (-1) ELSE COALESCE(R.desconto2, 0) * (-1) END AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               K.fonte, R.sequencial_recebimento_titulo AS chave1, CAST(NULL AS integer) AS chave2
          FROM Periodo M
          CROSS JOIN LATERAL (SELECT R.sequencial_recebimento_titulo, R.valor_bruto, R.acrescimo1, R.acrescimo2, R.desconto1, R.desconto2,
                                     R.conta_acrescimo1, R.conta_acrescimo2, R.conta_desconto1, R.conta_desconto2,
                                     T.codigo_empresa, T.numero_titulo, T.codigo_empenho, C.codigo_cliente, C.razao_social
                                FROM korva_fin.recebimento_titulo R
                                JOIN korva_fin.titulo_receber T ON T.sequencial_titulo_receber = R.sequencial_titulo_receber
                                LEFT JOIN korva_fin.cliente C ON C.codigo_cliente = T.codigo_cliente
                               WHERE R.sequencial_movimento_bancario = M.sequencial_movimento_bancario OFFSET 0) R
          JOIN (VALUES (10), (11), (12), (13), (14)) K(fonte)
            ON K.fonte = 10
            OR CASE K.fonte WHEN 11 THEN COALESCE(R.acrescimo1, 0) WHEN 12 THEN COALESCE(R.acrescimo2, 0)
                            WHEN 13 THEN COALESCE(R.desconto1, 0) ELSE COALESCE(R.desconto2, 0) END > 0
          LEFT JOIN korva_fis.conta_contabil cc
                 ON cc.codigo_conta_contabil = CASE K.fonte WHEN 11 THEN R.conta_acrescimo1 WHEN 12 THEN R.conta_acrescimo2
                                                            WHEN 13 THEN R.conta_desconto1 WHEN 14 THEN R.conta_desconto2 END
          LEFT JOIN korva_ger.empenho emp ON emp.codigo_empenho = cc.conta
         WHERE M.recebe AND M.valor > 0
           AND :receber = 'S'
           AND NOT M.identificado
        UNION ALL
        -- identificação de créditos
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               cid.razao_social AS descricao,
               M.tipo, M.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, M.documento AS documento, M.data,
               M.codigo_empenho AS codigo_empenho,
               M.valor AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               15 AS fonte, cid.sequencial_credito_indefinido AS chave1, CAST(NULL AS integer) AS chave2
          FROM Periodo M
          CROSS JOIN LATERAL (SELECT cid.sequencial_credito_indefinido, C.razao_social
                                FROM korva_fin.credito_indefinido cid
                                LEFT JOIN korva_fin.cliente C ON C.codigo_cliente = cid.codigo_cliente
                               WHERE cid.sequencial_movimento_bancario = M.sequencial_movimento_bancario OFFSET 0) cid
          JOIN korva_fin.historico_bancario h ON h.codigo_historico_bancario = M.codigo_historico
         WHERE M.identificado AND :receber = 'S'
        UNION ALL
        -- liquidação cheques
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               R.razao_social AS descricao,
               M.tipo, R.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, M.documento AS documento, M.data,
               R.codigo_empenho AS codigo_empenho,
               R.valor_liquido AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               16 AS fonte, R.sequencial_movimento_cheque_pre AS chave1, CAST(NULL AS integer) AS chave2
          FROM Periodo M
          CROSS JOIN LATERAL (SELECT R.sequencial_movimento_cheque_pre, R.valor_liquido, C.codigo_empresa, C.codigo_empenho, L.razao_social
                                FROM korva_fin.movimento_cheque_pre R
                                JOIN korva_fin.cheque_pre C ON C.sequencial_cheque_pre = R.sequencial_cheque_pre
                                LEFT JOIN korva_fin.cliente L ON L.codigo_cliente = C.codigo_cliente
                               WHERE R.sequencial_movimento_bancario = M.sequencial_movimento_bancario OFFSET 0) R
         WHERE M.liquida AND :receber = 'S'
       ) Mov)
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
       COALESCE(NULLIF(o.descricao, ''), 'SEM OBJETO DE CUSTO') AS descricao_objeto_custo
  FROM Linhas Mov
  JOIN korva_fin.conta_corrente C ON C.sequencial_conta_corrente = Mov.sequencial_conta_corrente
  LEFT JOIN korva_ger.empenho E ON E.codigo_empenho = Mov.codigo_empenho
  LEFT JOIN korva_ger.grupo_empenho G ON G.codigo_grupo_empenho = E.codigo_grupo_empenho
  LEFT JOIN korva_ger.objeto_custo o ON o.codigo_objeto_custo = Mov.codigo_objeto_custo
 WHERE (CAST(:grupo AS numeric) = 0 OR COALESCE(G.codigo_grupo_empenho, 0) = CAST(:grupo AS numeric))
   AND (CAST(:empenho AS numeric) = 0 OR COALESCE(E.codigo_empenho, 0) = CAST(:empenho AS numeric))
   AND Mov.valor <> 0
   AND (CAST(:codigo_objeto_custo AS numeric) IS NULL
        OR COALESCE(Mov.codigo_objeto_custo, 0) IN (SELECT numero FROM korva.clausula_in WHERE chave = 1))
   AND (((:demonstrativo <> 'S') AND (Mov.tipo <> 'M')) OR (:demonstrativo = 'S'))
 ORDER BY G.codigo_grupo_empenho NULLS LAST, E.codigo_empenho NULLS LAST,
          CASE WHEN :quebra_objeto_custo = 'S' THEN Mov.codigo_objeto_custo END NULLS LAST,
          Mov.data NULLS LAST, Mov.codigo_especie_movimento NULLS LAST, Mov.sequencial_movimento_bancario NULLS LAST,
          NULLIF(Mov.documento, '') COLLATE "C" NULLS LAST, Mov.codigo_objeto_custo NULLS LAST,
          Mov.fonte, Mov.chave1 NULLS LAST, Mov.chave2 NULLS LAST

-- @name RResumoEmpenhoBancario.Q_ObjetoCusto
SELECT O.CODIGO_OBJETO_CUSTO, O.DESCRICAO
  FROM KORVA_GER.OBJETO_CUSTO O
 WHERE O.CODIGO_OBJETO_CUSTO = CAST(:CODIGO_OBJETO_CUSTO AS bigint)
   AND O.ATIVO = 1
 ORDER BY DESCRICAO
