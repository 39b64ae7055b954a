#include "widgets/toolstrip.h"

#include "common/guard.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPainter>

namespace widgets {

QColor navyColor() { return QColor(0, 0, 128); }
QColor buttonFaceColor() { return QColor(240, 240, 240); }

namespace {
// A caption as it reads, without its mnemonic marks ("&Sair" reads "Sair", "&&" reads "&").
QString withoutMnemonic(const QString &text) {
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

constexpr int kPictureGap = 4; // between a picture and the caption beside it
} // namespace

// ---------------------------------------------------------------------------------------
// SpeedButton

// A flat, caption-only button in the window font, bold navy; clicks run OnClick guarded.
SpeedButton::SpeedButton(const QString &name, QWidget *parent) : QToolButton(parent) {
    setObjectName(name);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFont(windowFont(true));
    QPalette pal = palette();
    pal.setColor(QPalette::ButtonText, navyColor());
    setPalette(pal);
    connect(this, &QAbstractButton::clicked, this, [this] { app::guard(this, [this] { Click(); }); });
}

// Runs the bound handler; the handler may rebind the event while it runs.
void SpeedButton::Click() {
    NotifyEvent handler = OnClick;
    if (handler)
        handler(this);
}

// A picture beside the caption, or alone when the button has no caption.
void SpeedButton::setPicture(const QIcon &picture, QSize size) {
    setIcon(picture);
    setIconSize(size);
    if (toolButtonStyle() == Qt::ToolButtonTextOnly)
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

// The width the caption and the picture need, with a margin, never below minimum.
void SpeedButton::fitWidth(int minimum) {
    int content = QFontMetrics(font()).horizontalAdvance(withoutMnemonic(text()));
    if (!icon().isNull() && toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
        content += iconSize().width() + kPictureGap;
    setFixedWidth(qMax(minimum, content + 14));
}

// The flat frame, then the caption alone, the picture alone, or both.
void SpeedButton::paintEvent(QPaintEvent *) {
    app::guardLater(this, [this] { paintButton(); });
}

// Drawn as the platform's flat speed button: no frame at rest, a raised frame under the
// mouse, a lowered one while pressed (the contents move down and right by a pixel); the
// caption embossed grey and the picture greyed when disabled.
void SpeedButton::paintButton() {
    QPainter p(this);
    const bool down = isDown() || isChecked();
    paintFlatFrame(p, rect().adjusted(0, 0, -1, -1), down, isEnabled() && underMouse());
    const int shift = down ? 1 : 0;
    const QColor ink = palette().color(QPalette::ButtonText);
    p.setFont(font());
    if (icon().isNull() || toolButtonStyle() == Qt::ToolButtonTextOnly) {
        paintButtonCaption(p, rect().translated(shift, shift), text(), isEnabled(), ink);
        return;
    }
    const QSize ps = iconSize();
    const QPixmap pm = icon().pixmap(ps, devicePixelRatioF(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
    if (text().isEmpty()) {
        p.drawPixmap(QPoint((width() - ps.width()) / 2 + shift, (height() - ps.height()) / 2 + shift), pm);
        return;
    }
    const QFontMetrics fm(font());
    if (toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        const int textHeight = fm.height();
        const int top = (height() - ps.height() - textHeight - 2) / 2;
        p.drawPixmap(QPoint((width() - ps.width()) / 2 + shift, top + shift), pm);
        const QRect textRect(shift, top + ps.height() + 2 + shift, width(), textHeight);
        paintButtonCaption(p, textRect, text(), isEnabled(), ink);
        return;
    }
    const int textWidth = fm.horizontalAdvance(withoutMnemonic(text()));
    const int left = (width() - ps.width() - kPictureGap - textWidth) / 2 + shift;
    p.drawPixmap(QPoint(left, (height() - ps.height()) / 2 + shift), pm);
    const QRect textRect(left + ps.width() + kPictureGap, shift, textWidth + 2, height());
    paintButtonCaption(p, textRect, text(), isEnabled(), ink);
}

// The flat button look: a raised frame while the mouse is over it, a sunken one while down.
void paintFlatFrame(QPainter &p, const QRect &r, bool down, bool hot) {
    if (!down && !hot)
        return;
    const QColor light = Qt::white;
    const QColor dark(160, 160, 160);
    p.setPen(down ? dark : light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? light : dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// A caption centred in r with its mnemonic underlined; embossed grey when disabled.
void paintButtonCaption(QPainter &p, const QRect &r, const QString &text, bool enabled, const QColor &colour) {
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    if (enabled) {
        p.setPen(colour);
        p.drawText(r, flags, text);
    } else {
        p.setPen(Qt::white);
        p.drawText(r.translated(1, 1), flags, text);
        p.setPen(QColor(160, 160, 160));
        p.drawText(r, flags, text);
    }
}

// ---------------------------------------------------------------------------------------
// ToolBar, ToolDivider, Bevel, panels

// The row: items from the left, top-aligned, the rest of the width empty.
ToolBar::ToolBar(const QString &name, QWidget *parent) : QWidget(parent) {
    setObjectName(name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addStretch(1);
}

// Items with the same left keep the order they were added in.
void ToolBar::insert(QWidget *item, int left) {
    auto *row = static_cast<QHBoxLayout *>(layout());
    int pos = 0;
    while (pos < m_items.size() && m_items[pos].first <= left)
        ++pos;
    m_items.insert(pos, {left, item});
    item->setParent(this);
    row->insertWidget(pos, item, 0, Qt::AlignTop);
}

// After the last item, whatever its left.
void ToolBar::append(QWidget *item) { insert(item, m_items.isEmpty() ? 0 : m_items.last().first + 1); }

// A gap of 8 pixels, as high as the buttons.
ToolDivider::ToolDivider(const QString &name, QWidget *parent) : QWidget(parent) {
    setObjectName(name);
    setFixedSize(8, 26);
}

// The etched line: dark grey with white beside it.
void ToolDivider::paintEvent(QPaintEvent *) {
    app::guardLater(this, [this] {
        QPainter p(this);
        const int x = width() / 2 - 1;
        p.setPen(QColor(160, 160, 160));
        p.drawLine(x, 1, x, height() - 2);
        p.setPen(Qt::white);
        p.drawLine(x + 1, 1, x + 1, height() - 2);
    });
}

// A line that lets the mouse through to what lies under it.
Bevel::Bevel(const QString &name, QWidget *parent) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The lowered line: dark grey over white, at the bottom edge.
void Bevel::paintEvent(QPaintEvent *) {
    app::guardLater(this, [this] {
        QPainter p(this);
        p.setPen(QColor(160, 160, 160));
        p.drawLine(0, height() - 2, width() - 1, height() - 2);
        p.setPen(Qt::white);
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
    });
}

// A panel that paints its own background in one colour.
QWidget *makePanel(const QString &name, const QColor &colour, QWidget *parent) {
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, colour);
    panel->setPalette(pal);
    return panel;
}

namespace {
// Panel_ToolBar: its top panel, toolbar and bottom bevel are placed by alignment.
class StripPanel : public QWidget {
public:
    explicit StripPanel(QWidget *parent) : QWidget(parent) {}
    QWidget *top = nullptr;
    QWidget *bar = nullptr;
    QWidget *bevel = nullptr;

protected:
    // Top panel 5 high, the row of buttons under it, the bevel along the bottom.
    void resizeEvent(QResizeEvent *) override {
        app::guardLater(this, [this] {
            if (top)
                top->setGeometry(0, 0, width(), 5);
            if (bar)
                bar->setGeometry(0, 5, width(), 30);
            if (bevel) {
                bevel->setGeometry(0, height() - 3, width(), 3);
                bevel->raise();
            }
        });
    }
};
} // namespace

// The white strip, first in the window's layout.
ToolBarStrip buildToolBarStrip(QWidget *window, const QString &toolBarName) {
    ToolBarStrip s;
    auto *panel = new StripPanel(window);
    panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    panel->setFixedHeight(37);
    s.Panel_ToolBar = panel;
    s.Panel_TopToolBar = makePanel(QStringLiteral("Panel_TopToolBar"), Qt::white, panel);
    s.ToolBar1 = new ToolBar(toolBarName, panel);
    s.Bevel_Panel = new Bevel(QStringLiteral("Bevel_Panel"), panel);
    panel->top = s.Panel_TopToolBar;
    panel->bar = s.ToolBar1;
    panel->bevel = s.Bevel_Panel;
    if (auto *layout = qobject_cast<QBoxLayout *>(window->layout()))
        layout->insertWidget(0, panel);
    return s;
}

// A 65 x 26 button with its caption and hint, at its design left.
SpeedButton *makeToolButton(const QString &name, const QString &caption, const QString &hint, ToolBar *toolBar,
                            int left) {
    auto *b = new SpeedButton(name, toolBar);
    b->setText(caption);
    b->setToolTip(hint);
    b->setFixedSize(65, 26);
    toolBar->insert(b, left);
    return b;
}

} // namespace widgets
