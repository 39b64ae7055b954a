-- The host's packages on PostgreSQL, as plpgsql functions, and the rights of the role
-- KORVA_USER.
--
-- The session's state lives in settings of the connection: korva.empresa (the current
-- company) and korva.relogio (a server clock fixed by a test, 'YYYY-MM-DD HH:MM:SS').

-- Current company of the session; 0 while none was set.
CREATE FUNCTION korva.pkg_korva_get_empresa() RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v text := current_setting('korva.empresa', true);
BEGIN
    IF v IS NULL OR v = '' THEN
        RETURN 0;
    END IF;
    RETURN v::integer;
END $$;

-- Makes p_empresa the session's current company (rounded to a whole code; null unsets it).
CREATE FUNCTION korva.pkg_korva_set_empresa(p_empresa numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('korva.empresa', coalesce(round(p_empresa)::bigint::text, ''), false);
END $$;

-- The session's national-language settings: dates written as text are read day first
-- (dd/mm/yyyy), as the host's users type them; dates are shown in ISO form.
CREATE FUNCTION korva.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('DateStyle', 'ISO, DMY', false);
END $$;

-- Starts a host session: forgets the rows that an earlier connection with the same process
-- id may have left in the connection-private tables.
CREATE FUNCTION korva.inicia_sessao() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM korva.korva_session;
    DELETE FROM korva.clausula_in;
    DELETE FROM korva_fis.inconsistencia_pendente;
    DELETE FROM korva_fis.inconsistencia_contabilizacao;
END $$;

-- Enables the role KORVA_USER for the session after a direct connect. The rights themselves
-- come with membership of the role; what is checked here is the role's password, when one is
-- configured in korva.papel_senha. The password is never stored or shown.
CREATE FUNCTION korva.habilita_papel(p_senha text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
    v_hash text;
BEGIN
    SELECT senha_sha256 INTO v_hash FROM korva.papel_senha WHERE papel = 'KORVA_USER';
    IF v_hash IS NOT NULL
       AND (p_senha IS NULL OR encode(sha256(convert_to(p_senha, 'UTF8')), 'hex') <> v_hash) THEN
        RAISE EXCEPTION 'Senha inválida para o papel KORVA_USER.' USING ERRCODE = '28P01';
    END IF;
END $$;

-- The server's current date and time to the second (the wall clock when the statement runs,
-- not the start of the transaction), or the clock fixed in the setting korva.relogio.
CREATE FUNCTION korva.sysdate() RETURNS timestamp(0)
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v text := current_setting('korva.relogio', true);
BEGIN
    IF v IS NULL OR v = '' THEN
        RETURN date_trunc('second', clock_timestamp())::timestamp(0);
    END IF;
    RETURN v::timestamp(0);
END $$;

-- Readable text for a raw error message: the message of the longest pattern of
-- korva.erro_mensagem contained in the raw text; otherwise the raw text without the engine's
-- severity prefix ("ERROR:  ") and without trailing blank lines. Null stays null.
CREATE FUNCTION korva.pkg_erro_mensagem_erro(p_mensagem text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_texto text;
BEGIN
    IF p_mensagem IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT mensagem INTO v_texto
      FROM korva.erro_mensagem
     WHERE padrao <> '' AND strpos(p_mensagem, padrao) > 0
     ORDER BY length(padrao) DESC, padrao
     LIMIT 1;
    IF v_texto IS NOT NULL THEN
        RETURN v_texto;
    END IF;
    v_texto := regexp_replace(p_mensagem, '^\s*(ERROR|FATAL|PANIC|WARNING|ERRO|AVISO):\s+', '');
    RETURN regexp_replace(v_texto, '\s+$', '');
END $$;

-- Records the session's pending online-accounting failures as accounting inconsistencies.
CREATE FUNCTION korva_fis.pkg_inconsistencia_contabil_grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO korva_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM korva_fis.inconsistencia_pendente;
END $$;

-- Resets the session's record of pending online-accounting failures.
CREATE FUNCTION korva_fis.pkg_inconsistencia_contabil_zera_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM korva_fis.inconsistencia_pendente;
END $$;

-- Row-level security of the connection-private tables (binds every role but superusers).
ALTER TABLE korva.korva_session_conexoes ENABLE ROW LEVEL SECURITY;
ALTER TABLE korva.korva_session_conexoes FORCE ROW LEVEL SECURITY;
CREATE POLICY conexao ON korva.korva_session_conexoes
    USING (sessao = pg_backend_pid()) WITH CHECK (sessao = pg_backend_pid());
ALTER TABLE korva.clausula_in_conexoes ENABLE ROW LEVEL SECURITY;
ALTER TABLE korva.clausula_in_conexoes FORCE ROW LEVEL SECURITY;
CREATE POLICY conexao ON korva.clausula_in_conexoes
    USING (sessao = pg_backend_pid()) WITH CHECK (sessao = pg_backend_pid());
ALTER TABLE korva_fis.inconsistencia_contabilizacao_conexoes ENABLE ROW LEVEL SECURITY;
ALTER TABLE korva_fis.inconsistencia_contabilizacao_conexoes FORCE ROW LEVEL SECURITY;
CREATE POLICY conexao ON korva_fis.inconsistencia_contabilizacao_conexoes
    USING (sessao = pg_backend_pid()) WITH CHECK (sessao = pg_backend_pid());
ALTER TABLE korva_fis.inconsistencia_pendente_conexoes ENABLE ROW LEVEL SECURITY;
ALTER TABLE korva_fis.inconsistencia_pendente_conexoes FORCE ROW LEVEL SECURITY;
CREATE POLICY conexao ON korva_fis.inconsistencia_pendente_conexoes
    USING (sessao = pg_backend_pid()) WITH CHECK (sessao = pg_backend_pid());

-- The role of the host's users (a cluster-wide object: created once per server).
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'korva_user') THEN
        CREATE ROLE korva_user NOLOGIN;
    END IF;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL; -- created by a concurrent build
END $$;

GRANT USAGE ON SCHEMA korva, korva_fin, korva_fis, korva_ger, korva_mat TO korva_user;
GRANT SELECT ON ALL TABLES IN SCHEMA korva, korva_fin, korva_fis, korva_ger, korva_mat TO korva_user;
GRANT INSERT, UPDATE, DELETE ON korva.korva_session, korva.korva_session_conexoes,
    korva.clausula_in, korva.clausula_in_conexoes,
    korva_fis.inconsistencia_contabilizacao, korva_fis.inconsistencia_contabilizacao_conexoes,
    korva_fis.inconsistencia_pendente, korva_fis.inconsistencia_pendente_conexoes TO korva_user;
REVOKE ALL ON korva.papel_senha FROM korva_user;
