-- The host's database on SQLite. Each schema is a database file attached under its name
-- (KORVA, KORVA_FIN, KORVA_FIS, KORVA_GER, KORVA_MAT) to a connection on main.db.
--
-- Conventions: codes INTEGER, amounts REAL with at most two decimals (rounding goes through
-- korva_round, which the library registers on its connections), dates TIMESTAMP holding
-- 'YYYY-MM-DD HH:MM:SS' text, flags INTEGER 0/1 or TEXT 'S'/'N'. SQLite keeps foreign keys
-- within one database file, so references across schemas are not declared here.
--
-- The host keeps codes of ledger accounts, cost objects, clients and suppliers that no row
-- stands behind (rows of other systems, rows removed later), movements without an origin,
-- cost rows and payable titles without a value: those columns are not tied by references
-- and accept NULL, and whoever reads them joins them outer.
--
-- The connection-private objects (korva_sessao, clausula_in, inconsistencia_pendente) are
-- temporary tables of each connection: see session.sql.

------------------------------------------------------------------------------------------
-- KORVA
------------------------------------------------------------------------------------------

CREATE TABLE korva.korva_session (
    name    TEXT NOT NULL,
    n_value NUMERIC,
    c_value TEXT
);

CREATE TABLE korva.erro_mensagem (
    padrao   TEXT PRIMARY KEY,
    mensagem TEXT NOT NULL
);

-- Companies the session's user may see.
CREATE TABLE korva.empresas_permitidas (
    codigo_empresa INTEGER PRIMARY KEY
);

------------------------------------------------------------------------------------------
-- KORVA_FIS
------------------------------------------------------------------------------------------

CREATE TABLE korva_fis.empresa (
    codigo_empresa INTEGER PRIMARY KEY,
    razao_social   TEXT NOT NULL,
    nome_fantasia  TEXT,
    cnpj           TEXT,
    logotipo       BLOB
);

CREATE TABLE korva_fis.inconsistencia_contabilizacao (
    codigo_empresa INTEGER,
    data           TIMESTAMP,
    chave          INTEGER,
    especie        TEXT,
    documento      TEXT,
    descricao_erro TEXT
);

-- Accounting accounts, each tied to a ledger account (korva_ger.empenho) by "conta".
CREATE TABLE korva_fis.conta_contabil (
    codigo_conta_contabil INTEGER PRIMARY KEY,
    descricao             TEXT NOT NULL,
    conta                 INTEGER
);
CREATE INDEX korva_fis.conta_contabil_conta_ix ON conta_contabil (conta);

------------------------------------------------------------------------------------------
-- KORVA_GER
------------------------------------------------------------------------------------------

CREATE TABLE korva_ger.grupo_empenho (
    codigo_grupo_empenho INTEGER PRIMARY KEY,
    descricao            TEXT NOT NULL
);

CREATE TABLE korva_ger.empenho (
    codigo_empenho          INTEGER PRIMARY KEY,
    descricao               TEXT NOT NULL,
    ativo                   INTEGER NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1)),
    tipo_empenho_financeiro INTEGER NOT NULL DEFAULT 1 CHECK (tipo_empenho_financeiro IN (0, 1)),
    codigo_grupo_empenho    INTEGER REFERENCES grupo_empenho (codigo_grupo_empenho)
);
CREATE INDEX korva_ger.empenho_grupo_ix ON empenho (codigo_grupo_empenho);

CREATE TABLE korva_ger.objeto_custo (
    codigo_objeto_custo INTEGER PRIMARY KEY,
    descricao           TEXT NOT NULL,
    ativo               INTEGER NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);

------------------------------------------------------------------------------------------
-- KORVA_MAT
------------------------------------------------------------------------------------------

CREATE TABLE korva_mat.fornecedor (
    codigo_fornecedor INTEGER PRIMARY KEY,
    razao_social      TEXT NOT NULL
);

------------------------------------------------------------------------------------------
-- KORVA_FIN
------------------------------------------------------------------------------------------

