-- The bank movement report on SQLite. The same rows as the original engine's statement:
--   - "||" there ignores NULL and an empty string is NULL: operands of a concatenation go
--     through COALESCE, texts that may come out empty through NULLIF(..., '');
--   - translate(x, chr(10)||chr(13), ' ') is two replace() calls; substr counts characters;
--   - ":DATA_FINAL + 0.99999" ends the last day at 23:59:59: datetime(:DATA_FINAL, '+86399
--     seconds'); dates are 'YYYY-MM-DD HH:MM:SS' text, compared as text; the base date is
--     compared as it is;
--   - amounts are REAL: every rounding goes through korva_round (decimal, half away from
--     zero) and the amount columns are cast to REAL so that their type never depends on the
--     first row;
--   - the gross value of a payable title row (a payment's or a reversal's) is spread over the
--     title's cost rows: each row's exact share is valor_bruto * C.valor / T.valor; a cost row
--     without a value takes valor_bruto * (T.valor - the sum of the rows' values) / T.valor,
--     that difference rounded to cents so that a sum of REALs leaves no crumb of a cent
--     behind; a title of value 0 (or none) spreads by the sum of its cost rows, or gives
--     everything to the cost row of the lowest key when that sum is 0 too (the rule in full
--     in the canonical statement); SQLite would give NULL for the division by zero and lose
--     the line. The shares become whole cents that add up to the title row's value rounded
--     once: each share's cents cut down (its magnitude, the sign put back after), and the
--     cents left over go to the shares that lost the largest fractions, ties to the lowest
--     cost-row key. The exact shares are counted to 1e-6 of a cent, so that a REAL's last
--     bits decide no tie. This is written once, for the payments and both movements of a
--     reversal;
--   - a surcharge or discount whose accounting account is missing or maps to no ledger
--     account stays, without ledger account (LEFT JOIN; see the canonical statement);
--   - the sources are joined with UNION ALL: two equal lines are two amounts, never one, but
--     a line is one line whichever sources list it: the line of a reversed movement that is
--     the same as a payment's own line (same movement, title, cost row and amount) is that
--     line, listed once, as a UNION would merge them. Each payment line takes up one such
--     reversal line; two equal cost rows, or two payment rows of one title in one movement,
--     stay two lines;
--   - without the break by cost object (:quebra_objeto_custo 'N') the lines of a ledger
--     account follow the date, the cost object coming after it; with it, the cost object
--     comes first;
--   - ascending order puts nulls last (NULLS LAST); the last keys (source, detail row) only
--     settle the order of lines the report's keys leave tied, so that both engines print
--     them alike;
--   - the list of cost objects is the connection's temp.clausula_in.
--   - "+M.id_movimento_contrapartida IS NULL": the unary plus keeps SQLite from reading the
--     movements through the index of that column (nearly every movement has no counterpart)
--     instead of through the index of the date.

-- @name RResumoEmpenhoBancario.Q_Relatorio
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
       NULLIF(substr(replace(replace(Mov.descricao, char(10), ' '), char(13), ''), 1, 255), '') AS descricao,
       Mov.data,
       NULLIF(Mov.tipo, '') AS tipo,
       CAST(CASE WHEN Mov.tipo = 'D' THEN Mov.valor ELSE 0 END AS REAL) AS valor_debito,
       CAST(CASE WHEN Mov.tipo = 'C' THEN Mov.valor ELSE 0 END AS REAL) AS valor_credito,
       CAST(Mov.valor AS REAL) AS valor,
       COALESCE(Mov.codigo_objeto_custo, 0) AS codigo_objeto_custo,
       COALESCE(NULLIF(o.descricao, ''), 'SEM OBJETO DE CUSTO') AS descricao_objeto_custo
  FROM (
        -- bancário
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               CASE WHEN M.origem IN ('B', 'C') THEN COALESCE(H.descricao, '') || ' - ' || COALESCE(M.complemento, '')
                    ELSE H.descricao END AS descricao,
               E.tipo, M.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, M.documento AS documento, M.data,
               M.codigo_empenho AS codigo_empenho,
               M.valor AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               1 AS fonte, NULL AS chave1, NULL AS chave2
          FROM korva_fin.movimento_bancario M
          JOIN korva_fin.historico_bancario H ON H.codigo_historico_bancario = M.codigo_historico
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
         WHERE H.transferencia = 0
           AND H.transferencia_automatica = 0
           AND H.gera_movimento_contrapartida = 0
           AND +M.id_movimento_contrapartida IS NULL
           AND M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
           AND M.data <= :data_base
           AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
           AND :bancario = 'S'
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
                            WHERE EP.id_movimento_estornado = M.sequencial_movimento_bancario
                               OR EP.id_movimento_gerado = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_indefinido CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- pagamentos e Estornos: the lines of every title row of a payment (pagamentos) and of
        -- a reversal (Estornos: its reversed and its generated movement), each spread over
        -- the title's cost rows in whole cents that add up to the row's value (see above);
        -- the reversed movement's line that repeats a payment's own line is left out
        SELECT origem, sequencial_movimento_bancario, sequencial_conta_corrente, descricao, tipo, codigo_empresa,
               codigo_especie_movimento, documento, data, codigo_empenho,
               centavos / 100.0 AS valor,
               codigo_objeto_custo, fonte, chave1, chave2
          FROM (SELECT Q.*,
                       COUNT(CASE WHEN fonte = 5 THEN 1 END)
                           OVER (PARTITION BY sequencial_movimento_bancario, titulo, chave2, centavos) AS pagamentos,
                       ROW_NUMBER()
                           OVER (PARTITION BY sequencial_movimento_bancario, titulo, chave2, centavos, fonte ORDER BY chave1) AS repeticao
                  FROM (SELECT R.*,
                               sinal * (piso + CASE WHEN ROW_NUMBER() OVER (PARTITION BY fonte, chave1 ORDER BY exato - piso DESC, chave2)
                                                         <= korva_round(SUM(exato) OVER (PARTITION BY fonte, chave1), 0)
                                                            - SUM(piso) OVER (PARTITION BY fonte, chave1)
                                                    THEN 1 ELSE 0 END) AS centavos
                          FROM (SELECT S.*, CAST(exato AS INTEGER) - (exato < CAST(exato AS INTEGER)) AS piso
                                  FROM (SELECT L.*,
                                               korva_round(abs(bruto) * 100 *
                                                   CASE WHEN chave2 IS NULL THEN 1
                                                        WHEN COALESCE(valor_titulo, 0) <> 0 AND custo IS NOT NULL THEN custo / valor_titulo
                                                        WHEN COALESCE(valor_titulo, 0) <> 0 AND chave2 = primeiro_sem_valor
                                                         AND korva_round(valor_titulo - COALESCE(soma_custos, 0), 2) / valor_titulo > 0
                                                        THEN korva_round(valor_titulo - COALESCE(soma_custos, 0), 2) / valor_titulo
                                                        WHEN COALESCE(valor_titulo, 0) <> 0 THEN 0
                                                        WHEN soma_custos <> 0 THEN COALESCE(custo, 0) / soma_custos
                                                        WHEN chave2 = COALESCE(primeiro_com_valor, primeiro) THEN 1
                                                        ELSE 0 END, 6) AS exato,
                                               CASE WHEN bruto < 0 THEN -1 ELSE 1 END AS sinal
                                          FROM (SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
                                                       CASE WHEN M.origem = 'P' THEN COALESCE(F.razao_social, '') || ' - ' || COALESCE(T.observacao, '') ELSE F.razao_social END AS descricao,
                                                       E.tipo, T.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, M.documento AS documento, M.data,
                                                       C.codigo_empenho AS codigo_empenho,
                                                       C.codigo_objeto_custo AS codigo_objeto_custo,
                                                       X.fonte, X.chave1, C.sequencial_custo_titulo_pagar AS chave2,
                                                       T.sequencial_titulo_pagar AS titulo, X.bruto, T.valor AS valor_titulo, C.valor AS custo,
                                                       SUM(C.valor) OVER custos AS soma_custos,
                                                       MIN(CASE WHEN C.valor IS NULL THEN C.sequencial_custo_titulo_pagar END) OVER custos AS primeiro_sem_valor,
                                                       MIN(CASE WHEN C.valor IS NOT NULL THEN C.sequencial_custo_titulo_pagar END) OVER custos AS primeiro_com_valor,
                                                       MIN(C.sequencial_custo_titulo_pagar) OVER custos AS primeiro
                                                  FROM (SELECT 5 AS fonte, P.sequencial_pagamento_titulo AS chave1, P.sequencial_movimento_bancario AS movimento,
                                                               P.sequencial_titulo_pagar AS titulo, P.valor_bruto AS bruto
                                                          FROM korva_fin.pagamento_titulo P
                                                         WHERE :pagar = 'S'
                                                        UNION ALL
                                                        SELECT 2, P.id_estorno_pagamento_titulo, ep.id_movimento_estornado, P.sequencial_titulo_pagar, P.valor_bruto
                                                          FROM korva_fin.estorno_pagamento ep
                                                          JOIN korva_fin.estorno_pagamento_titulo P ON P.id_estorno_pagamento = ep.id_estorno_pagamento
                                                         WHERE :estorno = 'S'
                                                        UNION ALL
                                                        SELECT 3, P.id_estorno_pagamento_titulo, ep.id_movimento_gerado, P.sequencial_titulo_pagar, P.valor_bruto
                                                          FROM korva_fin.estorno_pagamento ep
                                                          JOIN korva_fin.estorno_pagamento_titulo P ON P.id_estorno_pagamento = ep.id_estorno_pagamento
                                                         WHERE :estorno = 'S') X
                                                  JOIN korva_fin.movimento_bancario M ON M.sequencial_movimento_bancario = X.movimento
                                                  JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
                                                  JOIN korva_fin.titulo_pagar T ON T.sequencial_titulo_pagar = X.titulo
                                                  LEFT JOIN korva_fin.custo_titulo_pagar C ON C.sequencial_titulo_pagar = T.sequencial_titulo_pagar
                                                  LEFT JOIN korva_mat.fornecedor F ON F.codigo_fornecedor = T.codigo_fornecedor
                                                 WHERE M.valor > 0
                                                   AND M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
                                                   AND M.data <= :data_base
                                                   AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
                                                WINDOW custos AS (PARTITION BY X.fonte, X.chave1)) L) S) R) Q) Linhas
         WHERE fonte <> 2 OR repeticao > pagamentos
        UNION ALL
        -- transferência
        SELECT 'T' AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               H.descricao AS descricao,
               E.tipo, M.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, M.documento AS documento, M.data,
               M.codigo_empenho AS codigo_empenho,
               M.valor AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               4 AS fonte, NULL AS chave1, NULL AS chave2
          FROM korva_fin.movimento_bancario M
          JOIN korva_fin.historico_bancario H ON H.codigo_historico_bancario = M.codigo_historico
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
         WHERE (H.transferencia = 1 OR H.transferencia_automatica = 1 OR H.gera_movimento_contrapartida = 1
                OR M.id_movimento_contrapartida IS NOT NULL)
           AND M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
           AND M.data <= :data_base
           AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
           AND :transferencia = 'S'
           AND NOT EXISTS (SELECT 1 FROM korva_fin.recebimento_titulo R
                            WHERE R.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1 FROM korva_fin.pagamento_titulo P
                            WHERE P.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1 FROM korva_fin.movimento_cheque_pre Q
                            WHERE Q.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- pagamentos com acrescimo 1
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               CASE WHEN M.origem = 'P' THEN COALESCE(F.razao_social, '') || ' - ' || COALESCE(T.observacao, '') ELSE F.razao_social END AS descricao,
               E.tipo, T.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, M.documento AS documento, M.data,
               emp.codigo_empenho AS codigo_empenho,
               korva_round(P.acrescimo1, 2) AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               6 AS fonte, P.sequencial_pagamento_titulo AS chave1, NULL AS chave2
          FROM korva_fin.pagamento_titulo P
          JOIN korva_fin.movimento_bancario M ON M.sequencial_movimento_bancario = P.sequencial_movimento_bancario
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
          JOIN korva_fin.titulo_pagar T ON T.sequencial_titulo_pagar = P.sequencial_titulo_pagar
          LEFT JOIN korva_fis.conta_contabil cc ON cc.codigo_conta_contabil = P.conta_acrescimo1
          LEFT JOIN korva_ger.empenho emp ON emp.codigo_empenho = cc.conta
          LEFT JOIN korva_mat.fornecedor F ON F.codigo_fornecedor = T.codigo_fornecedor
         WHERE COALESCE(P.acrescimo1, 0) > 0
           AND M.valor > 0
           AND M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
           AND M.data <= :data_base
           AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
           AND :pagar = 'S'
        UNION ALL
        -- pagamentos com acrescimo 2
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               CASE WHEN M.origem = 'P' THEN COALESCE(F.razao_social, '') || ' - ' || COALESCE(T.observacao, '') ELSE F.razao_social END AS descricao,
               E.tipo, T.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, M.documento AS documento, M.data,
               emp.codigo_empenho AS codigo_empenho,
               korva_round(P.acrescimo2, 2) AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               7 AS fonte, P.sequencial_pagamento_titulo AS chave1, NULL AS chave2
          FROM korva_fin.pagamento_titulo P
          JOIN korva_fin.movimento_bancario M ON M.sequencial_movimento_bancario = P.sequencial_movimento_bancario
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
          JOIN korva_fin.titulo_pagar T ON T.sequencial_titulo_pagar = P.sequencial_titulo_pagar
          LEFT JOIN korva_fis.conta_contabil cc ON cc.codigo_conta_contabil = P.conta_acrescimo2
          LEFT JOIN korva_ger.empenho emp ON emp.codigo_empenho = cc.conta
          LEFT JOIN korva_mat.fornecedor F ON F.codigo_fornecedor = T.codigo_fornecedor
         WHERE COALESCE(P.acrescimo2, 0) > 0
           AND M.valor > 0
           AND M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
           AND M.data <= :data_base
           AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
           AND :pagar = 'S'
        UNION ALL
        -- pagamentos com desconto 1
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               CASE WHEN M.origem = 'P' THEN COALESCE(F.razao_social, '') || ' - ' || COALESCE(T.observacao, '') ELSE F.razao_social END AS descricao,
               E.tipo, T.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, M.documento AS documento, M.data,
               emp.codigo_empenho AS codigo_empenho,
               korva_round(P.desconto1, 2) * (-1) AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               8 AS fonte, P.sequencial_pagamento_titulo AS chave1, NULL AS chave2
          FROM korva_fin.pagamento_titulo P
          JOIN korva_fin.movimento_bancario M ON M.sequencial_movimento_bancario = P.sequencial_movimento_bancario
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
          JOIN korva_fin.titulo_pagar T ON T.sequencial_titulo_pagar = P.sequencial_titulo_pagar
          LEFT JOIN korva_fis.conta_contabil cc ON cc.codigo_conta_contabil = P.conta_desconto1
          LEFT JOIN korva_ger.empenho emp ON emp.codigo_empenho = cc.conta
          LEFT JOIN korva_mat.fornecedor F ON F.codigo_fornecedor = T.codigo_fornecedor
         WHERE COALESCE(P.desconto1, 0) > 0
           AND M.valor > 0
           AND M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
           AND M.data <= :data_base
           AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
           AND :pagar = 'S'
        UNION ALL
        -- pagamentos com desconto 2
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               CASE WHEN M.origem = 'P' THEN COALESCE(F.razao_social, '') || ' - ' || COALESCE(T.observacao, '') ELSE F.razao_social END AS descricao,
               E.tipo, T.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, M.documento AS documento, M.data,
               emp.codigo_empenho AS codigo_empenho,
               korva_round(P.desconto2, 2) * (-1) AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               9 AS fonte, P.sequencial_pagamento_titulo AS chave1, NULL AS chave2
          FROM korva_fin.pagamento_titulo P
          JOIN korva_fin.movimento_bancario M ON M.sequencial_movimento_bancario = P.sequencial_movimento_bancario
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
          JOIN korva_fin.titulo_pagar T ON T.sequencial_titulo_pagar = P.sequencial_titulo_pagar
          LEFT JOIN korva_fis.conta_contabil cc ON cc.codigo_conta_contabil = P.conta_desconto2
          LEFT JOIN korva_ger.empenho emp ON emp.codigo_empenho = cc.conta
          LEFT JOIN korva_mat.fornecedor F ON F.codigo_fornecedor = T.codigo_fornecedor
         WHERE COALESCE(P.desconto2, 0) > 0
           AND M.valor > 0
           AND M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
           AND M.data <= :data_base
           AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
           AND :pagar = 'S'
        UNION ALL
        -- recebimentos
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               COALESCE(CAST(C.codigo_cliente AS TEXT), '') || ' - ' || COALESCE(C.razao_social, '') AS descricao,
               E.tipo, T.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, T.numero_titulo AS documento, M.data,
               T.codigo_empenho AS codigo_empenho,
               R.valor_bruto AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               10 AS fonte, R.sequencial_recebimento_titulo AS chave1, NULL AS chave2
          FROM korva_fin.recebimento_titulo R
          JOIN korva_fin.movimento_bancario M ON M.sequencial_movimento_bancario = R.sequencial_movimento_bancario
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
          JOIN korva_fin.titulo_receber T ON T.sequencial_titulo_receber = R.sequencial_titulo_receber
          LEFT JOIN korva_fin.cliente C ON C.codigo_cliente = T.codigo_cliente
         WHERE M.valor > 0
           AND M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
           AND M.data <= :data_base
           AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
           AND :receber = 'S'
           AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_indefinido CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- recebimentos com acrescimo1
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               COALESCE(CAST(C.codigo_cliente AS TEXT), '') || ' - ' || COALESCE(C.razao_social, '') AS descricao,
               E.tipo, T.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, T.numero_titulo AS documento, M.data,
               emp.codigo_empenho AS codigo_empenho,
               COALESCE(R.acrescimo1, 0) AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               11 AS fonte, R.sequencial_recebimento_titulo AS chave1, NULL AS chave2
          FROM korva_fin.recebimento_titulo R
          JOIN korva_fin.movimento_bancario M ON M.sequencial_movimento_bancario = R.sequencial_movimento_bancario
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
          JOIN korva_fin.titulo_receber T ON T.sequencial_titulo_receber = R.sequencial_titulo_receber
          LEFT JOIN korva_fis.conta_contabil cc ON cc.codigo_conta_contabil = R.conta_acrescimo1
          LEFT JOIN korva_ger.empenho emp ON emp.codigo_empenho = cc.conta
          LEFT JOIN korva_fin.cliente C ON C.codigo_cliente = T.codigo_cliente
         WHERE COALESCE(R.acrescimo1, 0) > 0
           AND M.valor > 0
           AND M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
           AND M.data <= :data_base
           AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
           AND :receber = 'S'
           AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_indefinido CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- recebimentos com acrescimo2
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               COALESCE(CAST(C.codigo_cliente AS TEXT), '') || ' - ' || COALESCE(C.razao_social, '') AS descricao,
               E.tipo, T.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, T.numero_titulo AS documento, M.data,
               emp.codigo_empenho AS codigo_empenho,
               COALESCE(R.acrescimo2, 0) AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               12 AS fonte, R.sequencial_recebimento_titulo AS chave1, NULL AS chave2
          FROM korva_fin.recebimento_titulo R
          JOIN korva_fin.movimento_bancario M ON M.sequencial_movimento_bancario = R.sequencial_movimento_bancario
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
          JOIN korva_fin.titulo_receber T ON T.sequencial_titulo_receber = R.sequencial_titulo_receber
          LEFT JOIN korva_fis.conta_contabil cc ON cc.codigo_conta_contabil = R.conta_acrescimo2
          LEFT JOIN korva_ger.empenho emp ON emp.codigo_empenho = cc.conta
          LEFT JOIN korva_fin.cliente C ON C.codigo_cliente = T.codigo_cliente
         WHERE COALESCE(R.acrescimo2, 0) > 0
           AND M.valor > 0
           AND M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
           AND M.data <= :data_base
           AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
           AND :receber = 'S'
           AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_indefinido CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- recebimentos com desconto1
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               COALESCE(CAST(C.codigo_cliente AS TEXT), '') || ' - ' || COALESCE(C.razao_social, '') AS descricao,
               E.tipo, T.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, T.numero_titulo AS documento, M.data,
               emp.codigo_empenho AS codigo_empenho,
               COALESCE(R.desconto1, 0) * (-1) AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               13 AS fonte, R.sequencial_recebimento_titulo AS chave1, NULL AS chave2
          FROM korva_fin.recebimento_titulo R
          JOIN korva_fin.movimento_bancario M ON M.sequencial_movimento_bancario = R.sequencial_movimento_bancario
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
          JOIN korva_fin.titulo_receber T ON T.sequencial_titulo_receber = R.sequencial_titulo_receber
          LEFT JOIN korva_fis.conta_contabil cc ON cc.codigo_conta_contabil = R.conta_desconto1
          LEFT JOIN korva_ger.empenho emp ON emp.codigo_empenho = cc.conta
          LEFT JOIN korva_fin.cliente C ON C.codigo_cliente = T.codigo_cliente
         WHERE COALESCE(R.desconto1, 0) > 0
           AND M.valor > 0
           AND M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
           AND M.data <= :data_base
           AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
           AND :receber = 'S'
           AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_indefinido CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- recebimentos com desconto2
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               COALESCE(CAST(C.codigo_cliente AS TEXT), '') || ' - ' || COALESCE(C.razao_social, '') AS descricao,
               E.tipo, T.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, T.numero_titulo AS documento, M.data,
               emp.codigo_empenho AS codigo_empenho,
               COALESCE(R.desconto2, 0) * (-1) AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               14 AS fonte, R.sequencial_recebimento_titulo AS chave1, NULL AS chave2
          FROM korva_fin.recebimento_titulo R
          JOIN korva_fin.movimento_bancario M ON M.sequencial_movimento_bancario = R.sequencial_movimento_bancario
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
          JOIN korva_fin.titulo_receber T ON T.sequencial_titulo_receber = R.sequencial_titulo_receber
          LEFT JOIN korva_fis.conta_contabil cc ON cc.codigo_conta_contabil = R.conta_desconto2
          LEFT JOIN korva_ger.empenho emp ON emp.codigo_empenho = cc.conta
          LEFT JOIN korva_fin.cliente C ON C.codigo_cliente = T.codigo_cliente
         WHERE COALESCE(R.desconto2, 0) > 0
           AND M.valor > 0
           AND M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
           AND M.data <= :data_base
           AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
           AND :receber = 'S'
           AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_indefinido CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- identificação de créditos
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               C.razao_social AS descricao,
               E.tipo, M.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, M.documento AS documento, M.data,
               M.codigo_empenho AS codigo_empenho,
               M.valor AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               15 AS fonte, cid.sequencial_credito_indefinido AS chave1, NULL AS chave2
          FROM korva_fin.credito_indefinido cid
          JOIN korva_fin.movimento_bancario M ON M.sequencial_movimento_bancario = cid.sequencial_movimento_bancario
          JOIN korva_fin.historico_bancario h ON h.codigo_historico_bancario = M.codigo_historico
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
          LEFT JOIN korva_fin.cliente C ON C.codigo_cliente = cid.codigo_cliente
         WHERE M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
           AND M.data <= :data_base
           AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
           AND :receber = 'S'
        UNION ALL
        -- liquidação cheques
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               L.razao_social AS descricao,
               E.tipo, C.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, M.documento AS documento, M.data,
               C.codigo_empenho AS codigo_empenho,
               R.valor_liquido AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               16 AS fonte, R.sequencial_movimento_cheque_pre AS chave1, NULL AS chave2
          FROM korva_fin.movimento_cheque_pre R
          JOIN korva_fin.movimento_bancario M ON M.sequencial_movimento_bancario = R.sequencial_movimento_bancario
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
          JOIN korva_fin.cheque_pre C ON C.sequencial_cheque_pre = R.sequencial_cheque_pre
          LEFT JOIN korva_fin.cliente L ON L.codigo_cliente = C.codigo_cliente
         WHERE M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
           AND M.data <= :data_base
           AND (:conta = 0 OR M.sequencial_conta_corrente = :conta)
           AND :receber = 'S'
       ) Mov
  JOIN korva_fin.conta_corrente C ON C.sequencial_conta_corrente = Mov.sequencial_conta_corrente
  LEFT JOIN korva_ger.empenho E ON E.codigo_empenho = Mov.codigo_empenho
  LEFT JOIN korva_ger.grupo_empenho G ON G.codigo_grupo_empenho = E.codigo_grupo_empenho
  LEFT JOIN korva_ger.objeto_custo o ON o.codigo_objeto_custo = Mov.codigo_objeto_custo
 WHERE (:SOMENTE_ATIVA = 0 OR C.ativa = 'S')
   AND (:empresa = 0 OR C.codigo_empresa = :empresa)
   AND C.codigo_empresa IN (SELECT codigo_empresa FROM korva.empresas_permitidas)
   AND (:grupo = 0 OR COALESCE(G.codigo_grupo_empenho, 0) = :grupo)
   AND (:empenho = 0 OR COALESCE(E.codigo_empenho, 0) = :empenho)
   AND Mov.valor <> 0
   AND (:codigo_objeto_custo IS NULL
        OR COALESCE(Mov.codigo_objeto_custo, 0) IN (SELECT numero FROM temp.clausula_in WHERE chave = 1))
   AND (((:demonstrativo <> 'S') AND (Mov.tipo <> 'M')) OR (:demonstrativo = 'S'))
 ORDER BY G.codigo_grupo_empenho NULLS LAST, E.codigo_empenho NULLS LAST,
          CASE WHEN :quebra_objeto_custo = 'S' THEN Mov.codigo_objeto_custo END NULLS LAST,
          Mov.data NULLS LAST, Mov.codigo_objeto_custo NULLS LAST, Mov.codigo_especie_movimento NULLS LAST, Mov.sequencial_movimento_bancario NULLS LAST,
          NULLIF(Mov.documento, '') NULLS LAST,
          Mov.fonte, Mov.chave1 NULLS LAST, Mov.chave2 NULLS LAST

-- @name RResumoEmpenhoBancario.Q_ObjetoCusto
SELECT O.CODIGO_OBJETO_CUSTO, O.DESCRICAO
  FROM KORVA_GER.OBJETO_CUSTO O
 WHERE O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO
   AND O.ATIVO = 1
 ORDER BY DESCRICAO
