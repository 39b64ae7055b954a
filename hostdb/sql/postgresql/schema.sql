-- The host's database on PostgreSQL: schemas, tables and the host's packages as functions.
--
-- Conventions: codes are integers, amounts numeric(15,2), dates timestamp(0) (a date carries
-- a time of day), yes/no flags smallint 0/1 or char(1) 'S'/'N' as the host stores them.
--
-- The host keeps codes of ledger accounts, cost objects, clients and suppliers that no row
-- stands behind (rows of other systems, rows removed later), movements without an origin,
-- cost rows and payable titles without a value: those columns are not tied by foreign keys
-- and accept NULL, and whoever reads them joins them outer.
--
-- Objects private to a connection (the session's parameter rows, the scratch lists, the
-- pending and recorded accounting inconsistencies) are views over a table that holds the rows
-- of every connection in a column "sessao" filled with pg_backend_pid(). The view shows and
-- changes only the connection's own rows and hides the column. Row-level security on the
-- table (forced, so that it binds the table's owner too) keeps an ordinary role from reaching
-- other connections' rows by the table itself; a superuser bypasses row-level security, which
-- is why the views filter on their own.

CREATE SCHEMA korva;
CREATE SCHEMA korva_fin;
CREATE SCHEMA korva_fis;
CREATE SCHEMA korva_ger;
CREATE SCHEMA korva_mat;

------------------------------------------------------------------------------------------
-- KORVA: session, scratch lists, error messages, permitted companies
------------------------------------------------------------------------------------------

CREATE TABLE korva.korva_session_conexoes (
    sessao  integer NOT NULL DEFAULT pg_backend_pid(),
    name    varchar(100) NOT NULL,
    n_value numeric,
    c_value varchar(4000)
);
CREATE INDEX korva_session_conexoes_ix ON korva.korva_session_conexoes (sessao);
CREATE VIEW korva.korva_session WITH (security_barrier) AS
    SELECT name, n_value, c_value FROM korva.korva_session_conexoes
     WHERE sessao = pg_backend_pid()
    WITH CASCADED CHECK OPTION;

CREATE TABLE korva.clausula_in_conexoes (
    sessao   integer NOT NULL DEFAULT pg_backend_pid(),
    chave    integer NOT NULL,
    numero   numeric,
    data     timestamp(0),
    caracter varchar(4000)
);
CREATE INDEX clausula_in_conexoes_ix ON korva.clausula_in_conexoes (sessao, chave);
CREATE VIEW korva.clausula_in WITH (security_barrier) AS
    SELECT chave, numero, data, caracter FROM korva.clausula_in_conexoes
     WHERE sessao = pg_backend_pid()
    WITH CASCADED CHECK OPTION;

-- Readable texts for raw error messages: the text of the longest pattern found in the raw
-- message wins (see korva.pkg_erro_mensagem_erro).
CREATE TABLE korva.erro_mensagem (
    padrao   varchar(400) PRIMARY KEY,
    mensagem varchar(4000) NOT NULL
);

-- Password of a role, checked by korva.habilita_papel (sha-256 of the password, hex).
-- No row: the role needs no password.
CREATE TABLE korva.papel_senha (
    papel        varchar(30) PRIMARY KEY,
    senha_sha256 varchar(64) NOT NULL
);

------------------------------------------------------------------------------------------
-- KORVA_FIS: companies, accounting accounts, accounting inconsistencies
------------------------------------------------------------------------------------------

CREATE TABLE korva_fis.empresa (
    codigo_empresa integer PRIMARY KEY,
    razao_social   varchar(100) NOT NULL,
    nome_fantasia  varchar(60),
    cnpj           varchar(18),
    logotipo       bytea
);

-- Companies the session's user may see.
CREATE TABLE korva.empresas_permitidas (
    codigo_empresa integer PRIMARY KEY REFERENCES korva_fis.empresa
);

CREATE TABLE korva_fis.inconsistencia_contabilizacao_conexoes (
    sessao         integer NOT NULL DEFAULT pg_backend_pid(),
    codigo_empresa integer,
    data           timestamp(0),
    chave          integer,
    especie        varchar(60),
    documento      varchar(60),
    descricao_erro varchar(4000)
);
CREATE INDEX inconsistencia_contabilizacao_conexoes_ix
    ON korva_fis.inconsistencia_contabilizacao_conexoes (sessao);
CREATE VIEW korva_fis.inconsistencia_contabilizacao WITH (security_barrier) AS
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM korva_fis.inconsistencia_contabilizacao_conexoes
     WHERE sessao = pg_backend_pid()
    WITH CASCADED CHECK OPTION;

-- Entries that the session's online accounting failed to post, waiting to be recorded.
CREATE TABLE korva_fis.inconsistencia_pendente_conexoes (
    sessao         integer NOT NULL DEFAULT pg_backend_pid(),
    codigo_empresa integer,
    data           timestamp(0),
    chave          integer,
    especie        varchar(60),
    documento      varchar(60),
    descricao_erro varchar(4000)
);
CREATE INDEX inconsistencia_pendente_conexoes_ix
    ON korva_fis.inconsistencia_pendente_conexoes (sessao);
CREATE VIEW korva_fis.inconsistencia_pendente WITH (security_barrier) AS
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM korva_fis.inconsistencia_pendente_conexoes
     WHERE sessao = pg_backend_pid()
    WITH CASCADED CHECK OPTION;

------------------------------------------------------------------------------------------
-- KORVA_GER: financial groups, ledger accounts, cost objects
------------------------------------------------------------------------------------------

CREATE TABLE korva_ger.grupo_empenho (
    codigo_grupo_empenho integer PRIMARY KEY,
    descricao            varchar(100) NOT NULL
);

CREATE TABLE korva_ger.empenho (
    codigo_empenho          integer PRIMARY KEY,
    descricao               varchar(100) NOT NULL,
    ativo                   smallint NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1)),
    tipo_empenho_financeiro smallint NOT NULL DEFAULT 1 CHECK (tipo_empenho_financeiro IN (0, 1)),
    codigo_grupo_empenho    integer REFERENCES korva_ger.grupo_empenho
);
CREATE INDEX empenho_grupo_ix ON korva_ger.empenho (codigo_grupo_empenho);

