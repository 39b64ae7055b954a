// Rules the library's sources keep so that the host survives it.
//
// 1. Every Qt virtual the library overrides that Qt calls from its event handling (events,
//    filters, painting, models, delegates, translators, dialogs' done/accept/reject) runs
//    its body through the event guard (app::guard, app::guardLater or a class's own
//    guarded() helper): an exception must never cross Qt's dispatch.
// 2. Nothing of the library goes into the process-wide registries of Qt or of the C++
//    runtime, where it would outlive an unload of the library: metatypes and converters,
//    message handlers, font substitutions, post routines and exit handlers, resources,
//    application-wide settings; a translator, an application event filter or an override
//    cursor only where the same file also takes it away again; timers and connections on
//    the application object only with one of the library's objects as context.
//
// The rules read the sources (comments and string literals left out); the reload cycles
// (tests/reload) check the running library itself.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The library's source folders (tests, benchmarks, the host and its database are not part
// of the library).
const char *const kLibraryFolders[] = {"common", "data",   "database", "engine",  "errors",
                                       "forms",  "lookup", "plugin",   "reports", "widgets"};

// Qt virtuals that Qt calls from its event handling, painting, layout, item views and
// translation.
// clang-format off
const QStringList kEventVirtuals = {
    "event", "eventFilter", "nativeEvent", "paintEvent", "resizeEvent", "moveEvent", "showEvent",
    "hideEvent", "closeEvent", "changeEvent", "keyPressEvent", "keyReleaseEvent", "mousePressEvent",
    "mouseReleaseEvent", "mouseMoveEvent", "mouseDoubleClickEvent", "wheelEvent", "focusInEvent",
    "focusOutEvent", "enterEvent", "leaveEvent", "contextMenuEvent", "timerEvent", "childEvent",
    "customEvent", "dragEnterEvent", "dragMoveEvent", "dragLeaveEvent", "dropEvent", "inputMethodEvent",
    "tabletEvent", "actionEvent", "viewportEvent", "scrollContentsBy", "focusNextPrevChild", "sizeHint",
    "minimumSizeHint", "heightForWidth", "paintSection", "sectionSizeFromContents", "paint",
    "createEditor", "setEditorData", "setModelData", "updateEditorGeometry", "editorEvent", "helpEvent",
    "displayText", "data", "setData", "headerData", "setHeaderData", "rowCount", "columnCount", "flags",
    "canFetchMore", "fetchMore", "index", "parent", "hasChildren", "sort", "mimeData", "translate",
    "isEmpty", "done", "accept", "reject", "keyboardSearch", "currentChanged", "selectionChanged",
    "dataChanged", "rowsInserted", "rowsAboutToBeRemoved", "updateGeometries", "moveCursor", "visualRect",
    "scrollTo", "indexAt", "validate", "fixup", "notify", "timerEvent", "drawContents"};
// clang-format on

struct Source {
    QString path; // relative to the source folder
    QString text; // comments and literals blanked, positions kept
};

