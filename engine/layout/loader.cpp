/*
 * Turns a JSON layout into the groups, bands and items a report prints from. The small readers at
 * the top each fetch one property, return a default when the key is absent and throw when the
 * value has the wrong type, so load reads like a table of properties. load works in a fixed order:
 * page, base font, groups, then bands with their items, because items inherit the base font, and
 * bands and items refer to groups by name. Page, groups and bands are built in local variables and
 * moved into the report at the end. Faults go through fail with a path built up on the way down,
 * such as layout.bands[2].items[0].
 */
#include "engine/layout/loader.h"

#include "engine/report_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace rpt {

namespace {

// A fault of the layout, with the path of the offending object.
[[noreturn]] void fail(const QString &where, const QString &what) {
    // The two-argument arg() fills both places in one pass, so a percent sign followed by a digit
    // inside where or what is not taken for a place marker.
    throw Error(QStringLiteral("%1: %2").arg(where, what));
}

// Every key of o must be one of allowed (a misspelt property is a fault, not a default).
void checkKeys(const QJsonObject &o, const QStringList &allowed, const QString &where) {
    // Keys are compared case-sensitively, so "Width" is refused where "width" is allowed. The
    // values picked by choice ignore case.
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!allowed.contains(it.key()))
            fail(where, QStringLiteral("propriedade desconhecida \"%1\"").arg(it.key()));
}

// A number property, or def when absent.
double number(const QJsonObject &o, const QString &key, double def, const QString &where) {
    // An absent key gives an undefined value and takes the default, while an explicit JSON null is
    // a value of another type and ends in the fault below. boolean and text treat null the same
    // way.
    const QJsonValue v = o.value(key);
    if (v.isUndefined())
        return def;
    if (!v.isDouble())
        fail(where, QStringLiteral("\"%1\" deve ser um número").arg(key));
    return v.toDouble();
}

// A true/false property, or def when absent.
bool boolean(const QJsonObject &o, const QString &key, bool def, const QString &where) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined())
        return def;
    // Numbers are not converted: 0 and 1 are refused, as is the text "true".
    if (!v.isBool())
        fail(where, QStringLiteral("\"%1\" deve ser true ou false").arg(key));
    return v.toBool();
}

// A text property, or def when absent.
QString text(const QJsonObject &o, const QString &key, const QString &def, const QString &where) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined())
        return def;
    // A bare number is refused too, so a caption like 2024 has to be quoted in the layout.
    if (!v.isString())
        fail(where, QStringLiteral("\"%1\" deve ser um texto").arg(key));
    return v.toString();
}

// Picks one of names (case-insensitive) and returns its index.
int choice(const QJsonObject &o, const QString &key, const QStringList &names, int def, const QString &where) {
    // The index returned is cast straight to an enum by the callers, so names must list the values
    // in the enum's order. For align, "Center" matches index 1, which is HAlign::Center. Inserting
    // an enumerator without its name at the same place would shift the ones after it.
    const QJsonValue v = o.value(key);
    if (v.isUndefined())
        return def;
    // A value that is not a string becomes an empty text here, matches none of the names and so
    // reaches the fault at the end.
    const QString s = v.toString();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(s, Qt::CaseInsensitive) == 0)
            return i;
    // fail never returns, which is why the function can end without a return value.
    fail(where, QStringLiteral("\"%1\" deve ser um de: %2").arg(key, names.join(QStringLiteral(", "))));
}

// A colour property ("#RRGGBB", a name, or "none"/null for no colour).
QColor color(const QJsonObject &o, const QString &key, const QColor &def, const QString &where) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined())
        return def;
    // An invalid QColor means "no colour" and differs from leaving the key out: "pen": null
    // removes an outline that the default would have drawn.
    if (v.isNull() || v.toString().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return QColor();
    const QColor c = QColor::fromString(v.toString());
    if (!c.isValid())
        fail(where, QStringLiteral("cor inválida em \"%1\"").arg(key));
    return c;
}

