-- Checks of the host's rows that a statement would otherwise pass over in silence.

-- @name RResumoEmpenhoBancario.MovimentoInvalido
-- The first bank movement of the report's accounts whose date is no finite date-time (a
-- comparison with the period would leave it out of every report) or whose amount is not a
-- finite number: its key, the column and the value as an SQL literal.
SELECT M.sequencial_movimento_bancario AS chave,
       CASE WHEN M.data IS NULL OR NOT isfinite(M.data) THEN 'DATA' ELSE 'VALOR' END AS coluna,
       CASE WHEN M.data IS NULL OR NOT isfinite(M.data) THEN quote_nullable(CAST(M.data AS text))
            ELSE quote_nullable(CAST(M.valor AS text)) END AS conteudo
  FROM korva_fin.movimento_bancario M
  JOIN korva_fin.conta_corrente C ON C.sequencial_conta_corrente = M.sequencial_conta_corrente
 WHERE (M.data IS NULL OR NOT isfinite(M.data) OR M.valor IS NULL
        OR CAST(M.valor AS text) IN ('NaN', 'Infinity', '-Infinity'))
   AND (CAST(:conta AS numeric) = 0 OR M.sequencial_conta_corrente = CAST(CAST(:conta AS numeric) AS bigint))
   AND (CAST(:empresa AS numeric) = 0 OR C.codigo_empresa = CAST(:empresa AS numeric))
   AND C.codigo_empresa IN (SELECT codigo_empresa FROM korva.empresas_permitidas)
 ORDER BY M.sequencial_movimento_bancario
 LIMIT 1
