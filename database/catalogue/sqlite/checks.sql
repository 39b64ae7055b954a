-- Checks of the host's rows that a statement would otherwise pass over in silence.

-- @name RResumoEmpenhoBancario.MovimentoInvalido
-- The first bank movement of the report's accounts whose date is not a date-time text (a
-- comparison with the period would leave it out of every report) or whose amount is not a
-- finite number (a cast would make it 0): its key, the column and the value as an SQL literal.
SELECT chave, coluna, conteudo
  FROM (SELECT M.sequencial_movimento_bancario AS chave,
               CASE WHEN M.data IS NULL OR typeof(M.data) <> 'text' OR date(M.data) IS NULL
                         OR substr(M.data, 1, 10) IS NOT date(M.data, '+0 days') THEN 'DATA' ELSE 'VALOR' END AS coluna,
               CASE WHEN M.data IS NULL OR typeof(M.data) <> 'text' OR date(M.data) IS NULL
                         OR substr(M.data, 1, 10) IS NOT date(M.data, '+0 days') THEN quote(M.data) ELSE quote(M.valor) END AS conteudo,
               M.sequencial_conta_corrente
          FROM korva_fin.movimento_bancario M
         WHERE M.data IS NULL OR typeof(M.data) <> 'text' OR date(M.data) IS NULL
            OR substr(M.data, 1, 10) IS NOT date(M.data, '+0 days')
            OR typeof(M.valor) NOT IN ('integer', 'real') OR abs(M.valor) > 1.7976931348623157e308) X
  JOIN korva_fin.conta_corrente C ON C.sequencial_conta_corrente = X.sequencial_conta_corrente
 WHERE (:conta = 0 OR X.sequencial_conta_corrente = :conta)
   AND (:empresa = 0 OR C.codigo_empresa = :empresa)
   AND C.codigo_empresa IN (SELECT codigo_empresa FROM korva.empresas_permitidas)
 ORDER BY chave
 LIMIT 1
