-- Checks of the host's rows that a statement would otherwise pass over in silence.

-- @name RResumoEmpenhoBancario.MovimentoInvalido
-- The first bank movement of the report's accounts that the report would leave out or
-- misread: its key, the column and the value as an SQL literal.
--   - A date that is no date-time text (a number, a blob, a text of no real day): no
--     comparison with a period places it, so it is looked for whatever the period. The
--     days are walked through the date's index, one seek per day (Dia: the first date of a
--     day, then the first date past every text that begins with that day), so that the
--     cost grows with the days, not with the movements; a text of no real day is a day of
--     its own there, and its movements are then read through the index.
--   - Within the period (the report's own rows), a date whose time is no time, or an amount
--     that is no finite number (a cast would make it 0). Out of the period such an amount
--     is no line of this report. The period is read as the report reads it: through the
--     date's index for a short period, in stored order for a long one.
WITH RECURSIVE
Dia(data) AS (
        SELECT (SELECT data FROM korva_fin.movimento_bancario WHERE data >= '' AND data < x'' ORDER BY data LIMIT 1)
        UNION ALL
        SELECT (SELECT M.data FROM korva_fin.movimento_bancario M
                 WHERE M.data > CASE WHEN length(Dia.data) >= 10 THEN max(Dia.data, substr(Dia.data, 1, 10) || char(1114111))
                                     ELSE Dia.data END
                   AND M.data < x''
                 ORDER BY M.data LIMIT 1)
          FROM Dia
         WHERE Dia.data IS NOT NULL),
Extensao AS (
        SELECT COALESCE(julianday(min(datetime(:DATA_FINAL, '+86399 seconds'), :data_base, ultimo))
                        - julianday(max(:DATA_INICIAL, primeiro))
                        < 0.02 * (julianday(ultimo) - julianday(primeiro)), 1) AS curto
          FROM (SELECT (SELECT min(data) FROM korva_fin.movimento_bancario) AS primeiro,
                       (SELECT max(data) FROM korva_fin.movimento_bancario) AS ultimo)),
Suspeito(chave, conta, coluna, conteudo) AS (
        -- nothing, a number or a blob as the date (each a range of the date's index)
        SELECT M.sequencial_movimento_bancario, M.sequencial_conta_corrente, 'DATA', quote(M.data)
          FROM korva_fin.movimento_bancario M
         WHERE M.data IS NULL
        UNION ALL
        SELECT M.sequencial_movimento_bancario, M.sequencial_conta_corrente, 'DATA', quote(M.data)
          FROM korva_fin.movimento_bancario M
         WHERE M.data < ''
        UNION ALL
        SELECT M.sequencial_movimento_bancario, M.sequencial_conta_corrente, 'DATA', quote(M.data)
          FROM korva_fin.movimento_bancario M
         WHERE M.data >= x''
        UNION ALL
        -- the movements of a text of no real day
        SELECT M.sequencial_movimento_bancario, M.sequencial_conta_corrente, 'DATA', quote(M.data)
          FROM Dia
          JOIN korva_fin.movimento_bancario M
            ON M.data BETWEEN Dia.data AND CASE WHEN length(Dia.data) >= 10
                                                THEN max(Dia.data, substr(Dia.data, 1, 10) || char(1114111))
                                                ELSE Dia.data END
         WHERE Dia.data IS NOT NULL
           AND date(substr(Dia.data, 1, 10), '+0 days') IS NOT substr(Dia.data, 1, 10)
        UNION ALL
        -- the period's movements
        SELECT * FROM (SELECT M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
                              CASE WHEN substr(M.data, 1, 10) IS NOT date(M.data, '+0 days') THEN 'DATA' ELSE 'VALOR' END,
                              CASE WHEN substr(M.data, 1, 10) IS NOT date(M.data, '+0 days') THEN quote(M.data) ELSE quote(M.valor) END
                         FROM korva_fin.movimento_bancario M
                        WHERE M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
                          AND M.data <= :data_base
                          AND (substr(M.data, 1, 10) IS NOT date(M.data, '+0 days')
                               OR typeof(M.valor) NOT IN ('integer', 'real') OR abs(M.valor) > 1.7976931348623157e308)
                        LIMIT CASE WHEN (SELECT curto FROM Extensao) THEN -1 ELSE 0 END)
        UNION ALL
        SELECT * FROM (SELECT M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
                              CASE WHEN substr(M.data, 1, 10) IS NOT date(M.data, '+0 days') THEN 'DATA' ELSE 'VALOR' END,
                              CASE WHEN substr(M.data, 1, 10) IS NOT date(M.data, '+0 days') THEN quote(M.data) ELSE quote(M.valor) END
                         FROM korva_fin.movimento_bancario M
                        WHERE +M.data BETWEEN :DATA_INICIAL AND datetime(:DATA_FINAL, '+86399 seconds')
                          AND +M.data <= :data_base
                          AND (substr(M.data, 1, 10) IS NOT date(M.data, '+0 days')
                               OR typeof(M.valor) NOT IN ('integer', 'real') OR abs(M.valor) > 1.7976931348623157e308)
                        LIMIT CASE WHEN (SELECT curto FROM Extensao) THEN 0 ELSE -1 END))
SELECT X.chave, X.coluna, X.conteudo
  FROM Suspeito X
  JOIN korva_fin.conta_corrente C ON C.sequencial_conta_corrente = X.conta
 WHERE (:conta = 0 OR X.conta = :conta)
   AND (:empresa = 0 OR C.codigo_empresa = :empresa)
   AND C.codigo_empresa IN (SELECT codigo_empresa FROM korva.empresas_permitidas)
 ORDER BY X.chave, X.coluna
 LIMIT 1
