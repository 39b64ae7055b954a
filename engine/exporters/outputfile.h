#pragma once
// A file written in full before it takes the place of its target.
//
//   rpt::OutputFile out(target);           // throws rpt::FileError when the folder cannot take it
//   write(out.path());                     // anything that writes a file by name
//   out.commit();                          // renames it over target; throws rpt::FileError
//
// The file is made in the target's folder (a hidden name beginning with the target's), so
// the rename is atomic: the target is either the old file or the new one, never a part.
// An OutputFile destroyed without commit() removes its file. When the target is a symbolic
// link, the file it points to is replaced and the link kept; a replaced file keeps its
// permissions, a new one gets those the process's umask gives new files.
#include <QString>

namespace rpt {

class OutputFile {
public:
    explicit OutputFile(const QString &target);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // The temporary file to write (exists, empty).
    const QString &path() const { return m_temp; }
    // The file that commit() replaces (the target, or the file its link points to).
    const QString &target() const { return m_target; }
    // Puts the written file in the target's place.
    void commit();

    // The file a write to target replaces: target as an absolute path, or the file at the end
    // of its symbolic links (where the last link points when that file does not exist yet),
    // with the links of its folders resolved.
    static QString resolvedTarget(const QString &target);
    // Two targets name the same file (one written through the other would be lost): the same
    // file on disk, or the same resolved path for files not there yet.
    static bool sameFile(const QString &a, const QString &b);

private:
    QString m_shown; // the target as the caller named it, for messages
    QString m_target;
    QString m_temp;
    bool m_committed = false;
};

// The reason a system call failed, in the words of the library's messages, from errno.
QString fileErrorReason(int error);

// The reason a write or a flush of a file failed: the library's words for the error the
// system gave (ENOSPC: no room on the disk), else those of a failed write.
QString writeErrorReason(int error);

} // namespace rpt