CREATE TABLE korva_ger.objeto_custo (
    codigo_objeto_custo integer PRIMARY KEY,
    descricao           varchar(100) NOT NULL,
    ativo               smallint NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);

-- Accounting accounts, each tied to a ledger account by "conta".
CREATE TABLE korva_fis.conta_contabil (
    codigo_conta_contabil integer PRIMARY KEY,
    descricao             varchar(100) NOT NULL,
    conta                 integer
);
CREATE INDEX conta_contabil_conta_ix ON korva_fis.conta_contabil (conta);

------------------------------------------------------------------------------------------
-- KORVA_MAT: suppliers
------------------------------------------------------------------------------------------

CREATE TABLE korva_mat.fornecedor (
    codigo_fornecedor integer PRIMARY KEY,
    razao_social      varchar(100) NOT NULL
);

------------------------------------------------------------------------------------------
-- KORVA_FIN: banks, bank movements and what lies behind them
------------------------------------------------------------------------------------------

CREATE TABLE korva_fin.cliente (
    codigo_cliente integer PRIMARY KEY,
    razao_social   varchar(100) NOT NULL
);

CREATE TABLE korva_fin.agencia (
    sequencial_agencia integer PRIMARY KEY,
    codigo_banco       integer NOT NULL,
    numero_agencia     varchar(10) NOT NULL,
    nome               varchar(60)
);

CREATE TABLE korva_fin.conta_corrente (
    sequencial_conta_corrente integer PRIMARY KEY,
    codigo_empresa            integer NOT NULL REFERENCES korva_fis.empresa,
    sequencial_agencia        integer NOT NULL REFERENCES korva_fin.agencia,
    numero_conta              bigint NOT NULL,
    nome                      varchar(60) NOT NULL,
    ativa                     char(1) NOT NULL DEFAULT 'S' CHECK (ativa IN ('S', 'N'))
);
CREATE INDEX conta_corrente_numero_ix ON korva_fin.conta_corrente (numero_conta);
CREATE INDEX conta_corrente_empresa_ix ON korva_fin.conta_corrente (codigo_empresa);

CREATE TABLE korva_fin.historico_bancario (
    codigo_historico_bancario    integer PRIMARY KEY,
    descricao                    varchar(100) NOT NULL,
    transferencia                smallint NOT NULL DEFAULT 0 CHECK (transferencia IN (0, 1)),
    transferencia_automatica     smallint NOT NULL DEFAULT 0 CHECK (transferencia_automatica IN (0, 1)),
    gera_movimento_contrapartida smallint NOT NULL DEFAULT 0 CHECK (gera_movimento_contrapartida IN (0, 1))
);

-- tipo: 'D' debit, 'C' credit, 'M' demonstrative.
CREATE TABLE korva_fin.especie_movimento (
    codigo_especie_movimento integer PRIMARY KEY,
    descricao                varchar(60) NOT NULL,
    tipo                     char(1) NOT NULL CHECK (tipo IN ('D', 'C', 'M'))
);

