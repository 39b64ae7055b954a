#pragma once
// The translation component of a window: a table of (component, property) -> texts in
// Portuguese (the design language), Spanish and English, and a table of named strings,
// applied whenever the language dispatcher switches language.
//
// A window declares its table in its constructor:
//     siLang_F_X = new forms::Translation(QStringLiteral("siLang_F_X"), this);
//     siLang_F_X->add(QString(), "windowTitle", "Relatorio", "Reporte", "Report");
//     siLang_F_X->add("B_Sair", "text", "&Sair", "&Salir", "E&xit");
// An empty component name is the window itself; the property is a Qt property of the
// component ("text", "toolTip", "windowTitle", ...). Only the listed properties change; fonts
// and every other property stay. A descendant that changes a translated text replaces the
// entry by adding it again.
//
// The table is applied when the window has been created (a forms::Form, after its
// OnCreate) unless the language then is the design language, and on every change of the
// dispatcher's language; a language number outside 1 to 3 leaves the texts as they are.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace app {
class LangDispatcher;
}

namespace forms {

class Translation : public QObject {
    Q_OBJECT
public:
    // Attaches to the window (its parent) and to the dispatcher (the library's by default).
    Translation(const QString &name, QWidget *window, app::LangDispatcher *dispatcher = nullptr);

    // Adds or replaces the texts of one property of one component.
    void add(const QString &item, const QByteArray &property, const QString &portuguese, const QString &spanish,
             const QString &english);
    // Adds or replaces a named string (messages the window builds in code).
    void addString(const QString &id, const QString &portuguese, const QString &spanish, const QString &english);

    // The text of an entry or a string in a language (1 to 3; 0 = the language shown now).
    QString text(const QString &item, const QByteArray &property, int language = 0) const;
    QString string(const QString &id, int language = 0) const;

    // Sets every listed property to its text in the language (1 to 3; others: nothing).
    void apply(int language);
    // The language the window shows (1 until a translation is applied).
    int language() const { return m_language; }

private:
    struct Entry {
        QString item;
        QByteArray property;
        QString texts[3];
    };
    QObject *target(const QString &item) const;
    static int index(int language);

    QWidget *m_window;
    QPointer<app::LangDispatcher> m_dispatcher;
    QList<Entry> m_entries;
    QList<Entry> m_strings; // property empty
    int m_language = 1;
};

} // namespace forms
