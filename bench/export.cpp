// mbbench_export: the spreadsheet export of 19 columns of bank movements against a bare
// libxlsxwriter loop in constant-memory mode writing the same cells.
//
//   mbbench_export [--rows 100000] [--runs 5] [--source generated|sqlite] [--dir FOLDER]
//
// Each run is a child process of its own, so that its peak resident memory (ru_maxrss) is
// its alone; runs of the two sides alternate. Sources:
//  - generated: the values are made from the row number on demand. "ours" reads them through
//    a row source into the xlsx exporter (temporary file, rename, progress callback); "bare"
//    makes the same values as C strings and numbers and writes them with libxlsxwriter.
//  - sqlite: a SQLite file with a table of those rows (made once). "ours" is the window-free
//    export of a query (database layer, unidirectional query, exporter); "bare" steps the
//    same statement with sqlite3 and writes the cells with libxlsxwriter.
// Prints each run, then the medians of time and peak memory and the ratio ours / bare.
#include "bench/benchutil.h"
#include "common/variant.h"
#include "database/database.h"
#include "database/query.h"
#include "engine/exporters/xlsxexporter.h"
#include "forms/queryexport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// clang-format off
const char *const kNames[19] = {
    "CODIGO_GRUPO_EMPENHO", "DESCRICAO_GRUPO", "CODIGO_EMPENHO", "DESCRICAO_EMPENHO", "ORIGEM",
    "SEQUENCIAL_MOVIMENTO_BANCARIO", "CODIGO_EMPRESA", "DOCUMENTO", "CODIGO_ESPECIE_MOVIMENTO",
    "NUMERO_CONTA", "NOME_CONTA", "DESCRICAO", "DATA", "TIPO", "VALOR_DEBITO", "VALOR_CREDITO",
    "VALOR", "CODIGO_OBJETO_CUSTO", "DESCRICAO_OBJETO_CUSTO"};
// clang-format on
enum Kind { Int, Txt, Num, Dat };
// Indexed by column, in step with kNames, the slots that Row::make fills, the CREATE TABLE and
// INSERT of makeDatabase, and the column order of kSelect. A column added or moved in one of them
// has to change in all, and so do the 19s in the loops and array sizes.
const Kind kKinds[19] = {Int, Txt, Int, Txt, Txt, Int, Int, Txt, Int, Int, Txt, Txt, Dat, Txt, Num, Num, Num, Int, Txt};
const char *const kOrigins[5] = {"BANCO", "TRANSFERENCIA", "PAGAR", "RECEBER", "ESTORNO"};

// The values of row i, as the report's rows look (amounts in cents, a day of 2024, a cost
// object on two rows in three).
struct Row {
    // Each array has a slot per column, but only the one that matches kKinds[c] carries the value:
    // ints for Int, nums for Num, texts (UTF-8) for Txt. The single Dat column uses year, month
    // and day instead.
    qint64 ints[19] = {};
    double nums[19] = {};
    char texts[19][96] = {};
    bool nulls[19] = {};
    int year = 0, month = 0, day = 0;