-- origem: 'B' bank entry, 'C' bank reconciliation entry, 'A' automatic entry, 'P' payment of
-- a payable, 'R' receipt of a receivable, 'E' payment reversal, 'I' unidentified credit,
-- 'Q' post-dated cheque settlement.
CREATE TABLE korva_fin.movimento_bancario (
    sequencial_movimento_bancario integer PRIMARY KEY,
    sequencial_conta_corrente     integer NOT NULL REFERENCES korva_fin.conta_corrente,
    codigo_empresa                integer NOT NULL REFERENCES korva_fis.empresa,
    codigo_especie_movimento      integer NOT NULL REFERENCES korva_fin.especie_movimento,
    codigo_historico              integer REFERENCES korva_fin.historico_bancario,
    origem                        char(1),
    documento                     varchar(30),
    complemento                   varchar(4000),
    data                          timestamp(0) NOT NULL,
    valor                         numeric(15,2) NOT NULL,
    codigo_empenho                integer,
    codigo_objeto_custo           integer,
    id_movimento_contrapartida    integer REFERENCES korva_fin.movimento_bancario
);
CREATE INDEX movimento_bancario_data_ix ON korva_fin.movimento_bancario (data);
CREATE INDEX movimento_bancario_conta_ix ON korva_fin.movimento_bancario (sequencial_conta_corrente, data);
CREATE INDEX movimento_bancario_historico_ix ON korva_fin.movimento_bancario (codigo_historico);
CREATE INDEX movimento_bancario_contrapartida_ix ON korva_fin.movimento_bancario (id_movimento_contrapartida);
CREATE INDEX movimento_bancario_empenho_ix ON korva_fin.movimento_bancario (codigo_empenho);
CREATE INDEX movimento_bancario_objeto_custo_ix ON korva_fin.movimento_bancario (codigo_objeto_custo);

CREATE TABLE korva_fin.titulo_pagar (
    sequencial_titulo_pagar integer PRIMARY KEY,
    codigo_empresa          integer NOT NULL REFERENCES korva_fis.empresa,
    codigo_fornecedor       integer,
    numero_titulo           varchar(30) NOT NULL,
    valor                   numeric(15,2),
    observacao              varchar(200),
    data_emissao            timestamp(0),
    data_vencimento         timestamp(0)
);
CREATE INDEX titulo_pagar_fornecedor_ix ON korva_fin.titulo_pagar (codigo_fornecedor);

-- The split of a payable title over ledger accounts and cost objects.
CREATE TABLE korva_fin.custo_titulo_pagar (
    sequencial_custo_titulo_pagar integer PRIMARY KEY,
    sequencial_titulo_pagar       integer NOT NULL REFERENCES korva_fin.titulo_pagar,
    codigo_empenho                integer,
    codigo_objeto_custo           integer,
    valor                         numeric(15,2)
);
CREATE INDEX custo_titulo_pagar_titulo_ix ON korva_fin.custo_titulo_pagar (sequencial_titulo_pagar);
CREATE INDEX custo_titulo_pagar_empenho_ix ON korva_fin.custo_titulo_pagar (codigo_empenho);
CREATE INDEX custo_titulo_pagar_objeto_custo_ix ON korva_fin.custo_titulo_pagar (codigo_objeto_custo);

-- A payment of a payable title by a bank movement; surcharges and discounts each post to an
-- accounting account.
CREATE TABLE korva_fin.pagamento_titulo (
    sequencial_pagamento_titulo   integer PRIMARY KEY,
    sequencial_movimento_bancario integer NOT NULL REFERENCES korva_fin.movimento_bancario,
    sequencial_titulo_pagar       integer NOT NULL REFERENCES korva_fin.titulo_pagar,
    data_pagamento                timestamp(0),
    valor_bruto                   numeric(15,2) NOT NULL,
    acrescimo1                    numeric(15,2),
    acrescimo2                    numeric(15,2),
    desconto1                     numeric(15,2),
    desconto2                     numeric(15,2),
    conta_acrescimo1              integer REFERENCES korva_fis.conta_contabil,
    conta_acrescimo2              integer REFERENCES korva_fis.conta_contabil,
    conta_desconto1               integer REFERENCES korva_fis.conta_contabil,
    conta_desconto2               integer REFERENCES korva_fis.conta_contabil,
    valor_liquido                 numeric(15,2)
);
CREATE INDEX pagamento_titulo_movimento_ix ON korva_fin.pagamento_titulo (sequencial_movimento_bancario);
CREATE INDEX pagamento_titulo_titulo_ix ON korva_fin.pagamento_titulo (sequencial_titulo_pagar);

CREATE TABLE korva_fin.titulo_receber (
    sequencial_titulo_receber integer PRIMARY KEY,
    codigo_empresa            integer NOT NULL REFERENCES korva_fis.empresa,
    codigo_cliente            integer,
    numero_titulo             varchar(30) NOT NULL,
    valor                     numeric(15,2) NOT NULL,
    codigo_empenho            integer,
    data_emissao              timestamp(0),
    data_vencimento           timestamp(0)
);
CREATE INDEX titulo_receber_cliente_ix ON korva_fin.titulo_receber (codigo_cliente);

