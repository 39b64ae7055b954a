-- Checks of the host's rows that a statement would otherwise pass over in silence.

-- @name RResumoEmpenhoBancario.MovimentoInvalido
-- The first bank movement of the report's accounts that the report would leave out or
-- misread: its key, the column and the value as an SQL literal. A date that is no finite
-- date-time (no period places it) is looked for whatever the period, through the date's
-- index; an amount that is no finite number within the period (the report's own rows):
-- out of it such an amount is no line of this report.
SELECT X.chave, X.coluna, X.conteudo
  FROM (SELECT M.sequencial_movimento_bancario AS chave, M.sequencial_conta_corrente AS conta,
               'DATA' AS coluna, quote_nullable(CAST(M.data AS text)) AS conteudo
          FROM korva_fin.movimento_bancario M
         WHERE M.data IS NULL OR M.data = CAST('infinity' AS timestamp) OR M.data = CAST('-infinity' AS timestamp)
        UNION ALL
        SELECT M.sequencial_movimento_bancario, M.sequencial_conta_corrente,
               'VALOR', quote_nullable(CAST(M.valor AS text))
          FROM korva_fin.movimento_bancario M
         WHERE M.data BETWEEN CAST(:DATA_INICIAL AS timestamp) AND CAST(:DATA_FINAL AS timestamp) + interval '86399 seconds'
           AND M.data <= CAST(:data_base AS timestamp)
           AND (M.valor IS NULL OR CAST(M.valor AS text) IN ('NaN', 'Infinity', '-Infinity'))) X
  JOIN korva_fin.conta_corrente C ON C.sequencial_conta_corrente = X.conta
 WHERE (CAST(:conta AS numeric) = 0 OR X.conta = CAST(CAST(:conta AS numeric) AS bigint))
   AND (CAST(:empresa AS numeric) = 0 OR C.codigo_empresa = CAST(:empresa AS numeric))
   AND C.codigo_empresa IN (SELECT codigo_empresa FROM korva.empresas_permitidas)
 ORDER BY X.chave, X.coluna
 LIMIT 1
