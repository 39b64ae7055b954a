/*
 * Keeps the one dispatcher pointer and picks a text for the language in effect at each call. The
 * pointer clears itself when the dispatcher is destroyed, and language 1 applies from then on.
 */
#include "common/lang.h"

#include <QPointer>

namespace app {
namespace {
QPointer<LangDispatcher> &dispatcherSlot() {
    static QPointer<LangDispatcher> d;
    return d;
}
} // namespace

void LangDispatcher::setActiveLanguage(int language) {
    m_language = language;
    // Updated before the signal, so a slot calling inLanguage() already gets the new text.
    if (language >= 1 && language <= 3)
        m_effective = language;
    emit languageChanged(language);
}

LangDispatcher *langDispatcher() { return dispatcherSlot(); }
void setLangDispatcher(LangDispatcher *dispatcher) { dispatcherSlot() = dispatcher; }
int currentLanguage() { return langDispatcher() ? langDispatcher()->effectiveLanguage() : 1; }

QString inLanguage(const char *pt, const char *es, const char *en) {
    switch (currentLanguage()) {
    case 2: return QString::fromUtf8(es);
    case 3: return QString::fromUtf8(en);
    default: return QString::fromUtf8(pt);
    }
}

} // namespace app