// The item's "font" over a base font: only what it names changes.
FontSpec font(const QJsonObject &o, const FontSpec &base, const QString &where) {
    // Starts from a copy of base and passes each current member as its own default. With a layout
    // font of size 10 and an item font of only "bold": true, the item gets Arial 10 bold, Arial
    // coming from FontSpec itself.
    FontSpec f = base;
    const QJsonValue v = o.value(QStringLiteral("font"));
    if (v.isUndefined())
        return f;
    if (!v.isObject())
        fail(where, QStringLiteral("\"font\" deve ser um objeto"));
    const QJsonObject fo = v.toObject();
    const QString w = where + QStringLiteral(".font");
    checkKeys(fo,
              {QStringLiteral("family"), QStringLiteral("size"), QStringLiteral("bold"), QStringLiteral("italic"),
               QStringLiteral("underline")},
              w);
    f.family = text(fo, QStringLiteral("family"), f.family, w);
    f.size = number(fo, QStringLiteral("size"), f.size, w);
    f.bold = boolean(fo, QStringLiteral("bold"), f.bold, w);
    f.italic = boolean(fo, QStringLiteral("italic"), f.italic, w);
    f.underline = boolean(fo, QStringLiteral("underline"), f.underline, w);
    // Checked on the merged size, whether it was named here or came from base.
    if (f.size <= 0)
        fail(w, QStringLiteral("tamanho de fonte inválido"));
    return f;
}

// The position in this list is the ItemKind value: "dbCalc" is at index 3, as is ItemKind::DBCalc.
// Keep both in step when adding a kind.
const QStringList kItemTypes = {QStringLiteral("label"),   QStringLiteral("dbText"),   QStringLiteral("memo"),
                                QStringLiteral("dbCalc"),  QStringLiteral("variable"), QStringLiteral("systemVariable"),
                                QStringLiteral("image"),   QStringLiteral("line"),     QStringLiteral("shape"),
                                QStringLiteral("checkBox")};
// Same rule for BandKind: "title" is 0 and "footer" is 6. The list also supplies the type name in
// the repeated-band fault.
const QStringList kBandTypes = {QStringLiteral("title"),  QStringLiteral("header"),      QStringLiteral("groupHeader"),
                                QStringLiteral("detail"), QStringLiteral("groupFooter"), QStringLiteral("summary"),
                                QStringLiteral("footer")};

} // namespace

