-- The bank movement report (window RResumoEmpenhoBancario), as the original engine reads it.
--
-- Q_Relatorio gathers the bank movements of sixteen sources into one inner set "Mov" (origem,
-- sequencial_movimento_bancario, sequencial_conta_corrente, descricao, tipo, codigo_empresa,
-- codigo_especie_movimento, documento, data, codigo_empenho, valor, codigo_objeto_custo),
-- joins it to the bank account, the ledger account, its group and the cost object, and
-- filters and orders it. Every filter acts through a parameter: 0 (or, for the cost objects,
-- null) lifts a code filter, 'S'/'N' switches a source on or off. The chosen cost objects
-- come through list key 1 of KORVA.CLAUSULA_IN.
--
-- A payable title's gross value is spread over its cost rows, each taking a part (parte) of
-- a whole (todo), both in cents:
--   - a title without cost rows (the outer join's NULL row) keeps the whole value: 1 of 1;
--   - a cost row with a value takes its value, of the title's value;
--   - a cost row without a value takes what the title's other rows leave uncovered: the
--     title's value less the sum of their values, of the title's value, and nothing when
--     that is 0 or less (of the title's sign). Of several rows without a value the one of
--     the lowest key takes it, the others nothing. Such a row must not take the whole value
--     like a title without cost rows: beside rows with values that counted the title twice.
--     A title whose only cost row has no value still yields its whole value, once;
--   - a title of value 0 (or none) would divide by zero: it spreads its value by each cost
--     row's value, of the sum of its rows' values, rows without a value taking nothing; when
--     that sum is 0, or no row has a value, the whole value goes to the row of the lowest
--     key among those with a value, or among all of them when none has one: 1 of 1.
--   A whole below 0 is turned, and its parts change sign with it.
--
-- The proration. A title row (a payment's or a reversal's) of gross value G whose cost rows
-- take parts p of a whole t gives each its exact share G x p / t. The shares become whole
-- cents that add up to the title row's exact sum, G x (the sum of the parts) / t, rounded
-- once to the cent, half away from zero:
--   1. the direction of that sum is its sign, + when it is 0 (the sign of G times sentido,
--      the sign of the sum of the parts);
--   2. every share, read in that direction, is cut down to the cent (piso): a share of the
--      other sign than the sum is so rounded away from zero;
--   3. the cents the cut shares lack against the sum go one each to the shares that lost the
--      largest fractions of a cent (resto), ties to the lowest cost-row key;
--   4. the sign of the direction is put back.
-- When every share has the sign of the sum (the usual case, either sign) this is: each
-- share's magnitude cut down to the cent, the spare cents to the largest lost fractions,
-- ties to the lowest cost-row key, the sign put back. 100.01 over two equal rows gives 50.01
-- to the lower key, and -50.01 when the gross value is -100.01 or when the rows are of
-- -50.00 each on a title of 100.00. Shares of both signs: 60.00, 60.00 and -30.00 on a
-- title of 90.00, paid 10.00, have shares of 6.666.., 6.666.. and -3.333..; cut down they
-- are 6.66, 6.66 and -3.34, each having lost two thirds of a cent, and the two cents they
-- lack against 10.00 go to the two lowest keys: 6.67 + 6.67 - 3.34.
-- Everything is counted in integers, so that no rounding on the way moves a cent: |G| x |p|
-- in cents divided by t, its quotient and remainder (fracao) exact; the lost fractions
-- compared as remainders over the title row's one t; the cents the cut shares lack are the
-- sum of those remainders over t, rounded. 100.01 over three rows of 50.00 on a title of
-- 300.00 has shares of 16.668333.. that add up to 50.005, which rounds to 50.01: 16.67
-- each (shares rounded to a millionth of a cent first summed to 50.004999.. and printed
-- 16.67 + 16.67 + 16.66). Rounding each share on its own let the lines of one payment
-- differ from the payment by a cent or more (100.01 over two equal rows printed 50.01 +
-- 50.01). Every line stays within a cent of its exact share. The rule is written once, for
-- the payments and both movements of a reversal.
-- A row that takes nothing gives a zero amount, which the report leaves out.
--
-- The sources are joined with UNION ALL, so that two equal cost rows of one title stay two
-- amounts; but no line of a bank movement is listed twice. A reversal names the payment's
-- movement as its reversed movement, and its title rows list that movement's lines again
-- (Estornos) beside the payment's own (pagamentos). A line of the reversed movement is the
-- payment's line when it has the same movement, title, cost row and gross value (its key).
-- For each key:
--   - when the payment lists a line with it, every reversed-movement line with it is left
--     out: the payment's lines stand, as many as it has (two payment rows of one title in one
--     movement stay two lines), whatever the number of reversals that name the movement or
--     of times a reversal lists the title. Leaving out one reversal line per payment line
--     printed a payment reversed twice at twice its amount;
--   - when the payment lists none (its rows were deleted, or the payments are not asked
--     for), the reversals describe the movement, each of them whole, so that two reversals of
--     one movement do not add up: the movement keeps as many lines with the key as the
--     reversal that lists the most. The lines of each reversal are numbered in the order of
--     its title rows' keys, and of each number the line of the lowest reversal is kept; two
--     rows of one title in one reversal stay two lines.
-- A reversal's generated movement is a bank movement of its own and keeps all its lines. A
-- partial reversal (another gross value) is no line of the payment's: its lines on the
-- reversed movement stand beside the payment's, so that the reversed movement's lines add
-- up to the payment and the reversed part together; also a line whose share of a cost row
-- comes out at the payment's amount stays (100.00 against 100.01 over two equal rows: 50.00
-- and 50.00 against 50.01 and 50.00).
--
-- Without the break by cost object (:quebra_objeto_custo 'N') the lines of a ledger account
-- follow the date, the movement kind, the movement key and the document, the cost object
-- last, so that the lines of one movement stand together (nothing on the page shows the cost
-- object; right after the date it split one movement's lines around another's). With the
-- break, the cost object comes first, then the date, kind, key and document.
--
-- Surcharges and discounts are outer-joined to their accounting account and its ledger
-- account: one without an accounting account, or whose account maps to no ledger account,
-- is still money that went through the bank, so it is listed under no ledger account
-- ("SEM EMPENHO!") instead of vanishing and leaving the lines short of the movement.

