-- The session objects of a connection to the host's SQLite database, private to it: the
-- session's state (one row: current company, user name, a clock fixed by tests), the scratch
-- lists (KORVA.CLAUSULA_IN) and the pending online-accounting failures. Safe to run again.
CREATE TEMP TABLE IF NOT EXISTS korva_sessao (empresa INTEGER, usuario TEXT, relogio TIMESTAMP);
CREATE TEMP TABLE IF NOT EXISTS clausula_in (chave INTEGER, numero NUMERIC, data TIMESTAMP, caracter TEXT);
CREATE INDEX IF NOT EXISTS temp.clausula_in_chave_ix ON clausula_in (chave, numero);
CREATE TEMP TABLE IF NOT EXISTS inconsistencia_pendente AS
  SELECT * FROM korva_fis.inconsistencia_contabilizacao WHERE 0;
