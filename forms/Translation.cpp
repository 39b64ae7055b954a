/*
 * Keeps a window's texts in three languages and writes them into its widgets as Qt properties.
 * Adding an entry only stores it; apply finds each target by object name at that moment and sets
 * the text. That happens on a dispatcher's language change and once after a Form is created, so an
 * entry added later shows only at the next apply. Lookups default to the language that apply last
 * recorded.
 */
#include "forms/Translation.h"

#include "common/guard.h"
#include "common/lang.h"
#include "forms/C_Global_Form5.h"

#include <QWidget>

namespace forms {

Translation::Translation(const QString &name, QWidget *window, app::LangDispatcher *dispatcher)
    : QObject(window), m_window(window), m_dispatcher(dispatcher ? dispatcher : app::langDispatcher()) {
    setObjectName(name);
    if (m_dispatcher) {
        connect(m_dispatcher, &app::LangDispatcher::languageChanged, this,
                app::guarded(this, [this] { apply(m_dispatcher->activeLanguage()); }));
    }
    // Once the window is complete (descendants have added their entries), show the
    // language in force unless it is the one the window was designed in.
    auto applyInitial = [this] {
        const int lang = m_dispatcher ? m_dispatcher->effectiveLanguage() : 1;
        if (lang != 1)
            apply(lang);
    };
    // Any other kind of window gets no initial pass and keeps its design texts until the language
    // changes.
    if (auto *form = qobject_cast<Form *>(window))
        connect(form, &Form::created, this, applyInitial);
}

// Maps 1 to 3 onto array positions 0 to 2; 0 or 4 gives -1, which callers must test before
// indexing texts.
int Translation::index(int language) { return (language >= 1 && language <= 3) ? language - 1 : -1; }

void Translation::add(const QString &item, const QByteArray &property, const QString &portuguese,
                      const QString &spanish, const QString &english) {
    Entry entry{item, property, {portuguese, spanish, english}};
    // Item and property together form the key; a repeat overwrites the entry in place.
    for (Entry &e : m_entries) {
        if (e.item == item && e.property == property) {
            e = entry;
            return;
        }
    }
    m_entries.append(entry);
}

void Translation::addString(const QString &id, const QString &portuguese, const QString &spanish,
                            const QString &english) {
    Entry entry{id, QByteArray(), {portuguese, spanish, english}};
    for (Entry &e : m_strings) {
        if (e.item == id) {
            e = entry;
            return;
        }
    }
    m_strings.append(entry);
}

QString Translation::text(const QString &item, const QByteArray &property, int language) const {
    const int i = index(language == 0 ? m_language : language);
    if (i < 0)
        return QString();
    for (const Entry &e : m_entries)
        if (e.item == item && e.property == property)
            return e.texts[i];
    return QString();
}

QString Translation::string(const QString &id, int language) const {
    const int i = index(language == 0 ? m_language : language);
    if (i < 0)
        return QString();
    for (const Entry &e : m_strings)
        if (e.item == id)
            return e.texts[i];
    return QString();
}

QObject *Translation::target(const QString &item) const {
    if (item.isEmpty() || item == m_window->objectName())
        return m_window;
    // Searches nested children too; null when none has the name, and apply then skips the entry.
    return m_window->findChild<QObject *>(item);
}

void Translation::apply(int language) {
    const int i = index(language);
    if (i < 0)
        return;
    // Recorded before the widgets change, so code reacting to a new text already gets strings in
    // the new language.
    m_language = language;
    for (const Entry &e : m_entries) {
        if (QObject *o = target(e.item))
            o->setProperty(e.property.constData(), e.texts[i]);
    }
}

} // namespace forms