-- @name RResumoEmpenhoBancario.Q_Relatorio
SELECT G.codigo_grupo_empenho,
       NVL(G.descricao,'SEM EMPENHO!') descricao_grupo,
       E.codigo_empenho,
       E.descricao descricao_empenho,
       Mov.origem,
       Mov.sequencial_movimento_bancario,
       Mov.codigo_empresa,
       Mov.documento,
       Mov.codigo_especie_movimento,
       C.Numero_Conta,
       C.Nome Nome_Conta,
       substr(translate(mov.descricao,chr(10)||chr(13),' '),1,255) descricao,
       Mov.data,
       Mov.tipo,
       decode(Mov.tipo,'D',Mov.valor,0) valor_debito,
       decode(Mov.tipo,'C',Mov.valor,0) valor_credito,
       Mov.valor,
       nvl(Mov.codigo_objeto_custo,0) codigo_objeto_custo,
       nvl(o.descricao,'SEM OBJETO DE CUSTO') descricao_objeto_custo
  FROM (
        -- bancário
        SELECT M.origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               CASE WHEN M.ORIGEM IN ('B', 'C') THEN H.descricao || ' - ' || M.COMPLEMENTO
                    ELSE H.DESCRICAO END descricao,
               E.tipo, M.codigo_empresa, E.codigo_especie_movimento, M.documento, M.data,
               M.codigo_empenho, M.valor, M.codigo_objeto_custo
          FROM korva_fin.movimento_bancario M, korva_fin.historico_bancario H, korva_fin.especie_movimento E
         WHERE H.codigo_historico_bancario = M.codigo_historico
           AND E.codigo_especie_movimento = M.codigo_especie_movimento
           AND M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
           AND M.data <= :data_base
           AND M.sequencial_conta_corrente = decode(:conta,0,M.sequencial_conta_corrente,:conta)
           AND :bancario = 'S'
           AND NOT EXISTS (SELECT 1 FROM korva_fin.recebimento_titulo R
                            WHERE R.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1 FROM korva_fin.pagamento_titulo P
                            WHERE P.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1 FROM korva_fin.movimento_cheque_pre Q
                            WHERE Q.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1
                             FROM korva_fin.estorno_pagamento EP, korva_fin.estorno_pagamento_titulo EPT,
                                  korva_fin.titulo_pagar TP
                            WHERE EPT.id_estorno_pagamento = EP.id_estorno_pagamento
                              AND TP.sequencial_titulo_pagar = EPT.sequencial_titulo_pagar
                              AND (EP.id_movimento_estornado = M.sequencial_movimento_bancario
                                   OR EP.id_movimento_gerado = M.sequencial_movimento_bancario))
           AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_INDEFINIDO CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
           AND H.transferencia = 0
           AND H.transferencia_automatica = 0
           AND H.gera_movimento_contrapartida = 0
           AND M.id_movimento_contrapartida IS NULL
        UNION ALL
        -- pagamentos e Estornos: every title row of a payment (pagamentos) and of a reversal
        -- (Estornos: its reversed movement and its generated movement), spread over the
        -- title's cost rows (see above); a reversed movement's line is left out where the
        -- payment lists it, and listed once however many reversals list it (see above)
        SELECT origem, sequencial_movimento_bancario, sequencial_conta_corrente, descricao, tipo, codigo_empresa,
               codigo_especie_movimento, documento, data, codigo_empenho, centavos / 100 valor, codigo_objeto_custo
          FROM (SELECT W.*,
                       ROW_NUMBER()
                           OVER (PARTITION BY sequencial_movimento_bancario, titulo, bruto_centavos, chave2, fonte, ordem ORDER BY estorno) primeiro
                  FROM (SELECT Q.*,
                               COUNT(CASE WHEN fonte = 5 THEN 1 END)
                                   OVER (PARTITION BY sequencial_movimento_bancario, titulo, bruto_centavos, chave2) pagamentos,
                               ROW_NUMBER()
                                   OVER (PARTITION BY sequencial_movimento_bancario, titulo, bruto_centavos, chave2, fonte, estorno ORDER BY chave1) ordem
                          FROM (SELECT U.*,
                                       SIGN(bruto_centavos) * sentido
                                       * (piso + CASE WHEN ROW_NUMBER() OVER (PARTITION BY fonte, chave1 ORDER BY resto DESC, chave2)
                                                           <= FLOOR((2 * SUM(resto) OVER (PARTITION BY fonte, chave1) + todo) / (2 * todo))
                                                      THEN 1 ELSE 0 END) centavos
                                  FROM (SELECT T.*,
                                               CASE WHEN SIGN(parte) = -sentido THEN -((ABS(bruto_centavos) * ABS(parte) - fracao) / todo) - SIGN(fracao)
                                                    ELSE (ABS(bruto_centavos) * ABS(parte) - fracao) / todo END piso,
                                               CASE WHEN SIGN(parte) = -sentido AND fracao > 0 THEN todo - fracao ELSE fracao END resto
                                          FROM (SELECT S.*,
                                                       CASE WHEN SUM(parte) OVER (PARTITION BY fonte, chave1) < 0 THEN -1 ELSE 1 END sentido,
                                                       MOD(ABS(bruto_centavos) * ABS(parte), todo) fracao
                                                  FROM (SELECT L.*,
                                                               CASE WHEN chave2 IS NULL THEN 1
                                                                    WHEN titulo_centavos <> 0 AND custo_centavos IS NOT NULL THEN custo_centavos * SIGN(titulo_centavos)
                                                                    WHEN titulo_centavos <> 0 AND chave2 = primeiro_sem_valor
                                                                    THEN GREATEST((titulo_centavos - NVL(soma_custos, 0)) * SIGN(titulo_centavos), 0)
                                                                    WHEN titulo_centavos <> 0 THEN 0
                                                                    WHEN soma_custos <> 0 THEN NVL(custo_centavos, 0) * SIGN(soma_custos)
                                                                    WHEN chave2 = NVL(primeiro_com_valor, primeiro) THEN 1
                                                                    ELSE 0 END parte,
                                                               CASE WHEN chave2 IS NULL THEN 1
                                                                    WHEN titulo_centavos <> 0 THEN ABS(titulo_centavos)
                                                                    WHEN soma_custos <> 0 THEN ABS(soma_custos)
                                                                    ELSE 1 END todo
                                                          FROM (SELECT M.origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
                                                                       decode(M.origem,'P',(F.razao_social||' - '||t.observacao),F.razao_social) descricao,
                                                                       E.tipo, T.codigo_empresa, E.codigo_especie_movimento, M.documento, M.data,
                                                                       C.codigo_empenho, C.codigo_objeto_custo,
                                                                       X.fonte, X.estorno, X.chave1, C.sequencial_custo_titulo_pagar chave2,
                                                                       T.sequencial_titulo_pagar titulo, X.bruto * 100 bruto_centavos,
                                                                       NVL(T.valor, 0) * 100 titulo_centavos, C.valor * 100 custo_centavos,
                                                                       SUM(C.valor) OVER (PARTITION BY X.fonte, X.chave1) * 100 soma_custos,
                                                                       MIN(CASE WHEN C.valor IS NULL THEN C.sequencial_custo_titulo_pagar END)
                                                                           OVER (PARTITION BY X.fonte, X.chave1) primeiro_sem_valor,
                                                                       MIN(CASE WHEN C.valor IS NOT NULL THEN C.sequencial_custo_titulo_pagar END)
                                                                           OVER (PARTITION BY X.fonte, X.chave1) primeiro_com_valor,
                                                                       MIN(C.sequencial_custo_titulo_pagar) OVER (PARTITION BY X.fonte, X.chave1) primeiro
                                                                  FROM (SELECT 5 fonte, TO_NUMBER(NULL) estorno, P.sequencial_pagamento_titulo chave1, P.sequencial_movimento_bancario movimento,
                                                                               P.sequencial_titulo_pagar titulo, P.valor_bruto bruto
                                                                          FROM korva_fin.pagamento_titulo P
                                                                         WHERE :pagar = 'S'
                                                                        UNION ALL
                                                                        SELECT 2, ep.id_estorno_pagamento, p.id_estorno_pagamento_titulo, ep.id_movimento_estornado, p.sequencial_titulo_pagar, p.valor_bruto
                                                                          FROM korva_fin.estorno_pagamento ep, korva_fin.estorno_pagamento_titulo p
                                                                         WHERE p.id_estorno_pagamento = ep.id_estorno_pagamento
                                                                           AND :estorno = 'S'
                                                                        UNION ALL
                                                                        SELECT 3, ep.id_estorno_pagamento, p.id_estorno_pagamento_titulo, ep.id_movimento_gerado, p.sequencial_titulo_pagar, p.valor_bruto
                                                                          FROM korva_fin.estorno_pagamento ep, korva_fin.estorno_pagamento_titulo p
                                                                         WHERE p.id_estorno_pagamento = ep.id_estorno_pagamento
                                                                           AND :estorno = 'S') X,
                                                                       korva_fin.movimento_bancario M, korva_fin.especie_movimento E, korva_fin.titulo_pagar T,
                                                                       korva_fin.custo_titulo_pagar C, korva_mat.fornecedor F
                                                                 WHERE M.sequencial_movimento_bancario = X.movimento
                                                                   AND E.codigo_especie_movimento = M.codigo_especie_movimento
                                                                   AND T.sequencial_titulo_pagar = X.titulo
                                                                   AND C.sequencial_titulo_pagar (+) = T.sequencial_titulo_pagar
                                                                   AND F.codigo_fornecedor (+) = T.codigo_fornecedor
                                                                   AND M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
                                                                   AND M.data <= :data_base
                                                                   AND M.sequencial_conta_corrente = decode(:conta,0,M.sequencial_conta_corrente,:conta)
                                                                   AND M.valor > 0) L) S) T) U) Q) W)
         WHERE fonte <> 2 OR (pagamentos = 0 AND primeiro = 1)
        UNION ALL
        -- transferência
        SELECT 'T' origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               H.descricao,
               E.tipo, M.codigo_empresa, E.codigo_especie_movimento, M.documento, M.data,
               M.codigo_empenho, M.valor, M.codigo_objeto_custo
          FROM korva_fin.movimento_bancario M, korva_fin.historico_bancario H, korva_fin.especie_movimento E
         WHERE H.codigo_historico_bancario = M.codigo_historico
           AND E.codigo_especie_movimento = M.codigo_especie_movimento
           AND M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
           AND M.data <= :data_base
           AND M.sequencial_conta_corrente = decode(:conta,0,M.sequencial_conta_corrente,:conta)
           AND :transferencia = 'S'
           AND NOT EXISTS (SELECT 1 FROM korva_fin.recebimento_titulo R
                            WHERE R.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1 FROM korva_fin.pagamento_titulo P
                            WHERE P.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
           AND NOT EXISTS (SELECT 1 FROM korva_fin.movimento_cheque_pre Q
                            WHERE Q.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
           AND (H.transferencia = 1 OR H.transferencia_automatica = 1 OR H.gera_movimento_contrapartida = 1
                OR M.id_movimento_contrapartida IS NOT NULL)
        UNION ALL
        -- pagamentos com acrescimo 1
        SELECT M.origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               decode(M.origem,'P',(F.razao_social||' - '||t.observacao),F.razao_social) descricao,
               E.tipo, T.codigo_empresa, E.codigo_especie_movimento, M.documento, M.data,
               emp.codigo_empenho, ROUND(P.acrescimo1, 2) valor, M.codigo_objeto_custo
          FROM korva_fin.pagamento_titulo P, korva_fin.titulo_pagar T, korva_fin.movimento_bancario M,
               korva_fin.especie_movimento E, korva_mat.fornecedor F, korva_fis.conta_contabil cc,
               korva_ger.empenho emp
         WHERE M.sequencial_movimento_bancario = P.sequencial_movimento_bancario
           AND T.sequencial_titulo_pagar = P.sequencial_titulo_pagar
           AND E.codigo_especie_movimento = M.codigo_especie_movimento
           AND F.codigo_fornecedor (+) = T.codigo_fornecedor
           AND cc.codigo_conta_contabil (+) = P.conta_Acrescimo1
           AND emp.codigo_empenho (+) = cc.conta
           AND M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
           AND M.data <= :data_base
           AND M.sequencial_conta_corrente = decode(:conta,0,M.sequencial_conta_corrente,:conta)
           AND :pagar = 'S'
           AND nvl(P.acrescimo1,0) > 0
           AND M.valor > 0
        UNION ALL
        -- pagamentos com acrescimo 2
        SELECT M.origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               decode(M.origem,'P',(F.razao_social||' - '||t.observacao),F.razao_social) descricao,
               E.tipo, T.codigo_empresa, E.codigo_especie_movimento, M.documento, M.data,
               emp.codigo_empenho, ROUND(P.acrescimo2, 2) valor, M.codigo_objeto_custo
          FROM korva_fin.pagamento_titulo P, korva_fin.titulo_pagar T, korva_fin.movimento_bancario M,
               korva_fin.especie_movimento E, korva_mat.fornecedor F, korva_fis.conta_contabil cc,
               korva_ger.empenho emp
         WHERE M.sequencial_movimento_bancario = P.sequencial_movimento_bancario
           AND T.sequencial_titulo_pagar = P.sequencial_titulo_pagar
           AND E.codigo_especie_movimento = M.codigo_especie_movimento
           AND F.codigo_fornecedor (+) = T.codigo_fornecedor
           AND cc.codigo_conta_contabil (+) = P.conta_Acrescimo2
           AND emp.codigo_empenho (+) = cc.conta
           AND M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
           AND M.data <= :data_base
           AND M.sequencial_conta_corrente = decode(:conta,0,M.sequencial_conta_corrente,:conta)
           AND :pagar = 'S'
           AND nvl(P.acrescimo2,0) > 0
           AND M.valor > 0
        UNION ALL
        -- pagamentos com desconto 1
        SELECT M.origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               decode(M.origem,'P',(F.razao_social||' - '||t.observacao),F.razao_social) descricao,
               E.tipo, T.codigo_empresa, E.codigo_especie_movimento, M.documento, M.data,
               emp.codigo_empenho, ROUND(P.desconto1, 2) *(-1) valor, M.codigo_objeto_custo
          FROM korva_fin.pagamento_titulo P, korva_fin.titulo_pagar T, korva_fin.movimento_bancario M,
               korva_fin.especie_movimento E, korva_mat.fornecedor F, korva_fis.conta_contabil cc,
               korva_ger.empenho emp
         WHERE M.sequencial_movimento_bancario = P.sequencial_movimento_bancario
           AND T.sequencial_titulo_pagar = P.sequencial_titulo_pagar
           AND E.codigo_especie_movimento = M.codigo_especie_movimento
           AND F.codigo_fornecedor (+) = T.codigo_fornecedor
           AND cc.codigo_conta_contabil (+) = P.conta_desconto1
           AND emp.codigo_empenho (+) = cc.conta
           AND M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
           AND M.data <= :data_base
           AND M.sequencial_conta_corrente = decode(:conta,0,M.sequencial_conta_corrente,:conta)
           AND :pagar = 'S'
           AND nvl(P.desconto1,0) > 0
           AND M.valor > 0
        UNION ALL
        -- pagamentos com desconto 2
        SELECT M.origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               decode(M.origem,'P',(F.razao_social||' - '||t.observacao),F.razao_social) descricao,
               E.tipo, T.codigo_empresa, E.codigo_especie_movimento, M.documento, M.data,
               emp.codigo_empenho, ROUND(P.desconto2, 2) *(-1) valor, M.codigo_objeto_custo
          FROM korva_fin.pagamento_titulo P, korva_fin.titulo_pagar T, korva_fin.movimento_bancario M,
               korva_fin.especie_movimento E, korva_mat.fornecedor F, korva_fis.conta_contabil cc,
               korva_ger.empenho emp
         WHERE M.sequencial_movimento_bancario = P.sequencial_movimento_bancario
           AND T.sequencial_titulo_pagar = P.sequencial_titulo_pagar
           AND E.codigo_especie_movimento = M.codigo_especie_movimento
           AND F.codigo_fornecedor (+) = T.codigo_fornecedor
           AND cc.codigo_conta_contabil (+) = P.conta_desconto2
           AND emp.codigo_empenho (+) = cc.conta
           AND M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
           AND M.data <= :data_base
           AND M.sequencial_conta_corrente = decode(:conta,0,M.sequencial_conta_corrente,:conta)
           AND :pagar = 'S'
           AND nvl(P.desconto2,0) > 0
           AND M.valor > 0
        UNION ALL
        -- recebimentos
        SELECT M.origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               C.codigo_cliente||' - '||C.razao_social descricao,
               E.tipo, T.codigo_empresa, E.codigo_especie_movimento, T.numero_titulo documento, M.data,
               T.codigo_empenho, R.valor_bruto valor, M.codigo_objeto_custo
          FROM korva_fin.recebimento_titulo R, korva_fin.titulo_receber T, korva_fin.movimento_bancario M,
               korva_fin.especie_movimento E, korva_fin.cliente C
         WHERE M.sequencial_movimento_bancario = R.sequencial_movimento_bancario
           AND T.sequencial_titulo_receber = R.sequencial_titulo_receber
           AND E.codigo_especie_movimento = M.codigo_especie_movimento
           AND C.codigo_cliente (+) = T.codigo_cliente
           AND M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
           AND M.data <= :data_base
           AND M.sequencial_conta_corrente = decode(:conta,0,M.sequencial_conta_corrente,:conta)
           AND :receber = 'S'
           AND M.valor > 0
           AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_INDEFINIDO CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- recebimentos com acrescimo1
        SELECT M.origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               C.codigo_cliente||' - '||C.razao_social descricao,
               E.tipo, T.codigo_empresa, E.codigo_especie_movimento, T.numero_titulo documento, M.data,
               emp.codigo_empenho, nvl(r.acrescimo1,0) valor, M.codigo_objeto_custo
          FROM korva_fin.recebimento_titulo R, korva_fin.titulo_receber T, korva_fin.movimento_bancario M,
               korva_fin.especie_movimento E, korva_fin.cliente C, korva_fis.conta_contabil cc,
               korva_ger.empenho emp
         WHERE M.sequencial_movimento_bancario = R.sequencial_movimento_bancario
           AND T.sequencial_titulo_receber = R.sequencial_titulo_receber
           AND E.codigo_especie_movimento = M.codigo_especie_movimento
           AND C.codigo_cliente (+) = T.codigo_cliente
           AND cc.codigo_conta_contabil (+) = R.conta_acrescimo1
           AND emp.codigo_empenho (+) = cc.conta
           AND M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
           AND M.data <= :data_base
           AND M.sequencial_conta_corrente = decode(:conta,0,M.sequencial_conta_corrente,:conta)
           AND :receber = 'S'
           AND nvl(r.acrescimo1,0) > 0
           AND M.valor > 0
           AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_INDEFINIDO CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- recebimentos com acrescimo2
        SELECT M.origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               C.codigo_cliente||' - '||C.razao_social descricao,
               E.tipo, T.codigo_empresa, E.codigo_especie_movimento, T.numero_titulo documento, M.data,
               emp.codigo_empenho, nvl(r.acrescimo2,0) valor, M.codigo_objeto_custo
          FROM korva_fin.recebimento_titulo R, korva_fin.titulo_receber T, korva_fin.movimento_bancario M,
               korva_fin.especie_movimento E, korva_fin.cliente C, korva_fis.conta_contabil cc,
               korva_ger.empenho emp
         WHERE M.sequencial_movimento_bancario = R.sequencial_movimento_bancario
           AND T.sequencial_titulo_receber = R.sequencial_titulo_receber
           AND E.codigo_especie_movimento = M.codigo_especie_movimento
           AND C.codigo_cliente (+) = T.codigo_cliente
           AND cc.codigo_conta_contabil (+) = R.conta_acrescimo2
           AND emp.codigo_empenho (+) = cc.conta
           AND M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
           AND M.data <= :data_base
           AND M.sequencial_conta_corrente = decode(:conta,0,M.sequencial_conta_corrente,:conta)
           AND :receber = 'S'
           AND nvl(r.acrescimo2,0) > 0
           AND M.valor > 0
           AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_INDEFINIDO CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- recebimentos com desconto1
        SELECT M.origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               C.codigo_cliente||' - '||C.razao_social descricao,
               E.tipo, T.codigo_empresa, E.codigo_especie_movimento, T.numero_titulo documento, M.data,
               emp.codigo_empenho, nvl(r.desconto1,0) *(-1) valor, M.codigo_objeto_custo
          FROM korva_fin.recebimento_titulo R, korva_fin.titulo_receber T, korva_fin.movimento_bancario M,
               korva_fin.especie_movimento E, korva_fin.cliente C, korva_fis.conta_contabil cc,
               korva_ger.empenho emp
         WHERE M.sequencial_movimento_bancario = R.sequencial_movimento_bancario
           AND T.sequencial_titulo_receber = R.sequencial_titulo_receber
           AND E.codigo_especie_movimento = M.codigo_especie_movimento
           AND C.codigo_cliente (+) = T.codigo_cliente
           AND cc.codigo_conta_contabil (+) = R.conta_desconto1
           AND emp.codigo_empenho (+) = cc.conta
           AND M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
           AND M.data <= :data_base
           AND M.sequencial_conta_corrente = decode(:conta,0,M.sequencial_conta_corrente,:conta)
           AND :receber = 'S'
           AND nvl(r.desconto1,0) > 0
           AND M.valor > 0
           AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_INDEFINIDO CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- recebimentos com desconto2
        SELECT M.origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               C.codigo_cliente||' - '||C.razao_social descricao,
               E.tipo, T.codigo_empresa, E.codigo_especie_movimento, T.numero_titulo documento, M.data,
               emp.codigo_empenho, nvl(r.desconto2,0) *(-1) valor, M.codigo_objeto_custo
          FROM korva_fin.recebimento_titulo R, korva_fin.titulo_receber T, korva_fin.movimento_bancario M,
               korva_fin.especie_movimento E, korva_fin.cliente C, korva_fis.conta_contabil cc,
               korva_ger.empenho emp
         WHERE M.sequencial_movimento_bancario = R.sequencial_movimento_bancario
           AND T.sequencial_titulo_receber = R.sequencial_titulo_receber
           AND E.codigo_especie_movimento = M.codigo_especie_movimento
           AND C.codigo_cliente (+) = T.codigo_cliente
           AND cc.codigo_conta_contabil (+) = R.conta_desconto2
           AND emp.codigo_empenho (+) = cc.conta
           AND M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
           AND M.data <= :data_base
           AND M.sequencial_conta_corrente = decode(:conta,0,M.sequencial_conta_corrente,:conta)
           AND :receber = 'S'
           AND nvl(r.desconto2,0) > 0
           AND M.valor > 0
           AND NOT EXISTS (SELECT 1 FROM korva_fin.credito_INDEFINIDO CI
                            WHERE CI.sequencial_movimento_bancario = M.sequencial_movimento_bancario)
        UNION ALL
        -- identificação de créditos
        SELECT M.origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               C.razao_social descricao,
               E.tipo, M.codigo_empresa, E.codigo_especie_movimento, M.documento, M.data,
               M.codigo_empenho, M.valor, M.codigo_objeto_custo
          FROM korva_fin.movimento_bancario M, korva_fin.credito_indefinido cid, korva_fin.historico_bancario h,
               korva_fin.especie_movimento E, korva_fin.cliente C
         WHERE cid.sequencial_movimento_bancario = M.sequencial_movimento_bancario
           AND h.codigo_historico_bancario = M.codigo_historico
           AND E.codigo_especie_movimento = M.codigo_especie_movimento
           AND C.codigo_cliente (+) = cid.codigo_cliente
           AND M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
           AND M.data <= :data_base
           AND M.sequencial_conta_corrente = decode(:conta,0,M.sequencial_conta_corrente,:conta)
           AND :receber = 'S'
        UNION ALL
        -- liquidação cheques
        SELECT M.origem, M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               L.razao_social descricao,
               E.tipo, C.codigo_empresa, E.codigo_especie_movimento, M.documento, M.data,
               C.codigo_empenho, R.valor_liquido valor, M.codigo_objeto_custo
          FROM korva_fin.movimento_cheque_pre R, korva_fin.cheque_pre C, korva_fin.movimento_bancario M,
               korva_fin.especie_movimento E, korva_fin.cliente L
         WHERE M.sequencial_movimento_bancario = R.sequencial_movimento_bancario
           AND C.sequencial_cheque_pre = R.sequencial_cheque_pre
           AND E.codigo_especie_movimento = M.codigo_especie_movimento
           AND L.codigo_cliente (+) = C.codigo_cliente
           AND M.data BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999
           AND M.data <= :data_base
           AND M.sequencial_conta_corrente = decode(:conta,0,M.sequencial_conta_corrente,:conta)
           AND :receber = 'S'
       ) Mov,
       korva_fin.conta_corrente C, korva_ger.empenho E, korva_ger.grupo_empenho G, korva_ger.objeto_custo o
 WHERE C.sequencial_conta_corrente = Mov.sequencial_conta_corrente
   AND E.codigo_empenho (+) = Mov.codigo_empenho
   AND G.codigo_grupo_empenho (+) = E.codigo_grupo_empenho
   AND o.codigo_objeto_custo (+) = Mov.codigo_objeto_custo
   AND (:SOMENTE_ATIVA = 0 or C.ATIVA = 'S')
   AND C.codigo_empresa = decode(:empresa,0,C.codigo_empresa,:empresa)
   AND C.codigo_empresa IN (SELECT codigo_empresa FROM korva.empresas_permitidas)
   AND nvl(G.codigo_grupo_empenho,0) = decode(:grupo,0,nvl(G.codigo_grupo_empenho,0),:grupo)
   AND nvl(E.codigo_empenho,0) = decode(:empenho,0,nvl(E.codigo_empenho,0),:empenho)
   AND Mov.valor <> 0
   AND (:codigo_objeto_custo IS NULL
        OR nvl(Mov.codigo_objeto_custo,0) IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1))
   AND (((:demonstrativo <> 'S') and (Mov.tipo <> 'M')) or (:demonstrativo = 'S'))
 ORDER BY G.codigo_grupo_empenho, E.codigo_empenho, decode(:quebra_objeto_custo,'S',Mov.codigo_objeto_custo),
          Mov.data, Mov.codigo_especie_movimento, Mov.sequencial_movimento_bancario, Mov.documento,
          Mov.codigo_objeto_custo

-- @name RResumoEmpenhoBancario.Q_ObjetoCusto
SELECT O.CODIGO_OBJETO_CUSTO, O.DESCRICAO
  FROM KORVA_GER.OBJETO_CUSTO O
 WHERE O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO
   AND O.ATIVO = 1
 ORDER BY DESCRICAO