CREATE TABLE korva_fin.cliente (
    codigo_cliente INTEGER PRIMARY KEY,
    razao_social   TEXT NOT NULL
);

CREATE TABLE korva_fin.agencia (
    sequencial_agencia INTEGER PRIMARY KEY,
    codigo_banco       INTEGER NOT NULL,
    numero_agencia     TEXT NOT NULL,
    nome               TEXT
);

CREATE TABLE korva_fin.conta_corrente (
    sequencial_conta_corrente INTEGER PRIMARY KEY,
    codigo_empresa            INTEGER NOT NULL,
    sequencial_agencia        INTEGER NOT NULL REFERENCES agencia (sequencial_agencia),
    numero_conta              INTEGER NOT NULL,
    nome                      TEXT NOT NULL,
    ativa                     TEXT NOT NULL DEFAULT 'S' CHECK (ativa IN ('S', 'N'))
);
CREATE INDEX korva_fin.conta_corrente_numero_ix ON conta_corrente (numero_conta);
CREATE INDEX korva_fin.conta_corrente_empresa_ix ON conta_corrente (codigo_empresa);

CREATE TABLE korva_fin.historico_bancario (
    codigo_historico_bancario    INTEGER PRIMARY KEY,
    descricao                    TEXT NOT NULL,
    transferencia                INTEGER NOT NULL DEFAULT 0 CHECK (transferencia IN (0, 1)),
    transferencia_automatica     INTEGER NOT NULL DEFAULT 0 CHECK (transferencia_automatica IN (0, 1)),
    gera_movimento_contrapartida INTEGER NOT NULL DEFAULT 0 CHECK (gera_movimento_contrapartida IN (0, 1))
);

-- tipo: 'D' debit, 'C' credit, 'M' demonstrative.
CREATE TABLE korva_fin.especie_movimento (
    codigo_especie_movimento INTEGER PRIMARY KEY,
    descricao                TEXT NOT NULL,
    tipo                     TEXT NOT NULL CHECK (tipo IN ('D', 'C', 'M'))
);

-- origem: 'B' bank entry, 'C' bank reconciliation entry, 'A' automatic entry, 'P' payment of
-- a payable, 'R' receipt of a receivable, 'E' payment reversal, 'I' unidentified credit,
-- 'Q' post-dated cheque settlement.
CREATE TABLE korva_fin.movimento_bancario (
    sequencial_movimento_bancario INTEGER PRIMARY KEY,
    sequencial_conta_corrente     INTEGER NOT NULL REFERENCES conta_corrente (sequencial_conta_corrente),
    codigo_empresa                INTEGER NOT NULL,
    codigo_especie_movimento      INTEGER NOT NULL REFERENCES especie_movimento (codigo_especie_movimento),
    codigo_historico              INTEGER REFERENCES historico_bancario (codigo_historico_bancario),
    origem                        TEXT,
    documento                     TEXT,
    complemento                   TEXT,
    data                          TIMESTAMP NOT NULL,
    valor                         REAL NOT NULL,
    codigo_empenho                INTEGER,
    codigo_objeto_custo           INTEGER,
    id_movimento_contrapartida    INTEGER REFERENCES movimento_bancario (sequencial_movimento_bancario)
);
CREATE INDEX korva_fin.movimento_bancario_data_ix ON movimento_bancario (data);
CREATE INDEX korva_fin.movimento_bancario_conta_ix ON movimento_bancario (sequencial_conta_corrente, data);
CREATE INDEX korva_fin.movimento_bancario_historico_ix ON movimento_bancario (codigo_historico);
CREATE INDEX korva_fin.movimento_bancario_contrapartida_ix ON movimento_bancario (id_movimento_contrapartida);
CREATE INDEX korva_fin.movimento_bancario_empenho_ix ON movimento_bancario (codigo_empenho);
CREATE INDEX korva_fin.movimento_bancario_objeto_custo_ix ON movimento_bancario (codigo_objeto_custo);