    // Fills the row from i alone, so both sides and both sources get the same data without storing
    // it. Every slot in use is written again on each call, which lets one Row serve a whole loop.
    // For i = 5: origin "BANCO", credit of 395.95 (5 * 7919 = 39595 cents), no cost object.
    void make(qint64 i) {
        std::memset(nulls, 0, sizeof nulls);
        ints[0] = i / 5000;
        std::snprintf(texts[1], 96, "Grupo financeiro %lld", static_cast<long long>(i / 5000));
        ints[2] = i / 500;
        std::snprintf(texts[3], 96, "Conta contábil %lld", static_cast<long long>(i / 500));
        std::snprintf(texts[4], 96, "%s", kOrigins[i % 5]);
        ints[5] = i + 1;
        ints[6] = 1;
        std::snprintf(texts[7], 96, "DOC-%06lld", static_cast<long long>(i % 1000000));
        ints[8] = i % 7;
        ints[9] = 1000 + i % 40;
        std::snprintf(texts[10], 96, "Conta corrente %lld", static_cast<long long>(1000 + i % 40));
        std::snprintf(texts[11], 96, "Pagamento referente à nota fiscal %lld", static_cast<long long>(i * 7 % 100000));
        // The offset runs from 0 to 364, so dates go from 1 January to 30 December 2024 (a leap
        // year) and start again at i = 365.
        const QDate d = QDate(2024, 1, 1).addDays(i % 365);
        year = d.year();
        month = d.month();
        day = d.day();
        const bool debit = i % 3 == 0;
        std::snprintf(texts[13], 96, "%s", debit ? "D" : "C");
        const double amount = double((i * 7919) % 1000000) / 100.0;
        nums[14] = debit ? amount : 0;
        nums[15] = debit ? 0 : amount;
        // The signed amount: negative for a debit, positive for a credit. Row 3 is a debit of
        // 237.57, so its three amounts are 237.57, 0 and -237.57.
        nums[16] = debit ? -amount : amount;
        // Only the two cost object columns can be null, and they are null together. Their values
        // are still filled in below, so a reader has to look at nulls before ints or texts.
        nulls[17] = nulls[18] = i % 3 == 2;
        ints[17] = i % 50;
        std::snprintf(texts[18], 96, "Objeto de custo %lld", static_cast<long long>(i % 50));
    }
};

// The generated rows as a row source of the engine.
class GeneratedRows : public rpt::RowSource {
public:
    // Holds just the current row, remade at each step, so memory does not grow with the number of
    // rows. The order of use is open(), then value() or text() while atEnd() is false, with next()
    // between rows.
    explicit GeneratedRows(qint64 rows) : m_rows(rows) {}
    // Goes back to the first row, so the source can be read again from the start. With zero rows
    // atEnd() is true at once and the row made here is not part of the data.
    void open() override {
        m_i = 0;
        m_row.make(0);
    }
    bool atEnd() const override { return m_i >= m_rows; }
    void next() override {
        // The row is made only while the index is in range; past the end m_row keeps the last
        // row's values.
        if (++m_i < m_rows)
            m_row.make(m_i);
    }
    int columnCount() const override { return 19; }
    QString columnName(int c) const override { return QString::fromLatin1(kNames[c]); }
    rpt::ColumnType columnType(int c) const override {
        switch (kKinds[c]) {
        case Int: return rpt::ColumnType::Integer;
        case Num: return rpt::ColumnType::Number;
        case Dat: return rpt::ColumnType::DateTime;
        default: return rpt::ColumnType::Text;
        }
    }
    QVariant value(int c) const override {
        // Tested first because a null row still has a number in its slot: row 2 holds 2 in
        // ints[17] although that column is null.
        if (m_row.nulls[c])
            return app::nullVariant();
        switch (kKinds[c]) {
        case Int: return QVariant(m_row.ints[c]);
        case Num: return QVariant(m_row.nums[c]);
        case Dat: return QVariant(QDateTime(QDate(m_row.year, m_row.month, m_row.day), QTime(0, 0)));
        default: return QVariant(QString::fromUtf8(m_row.texts[c]));
        }
    }
    // Only Txt columns have anything in texts, so an Int, Num or Dat column gives an empty string
    // here; value() is the one that serves them.
    QString text(int c) const override { return m_row.nulls[c] ? QString() : QString::fromUtf8(m_row.texts[c]); }
    qint64 rowCountHint() const override { return m_rows; }

private:
    qint64 m_rows;
    qint64 m_i = 0;
    Row m_row;
};

