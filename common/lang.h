#pragma once
// The language dispatcher: holds the active user-interface language and tells every
// translated window when it changes.
//
// Languages are numbered from 1: 1 Portuguese, 2 Spanish, 3 English. A number outside that
// range is stored but the windows keep the language they have.
#include <QObject>

namespace app {

class LangDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LangDispatcher(QObject *parent = nullptr) : QObject(parent) {}
    int activeLanguage() const { return m_language; }
    void setActiveLanguage(int language);

    // The language windows should show: the active one when it is 1 to 3, else the last
    // valid one.
    int effectiveLanguage() const { return m_effective; }

signals:
    void languageChanged(int language);

private:
    int m_language = 1;
    int m_effective = 1;
};

// The dispatcher of the running library (owned by the data module); null before load.
LangDispatcher *langDispatcher();
void setLangDispatcher(LangDispatcher *dispatcher);

// The language windows should show now (1 when there is no dispatcher).
int currentLanguage();

// Of a text in Portuguese, Spanish and English (UTF-8), the one of the current language.
QString inLanguage(const char *pt, const char *es, const char *en);

} // namespace app
