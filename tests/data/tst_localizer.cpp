// The localizer of the toolkit's built-in texts and its loading by the data module.
#include "common/errors.h"
#include "common/messages.h"
#include "data/Localizer.h"
#include "data/U_Datamodule_Library.h"
#include "tests/support/messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks the localizer on its own and as the data module loads it, asking
// QCoreApplication::translate for toolkit texts and comparing the answers. The first tests write a
// small ini file to a temporary folder and load it directly. The module tests write it at
// localizerFileName() before they construct the module, because the module reads it during
// construction. init() puts a fresh message recorder in place for each test; cleanup() drops it
// and removes the shared file, so that boxes and translations do not reach the next test.
class TestLocalizer : public QObject {
    Q_OBJECT
    std::optional<testsupport::MessageRecorder> m_recorder;

    static void write(const QString &path, const QByteArray &bytes) {
        // The destructor closes the file when the helper returns, so the bytes are on disk before
        // the caller loads them. QVERIFY leaves only this helper: when the file cannot be opened
        // the test is marked failed, but its caller still runs on.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    void init() { m_recorder.emplace(); }
    void cleanup() {
        m_recorder.reset();
        // Runs after a failed test too. For a test that wrote no file, QFile::remove merely
        // returns false.
        QFile::remove(TDataModule_Library::localizerFileName());
    }

    void selectsLanguageOfIndexOne_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("undo");
        // Mixes a comment line, LF and CRLF line ends. Português is the second section, so it has
        // index 1 and its &Desfazer is expected.
        QTest::newRow("two languages") << QByteArray("; toolkit texts\n[English]\nQLineEdit::&Undo=&Undo\n"
                                                     "[Português]\r\nQLineEdit::&Undo=&Desfazer\r\n")
                                       << "Português"
                                       << "&Desfazer";
        // There is no index 1 here, so the single section at index 0 has to be taken.
        QTest::newRow("one language") << QByteArray("[Español]\nQLineEdit::&Undo=&Deshacer\n") << "Español"
                                      << "&Deshacer";
        // B tells index 1 apart from both the first and the last section.
        QTest::newRow("three languages")
            << QByteArray("[A]\nQLineEdit::&Undo=a\n[B]\nQLineEdit::&Undo=b\n[C]\nQLineEdit::&Undo=c\n") << "B"
            << "b";
    }
    void selectsLanguageOfIndexOne() {
        QFETCH(QByteArray, file);
        QFETCH(QString, language);
        QFETCH(QString, undo);
        QTemporaryDir dir;
        write(dir.filePath("t.ini"), file);
        Localizer localizer;
        localizer.loadFromFile(dir.filePath("t.ini"));
        QCOMPARE(localizer.selectedLanguage(), language);
        // Loading alone must change nothing; the texts take effect with setActive(true).
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
        localizer.setActive(true);
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), undo);
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Redo"), QStringLiteral("&Redo")); // untranslated stays
        localizer.setActive(false);
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
    }

    void unreadableFileIsRefused_data() {
        QTest::addColumn<QByteArray>("file");
        // The bytes 0xff and 0xfe cannot occur in UTF-8, so the whole file is refused although its
        // section header is readable.
        QTest::newRow("not utf-8") << QByteArray("[A]\nQLineEdit::&Undo=\xff\xfe\n");
        // The entry stands before any section header, which leaves no language to select.
        QTest::newRow("no language") << QByteArray("QLineEdit::&Undo=x\n");
    }
    void unreadableFileIsRefused() {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        write(dir.filePath("t.ini"), file);
        Localizer localizer;
        QVERIFY_THROWS_EXCEPTION(app::Error, localizer.loadFromFile(dir.filePath("t.ini")));
        // After a refused load there is nothing to activate, so the request must leave active()
        // false.
        localizer.setActive(true);
        QVERIFY(!localizer.active());
    }

    void moduleWithoutFileSaysNothing() {
        TDataModule_Library module;
        QVERIFY(!module.cxLocalizer().active());
        QVERIFY(m_recorder->boxes.isEmpty());
    }

    void moduleReportsUnreadableFileAndLoads() {
        // Written before the module exists, since its constructor does the loading. The byte 0xff
        // makes the file invalid UTF-8.
        write(TDataModule_Library::localizerFileName(), QByteArray("[A]\n\xff\n"));
        TDataModule_Library module;
        QCOMPARE(m_recorder->boxes.size(), 1);
        QCOMPARE(m_recorder->boxes.first().icon, app::MsgIcon::Error);
        QVERIFY(m_recorder->boxes.first().text.contains("traducaodevexpress.ini"));
        QVERIFY(!module.cxLocalizer().active());
        // A bad translation file costs one error box, not the module: its database object is still
        // there.
        QVERIFY(module.Database1());
    }

    // Qt's own texts follow the dispatcher's language from the module's creation on: the
    // edit menu of a code field and the print dialog's messages in Portuguese, Spanish or
    // English; a language out of range keeps the last one.
    void toolkitTextsFollowTheDispatcher_data() {
        QTest::addColumn<QList<int>>("languages");
        QTest::addColumn<QStringList>("expected"); // &Undo, &Paste, the print dialog's folder message
        const QStringList pt{"&Desfazer", "C&olar", "%1 é uma pasta.\nEscolha um nome de arquivo diferente."};
        const QStringList es{"&Deshacer", "&Pegar", "%1 es un directorio.\nElija un nombre de fichero diferente."};
        const QStringList en{"&Undo", "&Paste", "%1 is a directory.\nPlease choose a different file name."};
        // The empty list makes no setActiveLanguage call, so this row shows the language the
        // module starts with.
        QTest::newRow("portuguese at creation") << QList<int>{} << pt;
        QTest::newRow("spanish") << QList<int>{2} << es;
        QTest::newRow("english") << QList<int>{3} << en;
        QTest::newRow("back to portuguese") << QList<int>{2, 3, 1} << pt;
        // Languages run from 1 to 3: the 2 selects Spanish, and the 4 that follows is ignored.
        QTest::newRow("out of range keeps spanish") << QList<int>{2, 4} << es;
        QTest::newRow("zero keeps english") << QList<int>{3, 0} << en;
    }
    void toolkitTextsFollowTheDispatcher() {
        QFETCH(QList<int>, languages);
        QFETCH(QStringList, expected);
        {
            TDataModule_Library module;
            for (int language : languages)
                module.siLangDispatcher_Main()->setActiveLanguage(language);
            QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), expected[0]);
            QCOMPARE(QCoreApplication::translate("QLineEdit", "&Paste"), expected[1]);
            // The source text, line break included, is the lookup key. The %1 stays in the answer
            // because translate does not fill it in.
            QCOMPARE(
                QCoreApplication::translate("QPrintDialog", "%1 is a directory.\nPlease choose a different file name."),
                expected[2]);
        }
        // Gone with the module: the application has Qt's built-in texts again.
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
    }

    // The translation file overrides Qt's translations, whatever the language, and stays
    // ahead of them when the language changes.
    void fileOverridesToolkitTexts() {
        // The empty [English] section makes Português index 1. &Redo is left out of it, so that
        // text has to come from Qt's translation.
        write(TDataModule_Library::localizerFileName(),
              QByteArray("[English]\n[Português]\nQLineEdit::&Undo=&Voltar atrás\n"));
        TDataModule_Library module;
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Voltar atrás"));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Redo"), QStringLiteral("&Refazer")); // Qt's
        // Going to Spanish changes &Redo from &Refazer to &Rehacer, while &Undo keeps the file's
        // text.
        module.siLangDispatcher_Main()->setActiveLanguage(2);
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Voltar atrás"));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Redo"), QStringLiteral("&Rehacer"));
        QVERIFY(module.cxLocalizer().active());
    }

    // The translations are Debian's qt6-translations-l10n, in Qt's translations folder.
    void toolkitTranslationFiles() {
        for (int language = 1; language <= 3; ++language)
            QVERIFY2(!Localizer::toolkitTranslationFile(language).isEmpty(), qPrintable(QString::number(language)));
        QVERIFY(Localizer::toolkitTranslationFile(4).isEmpty());
        QVERIFY(Localizer::toolkitTranslationFile(1).endsWith(QStringLiteral("qtbase_pt_BR.qm")));
    }

    void moduleLoadsFileBesideExecutable() {
        write(TDataModule_Library::localizerFileName(),
              QByteArray("[English]\n[Português]\nQLineEdit::&Copy=&Copiar\n"));
        TDataModule_Library module;
        QVERIFY(module.cxLocalizer().active());
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copiar"));
    }
};

QTEST_MAIN(TestLocalizer)
#include "tst_localizer.moc"
