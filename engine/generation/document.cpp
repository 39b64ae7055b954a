#include "engine/generation/document.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace rpt {

// The QFont of a font description; unhinted so that every device keeps the same widths.
// The family goes in as a copy of its characters: Qt's process-wide font cache keeps it
// after the library is unloaded, so it must never share text with the library's data.
QFont toQFont(const FontSpec &font) {
    QFont f(QString(font.family.constData(), font.family.size()));
    f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

// Index of a font in the table, adding it when new.
int Document::fontIndex(const FontSpec &font) {
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == font)
            return int(i);
    fonts.push_back(font);
    return int(fonts.size() - 1);
}

// Index of an image in the table, adding it when new (shared data counts as the same).
int Document::imageIndex(const QImage &image) {
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].cacheKey() == image.cacheKey())
            return int(i);
    images.push_back(image);
    return int(images.size() - 1);
}

// Drops pages, fonts and images.
void Document::clear() {
    pages.clear();
    fonts.clear();
    images.clear();
}

// The text a primitive paints on a page: late texts get the page number and count.
QString Document::textOf(const Primitive &p, int index) const {
    switch (p.late) {
    case LateText::None:
        return p.text;
    case LateText::PageNumber:
        return QString::number(index + 1);
    case LateText::PageCount:
        return QString::number(pageCount());
    case LateText::PageNofM:
        return p.text.arg(index + 1).arg(pageCount());
    }
    return p.text;
}

namespace {
constexpr double kMmPerPt = 25.4 / 72.0;

// Qt alignment of a stored HAlign.
Qt::Alignment textAlignment(quint8 align) {
    switch (HAlign(align)) {
    case HAlign::Center:
        return Qt::AlignHCenter;
    case HAlign::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

QColor colorOf(QRgb rgba) { return QColor::fromRgba(rgba); }
} // namespace

// Paints every primitive of a page, in order, millimetres scaled to device units.
void Document::paintPage(int index, QPainter &painter) const {
    if (index < 0 || index >= pageCount())
        return;
    const double k = painter.device()->logicalDpiX() / 25.4; // units per mm
    auto R = [k](const QRectF &r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };

    std::vector<QFont> qfonts;
    qfonts.reserve(fonts.size());
    for (const FontSpec &f : fonts)
        qfonts.push_back(toQFont(f));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const Primitive &p : pages[size_t(index)].prims) {
        switch (p.kind) {
        case PrimKind::Text: {
            painter.setFont(qfonts[p.font]);
            painter.setPen(colorOf(p.color));
            painter.drawText(R(p.rect), int(textAlignment(p.align) | Qt::AlignTop) | Qt::TextDontClip |
                                            Qt::TextSingleLine,
                             textOf(p, index));
            break;
        }
        case PrimKind::Line: {
            QPen pen(colorOf(p.color), qMax(0.0, p.penWidth * kMmPerPt * k));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(p.rect.left() * k, p.rect.top() * k),
                             QPointF(p.rect.right() * k, p.rect.bottom() * k));
            break;
        }
        case PrimKind::Shape: {
            if (qAlpha(p.color) && p.penWidth > 0) {
                QPen pen(colorOf(p.color), p.penWidth * kMmPerPt * k);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
            } else {
                painter.setPen(Qt::NoPen);
            }
            painter.setBrush(qAlpha(p.fill) ? QBrush(colorOf(p.fill)) : QBrush(Qt::NoBrush));
            const QRectF r = R(p.rect);
            switch (ShapeType(p.align)) {
            case ShapeType::Ellipse:
                painter.drawEllipse(r);
                break;
            case ShapeType::RoundRect: {
                const double radius = qMin(r.width(), r.height()) / 6;
                painter.drawRoundedRect(r, radius, radius);
                break;
            }
            default:
                painter.drawRect(r);
            }
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case PrimKind::Image: {
            if (p.image < 0 || size_t(p.image) >= images.size())
                break;
            const QImage &img = images[size_t(p.image)];
            const QRectF frame = R(p.rect);
            QRectF target = frame;
            if (ImageMode(p.align) != ImageMode::Stretch && img.width() > 0 && img.height() > 0) {
                QSizeF size;
                if (ImageMode(p.align) == ImageMode::KeepAspect) {
                    size = QSizeF(img.size()).scaled(frame.size(), Qt::KeepAspectRatio);
                } else {
                    const double dpmX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() : 3780;
                    const double dpmY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 3780;
                    size = QSizeF(img.width() / dpmX * 1000 * k, img.height() / dpmY * 1000 * k);
                }
                target = QRectF(frame.topLeft(), size);
                if (p.flag)
                    target.moveCenter(frame.center());
            }
            painter.save();
            painter.setClipRect(frame, Qt::IntersectClip);
            painter.drawImage(target, img);
            painter.restore();
            break;
        }
        case PrimKind::Check: {
            const QRectF r = R(p.rect);
            QPen pen(colorOf(p.color), qMax(r.width() / 14, 0.5));
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            if (p.flag) {
                const double m = r.width() * 0.2;
                const QRectF in = r.adjusted(m, m, -m, -m);
                QPen x(colorOf(p.color), qMax(r.width() / 9, 0.5));
                x.setCapStyle(Qt::RoundCap);
                painter.setPen(x);
                painter.drawLine(in.topLeft(), in.bottomRight());
                painter.drawLine(in.bottomLeft(), in.topRight());
            }
            break;
        }
        }
    }
    painter.restore();
}

} // namespace rpt
