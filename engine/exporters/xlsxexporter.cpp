#include "engine/exporters/xlsxexporter.h"

#include "common/variant.h"
#include "engine/exporters/outputfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zlib.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <locale.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace rpt {

namespace {

constexpr double kDefaultWidth = 8.43; // a new worksheet's column width, in characters
constexpr lxw_row_t kMaxRows = 1048576;

// The writer tells of a failure to save on the standard error output besides its result
// code, in lines of its own ("[ERROR]...", "[WARNING]..."). While this lives the error output
// goes to a file in memory; at the end the writer's lines are dropped (the failure reaches
// the user as one readable message) and whatever else was written meanwhile is written on.
class WriterMessages {
public:
    WriterMessages() {
        std::fflush(stderr);
        m_memory = ::memfd_create("movbancario-xlsx-stderr", MFD_CLOEXEC);
        m_saved = m_memory < 0 ? -1 : ::dup(2);
        if (m_saved < 0 || ::dup2(m_memory, 2) < 0) {
            if (m_saved >= 0)
                ::close(m_saved);
            m_saved = -1;
        }
    }
    ~WriterMessages() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, 2);
            ::close(m_saved);
            passOthersOn();
        }
        if (m_memory >= 0)
            ::close(m_memory);
    }
    WriterMessages(const WriterMessages &) = delete;
    WriterMessages &operator=(const WriterMessages &) = delete;

private:
    void passOthersOn() {
        QFile captured;
        if (::lseek(m_memory, 0, SEEK_SET) != 0 || !captured.open(m_memory, QIODevice::ReadOnly))
            return;
        QByteArray others;
        while (!captured.atEnd()) {
            const QByteArray line = captured.readLine();
            if (!line.startsWith("[ERROR]") && !line.startsWith("[WARNING]"))
                others += line;
        }
        if (!others.isEmpty()) {
            std::fwrite(others.constData(), 1, size_t(others.size()), stderr);
            std::fflush(stderr);
        }
    }
    int m_memory = -1;
    int m_saved = -1;
};

// The C locale for the calling thread while it lives, the thread's own locale back after. The
// writer prints its numbers (values, dates, column widths) with printf, which follows the
// locale: under a Brazilian one it would write "50,01", which no spreadsheet reads as a
// number. Only this thread, and only for the writer's calls: the host's locale stays its own.
class CNumbers {
public:
    explicit CNumbers(locale_t c) : m_old(c ? ::uselocale(c) : nullptr) {}
    ~CNumbers() {
        if (m_old)
            ::uselocale(m_old);
    }
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    locale_t m_old;
};

