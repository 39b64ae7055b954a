/*
 * Reads a translation file of language sections and serves one section's texts to Qt through a
 * translator of its own, while a second translator supplies Qt's texts. loadFromFile() fills the
 * table, setActive() installs or removes the file's translator, and Qt then calls
 * Translator::translate(), which looks the text up in the table. Whatever replaces the table or
 * Qt's translator first deactivates the file's translator and afterwards restores its former
 * state.
 */
#include "data/Localizer.h"

#include "common/errors.h"
#include "common/guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QStringDecoder>

class Localizer::Translator : public QTranslator {
public:
    explicit Translator(const Localizer &owner) : m_owner(owner) {}
    // Never empty: Qt asks it for every text of every context.
    bool isEmpty() const override { return false; }
    // Qt asks for texts from anywhere, painting included: a failure leaves the text as it
    // is and is reported once, later.
    QString translate(const char *context, const char *sourceText, const char *, int) const override {
        // Stays null when the lookup finds nothing or fails. Qt reads a null string as "no
        // translation" and goes on to the next translator, then to the source text.
        QString text;
        app::guardLater(
            const_cast<Translator *>(this),
            [&] { text = m_owner.translate(QString::fromLatin1(context), QString::fromUtf8(sourceText)); },
            &m_reported);
        return text;
    }

private:
    // A reference back to the localizer, so the translator must be gone before the localizer is.
    const Localizer &m_owner;
    mutable bool m_reported = false;
};

Localizer::Localizer() = default;

// The file's texts and Qt's leave the application with the localizer.
Localizer::~Localizer() {
    // Comes first, while the table the translator reads still exists.
    setActive(false);
    if (m_toolkit && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_toolkit.get());
}

// Parses the whole file first, so a file that fails half-way changes nothing.
void Localizer::loadFromFile(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw app::Error(
            QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw app::Error(QStringLiteral("O arquivo de tradução \"%1\" não está em UTF-8.").arg(fileName));

    QStringList languages;
    QList<QHash<QString, QString>> tables;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Only the carriage return is cut, as a value keeps its own leading and trailing blanks.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // Both lists grow together, so an index means the same section in each.
            languages << trimmed.mid(1, trimmed.size() - 2).trimmed();
            tables.append(QHash<QString, QString>());
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // An entry needs a section above it and "::" before its first equals sign.
        // "Form::Title=a=b" is stored under "Form::Title" as "a=b"; a key repeated in a section
        // keeps the last value.
        if (eq <= 0 || tables.isEmpty() || !line.left(eq).contains(QStringLiteral("::")))
            continue; // lines the format does not know are ignored
        tables.last().insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    if (languages.isEmpty())
        throw app::Error(QStringLiteral("O arquivo de tradução \"%1\" não define nenhum idioma.").arg(fileName));

    // The old translator is out while the table changes. Installing the new one makes Qt send a
    // language change event, by which time the new texts are in place.
    const bool wasActive = m_active;
    setActive(false);
    m_languages = languages;
    // Takes the second section when there is one: of three sections index 1 is used, of a single
    // one index 0.
    m_selected = languages.size() > 1 ? 1 : 0;
    m_texts = tables.at(m_selected);
    if (wasActive)
        setActive(true);
}

void Localizer::setActive(bool active) {
    if (active == m_active)
        return;
    if (active) {
        // With no section selected the request is dropped and m_active stays false.
        if (m_selected < 0)
            return;
        m_translator = std::make_unique<Translator>(*this);
        if (QCoreApplication::instance())
            QCoreApplication::installTranslator(m_translator.get());
    } else if (m_translator) {
        if (QCoreApplication::instance())
            QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    m_active = active;
}

QString Localizer::selectedLanguage() const { return m_selected >= 0 ? m_languages.value(m_selected) : QString(); }

QString Localizer::translate(const QString &context, const QString &source) const {
    // The key is joined just as the file writes it, context, "::" and source, and must match
    // exactly, case included.
    auto it = m_texts.constFind(context + QStringLiteral("::") + source);
    return it == m_texts.constEnd() ? QString() : it.value();
}

QString Localizer::toolkitTranslationFile(int language) {
    const char *name = nullptr;
    switch (language) {
    case 1: name = "qtbase_pt_BR.qm"; break;
    case 2: name = "qtbase_es.qm"; break;
    case 3: name = "qtbase_en.qm"; break;
    default: return QString();
    }
    const QString file = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QString::fromLatin1(name));
    // An empty result stands for an unknown number as well as for a file that is not installed.
    return QFile::exists(file) ? file : QString();
}

// Qt searches the translators last installed first: the file's translator is taken out
// while Qt's are replaced and installed again over them.
void Localizer::setToolkitLanguage(int language) {
    if (language < 1 || language > 3 || language == m_toolkitLanguage)
        return;
    // Recorded before the file is looked for, so a language without one is not tried again until
    // another has been set.
    m_toolkitLanguage = language;
    auto next = std::make_unique<QTranslator>();
    const QString file = toolkitTranslationFile(language);
    // A missing or unreadable file leaves no toolkit translator at all, so the previous language's
    // texts do not linger.
    if (file.isEmpty() || !next->load(file))
        next.reset();
    QCoreApplication *application = QCoreApplication::instance();
    const bool fileActive = m_active;
    setActive(false);
    if (m_toolkit && application)
        QCoreApplication::removeTranslator(m_toolkit.get());
    // Destroys the previous translator, which is why it is removed from the application first.
    m_toolkit = std::move(next);
    if (m_toolkit && application)
        QCoreApplication::installTranslator(m_toolkit.get());
    setActive(fileActive);
}