CREATE TABLE korva_fin.titulo_pagar (
    sequencial_titulo_pagar INTEGER PRIMARY KEY,
    codigo_empresa          INTEGER NOT NULL,
    codigo_fornecedor       INTEGER,
    numero_titulo           TEXT NOT NULL,
    valor                   REAL,
    observacao              TEXT,
    data_emissao            TIMESTAMP,
    data_vencimento         TIMESTAMP
);
CREATE INDEX korva_fin.titulo_pagar_fornecedor_ix ON titulo_pagar (codigo_fornecedor);

-- The split of a payable title over ledger accounts and cost objects.
CREATE TABLE korva_fin.custo_titulo_pagar (
    sequencial_custo_titulo_pagar INTEGER PRIMARY KEY,
    sequencial_titulo_pagar       INTEGER NOT NULL REFERENCES titulo_pagar (sequencial_titulo_pagar),
    codigo_empenho                INTEGER,
    codigo_objeto_custo           INTEGER,
    valor                         REAL
);
CREATE INDEX korva_fin.custo_titulo_pagar_titulo_ix ON custo_titulo_pagar (sequencial_titulo_pagar);
CREATE INDEX korva_fin.custo_titulo_pagar_empenho_ix ON custo_titulo_pagar (codigo_empenho);
CREATE INDEX korva_fin.custo_titulo_pagar_objeto_custo_ix ON custo_titulo_pagar (codigo_objeto_custo);

-- A payment of a payable title by a bank movement; surcharges and discounts each post to an
-- accounting account (korva_fis.conta_contabil).
CREATE TABLE korva_fin.pagamento_titulo (
    sequencial_pagamento_titulo   INTEGER PRIMARY KEY,
    sequencial_movimento_bancario INTEGER NOT NULL REFERENCES movimento_bancario (sequencial_movimento_bancario),
    sequencial_titulo_pagar       INTEGER NOT NULL REFERENCES titulo_pagar (sequencial_titulo_pagar),
    data_pagamento                TIMESTAMP,
    valor_bruto                   REAL NOT NULL,
    acrescimo1                    REAL,
    acrescimo2                    REAL,
    desconto1                     REAL,
    desconto2                     REAL,
    conta_acrescimo1              INTEGER,
    conta_acrescimo2              INTEGER,
    conta_desconto1               INTEGER,
    conta_desconto2               INTEGER,
    valor_liquido                 REAL
);
CREATE INDEX korva_fin.pagamento_titulo_movimento_ix ON pagamento_titulo (sequencial_movimento_bancario);
CREATE INDEX korva_fin.pagamento_titulo_titulo_ix ON pagamento_titulo (sequencial_titulo_pagar);

CREATE TABLE korva_fin.titulo_receber (
    sequencial_titulo_receber INTEGER PRIMARY KEY,
    codigo_empresa            INTEGER NOT NULL,
    codigo_cliente            INTEGER,
    numero_titulo             TEXT NOT NULL,
    valor                     REAL NOT NULL,
    codigo_empenho            INTEGER,
    data_emissao              TIMESTAMP,
    data_vencimento           TIMESTAMP
);
CREATE INDEX korva_fin.titulo_receber_cliente_ix ON titulo_receber (codigo_cliente);

CREATE TABLE korva_fin.recebimento_titulo (
    sequencial_recebimento_titulo INTEGER PRIMARY KEY,
    sequencial_movimento_bancario INTEGER NOT NULL REFERENCES movimento_bancario (sequencial_movimento_bancario),
    sequencial_titulo_receber     INTEGER NOT NULL REFERENCES titulo_receber (sequencial_titulo_receber),
    data_recebimento              TIMESTAMP,
    valor_bruto                   REAL NOT NULL,
    acrescimo1                    REAL,
    acrescimo2                    REAL,
    desconto1                     REAL,
    desconto2                     REAL,
    conta_acrescimo1              INTEGER,
    conta_acrescimo2              INTEGER,
    conta_desconto1               INTEGER,
    conta_desconto2               INTEGER,
    valor_liquido                 REAL
);
CREATE INDEX korva_fin.recebimento_titulo_movimento_ix ON recebimento_titulo (sequencial_movimento_bancario);
CREATE INDEX korva_fin.recebimento_titulo_titulo_ix ON recebimento_titulo (sequencial_titulo_receber);

