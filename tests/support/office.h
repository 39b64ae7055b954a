// A real spreadsheet program reading what the library writes: LibreOffice (headless)
// converting a workbook to CSV.
#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// LibreOffice's soffice on the PATH, or empty.
QString findSoffice();
// Whether a missing soffice fails the test instead of skipping it (MB_TEST_REQUIRE_SOFFICE=1).
bool sofficeRequired();
// Converts the workbook's first sheet to CSV (comma, double quotes, UTF-8, cells as shown) in
// the C locale, with a profile of its own. Returns the CSV's bytes; error says why there are none.
QByteArray officeCsv(const QString &soffice, const QString &xlsx, QString *error);
// Converts the workbook to a flat OpenDocument spreadsheet (.fods, one XML file) as LibreOffice
// reads it, its view settings included (frozen panes, filter ranges). Returns the XML.
QByteArray officeFlatXml(const QString &soffice, const QString &xlsx, QString *error);

} // namespace testsupport
