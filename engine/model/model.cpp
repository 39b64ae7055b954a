#include "engine/model/model.h"

#include "engine/format/amount.h"

namespace rpt {

// Sets the text (a variable takes it as its value).
void Item::setText(const QString &text) {
    m_text = text;
    if (m_kind == ItemKind::Variable)
        m_value = text;
}

// Sums and counts of calculations, the value of variables, the text of labels.
QVariant Item::value() const {
    if (m_kind == ItemKind::DBCalc)
        return calc == CalcFunction::Count ? QVariant(count) : currencyVariant(sum);
    if (m_kind == ItemKind::Label || m_kind == ItemKind::Memo)
        return m_text;
    return m_value;
}

// Sets the value (a label or memo takes it as its text).
void Item::setValue(const QVariant &value) {
    m_value = value;
    if (m_kind == ItemKind::Label || m_kind == ItemKind::Memo)
        m_text = value.toString();
}

app::Currency Item::amount() const { return toCurrency(value()); }

// Decodes picture bytes into the item's image; bad bytes leave it empty.
bool Item::setImageData(const QByteArray &bytes) {
    QImage img;
    if (!bytes.isEmpty() && img.loadFromData(bytes)) {
        m_image = img;
        return true;
    }
    m_image = QImage();
    return false;
}

// Adds an item to the band, which owns it.
Item *Band::addItem(std::unique_ptr<Item> item) {
    item->m_band = this;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

// The band's item of that name (any case), or null.
Item *Band::findItem(const QString &name) const {
    for (const auto &i : m_items)
        if (i->name().compare(name, Qt::CaseInsensitive) == 0)
            return i.get();
    return nullptr;
}

} // namespace rpt