-- A payment reversal: the reversed movement and the movement it generated.
CREATE TABLE korva_fin.estorno_pagamento (
    id_estorno_pagamento   INTEGER PRIMARY KEY,
    id_movimento_estornado INTEGER NOT NULL REFERENCES movimento_bancario (sequencial_movimento_bancario),
    id_movimento_gerado    INTEGER REFERENCES movimento_bancario (sequencial_movimento_bancario),
    data_estorno           TIMESTAMP,
    motivo                 TEXT
);
CREATE INDEX korva_fin.estorno_pagamento_estornado_ix ON estorno_pagamento (id_movimento_estornado);
CREATE INDEX korva_fin.estorno_pagamento_gerado_ix ON estorno_pagamento (id_movimento_gerado);

CREATE TABLE korva_fin.estorno_pagamento_titulo (
    id_estorno_pagamento_titulo INTEGER PRIMARY KEY,
    id_estorno_pagamento        INTEGER NOT NULL REFERENCES estorno_pagamento (id_estorno_pagamento),
    sequencial_titulo_pagar     INTEGER NOT NULL REFERENCES titulo_pagar (sequencial_titulo_pagar),
    valor_bruto                 REAL NOT NULL
);
CREATE INDEX korva_fin.estorno_pagamento_titulo_ix ON estorno_pagamento_titulo (id_estorno_pagamento);
CREATE INDEX korva_fin.estorno_pagamento_titulo_titulo_ix ON estorno_pagamento_titulo (sequencial_titulo_pagar);

-- A credit whose payer was unknown when it reached the bank; codigo_cliente once identified.
CREATE TABLE korva_fin.credito_indefinido (
    sequencial_credito_indefinido INTEGER PRIMARY KEY,
    sequencial_movimento_bancario INTEGER NOT NULL REFERENCES movimento_bancario (sequencial_movimento_bancario),
    codigo_cliente                INTEGER,
    data_identificacao            TIMESTAMP
);
CREATE INDEX korva_fin.credito_indefinido_movimento_ix ON credito_indefinido (sequencial_movimento_bancario);
CREATE INDEX korva_fin.credito_indefinido_cliente_ix ON credito_indefinido (codigo_cliente);

CREATE TABLE korva_fin.cheque_pre (
    sequencial_cheque_pre INTEGER PRIMARY KEY,
    codigo_empresa        INTEGER NOT NULL,
    codigo_cliente        INTEGER,
    codigo_empenho        INTEGER,
    numero_cheque         TEXT NOT NULL,
    valor                 REAL NOT NULL,
    data_vencimento       TIMESTAMP
);
CREATE INDEX korva_fin.cheque_pre_cliente_ix ON cheque_pre (codigo_cliente);

-- The settlement of a post-dated cheque by a bank movement.
CREATE TABLE korva_fin.movimento_cheque_pre (
    sequencial_movimento_cheque_pre INTEGER PRIMARY KEY,
    sequencial_cheque_pre           INTEGER NOT NULL REFERENCES cheque_pre (sequencial_cheque_pre),
    sequencial_movimento_bancario   INTEGER NOT NULL REFERENCES movimento_bancario (sequencial_movimento_bancario),
    valor_liquido                   REAL NOT NULL
);
CREATE INDEX korva_fin.movimento_cheque_pre_movimento_ix ON movimento_cheque_pre (sequencial_movimento_bancario);
CREATE INDEX korva_fin.movimento_cheque_pre_cheque_ix ON movimento_cheque_pre (sequencial_cheque_pre);
