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

private:
    class Translator;
    QStringList m_languages;
    int m_selected = -1;
    QHash<QString, QString> m_texts; // "context::source" of the selected language
    std::unique_ptr<Translator> m_translator;
    bool m_active = false;
};