// What the exporter writes besides the cells, for the bare loop: the same formats made in the
// same order (amounts, whole numbers, dates, date-times), the header frozen with a filter
// button over every column, and each column as wide as its header with the button or its
// widest value as shown, at most 60 characters. The workbook's parts are then the exporter's,
// byte for byte (unzip both workbooks and compare their parts).
class BareSheet {
public:
    // Writes the header in row 0, so data starts at row 1. At most 19 columns, the size of
    // m_widths. The names are read only here, so the caller's pointers need not outlive the
    // constructor's use of them.
    BareSheet(lxw_workbook *wb, const char *const *names, int columns) : m_columns(columns) {
        m_number = workbook_add_format(wb);
        format_set_num_format(m_number, "#,##0.00;(#,##0.00)");
        m_integer = workbook_add_format(wb);
        format_set_num_format(m_integer, "0");
        m_date = workbook_add_format(wb);
        format_set_num_format(m_date, "dd/mm/yyyy");
        // No cell written here uses this date-time format, so its pointer is not kept; it is made
        // to keep the list of formats equal to the exporter's.
        format_set_num_format(workbook_add_format(wb), "dd/mm/yyyy hh:mm:ss");
        m_ws = workbook_add_worksheet(wb, "Relatório");
        for (int c = 0; c < columns; ++c) {
            check(worksheet_write_string(m_ws, 0, lxw_col_t(c), names[c], nullptr));
            // Two characters of margin, as in widen(), and two more for the filter button. "DATA"
            // starts at 4 + 4 = 8 and its first date then widens the column to 10 + 2 = 12.
            m_widths[c] = textLength(names[c]) + 4;
        }
    }
    void integer(lxw_row_t row, int c, qint64 v) {
        // The cell is stored as a double, which is exact for whole numbers up to 2^53.
        check(worksheet_write_number(m_ws, row, lxw_col_t(c), double(v), m_integer));
        widen(c, shown(double(v), false));
    }
    void number(lxw_row_t row, int c, double v) {
        check(worksheet_write_number(m_ws, row, lxw_col_t(c), v, m_number));
        widen(c, shown(v, true));
    }
    void date(lxw_row_t row, int c, int y, int m, int d) {
        lxw_datetime when{y, m, d, 0, 0, 0};
        check(worksheet_write_datetime(m_ws, row, lxw_col_t(c), &when, m_date));
        // A date shown as dd/mm/yyyy takes 10 characters whatever the day.
        widen(c, 10);
    }
    // An empty text writes no cell and leaves the width alone. The pointer is read at once, so
    // callers have to leave nulls out beforehand.
    void text(lxw_row_t row, int c, const char *t) {
        if (!*t)
            return;
        check(worksheet_write_string(m_ws, row, lxw_col_t(c), t, nullptr));
        widen(c, textLength(t));
    }
    // The widths, the frozen header and its filter over rows rows.
    void finish(lxw_row_t rows) {
        for (int c = 0; c < m_columns; ++c)
            if (m_widths[c] != 8.43)
                worksheet_set_column(m_ws, lxw_col_t(c), lxw_col_t(c), std::min(m_widths[c], 60.0), nullptr);
        worksheet_freeze_panes(m_ws, 1, 0);
        worksheet_autofilter(m_ws, 0, 0, rows, lxw_col_t(m_columns - 1));
    }

private:
    // Turns a library error into an exception that main() reports, so a run that lost cells does
    // not pass as a timing. A row beyond the sheet's limit of 1,048,576, header included, ends up
    // here.
    static void check(lxw_error rc) {
        if (rc != LXW_NO_ERROR)
            throw std::runtime_error(lxw_strerror(rc));
    }
    // Widths only grow, and the two extra characters are margin around the value.
    void widen(int c, int length) {
        if (m_widths[c] < length + 2)
            m_widths[c] = length + 2;
    }
    // Characters of the longest line of a UTF-8 text (these texts hold none beyond the BMP).
    static int textLength(const char *t) {
        int longest = 0, n = 0;
        for (; *t; ++t) {
            // A line break restarts the count while longest keeps the best line so far. Below,
            // UTF-8 continuation bytes (10xxxxxx) are skipped, so "Conta contábil" counts 14
            // characters although it has 15 bytes.
            if (*t == '\n')
                n = 0;
            else if ((static_cast<unsigned char>(*t) & 0xC0) != 0x80)
                longest = std::max(longest, ++n);
        }
        return longest;
    }
    // Characters a number shows: grouped thousands and two decimals, or its digits.
    static int shown(double d, bool amount) {
        const double magnitude = std::fabs(d);
        // Counts the digits of the whole part, at least one: 395.95 passes 10 and 100 and gives 3.
        // The limit of 309, the digits of the largest double, ends the loop for an infinite value.
        int digits = 1;
        for (double p = 10; p <= magnitude && digits < 309; p *= 10)
            ++digits;
        // Whole numbers: the digits and a minus sign, so -7 takes 2. The 16 is for a fraction,
        // which integer() cannot pass since its value comes from a qint64.
        if (!amount)
            return digits + (d < 0 ? 1 : 0) + (d != std::trunc(d) ? 16 : 0);
        // One separator for each full group of three digits after the first digit, 3 for the point
        // and two decimals, and 2 for the parentheses of a negative. 9,999.99 gives 4 + 1 + 3 = 8,
        // and (237.57) gives 3 + 0 + 3 + 2 = 8.
        return digits + (digits - 1) / 3 + 3 + (d < 0 ? 2 : 0);
    }

