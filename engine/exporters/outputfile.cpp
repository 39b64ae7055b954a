#include "engine/exporters/outputfile.h"

#include "engine/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rpt {

namespace {

// The permissions the process gives a new file (0666 less the umask), read without changing
// the umask (which other threads of the host may rely on).
mode_t newFileMode() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(0666 & ~mask);
            }
        }
    }
    return 0644;
}

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

} // namespace

// The library's words for the usual reasons a file cannot be written; the system's own
// text for the rest.
QString fileErrorReason(int error) {
    using app::inLanguage;
    switch (error) {
    case ENOENT:
    case ENOTDIR: return inLanguage("a pasta não existe", "la carpeta no existe", "the folder does not exist");
    case EACCES:
    case EPERM:
        return inLanguage("não há permissão para gravar nesta pasta ou neste arquivo",
                          "no hay permiso para grabar en esta carpeta o en este archivo",
                          "there is no permission to write in this folder or this file");
    case EROFS:
        return inLanguage("a pasta está num disco somente para leitura", "la carpeta está en un disco de solo lectura",
                          "the folder is on a read-only disk");
    case ENOSPC:
    case EDQUOT:
        return inLanguage("não há espaço livre no disco", "no hay espacio libre en el disco",
                          "there is no free space on the disk");
    case EISDIR:
        return inLanguage("o caminho é o de uma pasta", "la ruta es la de una carpeta", "the path is a folder");
    case EBUSY:
    case ETXTBSY:
        return inLanguage("o arquivo está em uso por outro programa", "el archivo está en uso por otro programa",
                          "the file is in use by another program");
    case ENAMETOOLONG:
        return inLanguage("o nome do arquivo é longo demais", "el nombre del archivo es demasiado largo",
                          "the file name is too long");
    case EFBIG:
        return inLanguage("o arquivo passaria do tamanho que o sistema permite",
                          "el archivo superaría el tamaño que el sistema permite",
                          "the file would exceed the size the system allows");
    case ELOOP:
        return inLanguage("o caminho tem ligações simbólicas em círculo", "la ruta tiene enlaces simbólicos en círculo",
                          "the path has symbolic links in a loop");
    case EEXIST: return inLanguage("o arquivo já existe", "el archivo ya existe", "the file already exists");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString writeErrorReason(int error) {
    if (error == 0 || error == EIO)
        return app::inLanguage("a gravação no disco falhou", "la grabación en el disco falló",
                               "writing to the disk failed");
    return fileErrorReason(error);
}

// Follows the links one at a time (a link to a missing file still tells where it points),
// at most as many as the system would.
QString OutputFile::resolvedTarget(const QString &target) {
    QString path = QFileInfo(target).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            break;
        const QString pointed = info.symLinkTarget();
        if (pointed.isEmpty())
            break;
        path = pointed;
    }
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(path) : QDir(folder).filePath(info.fileName());
}

bool OutputFile::sameFile(const QString &a, const QString &b) {
    struct stat sa {
    }, sb{};
    if (::stat(encoded(a).constData(), &sa) == 0 && ::stat(encoded(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return resolvedTarget(a) == resolvedTarget(b);
}

// Makes the temporary file beside the target (the target a link points to, when it is one).
OutputFile::OutputFile(const QString &target) : m_shown(target) {
    if (target.trimmed().isEmpty())
        throw FileError(target, QStringLiteral("o nome do arquivo está vazio"));
    m_target = resolvedTarget(target);
    const QFileInfo resolved(m_target);
    if (resolved.isDir())
        throw FileError(m_shown, fileErrorReason(EISDIR));
    const QString folder = resolved.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw FileError(m_shown, fileErrorReason(ENOENT));

    // A hidden name beginning with the target's, unique in the folder.
    for (int attempt = 0;; ++attempt) {
        const QString candidate =
            QDir(folder).filePath(QStringLiteral(".%1.%2.part")
                                      .arg(resolved.fileName())
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int fd = ::open(encoded(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            m_temp = candidate;
            break;
        }
        if (errno != EEXIST || attempt > 100)
            throw FileError(m_shown, fileErrorReason(errno));
    }
}

// A file never committed goes.
OutputFile::~OutputFile() {
    if (!m_committed && !m_temp.isEmpty())
        ::unlink(encoded(m_temp).constData());
}

// Gives the written file the permissions of the file it replaces (or of a new file) and
// renames it over the target in one step.
void OutputFile::commit() {
    if (m_committed)
        return;
    struct stat old {};
    const QByteArray target = encoded(m_target);
    const QByteArray temp = encoded(m_temp);
    const mode_t mode = ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : newFileMode();
    ::chmod(temp.constData(), mode);
    // On the disk before it takes the target's place: a crash right after the rename must
    // not leave an empty file where the old one was.
    const int fd = ::open(temp.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        const int synced = ::fsync(fd);
        const int error = errno;
        ::close(fd);
        if (synced != 0)
            throw FileError(m_shown, fileErrorReason(error));
    }
    if (std::rename(temp.constData(), target.constData()) != 0)
        throw FileError(m_shown, fileErrorReason(errno));
    m_committed = true;
}

} // namespace rpt