// The rows of a worksheet in constant-memory mode: the writer prints them into a stream that
// it reads back when it saves. The writer does not check those writes, so the stream is one
// of ours, over a file of its own beside the workbook: every write is checked (the first
// failure is kept, with the system's reason), and the bytes are counted and summed so that the
// saved workbook can be checked against them.
class RowFile {
public:
    // An unnamed file in folder; false with error() set when none can be made.
    bool open(const QString &folder) {
        const QByteArray dir = QFile::encodeName(folder);
        m_fd = ::open(dir.constData(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
        if (m_fd < 0) { // a file system without unnamed files: a named one, unlinked at once
            QByteArray name = dir + "/.movbancario-linhas-XXXXXX";
            m_fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (m_fd >= 0)
                ::unlink(name.constData());
        }
        if (m_fd < 0) {
            m_error = errno;
            return false;
        }
        const cookie_io_functions_t io{&RowFile::readFn, &RowFile::writeFn, &RowFile::seekFn, &RowFile::closeFn};
        m_stream = ::fopencookie(this, "w+", io);
        if (!m_stream) {
            m_error = errno ? errno : ENOMEM;
            ::close(m_fd);
            m_fd = -1;
            return false;
        }
        return true;
    }
    ~RowFile() {
        if (m_stream)
            std::fclose(m_stream); // closes the file too (closeFn)
        else if (m_fd >= 0)
            ::close(m_fd);
    }
    RowFile() = default;
    RowFile(const RowFile &) = delete;
    RowFile &operator=(const RowFile &) = delete;

    FILE *stream() const { return m_stream; }
    // The system's error of the first write that failed; 0 while none has.
    int error() const { return m_error; }
    quint64 size() const { return m_size; }
    uLong crc() const { return m_crc; }

private:
    static ssize_t writeFn(void *cookie, const char *data, size_t length) {
        auto *self = static_cast<RowFile *>(cookie);
        if (self->m_error != 0) {
            errno = self->m_error;
            return -1;
        }
        size_t done = 0;
        while (done < length) {
            const ssize_t n = ::write(self->m_fd, data + done, length - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                self->m_error = n < 0 ? errno : ENOSPC;
                errno = self->m_error;
                return -1;
            }
            done += size_t(n);
        }
        self->m_crc = ::crc32_z(self->m_crc, reinterpret_cast<const Bytef *>(data), length);
        self->m_size += length;
        return ssize_t(length);
    }
    static ssize_t readFn(void *cookie, char *data, size_t length) {
        auto *self = static_cast<RowFile *>(cookie);
        for (;;) {
            const ssize_t n = ::read(self->m_fd, data, length);
            if (n >= 0 || errno != EINTR)
                return n;
        }
    }
    static int seekFn(void *cookie, off64_t *position, int whence) {
        auto *self = static_cast<RowFile *>(cookie);
        const off64_t at = ::lseek64(self->m_fd, *position, whence);
        if (at < 0)
            return -1;
        *position = at;
        return 0;
    }
    static int closeFn(void *cookie) {
        auto *self = static_cast<RowFile *>(cookie);
        const int rc = ::close(self->m_fd);
        self->m_fd = -1;
        self->m_stream = nullptr;
        return rc;
    }

    int m_fd = -1;
    FILE *m_stream = nullptr;
    int m_error = 0;
    quint64 m_size = 0;
    uLong m_crc = ::crc32_z(0L, nullptr, 0);
};

// Reads back a saved workbook and checks that it holds what was written: the writer assembles
// each part of the package in a temporary file of its own and does not check those writes
// either, so a full disk or a file-size limit could leave a part cut short in a package that
// looks whole. Every part must inflate to its recorded size and sum, every XML part must be
// whole, and the worksheet must hold its rows exactly as they were written (rows' byte count
// and sum). Reads in pieces: memory stays flat however large the worksheet.
class PackageCheck {
public:
    // The rows of each worksheet by the name of its part in the package.
    using Sheets = std::vector<std::pair<QByteArray, const RowFile *>>;
    PackageCheck(const QString &path, Sheets sheets) : m_path(path), m_sheets(std::move(sheets)) {}

    // Empty when the package is whole, else why not.
    QString run() {
        m_file.setFileName(m_path);
        if (!m_file.open(QIODevice::ReadOnly))
            return m_file.errorString();
        QByteArray directory;
        qint64 entries = 0;
        if (!centralDirectory(directory, entries))
            return QStringLiteral("o índice do arquivo compactado não foi gravado por inteiro");
        qint64 at = 0;
        int sheetsSeen = 0;
        for (qint64 i = 0; i < entries; ++i) {
            if (at + 46 > directory.size() || u32(directory, at) != 0x02014b50)
                return QStringLiteral("o índice do arquivo compactado está incompleto");
            Entry e;
            e.method = u16(directory, at + 10);
            e.crc = u32(directory, at + 16);
            e.packed = u32(directory, at + 20);
            e.size = u32(directory, at + 24);
            const int nameLength = u16(directory, at + 28);
            const int extraLength = u16(directory, at + 30);
            const int commentLength = u16(directory, at + 32);
            e.offset = u32(directory, at + 42);
            e.name = directory.mid(at + 46, nameLength);
            at += 46 + nameLength + extraLength + commentLength;
            const RowFile *rows = nullptr;
            for (const auto &[part, written] : m_sheets)
                if (part == e.name)
                    rows = written;
            sheetsSeen += rows ? 1 : 0;
            const QString why = member(e, rows);
            if (!why.isEmpty())
                return QStringLiteral("%1 (%2)").arg(why, QString::fromUtf8(e.name));
        }
        if (sheetsSeen != int(m_sheets.size()))
            return QStringLiteral("a planilha não foi gravada");
        return QString();
    }

private:
    struct Entry {
        int method = 0;
        quint32 crc = 0;
        quint64 packed = 0;
        quint64 size = 0;
        quint64 offset = 0;
        QByteArray name;
    };

    static quint32 u16(const QByteArray &b, qint64 at) {
        return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8;
    }
    static quint32 u32(const QByteArray &b, qint64 at) { return u16(b, at) | u16(b, at + 2) << 16; }

    // The central directory, found through its end record at the end of the file.
    bool centralDirectory(QByteArray &directory, qint64 &entries) {
        const qint64 size = m_file.size();
        const qint64 tail = qMin<qint64>(size, 22 + 65535);
        if (tail < 22 || !m_file.seek(size - tail))
            return false;
        const QByteArray end = m_file.read(tail);
        qint64 record = -1;
        for (qint64 i = end.size() - 22; i >= 0 && record < 0; --i)
            if (u32(end, i) == 0x06054b50)
                record = i;
        if (record < 0)
            return false;
        entries = u16(end, record + 10);
        const qint64 length = u32(end, record + 12);
        const qint64 offset = u32(end, record + 16);
        if (offset + length > size - tail + record || !m_file.seek(offset))
            return false;
        directory = m_file.read(length);
        return directory.size() == length;
    }

    // Inflates one part and checks it; rows: what a worksheet's part must hold.
    QString member(const Entry &e, const RowFile *rows) {
        QByteArray local;
        if (!m_file.seek(qint64(e.offset)) || (local = m_file.read(30)).size() != 30 || u32(local, 0) != 0x04034b50)
            return QStringLiteral("parte do arquivo compactado incompleta");
        if (!m_file.seek(qint64(e.offset) + 30 + u16(local, 26) + u16(local, 28)))
            return QStringLiteral("parte do arquivo compactado incompleta");
        if (e.method != Z_DEFLATED && e.method != 0)
            return QStringLiteral("parte do arquivo compactado de formato desconhecido");

        Content content(rows && rows->size() > 0 ? rows : nullptr);
        z_stream z{};
        if (e.method == Z_DEFLATED && ::inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return QStringLiteral("não há memória para conferir a planilha");
        std::vector<char> in(1 << 16), out(1 << 16);
        quint64 left = e.packed, made = 0;
        uLong crc = ::crc32_z(0L, nullptr, 0);
        bool ended = e.method == 0;
        QString why;
        while (why.isEmpty() && left > 0) {
            const qint64 n = m_file.read(in.data(), qint64(qMin<quint64>(left, in.size())));
            if (n <= 0) {
                why = QStringLiteral("parte do arquivo compactado incompleta");
                break;
            }
            left -= quint64(n);
            if (e.method == 0) {
                crc = ::crc32_z(crc, reinterpret_cast<const Bytef *>(in.data()), size_t(n));
                made += quint64(n);
                content.add(in.data(), size_t(n));
                continue;
            }
            z.next_in = reinterpret_cast<Bytef *>(in.data());
            z.avail_in = uInt(n);
            // On while there is input, or the output was full (more of it may be waiting).
            do {
                z.next_out = reinterpret_cast<Bytef *>(out.data());
                z.avail_out = uInt(out.size());
                const int rc = ::inflate(&z, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                    why = QStringLiteral("parte do arquivo compactado corrompida");
                    break;
                }
                const size_t produced = out.size() - z.avail_out;
                crc = ::crc32_z(crc, reinterpret_cast<const Bytef *>(out.data()), produced);
                made += produced;
                content.add(out.data(), produced);
                ended = rc == Z_STREAM_END;
                if (rc == Z_BUF_ERROR)
                    break; // nothing more without more input
            } while (!ended && (z.avail_in > 0 || z.avail_out == 0));
        }
        if (e.method == Z_DEFLATED)
            ::inflateEnd(&z);
        if (why.isEmpty() && (!ended || made != e.size || crc != e.crc))
            why = QStringLiteral("parte do arquivo compactado incompleta");
        if (why.isEmpty() && (e.name.endsWith(".xml") || e.name.endsWith(".rels")))
            why = content.check();
        return why;
    }

    // What a part holds as it inflates. An XML part is kept whole (they are small) and read
    // as XML at the end; the worksheet keeps only what stands before and after its rows and
    // sums the rows as they pass.
    class Content {
    public:
        // rows: the worksheet's rows, which the part must hold between its head and tail.
        explicit Content(const RowFile *rows) : m_rows(rows) {}

        void add(const char *data, size_t length) {
            if (!m_rows) {
                if (m_head.size() < kMaxKept)
                    m_head.append(data, qsizetype(length));
                else
                    m_tooLong = true;
                return;
            }
            while (length > 0) {
                if (!m_inRows && !m_afterRows) { // the head, up to and with the rows' opening tag
                    m_head.append(*data++);
                    --length;
                    if (m_head.endsWith("<sheetData>")) {
                        m_inRows = true;
                    } else if (m_head.size() > kMaxKept) {
                        m_tooLong = true;
                        return;
                    }
                    continue;
                }
                if (m_inRows) {
                    const size_t take = size_t(qMin<quint64>(length, m_rows->size() - m_seen));
                    m_crc = ::crc32_z(m_crc, reinterpret_cast<const Bytef *>(data), take);
                    m_seen += take;
                    data += take;
                    length -= take;
                    if (m_seen == m_rows->size()) {
                        m_inRows = false;
                        m_afterRows = true;
                    }
                    continue;
                }
                if (m_tail.size() + qsizetype(length) > kMaxKept) {
                    m_tooLong = true;
                    return;
                }
                m_tail.append(data, qsizetype(length));
                return;
            }
        }

        // Empty when the part is whole, else why not.
        QString check() const {
            if (m_tooLong)
                return QStringLiteral("parte da planilha em formato inesperado");
            QByteArray xml = m_head;
            if (m_rows) {
                if (m_seen != m_rows->size() || m_crc != m_rows->crc() || !m_tail.startsWith("</sheetData>"))
                    return QStringLiteral("as linhas da planilha não foram gravadas por inteiro");
                xml += m_tail;
            }
            QXmlStreamReader reader(xml);
            while (!reader.atEnd())
                reader.readNext();
            if (reader.hasError())
                return QStringLiteral("parte da planilha gravada pela metade");
            return QString();
        }

    private:
        static constexpr qsizetype kMaxKept = 16 << 20;
        const RowFile *m_rows;
        QByteArray m_head, m_tail;
        bool m_inRows = false, m_afterRows = false, m_tooLong = false;
        quint64 m_seen = 0;
        uLong m_crc = ::crc32_z(0L, nullptr, 0);
    };

    QString m_path;
    Sheets m_sheets;
    QFile m_file;
};

// A workbook being written; freed without being saved unless close() ran. In constant-memory
// mode each worksheet keeps its rows in a temporary file until the workbook is saved: here
// one of ours (RowFile), beside the workbook; the writer's own temporary files go there too,
// not to the system's temporary folder, whose being full would say nothing about the
// workbook's folder.
class Workbook {
public:
    // A new workbook in constant-memory mode that close() will save at path.
    explicit Workbook(const QString &path)
        : m_path(path), m_folder(QFile::encodeName(QFileInfo(path).absolutePath())),
          m_c(::newlocale(LC_ALL_MASK, "C", locale_t(nullptr))) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_folder.data();
        const CNumbers cNumbers(m_c);
        m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!m_book) {
            freeLocale();
            throw FileError(path, QStringLiteral("não há memória para montar a planilha"));
        }
    }
    // Frees a workbook that was never saved, its rows' temporary files included.
    ~Workbook() {
        if (m_book) {
            for (const auto &sheet : m_sheets) {
                sheet.first->optimize_tmpfile = nullptr; // closed with its RowFile
                sheet.first->file = nullptr;
            }
            lxw_workbook_free(m_book);
        }
        freeLocale();
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // The C locale for the writer's calls (see CNumbers).
    locale_t cLocale() const { return m_c; }

    // A worksheet of that name (empty: the writer's default). A name a spreadsheet refuses
    // is an rpt::Error; a worksheet whose temporary file cannot be made, an rpt::FileError.
    lxw_worksheet *addSheet(const QString &name) {
        const QByteArray utf8 = name.toUtf8();
        if (!name.isEmpty() && workbook_validate_sheet_name(m_book, utf8.constData()) != LXW_NO_ERROR)
            throw Error(QStringLiteral("A planilha não pode se chamar \"%1\".").arg(name));
        errno = 0;
        lxw_worksheet *sheet = workbook_add_worksheet(m_book, name.isEmpty() ? nullptr : utf8.constData());
        if (!sheet)
            throw FileError(m_path, errno ? fileErrorReason(errno)
                                          : QStringLiteral("não foi possível criar o arquivo temporário da planilha"));
        // The rows go into a stream of ours instead of the writer's unchecked one.
        auto rows = std::make_unique<RowFile>();
        if (!rows->open(QFile::decodeName(m_folder)))
            throw FileError(m_path, fileErrorReason(rows->error()));
        if (sheet->optimize_tmpfile)
            std::fclose(sheet->optimize_tmpfile);
        sheet->optimize_tmpfile = rows->stream();
        sheet->file = rows->stream();
        m_sheets.emplace_back(sheet, std::move(rows));
        return sheet;
    }

    // The first failed write of a worksheet's rows, as an rpt::FileError.
    void checkRows(lxw_worksheet *sheet) const {
        for (const auto &[s, rows] : m_sheets)
            if (s == sheet && rows->error() != 0)
                throw FileError(m_path, writeErrorReason(rows->error()));
    }

    // A cell format of that number format code (empty: none, the General format).
    lxw_format *numberFormat(const QString &code) {
        if (code.isEmpty())
            return nullptr;
        lxw_format *format = workbook_add_format(m_book);
        format_set_num_format(format, code.toUtf8().constData());
        return format;
    }

    // Saves the workbook into its file (the writer frees it either way), then reads it back
    // and checks it against the rows written (see PackageCheck).
    void close() {
        lxw_error rc = LXW_NO_ERROR;
        int error = 0;
        {
            const WriterMessages quiet;
            const CNumbers cNumbers(m_c);
            errno = 0;
            rc = workbook_close(m_book);
            error = errno;
        }
        m_book = nullptr;
        const auto sheets = std::move(m_sheets);
        m_sheets.clear();
        for (const auto &sheet : sheets)
            if (sheet.second->error() != 0)
                throw FileError(m_path, writeErrorReason(sheet.second->error()));
        if (rc != LXW_NO_ERROR) {
            if (rc == LXW_ERROR_CREATING_XLSX_FILE || rc == LXW_ERROR_CREATING_TMPFILE ||
                rc == LXW_ERROR_READING_TMPFILE || rc == LXW_ERROR_ZIP_FILE_OPERATION)
                throw FileError(m_path, writeErrorReason(error));
            throw FileError(
                m_path,
                QStringLiteral("a planilha não pôde ser montada (%1)").arg(QString::fromUtf8(lxw_strerror(rc))));
        }
        PackageCheck::Sheets parts;
        for (size_t i = 0; i < sheets.size(); ++i)
            parts.emplace_back("xl/worksheets/sheet" + QByteArray::number(qulonglong(i + 1)) + ".xml",
                               sheets[i].second.get());
        // What was cut short says nothing the user can act on beyond a failed write.
        if (!PackageCheck(m_path, std::move(parts)).run().isEmpty())
            throw FileError(m_path, writeErrorReason(0));
    }

private:
    void freeLocale() {
        if (m_c)
            ::freelocale(m_c);
        m_c = locale_t(nullptr);
    }

    QString m_path;
    QByteArray m_folder; // the writer keeps a pointer to it
    locale_t m_c;
    lxw_workbook *m_book = nullptr;
    std::vector<std::pair<lxw_worksheet *, std::unique_ptr<RowFile>>> m_sheets;
};

// Text as a cell holds it: at most maxCellText characters (never half a surrogate pair), and
// a literal "_xHHHH_" escaped so that a spreadsheet reads it back as written rather than as
// the character it would encode.
QByteArray cellText(QString text) {
    if (text.size() > XlsxExporter::maxCellText) {
        text.truncate(XlsxExporter::maxCellText);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    if (text.contains(QLatin1Char('_'))) {
        static const QRegularExpression escaped(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
        text.replace(escaped, QStringLiteral("_x005F_\\1"));
    }
    return text.toUtf8();
}

// A value of a numeric type (the currency type included).
bool hasNumericType(const QVariant &v) {
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return app::isCurrency(v);
    }
}

// A numeric value of an integer type (not a real, not currency).
bool isWholeType(const QVariant &v) {
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: return false;
    default: return !app::isCurrency(v);
    }
}

// A numeric value as a double.
double numberOf(const QVariant &v) {
    if (app::isCurrency(v))
        return app::currencyOf(v).toDouble();
    if (v.metaType().id() == QMetaType::ULongLong)
        return double(v.toULongLong());
    if (v.metaType().id() == QMetaType::LongLong)
        return double(v.toLongLong());
    return v.toDouble();
}

// A whole number a double holds exactly (2^53 and below).
bool exactInDouble(const QVariant &v) {
    constexpr qint64 limit = qint64(1) << 53;
    if (v.metaType().id() == QMetaType::ULongLong)
        return v.toULongLong() <= quint64(limit);
    if (v.metaType().id() == QMetaType::LongLong)
        return v.toLongLong() <= limit && v.toLongLong() >= -limit;
    return true;
}

// A date or date-time value.
bool isDate(const QVariant &v) {
    return v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate;
}

// A date or date-time value as a date-time (a date at midnight).
QDateTime dateOf(const QVariant &v) {
    return v.metaType().id() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
}

// Reads a date-time in the library's text forms (dd/mm/yyyy, with hh:mm or hh:mm:ss).
QDateTime dateFromText(const QString &text) {
    const QString t = text.trimmed();
    for (const char *form : {"dd/MM/yyyy", "dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(form));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

// Writes one worksheet row after another; every write checks the writer's answer.
class SheetWriter {
public:
    // The number, integer and date formats of the options, made once in the workbook.
    SheetWriter(Workbook &book, lxw_worksheet *sheet, const XlsxExporter::Options &o)
        : m_sheet(sheet), m_c(book.cLocale()) {
        m_number = book.numberFormat(o.numberFormat);
        m_integer = book.numberFormat(o.integerFormat);
        m_date = book.numberFormat(o.dateFormat);
        m_dateTime = book.numberFormat(o.dateTimeFormat);
    }

    // A text cell; an empty text leaves the cell empty.
    void text(lxw_row_t row, lxw_col_t col, const QString &value) {
        if (value.isEmpty())
            return; // an empty text is an empty cell
        const QByteArray utf8 = cellText(value);
        const CNumbers cNumbers(m_c);
        check(worksheet_write_string(m_sheet, row, col, utf8.constData(), nullptr));
    }

    // A number in the given format (null: General). What a cell cannot hold as a number
    // is written as text.
    void number(lxw_row_t row, lxw_col_t col, const QVariant &v, lxw_format *format) {
        const double d = numberOf(v);
        if (!std::isfinite(d) || (isWholeType(v) && !exactInDouble(v))) {
            text(row, col, app::toText(v));
            return;
        }
        const CNumbers cNumbers(m_c);
        check(worksheet_write_number(m_sheet, row, col, d, format));
    }

    // A number that is a double already.
    void number(lxw_row_t row, lxw_col_t col, double d, lxw_format *format) { number(row, col, QVariant(d), format); }

    // A date in the date format, or the date-time format when it has a time of day. Dates
    // a worksheet cannot hold go as text.
    void date(lxw_row_t row, lxw_col_t col, const QDateTime &dt) {
        const QDate d = dt.date();
        const QTime t = dt.time();
        const bool timed = t.isValid() && t != QTime(0, 0);
        if (!d.isValid() || d.year() < 1900 || d.year() > 9999) {
            text(row, col, app::toText(QVariant(dt)));
            return;
        }
        lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
        if (timed) {
            when.hour = t.hour();
            when.min = t.minute();
            when.sec = t.second() + t.msec() / 1000.0;
        }
        const CNumbers cNumbers(m_c);
        check(worksheet_write_datetime(m_sheet, row, col, &when, timed ? m_dateTime : m_date));
    }

    lxw_format *numberFormat() const { return m_number; }
    lxw_format *integerFormat() const { return m_integer; }

private:
    // The writer's answer to a cell write: past the last row of a worksheet, or any other
    // refusal, is an rpt::Error.
    void check(lxw_error rc) {
        if (rc == LXW_NO_ERROR)
            return;
        if (rc == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
            throw Error(QStringLiteral("Os dados passam do limite de %1 linhas de uma planilha.")
                            .arg(QLocale().toString(qlonglong(kMaxRows - 1))));
        throw Error(QStringLiteral("Erro ao gravar a planilha: %1.").arg(QString::fromUtf8(lxw_strerror(rc))));
    }

    lxw_worksheet *m_sheet;
    locale_t m_c;
    lxw_format *m_number = nullptr;
    lxw_format *m_integer = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_dateTime = nullptr;
};

// About how many characters a number takes as a spreadsheet shows it: grouped thousands and
// two decimals (parentheses when negative) in number columns, its digits in whole-number ones.
int shownLength(double d, bool amount) {
    if (!std::isfinite(d))
        return 3;
    const double magnitude = std::fabs(d);
    int digits = 1;
    for (double p = 10; p <= magnitude && digits < 309; p *= 10)
        ++digits;
    if (!amount)
        return digits + (d < 0 ? 1 : 0) + (d != std::trunc(d) ? 16 : 0);
    return digits + (digits - 1) / 3 + 3 + (d < 0 ? 2 : 0);
}

// The length of a text's longest line.
int longestLine(const QString &text) {
    int longest = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
        longest = qMax(longest, int(line.size()));
    return longest;
}

// A cell by the column's type (see the header); returns the characters it shows.
int writeByColumn(SheetWriter &w, lxw_row_t row, lxw_col_t col, ColumnType type, const RowSource &rows, int c) {
    const QVariant v = rows.value(c);
    const bool null = app::isNull(v);
    switch (type) {
    case ColumnType::Number:
    case ColumnType::Integer: {
        lxw_format *format = type == ColumnType::Number ? w.numberFormat() : w.integerFormat();
        if (null) {
            w.number(row, col, 0.0, format);
            return shownLength(0, type == ColumnType::Number);
        }
        if (hasNumericType(v)) {
            if (type == ColumnType::Integer && !isWholeType(v) && numberOf(v) != std::trunc(numberOf(v)))
                format = nullptr; // a fraction in a whole-number column keeps its digits
            w.number(row, col, v, format);
            return shownLength(numberOf(v), type == ColumnType::Number);
        }
        // A number stored as text: a plain decimal reads as its number, anything else
        // stays the text it is.
        bool ok = false;
        const double d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
        if (ok) {
            w.number(row, col, d, format);
            return shownLength(d, type == ColumnType::Number);
        }
        const QString text = rows.text(c);
        w.text(row, col, text);
        return longestLine(text);
    }
    case ColumnType::DateTime: {
        if (null)
            return 0;
        if (isDate(v)) {
            const QDateTime dt = dateOf(v);
            w.date(row, col, dt);
            return dt.time().isValid() && dt.time() != QTime(0, 0) ? 19 : 10;
        }
        const QString text = rows.text(c);
        w.text(row, col, text);
        return longestLine(text);
    }
    case ColumnType::Text: {
        if (null)
            return 0;
        const QString text = rows.text(c);
        w.text(row, col, text);
        return longestLine(text);
    }
    }
    return 0;
}

// A cell by the value's own type (see the header).
void writeByValue(SheetWriter &w, lxw_row_t row, lxw_col_t col, ColumnType type, const QString &text, const QVariant &v,
                  const QLocale &locale) {
    if (app::isNull(v))
        return;
    if (type == ColumnType::Text) {
        w.text(row, col, text);
        return;
    }
    if (hasNumericType(v)) {
        w.number(row, col, v, nullptr);
        return;
    }
    if (isDate(v)) {
        w.date(row, col, dateOf(v));
        return;
    }
    bool ok = false;
    const double d = locale.toDouble(text, &ok);
    if (ok) {
        w.number(row, col, d, nullptr);
        return;
    }
    const QDateTime dt = dateFromText(text);
    if (dt.isValid())
        w.date(row, col, dt);
    else
        w.text(row, col, text);
}

} // namespace

// Header, then the rows as they stream, then the column widths (ByValue), then the file.
bool XlsxExporter::writeRows(RowSource &rows, const QString &path, const ExportProgressFn &progress) {
    Workbook book(path);
    lxw_worksheet *sheet = book.addSheet(m_options.sheetName);
    SheetWriter w(book, sheet, m_options);

    rows.open();
    const int available = rows.columnCount();
    const int columns = m_options.columns > 0 ? qMin(m_options.columns, available) : available;
    const bool byValue = m_options.typing == Typing::ByValue;
    QLocale locale = m_options.locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);

    std::vector<ColumnType> types(size_t(qMax(0, columns)));
    std::vector<double> widths(types.size(), kDefaultWidth);
    for (int c = 0; c < columns; ++c) {
        types[size_t(c)] = rows.columnType(c);
        const QString name = rows.columnName(c);
        w.text(0, lxw_col_t(c), name);
        if (byValue && widths[size_t(c)] < name.size())
            widths[size_t(c)] = name.size() + 3;
        else if (!byValue) // the name, a margin and the filter's button
            widths[size_t(c)] = longestLine(name) + 4;
    }

    const qint64 total = rows.rowCountHint();
    qint64 done = 0;
    lxw_row_t row = 1;
    while (!rows.atEnd()) {
        for (int c = 0; c < columns; ++c) {
            if (byValue) {
                const QVariant v = rows.value(c);
                const QString text = app::isNull(v) ? QString() : rows.text(c);
                if (!app::isNull(v) && widths[size_t(c)] < text.size())
                    widths[size_t(c)] = text.size() + 10;
                writeByValue(w, row, lxw_col_t(c), types[size_t(c)], text, v, locale);
            } else {
                const int shown = writeByColumn(w, row, lxw_col_t(c), types[size_t(c)], rows, c);
                if (widths[size_t(c)] < shown + 2)
                    widths[size_t(c)] = shown + 2;
            }
        }
        book.checkRows(sheet); // a full disk ends the export at once, not at the end
        ++row;
        ++done;
        rows.next();
        if (progress && (done & 255) == 0 && !progress(ExportProgress{done, total}))
            return false;
    }
    if (progress && !progress(ExportProgress{done, total}))
        return false;

    {
        const CNumbers cNumbers(book.cLocale());
        for (int c = 0; c < columns; ++c)
            if (widths[size_t(c)] != kDefaultWidth)
                worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                                     qMin(widths[size_t(c)], byValue ? 255.0 : maxFittedWidth), nullptr);
        if (columns > 0 && m_options.freezeHeader)
            worksheet_freeze_panes(sheet, 1, 0);
        if (columns > 0 && m_options.autoFilter)
            worksheet_autofilter(sheet, 0, 0, row - 1, lxw_col_t(columns - 1));
    }
    book.close();
    return true;
}

} // namespace rpt