    // The worksheet and the formats belong to the workbook, which frees them when it is closed; a
    // BareSheet must not be used after that.
    lxw_worksheet *m_ws = nullptr;
    lxw_format *m_number = nullptr, *m_integer = nullptr, *m_date = nullptr;
    int m_columns;
    double m_widths[19] = {};
};

// The caller owns the workbook and hands it to bareClose().
lxw_workbook *bareWorkbook(const QString &out) {
    lxw_workbook_options options{};
    // In this mode libxlsxwriter keeps only the current row in memory and flushes it when a later
    // row begins. Cells therefore have to be written in ascending row order, as both bare loops
    // do; a cell for an earlier row would be lost.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(out).constData(), &options);
    if (!wb)
        throw std::runtime_error("workbook_new_opt failed");
    return wb;
}

// The .xlsx file is assembled here, so closing is a real part of the measured time and the place
// where a full disk or unwritable path shows up. The pointer is invalid afterwards.
void bareClose(lxw_workbook *wb) {
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw std::runtime_error("workbook_close failed");
}

void bareGenerated(qint64 rows, const QString &out) {
    lxw_workbook *wb = bareWorkbook(out);
    BareSheet sheet(wb, kNames, 19);
    Row r;
    for (qint64 i = 0; i < rows; ++i) {
        r.make(i);
        // Row 0 is the header, so generated row 0 goes to sheet row 1.
        const lxw_row_t row = lxw_row_t(i + 1);
        for (int c = 0; c < 19; ++c) {
            switch (kKinds[c]) {
            // A null integer is written as 0 while a null text leaves no cell; bareSqlite() does
            // the same. Amounts and dates need no test because Row::make never marks them null.
            case Int: sheet.integer(row, c, r.nulls[c] ? 0 : r.ints[c]); break;
            case Num: sheet.number(row, c, r.nums[c]); break;
            case Dat: sheet.date(row, c, r.year, r.month, r.day); break;
            case Txt:
                if (!r.nulls[c])
                    sheet.text(row, c, r.texts[c]);
                break;
            }
        }
    }
    sheet.finish(lxw_row_t(rows));
    bareClose(wb);
}

// Both SQLite sides run this same text, so they share its cost. The table has no index, so SQLite
// has to sort all the rows before it gives the first one. The column order is that of kKinds, by
// which bareSqlite() reads the results.
const char *const kSelect =
    "SELECT codigo_grupo_empenho, descricao_grupo, codigo_empenho, descricao_empenho, origem, "
    "sequencial_movimento_bancario, codigo_empresa, documento, codigo_especie_movimento, numero_conta, "
    "nome_conta, descricao, data, tipo, valor_debito, valor_credito, valor, codigo_objeto_custo, "
    "descricao_objeto_custo FROM movimentos ORDER BY sequencial_movimento_bancario";

