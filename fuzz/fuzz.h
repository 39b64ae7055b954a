#pragma once
// Shared by the fuzz targets: a check that stops the run with a message (libFuzzer keeps
// the input that caused it), and the Qt application some targets need.
#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

#define FUZZ_CHECK(cond, ...)                                                                                          \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                             \
            std::fprintf(stderr, __VA_ARGS__);                                                                         \
            std::fprintf(stderr, "\n");                                                                                \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

namespace fuzz {

// A text from the input, read as UTF-8 (invalid sequences become replacement characters).
inline QString text(FuzzedDataProvider &fdp, size_t maxBytes) {
    const std::string s = fdp.ConsumeRandomLengthString(maxBytes);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The text as UTF-8 for a message; the last few stay valid, so one message can show several.
inline const char *show(const QString &s) {
    static QByteArray keep[4];
    static int next = 0;
    QByteArray &slot = keep[next++ % 4];
    slot.clear();
    for (QChar c : s) {
        if (c.unicode() < 32 && c != QLatin1Char('\n'))
            slot += "\\x" + QByteArray::number(c.unicode(), 16).rightJustified(2, '0');
        else
            slot += QString(c).toUtf8();
    }
    return slot.constData();
}

// Creates the offscreen application once (widgets, fonts and locales need one).
void ensureApplication();

} // namespace fuzz
