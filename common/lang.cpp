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
    if (language >= 1 && language <= 3)
        m_effective = language;
    emit languageChanged(language);
}

LangDispatcher *langDispatcher() { return dispatcherSlot(); }
void setLangDispatcher(LangDispatcher *dispatcher) { dispatcherSlot() = dispatcher; }
int currentLanguage() { return langDispatcher() ? langDispatcher()->effectiveLanguage() : 1; }

} // namespace app