// The SQLite file of the rows, made once.
void makeDatabase(const QString &file, qint64 rows) {
    // An existing file would make the CREATE TABLE below fail.
    QFile::remove(file);
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    auto exec = [db](const QByteArray &sql) {
        char *err = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            // Copied before the message is freed, since the exception needs it afterwards.
            const std::string msg = err ? err : "sqlite error";
            sqlite3_free(err);
            throw std::runtime_error(msg);
        }
    };
    exec(
        "CREATE TABLE movimentos (codigo_grupo_empenho INTEGER, descricao_grupo VARCHAR(60), codigo_empenho INTEGER, "
        "descricao_empenho VARCHAR(60), origem VARCHAR(20), sequencial_movimento_bancario INTEGER, codigo_empresa INTEGER, "
        "documento VARCHAR(20), codigo_especie_movimento INTEGER, numero_conta INTEGER, nome_conta VARCHAR(60), "
        "descricao VARCHAR(200), data DATE, tipo CHAR(1), valor_debito NUMERIC(15,2), valor_credito NUMERIC(15,2), "
        "valor NUMERIC(15,2), codigo_objeto_custo INTEGER, descricao_objeto_custo VARCHAR(60))");
    // One transaction for all the rows; otherwise every INSERT would commit, and wait for the
    // disk, on its own.
    exec("BEGIN");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO movimentos VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    Row r;
    for (qint64 i = 0; i < rows; ++i) {
        r.make(i);
        for (int c = 0; c < 19; ++c) {
            // SQLite numbers its parameters from 1.
            const int p = c + 1;
            if (r.nulls[c]) {
                // Bindings survive sqlite3_reset, so a null has to be bound explicitly or the
                // previous row's value would be inserted again.
                sqlite3_bind_null(st, p);
                continue;
            }
            switch (kKinds[c]) {
            case Int: sqlite3_bind_int64(st, p, r.ints[c]); break;
            // The NUMERIC columns may store a whole amount as an integer; sqlite3_column_double
            // gives it back as a double when it is read.
            case Num: sqlite3_bind_double(st, p, r.nums[c]); break;
            case Dat: {
                char d[16];
                // The DATE column has numeric affinity, but a text such as 2024-01-05 does not
                // look like a number and stays text, which is the form bareSqlite() parses.
                std::snprintf(d, sizeof d, "%04d-%02d-%02d", r.year, r.month, r.day);
                // SQLITE_TRANSIENT makes SQLite copy the text: d is out of scope by the time the
                // statement is stepped.
                sqlite3_bind_text(st, p, d, -1, SQLITE_TRANSIENT);
                break;
            }
            case Txt: sqlite3_bind_text(st, p, r.texts[c], -1, SQLITE_TRANSIENT); break;
            }
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    // The statement goes before the connection, since sqlite3_close refuses to close while a
    // statement is not finalized.
    sqlite3_finalize(st);
    exec("COMMIT");
    sqlite3_close(db);
}

// The least work that gives the workbook from the same query: step, read by kind, write. The
// database is opened read-only, as makeDatabase() has already filled it.
void bareSqlite(const QString &file, const QString &out) {
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const char *names[19];
    // These pointers belong to the statement and are used by the BareSheet constructor while it is
    // still open.
    for (int c = 0; c < 19; ++c)
        names[c] = sqlite3_column_name(st, c);
    lxw_workbook *wb = bareWorkbook(out);
    BareSheet sheet(wb, names, 19);
    lxw_row_t row = 1;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < 19; ++c) {
            // Read before the value, because the type is undefined once a column call has
            // converted it.
            const bool null = sqlite3_column_type(st, c) == SQLITE_NULL;
            switch (kKinds[c]) {
            case Int: sheet.integer(row, c, null ? 0 : sqlite3_column_int64(st, c)); break;
            case Num: sheet.number(row, c, null ? 0 : sqlite3_column_double(st, c)); break;
            case Dat:
                if (!null) {
                    int y = 0, m = 0, d = 0;
                    // %d reads "01" as decimal 1, so 2024-01-05 gives 2024, 1 and 5.
                    std::sscanf(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), "%d-%d-%d", &y, &m, &d);
                    sheet.date(row, c, y, m, d);
                }
                break;
            case Txt:
                if (!null)
                    sheet.text(row, c, reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
                break;
            }
        }
        ++row;
    }
    // The loop stops on anything other than a row; only SQLITE_DONE means that all of them were
    // read.
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    // row is one past the last written: after 3 rows it is 4 and the filter ends at row 3. With no
    // rows it covers the header alone.
    sheet.finish(row - 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    bareClose(wb);
}

