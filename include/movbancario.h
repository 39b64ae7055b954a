/*
 * movbancario.h: the C interface of libmovbancario, the plug-in that adds the report
 * "Movimento Bancário por Conta Contábil" (bank movements by ledger account) to a host
 * program. Usable from C and C++. The host's contract as a whole: host.md, installed by the
 * development package as /usr/share/doc/libmovbancario-dev/host.md.gz (docs/host.md in the
 * sources).
 *
 * The library is meant to be loaded at run time (dlopen of libmovbancario.so.1, its path
 * given by `pkg-config --variable=library movbancario`) and its functions found with dlsym,
 * typed from the declarations below:
 *
 *     void *lib = dlopen(MOVBANCARIO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
 *     decltype(&DBSync) dbSync = (decltype(&DBSync))dlsym(lib, "DBSync");       // C++
 *     void (*dbSync)(void *, void *, void *) = (void (*)(void *, void *, void *))dlsym(lib, "DBSync"); // C
 *
 * Linking it (-lmovbancario) works as well. The library exports these functions and nothing
 * else.
 *
 * Threads and application object. Every function is called on the host's user-interface
 * thread. The library's windows are Qt Widgets: a host that has a QApplication lends it;
 * a host without any Qt application object gets one the library makes and takes away again
 * (without a screen when no display is named or the X display named cannot be reached);
 * a host whose application object cannot carry windows (a QGuiApplication or a
 * QCoreApplication) is refused with a message and every call does nothing. Without a screen
 * (the "offscreen" or "minimal" platform, a service, a scheduled run) the library opens no
 * modal window: what it would show goes to the standard error output, one line each.
 *
 * Order of the calls: load the library; write the session parameter rows; DBSync; then
 * Ex_F_RResumoEmpenhoBancario and Ex_RResumoEmpenhoBancarioLote as often as needed; LibExit
 * once, after the last report window has closed; then unload the library (dlclose). A new
 * load may follow.
 *
 * Texts are UTF-8. A message buffer is filled up to its size (cut between characters) and
 * always terminated; a null buffer or a size of 0 receives nothing.
 */
#ifndef MOVBANCARIO_H
#define MOVBANCARIO_H

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The library's version, "MAJOR.MINOR.PATCH" (static text; the same as the package's). The
 * major version is that of the shared object's name (libmovbancario.so.1).
 */
const char *LibVersion(void);

/*
 * States the engine of the handles the following DBSync calls hand over: "sqlite" or
 * "postgresql" (any case); NULL or "" withdraws the statement. The library takes the engine
 * from its deployment setting (host.md); a statement that differs from it makes DBSync
 * fail with a message that names both. (A handle of the other engine than the setting's is
 * recognised and refused in any case, with such a message.) Returns 0 for a known engine; 1
 * for any other name, after which DBSync refuses every handle until a known engine is stated.
 */
int DBSyncEngine(const char *motor);

/*
 * Hands the host's open database connection over to the library. handle: the host's
 * sqlite3 * (SQLite) or PGconn * (PostgreSQL), of the engine the deployment setting names.
 * The host owns it: the library never closes it, never commits nor rolls back, and gives it
 * back at LibExit (or at the next DBSync); every statement of the library runs on it, in the
 * host's transaction when one is open (under a savepoint of its own). The first and the
 * third arguments are not used.
 *
 * Before the call the host has, on that connection:
 *   - its session objects: SQLite: the temporary tables temp.korva_sessao (one row: the
 *     current company and the user name), temp.clausula_in and
 *     temp.inconsistencia_pendente; PostgreSQL: korva.inicia_sessao(),
 *     korva.set_nls_parameters() and the current company (korva.pkg_korva_set_empresa);
 *     host.md lists every object the library reads;
 *   - the session parameter rows in korva.korva_session (name, n_value, c_value), names
 *     beginning with "*BDE*": "*BDE*LANGUAGE" (1 Portuguese, 2 Spanish, 3 English; 1 when
 *     missing) and "*BDE*DEFAULT COMPANY", besides any settings of its engine. The library
 *     reads them in n_value order and deletes them (in the host's transaction).
 *
 * Never fails towards the host: a failed hand-over is shown (the error dialog, or the
 * standard error output without a screen) with its reason (no handle, the database in use
 * by another process, a read-only session, a lost connection, a handle of another engine
 * than stated or set, a refused statement), the library keeps no connection and opens none
 * of its own, and DBSyncStatus tells the outcome. May be called again (after a reconnect):
 * the previous handle is given back first; a connection the library opened by itself before
 * any DBSync is closed.
 *
 * While any call into the library runs, no statement of the host's own may use the
 * connection (from a timer, a posted event, another thread): the library's windows process
 * events while its statements stay in the database. host.md says what happens
 * otherwise.
 */
void DBSync(void *naoUsado1, void *handle, void *naoUsado2);

/*
 * The outcome of the last DBSync: 0 while the library holds the host's connection; 1
 * otherwise (no DBSync yet, or the last one failed). mensagem receives the reason on one
 * line (empty after a success).
 */
int DBSyncStatus(char *mensagem, int tamanhoMensagem);

/*
 * Opens the report window: modal (modal != 0: the call returns when the window has
 * closed) or beside the host's windows (modal == 0: it returns at once and the window lives
 * until the user closes it). The first argument is not used. A modal window is refused,
 * with a message, in a process without a screen, and when the server's clock and the
 * workstation's differ by more than three hours. Opened before any DBSync, the report
 * connects by itself with the deployment settings (host.md).
 */
void Ex_F_RResumoEmpenhoBancario(void *naoUsado, unsigned char modal);

/*
 * Runs the report without a window and writes it to files: the same statement, filters and
 * layouts as the window. opcoes: one "name=value" a line:
 *   csv, xlsx, pdf       the files to write (a relative path is taken from the process's
 *                        current folder; at least one, any combination, never one file
 *                        for two of them)
 *   layout               portrait (default) or landscape
 *   empresa, grupo, empenho, conta
 *                        codes, whole numbers (conta: the bank account's internal key);
 *                        0 or missing: all
 *   data_inicial, data_final, data_base
 *                        YYYY-MM-DD; an empty period date is open-ended; data_base
 *                        defaults to today
 *   bancario, transferencia, pagar, receber, estorno, demonstrativo, somente_ativa
 *                        S or N (1 or 0)
 *   objetos_custo        cost-object codes separated by commas: the report broken by cost
 *                        object and restricted to those
 * A filter not given takes the window's default. Returns 0 when every file was written; 1
 * on a database error, or without a connection (no successful DBSync); 2 on a bad option,
 * a code the window would refuse, or a file that cannot be written (before anything is
 * written or while writing, as on a full disk). mensagem receives, on one line, the files
 * written or the reason. Every file appears only complete; a run that fails leaves every
 * file as it was. Shows nothing.
 */
int Ex_RResumoEmpenhoBancarioLote(const char *opcoes, char *mensagem, int tamanhoMensagem);

/*
 * Releases the library: its lookup and error dialogs, its data module (the host's handle
 * is given back, not closed), every window it made, every event filter it installed. Call
 * it once, after the last report window has closed; only unloading may follow. Called from
 * inside a call into the library (a timer of the host firing while one of its modal windows
 * is open), it ends the library's modal windows at once and completes when that call has
 * returned: unload the library only after it.
 */
void LibExit(void);

#ifdef __cplusplus
}
#endif

#endif /* MOVBANCARIO_H */