// Blanks comments, string and character literals (keeping line breaks and positions).
QString blankCommentsAndLiterals(const QString &in) {
    QString out = in;
    const int n = in.size();
    int i = 0;
    auto blank = [&](int from, int to) {
        for (int k = from; k < to && k < n; ++k)
            if (out[k] != QLatin1Char('\n'))
                out[k] = QLatin1Char(' ');
    };
    while (i < n) {
        const QChar c = in[i];
        if (c == QLatin1Char('/') && i + 1 < n && in[i + 1] == QLatin1Char('/')) {
            int e = in.indexOf(QLatin1Char('\n'), i);
            if (e < 0)
                e = n;
            blank(i, e);
            i = e;
        } else if (c == QLatin1Char('/') && i + 1 < n && in[i + 1] == QLatin1Char('*')) {
            int e = in.indexOf(QStringLiteral("*/"), i + 2);
            e = e < 0 ? n : e + 2;
            blank(i, e);
            i = e;
        } else if (c == QLatin1Char('R') && i + 2 < n && in[i + 1] == QLatin1Char('"')) {
            // A raw string literal R"delim( ... )delim".
            const int open = in.indexOf(QLatin1Char('('), i + 2);
            const QString delim = in.mid(i + 2, open - i - 2);
            int e = in.indexOf(QLatin1Char(')') + delim + QLatin1Char('"'), open);
            e = e < 0 ? n : e + delim.size() + 2;
            blank(i + 1, e);
            i = e;
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !(i > 0 && in[i - 1].isLetterOrNumber()))) {
            int e = i + 1;
            while (e < n && in[e] != c) {
                if (in[e] == QLatin1Char('\\'))
                    ++e;
                ++e;
            }
            blank(i + 1, e);
            i = e + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The position just after the bracket that closes the one at open (or -1).
int matching(const QString &t, int open, QChar o, QChar c) {
    int depth = 0;
    for (int i = open; i < t.size(); ++i) {
        if (t[i] == o)
            ++depth;
        else if (t[i] == c && --depth == 0)
            return i + 1;
    }
    return -1;
}

// The position of the bracket that opens the one closing at close (or -1).
int matchingBack(const QString &t, int close, QChar o, QChar c) {
    int depth = 0;
    for (int i = close; i >= 0; --i) {
        if (t[i] == c)
            ++depth;
        else if (t[i] == o && --depth == 0)
            return i;
    }
    return -1;
}

struct Override {
    QString file;
    int line = 0;
    QString klass; // the class declaring it
    QString name;
    QString body; // empty until found
};

int lineOf(const QString &t, int pos) { return int(t.left(pos).count(QLatin1Char('\n'))) + 1; }

// The innermost class or struct whose body contains pos.
QString enclosingClass(const QString &t, int pos) {
    static const QRegularExpression head(QStringLiteral("\\b(?:class|struct)\\s+(\\w+)[^;{()]*\\{"));
    QString best;
    int bestStart = -1;
    auto it = head.globalMatch(t);
    while (it.hasNext()) {
        const auto m = it.next();
        const int open = m.capturedEnd() - 1;
        if (open > pos)
            break;
        const int end = matching(t, open, QLatin1Char('{'), QLatin1Char('}'));
        if (end > pos && open > bestStart) {
            best = m.captured(1);
            bestStart = open;
        }
    }
    return best;
}

// Whether the innermost class around pos derives only from the library's own interfaces
// (rpt::RowSource, rpt::DataPipeline, ...): their virtuals share names with Qt's but Qt
// never calls them.
bool ownInterfaceOnly(const QString &t, int pos) {
    static const QRegularExpression head(
        QStringLiteral("\\b(?:class|struct)\\s+(\\w+)\\s*(?:final\\s*)?:([^;{()]*)\\{"));
    QString bases;
    int bestStart = -1;
    auto it = head.globalMatch(t);
    while (it.hasNext()) {
        const auto m = it.next();
        const int open = m.capturedEnd() - 1;
        if (open > pos)
            break;
        const int end = matching(t, open, QLatin1Char('{'), QLatin1Char('}'));
        if (end > pos && open > bestStart) {
            bases = m.captured(2);
            bestStart = open;
        }
    }
    static const QRegularExpression own(QStringLiteral("^\\s*(?:public\\s+)?rpt::\\w+\\s*$"));
    return !bases.isEmpty() && own.match(bases).hasMatch();
}

// The overrides of event virtuals in one source, with their inline bodies.
QList<Override> overridesIn(const Source &s) {
    QList<Override> found;
    static const QRegularExpression word(QStringLiteral("\\boverride\\b"));
    auto it = word.globalMatch(s.text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Back over qualifiers to the parameter list's closing parenthesis.
        int p = m.capturedStart() - 1;
        static const QRegularExpression qualifiers(QStringLiteral("(?:\\s|\\bconst\\b|\\bnoexcept\\b|&)*$"));
        const auto q = qualifiers.match(s.text.left(p + 1));
        p = q.capturedStart() - 1;
        if (p < 0 || s.text[p] != QLatin1Char(')'))
            continue;
        const int open = matchingBack(s.text, p, QLatin1Char('('), QLatin1Char(')'));
        if (open < 0)
            continue;
        static const QRegularExpression ident(QStringLiteral("(~?\\w+)\\s*$"));
        const auto id = ident.match(s.text.left(open));
        if (!id.hasMatch() || !kEventVirtuals.contains(id.captured(1)) || ownInterfaceOnly(s.text, m.capturedStart()))
            continue;
        Override o{s.path, lineOf(s.text, m.capturedStart()), enclosingClass(s.text, m.capturedStart()), id.captured(1),
                   QString()};
        int b = m.capturedEnd();
        while (b < s.text.size() && s.text[b].isSpace())
            ++b;
        if (b < s.text.size() && s.text[b] == QLatin1Char('{'))
            o.body = s.text.mid(b, matching(s.text, b, QLatin1Char('{'), QLatin1Char('}')) - b);
        found << o;
    }
    return found;
}

// The body of klass::name defined out of line in any of sources (empty when none).
QString outOfLineBody(const QList<Source> &sources, const QString &klass, const QString &name) {
    const QRegularExpression def(QStringLiteral("\\b%1\\s*::\\s*%2\\s*\\(").arg(klass, name));
    for (const Source &s : sources) {
        auto it = def.globalMatch(s.text);
        while (it.hasNext()) {
            const auto m = it.next();
            const int close = matching(s.text, m.capturedEnd() - 1, QLatin1Char('('), QLatin1Char(')'));
            if (close < 0)
                continue;
            int b = close;
            while (b < s.text.size() && s.text[b] != QLatin1Char('{') && s.text[b] != QLatin1Char(';'))
                ++b;
            if (b < s.text.size() && s.text[b] == QLatin1Char('{'))
                return s.text.mid(b, matching(s.text, b, QLatin1Char('{'), QLatin1Char('}')) - b);
        }
    }
    return QString();
}

// The body runs through the event guard, or cannot throw at all (it only returns a literal).
bool guardedBody(const QString &body) {
    static const QRegularExpression guard(QStringLiteral("\\b(?:app::)?(?:guard|guardLater|guarded)\\s*\\("));
    static const QRegularExpression literalOnly(
        QStringLiteral("^\\{\\s*return\\s+(?:true|false|nullptr|-?\\d+)\\s*;\\s*\\}$"));
    return guard.match(body).hasMatch() || literalOnly.match(body.trimmed()).hasMatch();
}

// "file:line class::name" of every override of an event virtual whose body is not guarded.
QStringList unguardedOverrides(const QList<Source> &sources, int *checked = nullptr) {
    QStringList out;
    int count = 0;
    for (const Source &s : sources) {
        for (Override o : overridesIn(s)) {
            if (o.body.isEmpty())
                o.body = outOfLineBody(sources, o.klass, o.name);
            ++count;
            if (o.body.isEmpty())
                out << QStringLiteral("%1:%2 %3::%4 (no definition found)")
                           .arg(o.file)
                           .arg(o.line)
                           .arg(o.klass, o.name);
            else if (!guardedBody(o.body))
                out << QStringLiteral("%1:%2 %3::%4").arg(o.file).arg(o.line).arg(o.klass, o.name);
        }
    }
    if (checked)
        *checked = count;
    return out;
}

struct Rule {
    const char *pattern; // forbidden, unless
    const char *unless;  // this also stands in the same file (null: never allowed)
    const char *why;
};

const Rule kRules[] = {
    {"\\bQ_DECLARE_METATYPE\\b", nullptr, "a metatype outlives the library: Qt offers no way to unregister it"},
    {"\\bqRegisterMetaType\\b", nullptr, "a metatype outlives the library"},
    {"\\bQ_(?:ENUM|FLAG|ENUM_NS|FLAG_NS|GADGET|NAMESPACE)\\b", nullptr, "Qt registers the type by name process-wide"},
    {"\\bQMetaType::register\\w+", nullptr, "converters and views outlive the library"},
    {"\\b(?:fromValue|fromType|value|canConvert|qvariant_cast)\\s*<\\s*(?:app::)?Currency\\b|\\bfromValue\\s*\\(\\s*(?:app::)?Currency\\b",
     nullptr, "a currency travels in a QVariant only through app::currencyVariant (no type of the library's own)"},
    {"\\bqInstallMessageHandler\\b|\\bqSetMessagePattern\\b", nullptr, "the message handler is the host's"},
    {"\\bQLoggingCategory::(?:installFilter|setFilterRules)\\b", nullptr, "the logging rules are the host's"},
    {"\\bQFont::insertSubstitutions?\\b|\\bQFontDatabase::addApplicationFont", nullptr,
     "font registries outlive the library"},
    {"\\bQFont\\s*(?:\\w+\\s*)?[({]\\s*QStringLiteral\\b|\\bsetFamil(?:y|ies)\\s*\\(\\s*\\{?\\s*QStringLiteral\\b|\\bfamily\\s*=\\s*QStringLiteral\\b",
     nullptr,
     "Qt's font cache keeps a family name beyond the library: it must not point into the library's constant data"},
    {"\\bqAddPostRoutine\\b|\\bQ_COREAPP_STARTUP_FUNCTION\\b|\\b(?:std::)?(?:at_quick_exit|atexit)\\s*\\(", nullptr,
     "an exit routine would run after the library is gone"},
    {"\\bstd::set_(?:terminate|new_handler)\\b|\\bsigaction\\s*\\(|\\bsignal\\s*\\(\\s*SIG", nullptr,
     "process handlers are the host's"},
    {"\\bQAccessible::installFactory\\b|\\bQLocale::setDefault\\b", nullptr, "process-wide settings are the host's"},
    {"\\bQ(?:Core|Gui)?Application::set(?:Style|Palette|Font|WindowIcon|ApplicationName|OrganizationName|Attribute|Effect)\\b",
     nullptr, "application-wide settings are the host's"},
    {"\\bQResource::registerResource\\b", "\\bQResource::unregisterResource\\b",
     "a resource must be unregistered at unload"},
    {"\\bQ_INIT_RESOURCE\\b", "\\bQ_CLEANUP_RESOURCE\\b", "a resource must be unregistered at unload"},
    {"\\binstallTranslator\\b", "\\bremoveTranslator\\b", "a translator must be removed before the library goes"},
    {"\\b(?:qApp|instance\\(\\)|application)\\s*->\\s*installEventFilter\\b", "\\bremoveEventFilter\\b",
     "an application event filter must be removed before the library goes"},
    {"\\binstallNativeEventFilter\\b", "\\bremoveNativeEventFilter\\b", "a native event filter must be removed"},
    {"\\bsetOverrideCursor\\b", "\\brestoreOverrideCursor\\b", "an override cursor must be restored"},
    {"\\bQTimer::singleShot\\s*\\([^,;]+,\\s*(?:\\[|&?\\w+\\s*\\))", nullptr,
     "a single shot without a context object of the library may fire after the library is gone"},
    {"\\bconnect\\s*\\(\\s*(?:qApp|Q(?:Core|Gui)?Application::instance\\(\\))\\s*,\\s*[^,]+,\\s*\\[", nullptr,
     "a connection to the application needs a context object of the library"},
    {"\\bQMetaObject::invokeMethod\\s*\\(\\s*(?:qApp|Q(?:Core|Gui)?Application::instance\\(\\))", nullptr,
     "a queued call on the application may run after the library is gone"},
    {"\\bstatic\\s+(?:std::unique_ptr\\s*<\\s*)?Q(?:Object|Widget|Timer|Translator|Menu|Action|Dialog|Application)\\b",
     nullptr, "a static Qt object outlives the objects and the application it belongs to"},
};

// "file:line: text (why)" of every broken registry rule.
QStringList brokenRules(const QList<Source> &sources) {
    QStringList out;
    for (const Source &s : sources) {
        for (const Rule &r : kRules) {
            const QRegularExpression re(QString::fromLatin1(r.pattern));
            if (r.unless && QRegularExpression(QString::fromLatin1(r.unless)).match(s.text).hasMatch())
                continue;
            auto it = re.globalMatch(s.text);
            while (it.hasNext()) {
                const auto m = it.next();
                out << QStringLiteral("%1:%2: %3 (%4)")
                           .arg(s.path)
                           .arg(lineOf(s.text, m.capturedStart()))
                           .arg(m.captured(0).simplified(), QString::fromLatin1(r.why));
            }
        }
    }
    return out;
}

QList<Source> librarySources() {
    QList<Source> sources;
    const QDir root(QStringLiteral(MB_SOURCE_DIR));
    for (const char *folder : kLibraryFolders) {
        QDirIterator it(root.filePath(QString::fromLatin1(folder)), {"*.h", "*.cpp"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            sources << Source{root.relativeFilePath(path), blankCommentsAndLiterals(QString::fromUtf8(f.readAll()))};
        }
    }
    return sources;
}

Source snippet(const QString &text) { return Source{QStringLiteral("snippet.cpp"), blankCommentsAndLiterals(text)}; }

} // namespace

class TstSourceRules : public QObject {
    Q_OBJECT
private slots:
    // The checks themselves: what they must find and what they must let pass.
    void checker_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("unguarded");
        QTest::addColumn<int>("broken");
        QTest::newRow("inline unguarded")
            << "class A : public QWidget {\n void paintEvent(QPaintEvent *) override { draw(); }\n};" << 1 << 0;
        QTest::newRow("inline guarded")
            << "class A : public QWidget {\n void paintEvent(QPaintEvent *) override { app::guardLater(this, [&]{ draw(); }); }\n};"
            << 0 << 0;
        QTest::newRow("out of line unguarded")
            << "class M : public QAbstractTableModel {\n void fetchMore(const QModelIndex &parent) override;\n};\n"
               "void M::fetchMore(const QModelIndex &parent) { m_query->fetchMore(256); }"
            << 1 << 0;
        QTest::newRow("out of line guarded, const")
            << "class M : public QAbstractTableModel {\n QVariant data(const QModelIndex &i, int role) const override;\n};\n"
               "QVariant M::data(const QModelIndex &i, int role) const { QVariant r; guarded([&]{ r = cell(i); }); return r; }"
            << 0 << 0;
        QTest::newRow("a literal cannot throw")
            << "class T : public QTranslator {\n bool isEmpty() const override { return false; }\n};" << 0 << 0;
        QTest::newRow("guard named in a comment only")
            << "class A : public QWidget {\n void keyPressEvent(QKeyEvent *e) override { /* app::guard( */ go(e); }\n};"
            << 1 << 0;
        QTest::newRow("own interfaces are not Qt's")
            << "class P : public Pipeline {\n void next() override { ++m_pos; }\n};" << 0 << 0;
        QTest::newRow("row source is ours")
            << "class R : public rpt::RowSource {\n int columnCount() const override { return m_n; }\n};" << 0 << 0;
        QTest::newRow("metatype") << "Q_DECLARE_METATYPE(app::Currency)" << 0 << 1;
        QTest::newRow("font family from constant data") << "QFont f(QStringLiteral(\"Arial\"), 13);" << 0 << 1;
        QTest::newRow("font families from constant data") << "f.setFamilies({QStringLiteral(\"Arial\")});" << 0 << 1;
        QTest::newRow("font family copied") << "QFont f(QString::fromLatin1(\"Arial\"), 13);" << 0 << 0;
        QTest::newRow("translator kept") << "void f() { QCoreApplication::installTranslator(t); }" << 0 << 1;
        QTest::newRow("translator removed")
            << "void f() { QCoreApplication::installTranslator(t); }\nvoid g() { QCoreApplication::removeTranslator(t); }"
            << 0 << 0;
        QTest::newRow("application filter kept") << "F::F() { qApp->installEventFilter(this); }" << 0 << 1;
        QTest::newRow("single shot without context") << "void f() { QTimer::singleShot(0, [] { go(); }); }" << 0 << 1;
        QTest::newRow("single shot with context")
            << "void f() { QTimer::singleShot(0, this, [] { go(); }); }" << 0 << 0;
        QTest::newRow("application signal without context")
            << "void f() { connect(qApp, &QApplication::focusChanged, [] { go(); }); }" << 0 << 1;
        QTest::newRow("text in a literal") << "const char *s = \"Q_DECLARE_METATYPE(x)\";" << 0 << 0;
    }
    void checker() {
        QFETCH(QString, source);
        QFETCH(int, unguarded);
        QFETCH(int, broken);
        const QList<Source> sources{snippet(source)};
        QCOMPARE(unguardedOverrides(sources).size(), unguarded);
        QCOMPARE(brokenRules(sources).size(), broken);
    }

    // Every event virtual of the library runs through the guard.
    void eventVirtualsAreGuarded() {
        const QList<Source> sources = librarySources();
        QVERIFY(sources.size() > 50);
        int checked = 0;
        const QStringList offenders = unguardedOverrides(sources, &checked);
        QVERIFY2(checked > 20, qPrintable(QStringLiteral("only %1 overrides found").arg(checked)));
        QVERIFY2(offenders.isEmpty(),
                 qPrintable(QStringLiteral("\nnot guarded:\n") + offenders.join(QLatin1Char('\n'))));
    }

    // Includes keep to the layers: no path climbs out of its folder ("../"), which would reach
    // a layer past the include path of its own, and the report engine's private data header
    // is included only inside the engine.
    void includesKeepToTheLayers() {
        const QDir root(QStringLiteral(MB_SOURCE_DIR));
        const QRegularExpression climbing(QStringLiteral("^\\s*#\\s*include\\s*[\"<][^\">]*\\.\\./"),
                                          QRegularExpression::MultilineOption);
        const QRegularExpression enginePrivate(QStringLiteral("^\\s*#\\s*include\\s*\"engine/[^\"]*_p\\.h\""),
                                               QRegularExpression::MultilineOption);
        QStringList out;
        int files = 0;
        for (const char *folder : kLibraryFolders) {
            QDirIterator it(root.filePath(QString::fromLatin1(folder)), {"*.h", "*.cpp"}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(f.readAll());
                const QString rel = root.relativeFilePath(path);
                ++files;
                if (climbing.match(text).hasMatch())
                    out << rel + QStringLiteral(": includes through \"../\"");
                if (!rel.startsWith(QLatin1String("engine/")) && enginePrivate.match(text).hasMatch())
                    out << rel + QStringLiteral(": includes a private header of the engine");
            }
        }
        QVERIFY(files > 50);
        QVERIFY2(out.isEmpty(), qPrintable(QStringLiteral("\n") + out.join(QLatin1Char('\n'))));
    }

    // Nothing of the library goes into a process-wide registry that outlives it.
    void nothingRegisteredProcessWide() {
        const QStringList broken = brokenRules(librarySources());
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("\n") + broken.join(QLatin1Char('\n'))));
    }
};

QTEST_APPLESS_MAIN(TstSourceRules)
#include "tst_sourcerules.moc"