// The connection is opened and closed here; the database layer only borrows it. The query is
// closed, the handle detached, and the inner block destroys both objects before sqlite3_close,
// which would refuse while a statement was still open.
void oursSqlite(const QString &file, const QString &out) {
    sqlite3 *handle = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &handle);
    {
        db::Database database(QStringLiteral("Data_Base"));
        database.settings().engine = db::Engine::SQLite;
        database.adopt(handle);
        db::Query q(QStringLiteral("Data_Base"));
        q.setText(QString::fromLatin1(kSelect));
        qint64 calls = 0;
        // The callback answers true each time so that the export goes on; a false result from the
        // export is treated as a cancellation and makes the run fail.
        if (!forms::exportQueryToXlsx(q, out, forms::XlsxExport(), [&calls](const rpt::ExportProgress &) {
                ++calls;
                return true;
            }))
            throw std::runtime_error("cancelled");
        q.close();
        database.detach();
    }
    sqlite3_close(handle);
}

// Takes the exporter alone, with no database: the rows come from GeneratedRows and the sheet has
// the same name as the bare one.
void oursGenerated(qint64 rows, const QString &out) {
    GeneratedRows source(rows);
    rpt::XlsxExporter::Options o;
    o.sheetName = QStringLiteral("Relatório");
    rpt::XlsxExporter xlsx(o);
    qint64 calls = 0;
    if (!rpt::exportRows(xlsx, source, out, [&calls](const rpt::ExportProgress &) {
            ++calls;
            return true;
        }))
        throw std::runtime_error("cancelled");
}

// Processor time (user and system) of this process so far, in seconds.
double cpuSeconds() {
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    // Seconds and microseconds are summed apart and then joined: 1 s and 500000 us give 1.5. The
    // count starts with the process, so child() takes a difference.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One run in this process: prints "seconds cpu-seconds peak-MiB base-MiB".
int child(const QString &side, const QString &source, qint64 rows, const QString &db, const QString &out) {
    // Both baselines are read before the export starts. The peak is a maximum over the process's
    // life and cannot be reset, so the later figure includes this one; that is why each run has
    // its own process.
    const double base = bench::peakRssMiB();
    const double cpu = cpuSeconds();
    QElapsedTimer t;
    t.start();
    if (source == QLatin1String("sqlite"))
        side == QLatin1String("ours") ? oursSqlite(db, out) : bareSqlite(db, out);
    else
        side == QLatin1String("ours") ? oursGenerated(rows, out) : bareGenerated(rows, out);
    // For the parent to read back: in the C form of numbers, whatever the locale.
    const QByteArray line = QByteArray::number(t.nsecsElapsed() / 1e9, 'f', 4) + ' ' +
                            QByteArray::number(cpuSeconds() - cpu, 'f', 4) + ' ' +
                            QByteArray::number(bench::peakRssMiB(), 'f', 1) + ' ' + QByteArray::number(base, 'f', 1);
    // The only output a child may send to stdout: the parent splits it at the spaces and takes the
    // fields by position, so other text there would shift the figures.
    std::printf("%s\n", line.constData());
    return 0;
}

// Takes a copy, so the caller's order of runs is kept. An even count gives the mean of the two
// middle values (1, 2, 3, 4 gives 2.5), and an empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

} // namespace