// Parses and checks the whole layout first, then replaces the report's; a fault
// leaves the report as it was.
void LayoutLoader::load(ReportPrivate &layout, const QByteArray &json, const QString &origin) {
    const QString where0 = origin.isEmpty() ? QStringLiteral("layout") : origin;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        fail(where0, QStringLiteral("JSON inválido na posição %1: %2").arg(err.offset).arg(err.errorString()));
    // A document whose top level is an array parses without error, so it has to be turned down
    // separately.
    if (!doc.isObject())
        fail(where0, QStringLiteral("o layout deve ser um objeto JSON"));
    const QJsonObject root = doc.object();
    checkKeys(root,
              {QStringLiteral("name"), QStringLiteral("documentName"), QStringLiteral("page"), QStringLiteral("font"),
               QStringLiteral("groups"), QStringLiteral("bands")},
              where0);

    // Begins from PageSetup's defaults, not from the report's present page, so a layout without
    // "page" goes back to 210 x 297 mm with 10 mm margins.
    PageSetup page;
    if (root.contains(QStringLiteral("page"))) {
        const QJsonObject po = root.value(QStringLiteral("page")).toObject();
        const QString w = where0 + QStringLiteral(".page");
        checkKeys(po, {QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("margins")}, w);
        page.width = number(po, QStringLiteral("width"), page.width, w);
        page.height = number(po, QStringLiteral("height"), page.height, w);
        // Without "margins" this is an empty object, and the four reads below keep their defaults.
        const QJsonObject mo = po.value(QStringLiteral("margins")).toObject();
        const QString wm = w + QStringLiteral(".margins");
        checkKeys(
            mo, {QStringLiteral("top"), QStringLiteral("bottom"), QStringLiteral("left"), QStringLiteral("right")}, wm);
        page.top = number(mo, QStringLiteral("top"), page.top, wm);
        page.bottom = number(mo, QStringLiteral("bottom"), page.bottom, wm);
        page.left = number(mo, QStringLiteral("left"), page.left, wm);
        page.right = number(mo, QStringLiteral("right"), page.right, wm);
        // Some printable area must remain in both directions. The default margins count as well: a
        // label 20 mm wide that names no margins fails, since 10 + 10 >= 20.
        if (page.width <= 0 || page.height <= 0 || page.top + page.bottom >= page.height ||
            page.left + page.right >= page.width)
            fail(w, QStringLiteral("tamanho de página ou margens inválidos"));
    }
    // The layout's own "font" over the FontSpec defaults. Each item's font is later merged over
    // this one.
    const FontSpec baseFont = font(root, FontSpec(), where0);

    std::vector<std::unique_ptr<Group>> groups;
    // One set for groups, bands and items together, so a band may not share a name with an item or
    // a group either.
    QSet<QString> names;
    // Empty names pass, because bands and items may go unnamed; such objects cannot clash with
    // each other.
    auto claim = [&](const QString &name, const QString &where) {
        if (name.isEmpty())
            return;
        // Stored in lower case because Report looks names up in any case and keys its band
        // handlers by the lower-case name. "Total" and "TOTAL" would otherwise be two objects that
        // one lookup cannot tell apart.
        if (names.contains(name.toLower()))
            fail(where, QStringLiteral("nome repetido \"%1\"").arg(name));
        names.insert(name.toLower());
    };
    // Groups come before bands because a band's "group" and an item's "resetGroup" are resolved
    // against the finished list.
    const QJsonArray ga = root.value(QStringLiteral("groups")).toArray();
    for (int i = 0; i < ga.size(); ++i) {
        const QJsonObject go = ga.at(i).toObject();
        const QString w = QStringLiteral("%1.groups[%2]").arg(where0).arg(i);
        checkKeys(go, {QStringLiteral("name"), QStringLiteral("field"), QStringLiteral("reprintHeader")}, w);
        const QString name = text(go, QStringLiteral("name"), QString(), w);
        if (name.isEmpty())
            fail(w, QStringLiteral("grupo sem nome"));
        claim(name, w);
        auto g = std::make_unique<Group>(name);
        g->field = text(go, QStringLiteral("field"), QString(), w);
        if (g->field.isEmpty())
            fail(w, QStringLiteral("grupo sem campo de quebra"));
        g->reprintHeader = boolean(go, QStringLiteral("reprintHeader"), false, w);
        // The order of the array is the nesting: the first group gets level 0, the outermost.
        g->level = i;
        groups.push_back(std::move(g));
    }
    // The pointer returned stays valid when the vector grows or is moved, since each Group lives
    // in its own allocation.
    auto findGroup = [&](const QString &name) -> Group * {
        for (auto &g : groups)
            if (g->name().compare(name, Qt::CaseInsensitive) == 0)
                return g.get();
        return nullptr;
    };

    std::vector<std::unique_ptr<Band>> bands;
    QSet<int> singles;
    const QJsonArray ba = root.value(QStringLiteral("bands")).toArray();
    for (int i = 0; i < ba.size(); ++i) {
        const QJsonObject bo = ba.at(i).toObject();
        QString w = QStringLiteral("%1.bands[%2]").arg(where0).arg(i);
        checkKeys(bo,
                  {QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("group"), QStringLiteral("height"),
                   QStringLiteral("visible"), QStringLiteral("items")},
                  w);
        // Must come before choice, which would return index 0 for an absent key and silently make
        // the band a title.
        if (!bo.contains(QStringLiteral("type")))
            fail(w, QStringLiteral("banda sem \"type\""));
        const BandKind kind = BandKind(choice(bo, QStringLiteral("type"), kBandTypes, 0, w));
        const QString name = text(bo, QStringLiteral("name"), QString(), w);
        // From here on faults show the name beside the index, as in layout.bands[2] (Detalhe), and
        // the paths of the band's items start with it.
        if (!name.isEmpty())
            w = QStringLiteral("%1 (%2)").arg(w, name);
        claim(name, w);
        auto band = std::make_unique<Band>(kind, name);
        band->height = number(bo, QStringLiteral("height"), 0, w);
        band->setVisible(boolean(bo, QStringLiteral("visible"), true, w));
        if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter) {
            // An absent "group" is looked up as an empty name, which matches nothing because
            // groups without a name were refused above.
            Group *g = findGroup(text(bo, QStringLiteral("group"), QString(), w));
            if (!g)
                fail(w, QStringLiteral("banda de grupo sem grupo válido em \"group\""));
            // A reference to the group's own pointer, so one piece of code checks and fills either
            // the header or the footer. A pointer already set means that an earlier band took the
            // place.
            Band *&slot = kind == BandKind::GroupHeader ? g->header : g->footer;
            if (slot)
                fail(w, QStringLiteral("o grupo %1 já tem essa banda").arg(g->name()));
            // The group only points at the band; bands owns it. The address survives the later
            // moves because they move the unique_ptr, not the Band.
            slot = band.get();
            band->m_group = g;
        } else {
            if (bo.contains(QStringLiteral("group")))
                fail(w, QStringLiteral("\"group\" só vale para bandas de grupo"));
            // Outside groups, a layout holds at most one band of each kind, the detail band
            // included.
            if (singles.contains(int(kind)))
                fail(w, QStringLiteral("banda repetida do tipo %1").arg(kBandTypes.at(int(kind))));
            singles.insert(int(kind));
        }

        const QJsonArray ia = bo.value(QStringLiteral("items")).toArray();
        for (int j = 0; j < ia.size(); ++j) {
            const QJsonObject io = ia.at(j).toObject();
            QString wi = QStringLiteral("%1.items[%2]").arg(w).arg(j);
            // One list serves all the item kinds, so a key that has no use for this kind is still
            // accepted, type-checked and stored.
            checkKeys(io,
                      {QStringLiteral("type"),
                       QStringLiteral("name"),
                       QStringLiteral("left"),
                       QStringLiteral("top"),
                       QStringLiteral("width"),
                       QStringLiteral("height"),
                       QStringLiteral("visible"),
                       QStringLiteral("text"),
                       QStringLiteral("field"),
                       QStringLiteral("format"),
                       QStringLiteral("align"),
                       QStringLiteral("font"),
                       QStringLiteral("color"),
                       QStringLiteral("wordWrap"),
                       QStringLiteral("stretch"),
                       QStringLiteral("blankWhenZero"),
                       QStringLiteral("function"),
                       QStringLiteral("resetGroup"),
                       QStringLiteral("dataType"),
                       QStringLiteral("variable"),
                       QStringLiteral("pageText"),
                       QStringLiteral("shape"),
                       QStringLiteral("fill"),
                       QStringLiteral("pen"),
                       QStringLiteral("penWidth"),
                       QStringLiteral("position"),
                       QStringLiteral("stretchWithBand"),
                       QStringLiteral("mode"),
                       QStringLiteral("center"),
                       QStringLiteral("checked"),
                       QStringLiteral("tag")},
                      wi);
            // As with bands, an absent type would otherwise fall to index 0 and become a label.
            if (!io.contains(QStringLiteral("type")))
                fail(wi, QStringLiteral("item sem \"type\""));
            const ItemKind ik = ItemKind(choice(io, QStringLiteral("type"), kItemTypes, 0, wi));
            const QString iname = text(io, QStringLiteral("name"), QString(), wi);
            if (!iname.isEmpty())
                wi = QStringLiteral("%1 (%2)").arg(wi, iname);
            claim(iname, wi);
            auto item = std::make_unique<Item>(ik, iname);
            Item &it = *item;
            it.left = number(io, QStringLiteral("left"), 0, wi);
            it.top = number(io, QStringLiteral("top"), 0, wi);
            it.width = number(io, QStringLiteral("width"), 0, wi);
            it.height = number(io, QStringLiteral("height"), 0, wi);
            it.setVisible(boolean(io, QStringLiteral("visible"), true, wi));
            it.font = font(io, baseFont, wi);
            it.color = color(io, QStringLiteral("color"), Qt::black, wi);
            it.align =
                HAlign(choice(io, QStringLiteral("align"),
                              {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")}, 0, wi));
            it.field = text(io, QStringLiteral("field"), QString(), wi);
            it.format = text(io, QStringLiteral("format"), QString(), wi);
            it.wordWrap = boolean(io, QStringLiteral("wordWrap"), false, wi);
            // Memos grow with their content unless the layout says otherwise; the other kinds must
            // ask for it.
            it.stretch = boolean(io, QStringLiteral("stretch"), ik == ItemKind::Memo, wi);
            it.blankWhenZero = boolean(io, QStringLiteral("blankWhenZero"), false, wi);
            // The fraction is cut off: 2.7 is stored as 2.
            it.setTag(qint64(number(io, QStringLiteral("tag"), 0, wi)));
            it.setChecked(boolean(io, QStringLiteral("checked"), false, wi));
            // Called only when the key is present, because setText on a variable also sets its
            // value. An unconditional call would give variables without "text" an empty string in
            // place of a null value.
            if (io.contains(QStringLiteral("text")))
                it.setText(text(io, QStringLiteral("text"), QString(), wi));
            it.calc = CalcFunction(
                choice(io, QStringLiteral("function"), {QStringLiteral("sum"), QStringLiteral("count")}, 0, wi));
            // Presence is recorded apart from the name so that an explicit empty "resetGroup" can
            // be told from an absent one.
            it.resetGroupSet = io.contains(QStringLiteral("resetGroup"));
            it.resetGroup = text(io, QStringLiteral("resetGroup"), QString(), wi);
            if (!it.resetGroup.isEmpty() && !findGroup(it.resetGroup))
                fail(wi, QStringLiteral("grupo \"%1\" inexistente em \"resetGroup\"").arg(it.resetGroup));
            // With the key absent, an item in a group's header or footer restarts with that group,
            // while one in another band keeps an empty name and never restarts. An explicit ""
            // stays empty even in a group band, which gives a running total across groups.
            if (!it.resetGroupSet && band->m_group)
                it.resetGroup = band->m_group->name();
            it.varType =
                VariableType(choice(io, QStringLiteral("dataType"),
                                    {QStringLiteral("text"), QStringLiteral("currency"), QStringLiteral("number"),
                                     QStringLiteral("integer"), QStringLiteral("date")},
                                    0, wi));
            it.sysVar = SystemVar(
                choice(io, QStringLiteral("variable"),
                       {QStringLiteral("printDateTime"), QStringLiteral("printDate"), QStringLiteral("pageNumber"),
                        QStringLiteral("pageCount"), QStringLiteral("pageNofM")},
                       0, wi));
            // Passing the member as its own default keeps the page template set by Item when the
            // layout names none.
            it.pageText = text(io, QStringLiteral("pageText"), it.pageText, wi);
            it.shape = ShapeType(
                choice(io, QStringLiteral("shape"),
                       {QStringLiteral("rectangle"), QStringLiteral("roundRect"), QStringLiteral("ellipse")}, 0, wi));
            it.fill = color(io, QStringLiteral("fill"), QColor(), wi);
            // The default depends on fill, so fill must be read first. A filled shape gets no
            // outline, while an unfilled shape, or an item of another kind, gets a black pen. An
            // explicit "pen" overrides both.
            it.pen = color(io, QStringLiteral("pen"),
                           ik == ItemKind::Shape && it.fill.isValid() ? QColor() : QColor(Qt::black), wi);
            it.penWidth = number(io, QStringLiteral("penWidth"), 0.75, wi);
            it.linePos = LinePosition(choice(
                io, QStringLiteral("position"),
                {QStringLiteral("top"), QStringLiteral("bottom"), QStringLiteral("left"), QStringLiteral("right")}, 0,
                wi));
            it.stretchWithBand = boolean(io, QStringLiteral("stretchWithBand"), false, wi);
            it.imageMode = ImageMode(
                choice(io, QStringLiteral("mode"),
                       {QStringLiteral("stretch"), QStringLiteral("keepAspect"), QStringLiteral("natural")}, 0, wi));
            it.center = boolean(io, QStringLiteral("center"), true, wi);
            // What each kind cannot do without.
            if ((ik == ItemKind::DBText || ik == ItemKind::DBCalc) && it.field.isEmpty() &&
                !(ik == ItemKind::DBCalc && it.calc == CalcFunction::Count))
                fail(wi, QStringLiteral("item sem \"field\""));
            // Width 0 otherwise means sized to the text, which would leave nothing to wrap
            // against.
            if ((ik == ItemKind::Memo || it.wordWrap) && it.width <= 0)
                fail(wi, QStringLiteral("texto com quebra de linha precisa de \"width\""));
            if ((ik == ItemKind::Image || ik == ItemKind::Shape || ik == ItemKind::CheckBox) &&
                (it.width <= 0 || it.height <= 0))
                fail(wi, QStringLiteral("item precisa de \"width\" e \"height\""));
            // Hands the item over to the band, which also sets the item's pointer back to it. The
            // checks on the item have to come before this call.
            band->addItem(std::move(item));
        }
        bands.push_back(std::move(band));
    }

    layout.layoutName = text(root, QStringLiteral("name"), QString(), where0);
    // The document name falls back to the layout name, so the line above has to run first.
    layout.documentName = text(root, QStringLiteral("documentName"), layout.layoutName, where0);
    layout.page = page;
    layout.groups = std::move(groups);
    // The previous bands are destroyed here together with their items, so Band and Item pointers
    // obtained from the report before a load must be looked up again. Group headers and footers,
    // and each item's band pointer, stay correct because the objects keep their addresses.
    layout.bands = std::move(bands);
}

} // namespace rpt
