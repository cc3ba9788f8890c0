/*
 * Turns survey text into QStrings and draws it with fonts sized by their character cell. Each
 * drawing call moves and rotates the painter around its anchor and restores it afterwards.
 */
#include "view/PlotText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <algorithm>

namespace kv {

namespace {
constexpr double kProbePixelSize = 100.0;  // pixel size at which a family's cell ratio is measured
constexpr int kPointsPerInch = 72;
}  // namespace

QString DisplayText(const std::string& text) {
    const auto size = static_cast<qsizetype>(text.size());
    const QString utf8 = QString::fromUtf8(text.data(), size);
    // Invalid UTF-8 decodes to replacement characters, and then every byte is read as one Latin-1
    // character instead. A text that really contains U+FFFD falls back the same way.
    if (!utf8.contains(QChar::ReplacementCharacter)) return utf8;
    return QString::fromLatin1(text.data(), size);
}

QFont CellFont(const char* family, double cellHeightPx, bool bold) {
    QFont font{QString::fromLatin1(family)};
    font.setBold(bold);
    font.setPixelSize(static_cast<int>(kProbePixelSize));
    // The family's cell height at 100 px gives the ratio of pixel size to cell. For example, a 115
    // px cell makes the ratio 0.87, so a 20 px cell asks for pixel size round(17.4) = 17.
    const double cell = QFontMetricsF(font).height();
    const double ratio = cell > 0 ? kProbePixelSize / cell : 1.0;
    font.setPixelSize(std::max(1, static_cast<int>(cellHeightPx * ratio + 0.5)));
    return font;
}

int FontBase(const QPaintDevice* device) {
    const int dpi = device ? device->logicalDpiY() : 96;
    // At 96 dpi this gives 960 / 72 = 13, and 96 is also the value used without a device.
    return dpi * 10 / kPointsPerInch;
}

void DrawAnchoredText(QPainter& painter, const QPointF& p, const std::string& text,
                      TextAnchor anchor, bool runsDown) {
    const QString s = DisplayText(text);
    const QFontMetricsF fm(painter.font());
    double dx = 0;
    if (anchor == TextAnchor::TopCenter) dx = -fm.horizontalAdvance(s) / 2;
    if (anchor == TextAnchor::TopRight) dx = -fm.horizontalAdvance(s);
    painter.save();
    painter.translate(p);
    if (runsDown) painter.rotate(90);
    // The baseline sits one ascent below the anchor, so p is the top of the cell. dx shifts the
    // text left by half of its advance for TopCenter and by all of it for TopRight.
    painter.drawText(QPointF(dx, fm.ascent()), s);
    painter.restore();
}

void DrawUpwardText(QPainter& painter, const QPointF& p, const std::string& text) {
    const QString s = DisplayText(text);
    const QFontMetricsF fm(painter.font());
    painter.save();
    painter.translate(p);
    painter.rotate(-90);
    painter.drawText(QPointF(0, fm.ascent()), s);
    painter.restore();
}

void DrawCenteredText(QPainter& painter, const QRectF& rect, const std::string& text) {
    const QString s = DisplayText(text);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, s);
}

}  // namespace kv
