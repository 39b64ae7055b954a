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
--     title's cost rows in whole cents by the rule written out in the canonical statement:
--     each cost row's part (parte) of a whole (todo); the share |G| x |parte| / todo cut into
--     whole cents and a remainder; the shares read in the direction of the title row's sum
--     (sentido), cut down to the cent, and the cents they lack against the sum rounded once
--     (half away from zero) given to the largest remainders, ties to the lowest cost-row key.
--     SQLite would give NULL for a division by zero and lose the line; the rule divides by no
--     zero. The amounts are taken in whole cents, as INTEGERs (korva_round(x * 100, 0): the
--     columns hold cents), and the arithmetic is in integers, so that no REAL's last bits
--     move a cent or decide a tie. |G| x |parte| can pass 2^63, where SQLite turns a product
--     into a REAL: its remainder modulo todo is taken eleven bits of |parte| at a time (each
--     step stays under 2^63 for amounts under 2^50 cents, more than the columns' thirteen
--     digits), and the quotient, |G| x |parte| less that remainder over todo, an exact
--     integer, is a REAL within a quarter of a cent of it, rounded. This is written once,
--     for the payments and both movements of a reversal;
--   - a surcharge or discount whose accounting account is missing or maps to no ledger
--     account stays, without ledger account (LEFT JOIN; see the canonical statement);
--   - the sources are joined with UNION ALL: two equal lines (two cost rows of one title
--     under the same ledger account and cost object) are two amounts, never one, but no
--     line of a bank movement is listed twice. A line of a reversed movement with the same
--     movement, title, cost row and gross value as a payment's line (its key, the gross
--     values in whole cents so that a REAL's last bits keep no pair apart) is that
--     payment's line: every such reversal line is left out, and the payment's lines stand,
--     as many as it has (two payment rows of one title in one movement stay two lines),
--     however many reversals name the movement or list the title. Where the payment lists no
--     line with the key (its rows were deleted, or the payments are not asked for), the
--     reversals describe the movement, each of them whole: the movement keeps as many lines
--     with the key as the reversal that lists the most, the lines of each reversal numbered
--     by their title-row keys and, of each number, the lowest reversal's line kept (two rows
--     of one title in one reversal stay two lines); the lines carry their reversal's key for
--     it (a payment's NULL is cast to INTEGER: with arms of different affinities SQLite no
--     longer joins each arm of the union to the titles and cost rows through their indexes,
--     and reads the reversals' title rows whole). A reversal's generated movement keeps all
--     its lines; a partial reversal (another gross value) keeps every line beside the
--     payment's, also one whose amount on a cost row is the payment's;
--   - without the break by cost object (:quebra_objeto_custo 'N') the lines of a ledger
--     account follow the date, kind, key and document, the cost object last, so that a
--     movement's lines stand together; with it, the cost object comes first;
--   - ascending order puts nulls last (NULLS LAST); the last keys (source, detail row) only
--     settle the order of lines the report's keys leave tied, so that both engines print
--     them alike;
--   - the list of cost objects is the connection's temp.clausula_in;
--   - the movements of the period and the account are read once (Periodo) and every source
--     starts from them, reaching its own rows through their indexes: the original reads the
--     movements once per source, and SQLite walked the index of the date sixteen times, every
--     entry a page read of its own when the period is long. A short period is read through
--     the index of the date, a long one in stored order (the unary "+" keeps the index out);
--     which is decided once from the bound dates, and a LIMIT of 0 keeps the other way from
--     running at all (a constant WHERE term there would be tested row by row);
--   - sources that read the same rows are read together, each line keeping its source's
--     number for the order of ties: bancário and transferência (the movements that pay,
--     receive and settle nothing, told apart by their history and counterpart), a payment's
--     two surcharges and two discounts, a receipt with its surcharges and discounts;
--   - the payments' and reversals' amounts are worked out on keys alone and their texts
--     joined to the result: the window sorts then move a few numbers per line, not the texts.

-- @name RResumoEmpenhoBancario.Q_Relatorio
WITH
-- The movements of the period and the account, read once for every source.
Periodo AS MATERIALIZED (
        -- A short period (under 2 % of the days between the first and the last movement) is
        -- found through the index of the date, a longer one by reading the movements in the
        -- order they are stored: through the index, each movement of a long period would be a
        -- read of a page of its own. The choice is made once, from the bound dates.
        SELECT * FROM (SELECT MB.sequencial_movimento_bancario, MB.sequencial_conta_corrente, MB.codigo_empresa, MB.origem,
                              MB.documento, MB.complemento, MB.data, MB.valor, MB.codigo_empenho, MB.codigo_objeto_custo,
                              MB.codigo_historico, MB.id_movimento_contrapartida, E.tipo, E.codigo_especie_movimento
                         FROM korva_fin.movimento_bancario MB
                         JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = MB.codigo_especie_movimento
                        WHERE MB.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
                          AND MB.data <= :data_base
                          AND (:conta = 0 OR MB.sequencial_conta_corrente = :conta)
                        LIMIT CASE WHEN (SELECT curto FROM Extensao) THEN -1 ELSE 0 END)
        UNION ALL
        SELECT * FROM (SELECT MB.sequencial_movimento_bancario, MB.sequencial_conta_corrente, MB.codigo_empresa, MB.origem,
                              MB.documento, MB.complemento, MB.data, MB.valor, MB.codigo_empenho, MB.codigo_objeto_custo,
                              MB.codigo_historico, MB.id_movimento_contrapartida, E.tipo, E.codigo_especie_movimento
                         FROM korva_fin.movimento_bancario MB
                         JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = MB.codigo_especie_movimento
                        WHERE +MB.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
                          AND +MB.data <= :data_base
                          AND (:conta = 0 OR MB.sequencial_conta_corrente = :conta)
                        LIMIT CASE WHEN (SELECT curto FROM Extensao) THEN 0 ELSE -1 END)),
-- Whether the period is short against the days the movements span (their first and last
-- date come from the index of the date).
Extensao AS (
        SELECT COALESCE(julianday(min(datetime(:DATA_FINAL, '+86399 seconds'), :data_base, ultimo))
                        - julianday(max(:DATA_INICIAL, primeiro))
                        < 0.02 * (julianday(ultimo) - julianday(primeiro)), 1) AS curto
          FROM (SELECT (SELECT min(data) FROM korva_fin.movimento_bancario) AS primeiro,
                       (SELECT max(data) FROM korva_fin.movimento_bancario) AS ultimo))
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
        -- bancário and transferência: a movement that pays, receives or settles nothing is a
        -- transfer when its history or its counterpart says so, a plain bank movement when its
        -- history's three flags are 0 and it has no counterpart (and then also no reversal and
        -- no unidentified credit names it); neither otherwise
        SELECT CASE WHEN transferencia THEN 'T' ELSE origem END AS origem, sequencial_movimento_bancario,
               sequencial_conta_corrente,
               CASE WHEN transferencia THEN historico
                    WHEN origem IN ('B', 'C') THEN COALESCE(historico, '') || ' - ' || COALESCE(complemento, '')
                    ELSE historico END AS descricao,
               tipo, codigo_empresa, codigo_especie_movimento, documento, data, codigo_empenho, valor,
               codigo_objeto_custo,
               CASE WHEN transferencia THEN 4 ELSE 1 END AS fonte, NULL AS chave1, NULL AS chave2
          FROM (SELECT M.*, H.descricao AS historico,
                       CASE WHEN H.transferencia = 1 OR H.transferencia_automatica = 1 OR H.gera_movimento_contrapartida = 1
                                 OR M.id_movimento_contrapartida IS NOT NULL THEN 1
                            WHEN H.transferencia = 0 AND H.transferencia_automatica = 0 AND H.gera_movimento_contrapartida = 0
                                 AND M.id_movimento_contrapartida IS NULL THEN 0 END AS transferencia
                  FROM Periodo M
                  JOIN korva_fin.historico_bancario H ON H.codigo_historico_bancario = M.codigo_historico
                 WHERE NOT EXISTS (SELECT 1 FROM korva_fin.recebimento_titulo R
                                    WHERE R.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
                   AND NOT EXISTS (SELECT 1 FROM korva_fin.pagamento_titulo P
                                    WHERE P.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
                   AND NOT EXISTS (SELECT 1 FROM korva_fin.movimento_cheque_pre Q
                                    WHERE Q.sequencial_movimento_bancario = M.sequencial_movimento_bancario)) B
         WHERE (transferencia = 1 AND :transferencia = 'S')
            OR (transferencia = 0 AND :bancario = 'S'
                AND NOT EXISTS (SELECT 1
                                  FROM korva_fin.estorno_pagamento EP
                                  JOIN korva_fin.estorno_pagamento_titulo EPT ON EPT.id_estorno_pagamento = EP.id_estorno_pagamento
                                  JOIN korva_fin.titulo_pagar TP ON TP.sequencial_titulo_pagar = EPT.sequencial_titulo_pagar
                                 WHERE EP.id_movimento_estornado = B.sequencial_movimento_bancario)
                AND NOT EXISTS (SELECT 1
                                  FROM korva_fin.estorno_pagamento EP
                                  JOIN korva_fin.estorno_pagamento_titulo EPT ON EPT.id_estorno_pagamento = EP.id_estorno_pagamento
                                  JOIN korva_fin.titulo_pagar TP ON TP.sequencial_titulo_pagar = EPT.sequencial_titulo_pagar
                                 WHERE EP.id_movimento_gerado = B.sequencial_movimento_bancario)
                AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_indefinido CI
                                 WHERE CI.sequencial_movimento_bancario = B.sequencial_movimento_bancario))
        UNION ALL
        -- pagamentos e Estornos: the lines of every title row of a payment (pagamentos) and of
        -- a reversal (Estornos: its reversed and its generated movement), each spread over
        -- the title's cost rows in whole cents that add up to the row's value (see above);
        -- a reversed movement's line is left out where the payment lists it, and listed once
        -- however many reversals list it. The amounts are worked out on the keys alone; the
        -- texts are joined to the result.
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               CASE WHEN M.origem = 'P' THEN COALESCE(F.razao_social, '') || ' - ' || COALESCE(T.observacao, '') ELSE F.razao_social END AS descricao,
               E.tipo, T.codigo_empresa AS codigo_empresa, E.codigo_especie_movimento, M.documento AS documento, M.data,
               C.codigo_empenho AS codigo_empenho,
               Linhas.centavos / 100.0 AS valor,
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
                                       sign(bruto_centavos) * sentido
                                       * (piso + CASE WHEN ROW_NUMBER() OVER (PARTITION BY fonte, chave1 ORDER BY resto DESC, chave2)
                                                           <= (2 * SUM(resto) OVER (PARTITION BY fonte, chave1) + todo) / (2 * todo)
                                                      THEN 1 ELSE 0 END) AS centavos
                                  FROM (SELECT T.*,
                                               CASE WHEN sign(parte) = -sentido
                                                    THEN -CAST(round((abs(bruto_centavos) * abs(parte) - fracao) / todo) AS INTEGER) - sign(fracao)
                                                    ELSE CAST(round((abs(bruto_centavos) * abs(parte) - fracao) / todo) AS INTEGER) END AS piso,
                                               CASE WHEN sign(parte) = -sentido AND fracao > 0 THEN todo - fracao ELSE fracao END AS resto
                                          FROM (SELECT S.*,
                                                       CASE WHEN SUM(parte) OVER (PARTITION BY fonte, chave1) < 0 THEN -1 ELSE 1 END AS sentido,
                                                       -- |bruto| x |parte| mod todo, eleven bits of |parte| at a time
                                                       (((((abs(bruto_centavos) * (abs(parte) >> 44)) % todo * 2048
                                                           + abs(bruto_centavos) * ((abs(parte) >> 33) & 2047)) % todo * 2048
                                                          + abs(bruto_centavos) * ((abs(parte) >> 22) & 2047)) % todo * 2048
                                                         + abs(bruto_centavos) * ((abs(parte) >> 11) & 2047)) % todo * 2048
                                                        + abs(bruto_centavos) * (abs(parte) & 2047)) % todo AS fracao
                                                  FROM (SELECT L.*,
                                                               CASE WHEN chave2 IS NULL THEN 1
                                                                    WHEN titulo_centavos <> 0 AND custo_centavos IS NOT NULL THEN custo_centavos * sign(titulo_centavos)
                                                                    WHEN titulo_centavos <> 0 AND chave2 = primeiro_sem_valor
                                                                    THEN max((titulo_centavos - COALESCE(soma_custos, 0)) * sign(titulo_centavos), 0)
                                                                    WHEN titulo_centavos <> 0 THEN 0
                                                                    WHEN soma_custos <> 0 THEN COALESCE(custo_centavos, 0) * sign(soma_custos)
                                                                    WHEN chave2 = COALESCE(primeiro_com_valor, primeiro) THEN 1
                                                                    ELSE 0 END AS parte,
                                                               CASE WHEN chave2 IS NULL THEN 1
                                                                    WHEN titulo_centavos <> 0 THEN abs(titulo_centavos)
                                                                    WHEN soma_custos <> 0 THEN abs(soma_custos)
                                                                    ELSE 1 END AS todo
                                                          FROM (SELECT X.fonte, X.estorno, X.chave1, C.sequencial_custo_titulo_pagar AS chave2, X.movimento, X.titulo,
                                                                       CAST(korva_round(X.bruto * 100, 0) AS INTEGER) AS bruto_centavos,
                                                                       CAST(korva_round(COALESCE(T.valor, 0) * 100, 0) AS INTEGER) AS titulo_centavos,
                                                                       CAST(korva_round(C.valor * 100, 0) AS INTEGER) AS custo_centavos,
                                                                       SUM(CAST(korva_round(C.valor * 100, 0) AS INTEGER)) OVER custos AS soma_custos,
                                                                       MIN(CASE WHEN C.valor IS NULL THEN C.sequencial_custo_titulo_pagar END) OVER custos AS primeiro_sem_valor,
                                                                       MIN(CASE WHEN C.valor IS NOT NULL THEN C.sequencial_custo_titulo_pagar END) OVER custos AS primeiro_com_valor,
                                                                       MIN(C.sequencial_custo_titulo_pagar) OVER custos AS primeiro
                                                                  FROM (SELECT 5 AS fonte, CAST(NULL AS INTEGER) AS estorno, P.sequencial_pagamento_titulo AS chave1, M.sequencial_movimento_bancario AS movimento,
                                                                               P.sequencial_titulo_pagar AS titulo, P.valor_bruto AS bruto
                                                                          FROM Periodo M
                                                                          JOIN korva_fin.pagamento_titulo P ON P.sequencial_movimento_bancario = M.sequencial_movimento_bancario
                                                                         WHERE M.valor > 0 AND :pagar = 'S'
                                                                        UNION ALL
                                                                        SELECT 2, ep.id_estorno_pagamento, P.id_estorno_pagamento_titulo, M.sequencial_movimento_bancario, P.sequencial_titulo_pagar, P.valor_bruto
                                                                          FROM Periodo M
                                                                          JOIN korva_fin.estorno_pagamento ep ON ep.id_movimento_estornado = M.sequencial_movimento_bancario
                                                                          JOIN korva_fin.estorno_pagamento_titulo P ON P.id_estorno_pagamento = ep.id_estorno_pagamento
                                                                         WHERE M.valor > 0 AND :estorno = 'S'
                                                                        UNION ALL
                                                                        SELECT 3, ep.id_estorno_pagamento, P.id_estorno_pagamento_titulo, M.sequencial_movimento_bancario, P.sequencial_titulo_pagar, P.valor_bruto
                                                                          FROM Periodo M
                                                                          JOIN korva_fin.estorno_pagamento ep ON ep.id_movimento_gerado = M.sequencial_movimento_bancario
                                                                          JOIN korva_fin.estorno_pagamento_titulo P ON P.id_estorno_pagamento = ep.id_estorno_pagamento
                                                                         WHERE M.valor > 0 AND :estorno = 'S') X
                                                                  JOIN korva_fin.titulo_pagar T ON T.sequencial_titulo_pagar = X.titulo
                                                                  LEFT JOIN korva_fin.custo_titulo_pagar C ON C.sequencial_titulo_pagar = T.sequencial_titulo_pagar
                                                                WINDOW custos AS (PARTITION BY X.fonte, X.chave1)) L) S) T) U) Q) W) Linhas
          JOIN korva_fin.movimento_bancario M ON M.sequencial_movimento_bancario = Linhas.movimento
          JOIN korva_fin.especie_movimento E ON E.codigo_especie_movimento = M.codigo_especie_movimento
          JOIN korva_fin.titulo_pagar T ON T.sequencial_titulo_pagar = Linhas.titulo
          LEFT JOIN korva_fin.custo_titulo_pagar C ON C.sequencial_custo_titulo_pagar = Linhas.chave2
          LEFT JOIN korva_mat.fornecedor F ON F.codigo_fornecedor = T.codigo_fornecedor
         WHERE Linhas.fonte <> 2 OR (Linhas.pagamentos = 0 AND Linhas.primeiro = 1)
        UNION ALL
        -- pagamentos com acrescimo 1 e 2, com desconto 1 e 2: each surcharge or discount of a
        -- payment that is above 0, under the ledger account of its accounting account
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               CASE WHEN M.origem = 'P' THEN COALESCE(F.razao_social, '') || ' - ' || COALESCE(T.observacao, '') ELSE F.razao_social END AS descricao,
               M.tipo, T.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, M.documento AS documento, M.data,
               emp.codigo_empenho AS codigo_empenho,
               CASE K.fonte WHEN 6 THEN korva_round(P.acrescimo1, 2) WHEN 7 THEN korva_round(P.acrescimo2, 2)
                            WHEN 8 THEN korva_round(P.desconto1, 2) * (-1) ELSE korva_round(P.desconto2, 2) * (-1) END AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               K.fonte, P.sequencial_pagamento_titulo AS chave1, NULL AS chave2
          FROM Periodo M
          JOIN korva_fin.pagamento_titulo P ON P.sequencial_movimento_bancario = M.sequencial_movimento_bancario
          JOIN (SELECT 6 AS fonte UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) K
            ON CASE K.fonte WHEN 6 THEN COALESCE(P.acrescimo1, 0) WHEN 7 THEN COALESCE(P.acrescimo2, 0)
                            WHEN 8 THEN COALESCE(P.desconto1, 0) ELSE COALESCE(P.desconto2, 0) END > 0
          JOIN korva_fin.titulo_pagar T ON T.sequencial_titulo_pagar = P.sequencial_titulo_pagar
          LEFT JOIN korva_fis.conta_contabil cc
                 ON cc.codigo_conta_contabil = CASE K.fonte WHEN 6 THEN P.conta_acrescimo1 WHEN 7 THEN P.conta_acrescimo2
                                                            WHEN 8 THEN P.conta_desconto1 ELSE P.conta_desconto2 END
          LEFT JOIN korva_ger.empenho emp ON emp.codigo_empenho = cc.conta
          LEFT JOIN korva_mat.fornecedor F ON F.codigo_fornecedor = T.codigo_fornecedor
         WHERE M.valor > 0
           AND :pagar = 'S'
        UNION ALL
        -- recebimentos, com acrescimo1 e 2, com desconto1 e 2: the receipt's gross value under
        -- the title's ledger account; each surcharge or discount above 0 under the ledger
        -- account of its accounting account
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               COALESCE(CAST(C.codigo_cliente AS TEXT), '') || ' - ' || COALESCE(C.razao_social, '') AS descricao,
               M.tipo, T.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, T.numero_titulo AS documento, M.data,
               CASE WHEN K.fonte = 10 THEN T.codigo_empenho ELSE emp.codigo_empenho END AS codigo_empenho,
               CASE K.fonte WHEN 10 THEN R.valor_bruto WHEN 11 THEN COALESCE(R.acrescimo1, 0) WHEN 12 THEN COALESCE(R.acrescimo2, 0)
                            WHEN 13 THEN COALESCE(R.desconto1, 0) * (-1) ELSE COALESCE(R.desconto2, 0) * (-1) END AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               K.fonte, R.sequencial_recebimento_titulo AS chave1, NULL AS chave2
          FROM Periodo M
          JOIN korva_fin.recebimento_titulo R ON R.sequencial_movimento_bancario = M.sequencial_movimento_bancario
          JOIN (SELECT 10 AS fonte UNION ALL SELECT 11 UNION ALL SELECT 12 UNION ALL SELECT 13 UNION ALL SELECT 14) K
            ON K.fonte = 10
            OR CASE K.fonte WHEN 11 THEN COALESCE(R.acrescimo1, 0) WHEN 12 THEN COALESCE(R.acrescimo2, 0)
                            WHEN 13 THEN COALESCE(R.desconto1, 0) ELSE COALESCE(R.desconto2, 0) END > 0
          JOIN korva_fin.titulo_receber T ON T.sequencial_titulo_receber = R.sequencial_titulo_receber
          LEFT JOIN korva_fis.conta_contabil cc
                 ON cc.codigo_conta_contabil = CASE K.fonte WHEN 11 THEN R.conta_acrescimo1 WHEN 12 THEN R.conta_acrescimo2
                                                            WHEN 13 THEN R.conta_desconto1 WHEN 14 THEN R.conta_desconto2 END
          LEFT JOIN korva_ger.empenho emp ON emp.codigo_empenho = cc.conta
          LEFT JOIN korva_fin.cliente C ON C.codigo_cliente = T.codigo_cliente
         WHERE M.valor > 0
           AND :receber = 'S'
           AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_indefinido CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- identificação de créditos
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               C.razao_social AS descricao,
               M.tipo, M.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, M.documento AS documento, M.data,
               M.codigo_empenho AS codigo_empenho,
               M.valor AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               15 AS fonte, cid.sequencial_credito_indefinido AS chave1, NULL AS chave2
          FROM Periodo M
          JOIN korva_fin.credito_indefinido cid ON cid.sequencial_movimento_bancario = M.sequencial_movimento_bancario
          JOIN korva_fin.historico_bancario h ON h.codigo_historico_bancario = M.codigo_historico
          LEFT JOIN korva_fin.cliente C ON C.codigo_cliente = cid.codigo_cliente
         WHERE :receber = 'S'
        UNION ALL
        -- liquidação cheques
        SELECT M.origem AS origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               L.razao_social AS descricao,
               M.tipo, C.codigo_empresa AS codigo_empresa, M.codigo_especie_movimento, M.documento AS documento, M.data,
               C.codigo_empenho AS codigo_empenho,
               R.valor_liquido AS valor,
               M.codigo_objeto_custo AS codigo_objeto_custo,
               16 AS fonte, R.sequencial_movimento_cheque_pre AS chave1, NULL AS chave2
          FROM Periodo M
          JOIN korva_fin.movimento_cheque_pre R ON R.sequencial_movimento_bancario = M.sequencial_movimento_bancario
          JOIN korva_fin.cheque_pre C ON C.sequencial_cheque_pre = R.sequencial_cheque_pre
          LEFT JOIN korva_fin.cliente L ON L.codigo_cliente = C.codigo_cliente
         WHERE :receber = 'S'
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
          Mov.data NULLS LAST, Mov.codigo_especie_movimento NULLS LAST, Mov.sequencial_movimento_bancario NULLS LAST,
          NULLIF(Mov.documento, '') NULLS LAST, Mov.codigo_objeto_custo NULLS LAST,
          Mov.fonte, Mov.chave1 NULLS LAST, Mov.chave2 NULLS LAST


-- @name RResumoEmpenhoBancario.Q_ObjetoCusto
SELECT O.CODIGO_OBJETO_CUSTO, O.DESCRICAO
  FROM KORVA_GER.OBJETO_CUSTO O
 WHERE O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO
   AND O.ATIVO = 1
 ORDER BY DESCRICAO
