#pragma once
// Text folded for searching without regard to case or accents: "Contábil", "CONTABIL" and
// "contabil" fold alike.
//
// Each character is taken apart into its compatibility decomposition (so "é" is "e" and an
// accent, a no-break space is a space, "ﬁ" is "fi"), the accents and other combining marks
// are dropped, and what remains is upper-cased with Unicode's full case mapping, as the
// lookups compare a typed word ("ß" becomes "SS"). Control characters become spaces. The
// result is UTF-8; digits and punctuation stay as they are, so an amount folds to the text it
// prints as ("1.400,00").
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

namespace app {

// The folded form of text, UTF-8.
QByteArray foldText(QStringView text);

// Appends the folded form of text to out.
void appendFolded(QByteArray &out, QStringView text);

// The folded form of text with, for every character of text (UTF-16 position), the byte
// offset where its folded form begins; starts has text.size() + 1 entries, the last the size
// of the folded form. A character that folds to nothing (a lone accent) begins where the
// next one does; the second half of a surrogate pair where its pair does.
QByteArray foldText(QStringView text, std::vector<qsizetype> &starts);

} // namespace app