// The same program is parent and child. Without --child it prepares the data, starts itself once
// for each side and run, and gathers the figures; with --child it does one export and prints them.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    bench::numbersWithPoint();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Spreadsheet export against a bare libxlsxwriter loop."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("rows"), QStringLiteral("Rows."), QStringLiteral("n"), QStringLiteral("100000")},
        {QStringLiteral("runs"), QStringLiteral("Runs of each side."), QStringLiteral("n"), QStringLiteral("5")},
        {QStringLiteral("source"), QStringLiteral("generated or sqlite."), QStringLiteral("source"),
         QStringLiteral("generated")},
        {QStringLiteral("dir"), QStringLiteral("Folder for the files."), QStringLiteral("folder"),
         QStringLiteral("/tmp/mbbench_export")},
        {QStringLiteral("child"), QStringLiteral("(internal) run one side: ours or bare."), QStringLiteral("side")},
        {QStringLiteral("db"), QStringLiteral("(internal) the SQLite file."), QStringLiteral("file")},
        {QStringLiteral("out"), QStringLiteral("(internal) the workbook to write."), QStringLiteral("file")},
    });
    parser.process(app);
    const qint64 rows = parser.value(QStringLiteral("rows")).toLongLong();
    const int runs = parser.value(QStringLiteral("runs")).toInt();
    const QString source = parser.value(QStringLiteral("source"));
    if (source != QLatin1String("generated") && source != QLatin1String("sqlite")) {
        std::fprintf(stderr, "mbbench_export: unknown source \"%s\"\n", qPrintable(source));
        return 2;
    }
    try {
        // Comes before the folder and the database are made; otherwise each child would rebuild
        // the file, inside its own process and peak memory.
        if (parser.isSet(QStringLiteral("child")))
            return child(parser.value(QStringLiteral("child")), source, rows, parser.value(QStringLiteral("db")),
                         parser.value(QStringLiteral("out")));

        QDir().mkpath(parser.value(QStringLiteral("dir")));
        const QDir dir(parser.value(QStringLiteral("dir")));
        // The row count is part of the name, so files of different sizes can stand side by side.
        const QString db = dir.filePath(QStringLiteral("movimentos_%1.db").arg(rows));
        if (source == QLatin1String("sqlite")) {
            QElapsedTimer t;
            t.start();
            // Done in the parent, so the time and memory of making the data stay out of the
            // children's figures.
            makeDatabase(db, rows);
            std::printf("made %s (%lld rows) in %.1f s\n", qPrintable(db), static_cast<long long>(rows),
                        t.elapsed() / 1000.0);
        }
        // Indexed by side, 0 for ours and 1 for bare, as in sides.
        std::vector<double> time[2], cpu[2], peak[2], base[2];
        const QString sides[2] = {QStringLiteral("ours"), QStringLiteral("bare")};
        for (int run = 0; run < runs; ++run) {
            for (int k = 0; k < 2; ++k) {
                // Run 0 goes ours, bare and run 1 bare, ours, so neither side always meets the
                // state the other has left. The results are still filed by side, not by order.
                const int s = (run % 2 == 0) ? k : 1 - k; // alternate which side goes first
                // Each side writes over its own workbook in every run, so the last one of each
                // remains for comparison.
                const QString out = dir.filePath(QStringLiteral("%1.xlsx").arg(sides[s]));
                QProcess p;
                p.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--child"), sides[s], QStringLiteral("--source"), source,
                         QStringLiteral("--rows"), QString::number(rows), QStringLiteral("--db"), db,
                         QStringLiteral("--out"), out});
                // No time limit, as large exports may take long. A child that fails prints its
                // reason on stderr and exits with 1; that text becomes the parent's error and ends
                // the benchmark.
                if (!p.waitForFinished(-1) || p.exitCode() != 0)
                    throw std::runtime_error(("child failed: " + p.readAllStandardError()).toStdString());
                const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
                time[s].push_back(f.value(0).toDouble());
                cpu[s].push_back(f.value(1).toDouble());
                peak[s].push_back(f.value(2).toDouble());
                base[s].push_back(f.value(3).toDouble());
                std::printf("run %d %-4s %.3f s (processor %.3f s), peak RSS %.1f MiB (%.1f MiB before the export), "
                            "%.1f MiB file\n",
                            run + 1, qPrintable(sides[s]), time[s].back(), cpu[s].back(), peak[s].back(),
                            base[s].back(), QFileInfo(out).size() / 1048576.0);
                std::fflush(stdout);
            }
        }
        const double t0 = median(time[0]), t1 = median(time[1]);
        const double c0 = median(cpu[0]), c1 = median(cpu[1]);
        std::printf("\n%lld rows x 19 columns, source %s, median of %d runs each\n", static_cast<long long>(rows),
                    qPrintable(source), runs);
        std::printf("ours %.3f s (processor %.3f s), peak RSS %.1f MiB\n", t0, c0, median(peak[0]));
        std::printf("bare %.3f s (processor %.3f s), peak RSS %.1f MiB\n", t1, c1, median(peak[1]));
        // A median of 0, as when --runs is 0, prints a ratio of 0.00 instead of dividing by zero.
        std::printf("ratio ours / bare: %.2f elapsed, %.2f processor\n", t1 > 0 ? t0 / t1 : 0.0,
                    c1 > 0 ? c0 / c1 : 0.0);
    } catch (const std::exception &e) {
        // In a child this text is what the parent reads back and includes in its own message.
        std::fprintf(stderr, "mbbench_export: %s\n", e.what());
        return 1;
    }
    return 0;
}
