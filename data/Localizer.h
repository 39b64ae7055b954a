#pragma once
// Translation of the toolkit's own built-in texts (context menus of edits, standard
// buttons, ...), loaded from an optional file beside the host's executable.
//
// File format (UTF-8 text):
//   ; or # start a comment line
//   [Language name]              starts the next language (the first is index 0)
//   Context::Source text=Translated text
// "Context" is the toolkit's translation context (QLineEdit, QWidgetTextControl,
// QDialogButtonBox, QPlatformTheme, ...) and "Source text" the built-in text, mnemonic
// ampersands included. Example:
//   [English]
//   [Português]
//   QLineEdit::&Undo=&Desfazer
//   QLineEdit::&Copy=&Copiar
// The language with index 1 is used; a file with a single language gives that one.
//
// Underneath the file, the localizer loads Qt's own translations of those texts (qtbase:
// the edit menus, the print, file and progress dialogs, their messages) for the language the
// dispatcher chose, switched with it. The file's texts come first: a text it translates
// overrides Qt's translation. Both are removed from the application when the localizer goes.
#include <QHash>
#include <QString>
#include <QTranslator>
#include <memory>

class Localizer {
public:
    Localizer();
    ~Localizer();

    // Reads the file and selects the language of index 1 (or the only one). Throws
    // app::Error when the file cannot be read or holds no language; the localizer then
    // stays inactive.
    void loadFromFile(const QString &fileName);
    // Installs the translations into the application (active) or removes them.
    void setActive(bool active);
    bool active() const { return m_active; }
    QStringList languages() const { return m_languages; }
    QString selectedLanguage() const;

    // The translation of a built-in text, or a null QString.
    QString translate(const QString &context, const QString &source) const;

    // Loads Qt's translations for a language of the dispatcher (1 Portuguese, 2 Spanish,
    // 3 English) in place of the ones loaded before; a number outside 1 to 3 keeps them.
    // A language whose translations are not installed leaves Qt's built-in (English) texts.
    void setToolkitLanguage(int language);
    // The language of Qt's translations (0 before the first one).
    int toolkitLanguage() const { return m_toolkitLanguage; }
    // Qt's translation file of a language (qtbase_pt_BR, qtbase_es, qtbase_en) in Qt's
    // translations folder; empty when it is not installed.
    static QString toolkitTranslationFile(int language);

private:
    class Translator;
    QStringList m_languages;
    int m_selected = -1;
    QHash<QString, QString> m_texts; // "context::source" of the selected language
    std::unique_ptr<Translator> m_translator;
    bool m_active = false;
    std::unique_ptr<QTranslator> m_toolkit; // Qt's own, installed under the file's
    int m_toolkitLanguage = 0;
};
