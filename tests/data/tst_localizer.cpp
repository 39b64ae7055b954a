// The localizer of the toolkit's built-in texts and its loading by the data module.
#include "common/errors.h"
#include "common/messages.h"
#include "tests/support/messages.h"
#include "data/Localizer.h"
#include "data/U_Datamodule_Library.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestLocalizer : public QObject {
    Q_OBJECT
    std::optional<testsupport::MessageRecorder> m_recorder;

    static void write(const QString &path, const QByteArray &bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    void init() {
        m_recorder.emplace();
    }
    void cleanup() {
        m_recorder.reset();
        QFile::remove(TDataModule_Library::localizerFileName());
    }

    void selectsLanguageOfIndexOne_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("undo");
        QTest::newRow("two languages") << QByteArray("; toolkit texts\n[English]\nQLineEdit::&Undo=&Undo\n"
                                                     "[Português]\r\nQLineEdit::&Undo=&Desfazer\r\n")
                                       << "Português" << "&Desfazer";
        QTest::newRow("one language") << QByteArray("[Español]\nQLineEdit::&Undo=&Deshacer\n") << "Español"
                                      << "&Deshacer";
        QTest::newRow("three languages")
            << QByteArray("[A]\nQLineEdit::&Undo=a\n[B]\nQLineEdit::&Undo=b\n[C]\nQLineEdit::&Undo=c\n") << "B" << "b";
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
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
        localizer.setActive(true);
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), undo);
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Redo"), QStringLiteral("&Redo")); // untranslated stays
        localizer.setActive(false);
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
    }

    void unreadableFileIsRefused_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("not utf-8") << QByteArray("[A]\nQLineEdit::&Undo=\xff\xfe\n");
        QTest::newRow("no language") << QByteArray("QLineEdit::&Undo=x\n");
    }
    void unreadableFileIsRefused() {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        write(dir.filePath("t.ini"), file);
        Localizer localizer;
        QVERIFY_THROWS_EXCEPTION(app::Error, localizer.loadFromFile(dir.filePath("t.ini")));
        localizer.setActive(true);
        QVERIFY(!localizer.active());
    }

    void moduleWithoutFileSaysNothing() {
        TDataModule_Library module;
        QVERIFY(!module.cxLocalizer().active());
        QVERIFY(m_recorder->boxes.isEmpty());
    }

    void moduleReportsUnreadableFileAndLoads() {
        write(TDataModule_Library::localizerFileName(), QByteArray("[A]\n\xff\n"));
        TDataModule_Library module;
        QCOMPARE(m_recorder->boxes.size(), 1);
        QCOMPARE(m_recorder->boxes.first().icon, app::MsgIcon::Error);
        QVERIFY(m_recorder->boxes.first().text.contains("traducaodevexpress.ini"));
        QVERIFY(!module.cxLocalizer().active());
        QVERIFY(module.Database1());
    }

    void moduleLoadsFileBesideExecutable() {
        write(TDataModule_Library::localizerFileName(), QByteArray("[English]\n[Português]\nQLineEdit::&Copy=&Copiar\n"));
        TDataModule_Library module;
        QVERIFY(module.cxLocalizer().active());
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copiar"));
    }
};

QTEST_MAIN(TestLocalizer)
#include "tst_localizer.moc"