CREATE TABLE korva_fin.recebimento_titulo (
    sequencial_recebimento_titulo integer PRIMARY KEY,
    sequencial_movimento_bancario integer NOT NULL REFERENCES korva_fin.movimento_bancario,
    sequencial_titulo_receber     integer NOT NULL REFERENCES korva_fin.titulo_receber,
    data_recebimento              timestamp(0),
    valor_bruto                   numeric(15,2) NOT NULL,
    acrescimo1                    numeric(15,2),
    acrescimo2                    numeric(15,2),
    desconto1                     numeric(15,2),
    desconto2                     numeric(15,2),
    conta_acrescimo1              integer REFERENCES korva_fis.conta_contabil,
    conta_acrescimo2              integer REFERENCES korva_fis.conta_contabil,
    conta_desconto1               integer REFERENCES korva_fis.conta_contabil,
    conta_desconto2               integer REFERENCES korva_fis.conta_contabil,
    valor_liquido                 numeric(15,2)
);
CREATE INDEX recebimento_titulo_movimento_ix ON korva_fin.recebimento_titulo (sequencial_movimento_bancario);
CREATE INDEX recebimento_titulo_titulo_ix ON korva_fin.recebimento_titulo (sequencial_titulo_receber);

-- A payment reversal: the reversed movement and the movement it generated.
CREATE TABLE korva_fin.estorno_pagamento (
    id_estorno_pagamento   integer PRIMARY KEY,
    id_movimento_estornado integer NOT NULL REFERENCES korva_fin.movimento_bancario,
    id_movimento_gerado    integer REFERENCES korva_fin.movimento_bancario,
    data_estorno           timestamp(0),
    motivo                 varchar(200)
);
CREATE INDEX estorno_pagamento_estornado_ix ON korva_fin.estorno_pagamento (id_movimento_estornado);
CREATE INDEX estorno_pagamento_gerado_ix ON korva_fin.estorno_pagamento (id_movimento_gerado);

CREATE TABLE korva_fin.estorno_pagamento_titulo (
    id_estorno_pagamento_titulo integer PRIMARY KEY,
    id_estorno_pagamento        integer NOT NULL REFERENCES korva_fin.estorno_pagamento,
    sequencial_titulo_pagar     integer NOT NULL REFERENCES korva_fin.titulo_pagar,
    valor_bruto                 numeric(15,2) NOT NULL
);
CREATE INDEX estorno_pagamento_titulo_ix ON korva_fin.estorno_pagamento_titulo (id_estorno_pagamento);
CREATE INDEX estorno_pagamento_titulo_titulo_ix ON korva_fin.estorno_pagamento_titulo (sequencial_titulo_pagar);

-- A credit whose payer was unknown when it reached the bank; codigo_cliente once identified.
CREATE TABLE korva_fin.credito_indefinido (
    sequencial_credito_indefinido integer PRIMARY KEY,
    sequencial_movimento_bancario integer NOT NULL REFERENCES korva_fin.movimento_bancario,
    codigo_cliente                integer,
    data_identificacao            timestamp(0)
);
CREATE INDEX credito_indefinido_movimento_ix ON korva_fin.credito_indefinido (sequencial_movimento_bancario);
CREATE INDEX credito_indefinido_cliente_ix ON korva_fin.credito_indefinido (codigo_cliente);

CREATE TABLE korva_fin.cheque_pre (
    sequencial_cheque_pre integer PRIMARY KEY,
    codigo_empresa        integer NOT NULL REFERENCES korva_fis.empresa,
    codigo_cliente        integer,
    codigo_empenho        integer,
    numero_cheque         varchar(20) NOT NULL,
    valor                 numeric(15,2) NOT NULL,
    data_vencimento       timestamp(0)
);
CREATE INDEX cheque_pre_cliente_ix ON korva_fin.cheque_pre (codigo_cliente);

-- The settlement of a post-dated cheque by a bank movement.
CREATE TABLE korva_fin.movimento_cheque_pre (
    sequencial_movimento_cheque_pre integer PRIMARY KEY,
    sequencial_cheque_pre           integer NOT NULL REFERENCES korva_fin.cheque_pre,
    sequencial_movimento_bancario   integer NOT NULL REFERENCES korva_fin.movimento_bancario,
    valor_liquido                   numeric(15,2) NOT NULL
);
CREATE INDEX movimento_cheque_pre_movimento_ix ON korva_fin.movimento_cheque_pre (sequencial_movimento_bancario);
CREATE INDEX movimento_cheque_pre_cheque_ix ON korva_fin.movimento_cheque_pre (sequencial_cheque_pre);
