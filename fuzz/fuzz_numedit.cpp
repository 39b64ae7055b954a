// TNumEdit: reading a number from any text (TextToValue), and the key rules over any
// sequence of keys on any starting value, under a locale with a decimal point and one with
// a decimal comma.
#include "fuzz/fuzz.h"
#include "lookup/NumEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <cmath>

namespace {
TNumEdit *edit = nullptr;

struct Key {
    int key;
    Qt::KeyboardModifiers mods;
    const char *text;
};
const Key kKeys[] = {
    {Qt::Key_0, Qt::NoModifier, "0"},          {Qt::Key_1, Qt::NoModifier, "1"},
    {Qt::Key_5, Qt::NoModifier, "5"},          {Qt::Key_9, Qt::NoModifier, "9"},
    {Qt::Key_Comma, Qt::NoModifier, ","},      {Qt::Key_Period, Qt::NoModifier, "."},
    {Qt::Key_Minus, Qt::NoModifier, "-"},      {Qt::Key_A, Qt::NoModifier, "a"},
    {Qt::Key_Space, Qt::NoModifier, " "},      {Qt::Key_Plus, Qt::NoModifier, "+"},
    {Qt::Key_Backspace, Qt::NoModifier, "\b"}, {Qt::Key_Delete, Qt::NoModifier, ""},
    {Qt::Key_Left, Qt::NoModifier, ""},        {Qt::Key_Right, Qt::NoModifier, ""},
    {Qt::Key_Home, Qt::NoModifier, ""},        {Qt::Key_End, Qt::NoModifier, ""},
    {Qt::Key_Left, Qt::ShiftModifier, ""},     {Qt::Key_Right, Qt::ShiftModifier, ""},
    {Qt::Key_Home, Qt::ShiftModifier, ""},     {Qt::Key_End, Qt::ShiftModifier, ""},
    {Qt::Key_A, Qt::ControlModifier, "\x01"},  {Qt::Key_Backspace, Qt::ControlModifier, ""},
    {Qt::Key_Z, Qt::ControlModifier, "\x1a"},  {Qt::Key_X, Qt::ControlModifier, "\x18"},
};

// What the key rules keep: digits, at most one decimal separator (none without decimals)
// with at most Decimals digits behind it, minus signs; nothing else is ever typed.
void checkText(const TNumEdit &e, const QString &history) {
    const QString t = e.text();
    const QChar sep = QLocale().decimalPoint().at(0);
    int seps = 0;
    for (QChar c : t) {
        FUZZ_CHECK((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == sep || c == QLatin1Char('-'),
                   "text \"%s\" after %s", fuzz::show(t), fuzz::show(history));
        seps += c == sep ? 1 : 0;
    }
    FUZZ_CHECK(seps <= (e.Decimals() > 0 ? 1 : 0), "text \"%s\" after %s", fuzz::show(t), fuzz::show(history));
    const int p = int(t.indexOf(sep));
    if (p >= 0) {
        int decimals = 0;
        for (int i = p + 1; i < t.size(); ++i)
            decimals += t.at(i).isDigit() ? 1 : 0;
        FUZZ_CHECK(decimals <= e.Decimals(), "text \"%s\" (%d decimals) after %s", fuzz::show(t), e.Decimals(),
                   fuzz::show(history));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::ensureApplication();
    TNumEdit::setBeepHandler([] {});
    edit = new TNumEdit;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    static const QLocale comma(QLocale::Portuguese, QLocale::Brazil);
    static const QLocale point = QLocale::c();
    QLocale::setDefault(fdp.ConsumeBool() ? comma : point);
    const QChar sep = QLocale().decimalPoint().at(0);

    // Reading: never NaN; the sign only from a leading "-"; what is not a digit or the
    // separator counts for nothing wherever it stands (but a leading "-").
    const QString any = fuzz::text(fdp, 64);
    const double v = TNumEdit::TextToValue(any);
    FUZZ_CHECK(!std::isnan(v), "%s", fuzz::show(any));
    FUZZ_CHECK(v >= 0 || any.startsWith(QLatin1Char('-')), "%s", fuzz::show(any));
    const QChar noise = QChar(char16_t(fdp.ConsumeIntegralInRange<int>(32, 0x2FFF)));
    if (!noise.isDigit() && noise != sep && noise != QLatin1Char('-')) {
        QString noisy = any;
        noisy.insert(fdp.ConsumeIntegralInRange<int>(1, int(any.size()) + 1) - (any.isEmpty() ? 1 : 0), noise);
        FUZZ_CHECK(TNumEdit::TextToValue(noisy) == v || (any.isEmpty() && noise == QLatin1Char('-')), "%s / %s",
                   fuzz::show(any), fuzz::show(noisy));
    }

    // The fixed form reads back as the value rounded to the decimals.
    const int decimals = fdp.ConsumeIntegralInRange(0, 6);
    edit->setDecimals(decimals);
    if (std::isfinite(v) && std::fabs(v) < 1e15) {
        const double back = TNumEdit::TextToValue(edit->fixedText(v));
        FUZZ_CHECK(std::fabs(back - v) <= 0.5 * std::pow(10.0, -decimals) + std::fabs(v) * 1e-15, "%s -> %s",
                   fuzz::show(any), fuzz::show(edit->fixedText(v)));
    }

    // Keys on a starting value.
    edit->setValue(fdp.ConsumeIntegralInRange<int>(-999999, 999999) / std::pow(10.0, fdp.ConsumeIntegralInRange(0, 6)));
    if (fdp.ConsumeBool())
        edit->selectAll();
    else
        edit->setCursorPosition(fdp.ConsumeIntegralInRange<int>(0, int(edit->text().size())));
    QString history = edit->text() + QStringLiteral(" |");
    checkText(*edit, history);
    while (fdp.remaining_bytes() > 0) {
        const Key &k = fdp.PickValueInArray(kKeys);
        history += QLatin1Char(' ') + QString::number(k.key, 16) + QLatin1Char('/') + QString::number(int(k.mods));
        QKeyEvent press(QEvent::KeyPress, k.key, k.mods, QString::fromLatin1(k.text));
        QCoreApplication::sendEvent(edit, &press);
        checkText(*edit, history);
    }
    return 0;
}
