/*
 * Paints the tool-bar pictures and the program's icon with QPainter at run time instead of loading
 * image files. ToolIcon sends a command id through Draw onto a transparent pixmap laid out on a
 * 16-unit grid, once at 1x and once at 2x. Small shared helpers draw the arrows, dots, band,
 * magnifier and curved arrow that several pictures reuse. ApplicationIcon renders one picture at
 * five pixel sizes by scaling a 64-unit grid.
 */
#include "app/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

#include "app/commands/CommandIds.h"

namespace kv {

namespace {

// Every picture is drawn on a 16 x 16 grid and rendered at 1x and 2x.
constexpr int kGrid = 16;
const QColor kInk(40, 40, 40);
const QColor kBlue(30, 100, 200);
const QColor kRed(200, 40, 40);
const QColor kGreen(30, 150, 60);

// Draws a shaft and a filled triangular head. u is the unit direction and n is its perpendicular,
// so the tip lies 1 unit past the end and the base lies 4 units back, 3 units to either side. For
// example, from (2, 8) to (14, 8) gives u = (1, 0), n = (0, 1) and head points (15, 8), (10, 11)
// and (10, 5).
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& color) {
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    const QPointF u = d / len, n(-u.y(), u.x());
    QPolygonF head{to + u * 1.0, to - u * 4.0 + n * 3.0, to - u * 4.0 - n * 3.0};
    // The brush stays set and the pen is left at NoPen after the head, so every caller sets both
    // again before it draws anything else.
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawPolygon(head);
}

// Four small squares about 2.2 units wide, centred on fixed points. The pictures that use them
// draw a pencil over them or draw them over a band.
void Dots(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    for (QPointF c : {QPointF(3, 12), QPointF(6, 10), QPointF(9, 11), QPointF(12, 8)})
        p.drawRect(QRectF(c.x() - 1, c.y() - 1, 2.2, 2.2));
}

// The fill's alpha of 40 keeps the band faint, so dots or crosses painted over it stay readable.
void Band(QPainter& p) {
    p.setPen(QPen(kBlue, 1.0, Qt::DashLine));
    p.setBrush(QColor(30, 100, 200, 40));
    p.drawPolygon(QPolygonF{QPointF(1, 12), QPointF(11, 2), QPointF(15, 6), QPointF(5, 15)});
}

// A lens with a handle and a horizontal bar. The zoom-in picture adds a vertical bar through the
// same centre, (6.5, 6.5).
void Magnifier(QPainter& p, bool plus) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(6.5, 6.5), 4.8, 4.8);
    p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.setPen(QPen(kBlue, 1.6));
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    if (plus) p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}

// s mirrors the picture about x = 8. Clockwise starts at x = 3 and ends with a downward head at x
// = 13, and the other direction starts at x = 13 and ends at x = 3.
void CurvedArrow(QPainter& p, bool clockwise) {
    QPainterPath path;
    const double s = clockwise ? 1.0 : -1.0;
    path.moveTo(8 - s * 5, 11);
    path.cubicTo(8 - s * 5, 4, 8 + s * 4, 3, 8 + s * 5, 8);
    p.setPen(QPen(kBlue, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    Arrow(p, QPointF(8 + s * 5, 7), QPointF(8 + s * 5, 11), kBlue);
}

// Coordinates are in grid units, since Render has already scaled the painter. An id without a case
// draws nothing and leaves the pixmap fully transparent.
void Draw(QPainter& p, int id) {
    switch (id) {
        case cmd::kDataPointEdit:
            Dots(p);
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(QColor(250, 200, 60));
            p.drawPolygon(QPolygonF{QPointF(6, 12), QPointF(14, 4), QPointF(15.5, 5.5),
                                    QPointF(7.5, 13.5), QPointF(5.5, 14.5)});
            break;
        case cmd::kHide:
            p.setPen(QPen(kInk, 1.3));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(8, 8), 6.5, 3.8);
            p.setBrush(kInk);
            p.drawEllipse(QPointF(8, 8), 1.8, 1.8);
            p.setPen(QPen(kRed, 1.8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
            break;
        case cmd::kAdvancedEdit:
            Band(p);
            Dots(p);
            break;
        case cmd::kRefresh: {
            QPainterPath path;
            // arcMoveTo places the start on the circle at 60 degrees without drawing a line to it.
            // The 280-degree sweep then leaves an 80-degree gap near the top right, where the
            // green arrow head sits.
            path.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 60);
            path.arcTo(QRectF(2.5, 2.5, 11, 11), 60, 280);
            p.setPen(QPen(kGreen, 1.8, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(path);
            Arrow(p, QPointF(8.5, 3.0), QPointF(12.0, 3.4), kGreen);
            break;
        }
        case cmd::kNext:
            Arrow(p, QPointF(2, 8), QPointF(14, 8), kInk);
            break;
        case cmd::kPrevious:
            Arrow(p, QPointF(14, 8), QPointF(2, 8), kInk);
            break;
        case cmd::kMoveUp:
            Arrow(p, QPointF(8, 14), QPointF(8, 2), kInk);
            break;
        case cmd::kMoveDown:
            Arrow(p, QPointF(8, 2), QPointF(8, 14), kInk);
            break;
        case cmd::kZoomIn:
            Magnifier(p, true);
            break;
        case cmd::kZoomOut:
            Magnifier(p, false);
            break;
        case cmd::kManualLineLeveling:
            p.setPen(QPen(kBlue, 1.6));
            p.drawLine(QPointF(1, 5), QPointF(9, 5));
            p.drawLine(QPointF(1, 12), QPointF(9, 12));
            // Two red arrows share x = 13 and point in opposite directions beside the two blue
            // lines.
            Arrow(p, QPointF(13, 10), QPointF(13, 2), kRed);
            Arrow(p, QPointF(13, 7), QPointF(13, 15), kRed);
            break;
        case cmd::kSwitchView:
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 1.5, 8, 6));
            p.setBrush(QColor(200, 220, 250));
            p.drawRect(QRectF(6.5, 8.5, 8, 6));
            Arrow(p, QPointF(11, 2.5), QPointF(13.5, 6.5), kBlue);
            break;
        case cmd::kHome:
            p.setPen(QPen(kInk, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(QColor(250, 230, 180));
            p.drawPolygon(QPolygonF{QPointF(2, 8), QPointF(8, 2), QPointF(14, 8), QPointF(12, 8),
                                    QPointF(12, 14), QPointF(4, 14), QPointF(4, 8)});
            p.setBrush(kInk);
            p.drawRect(QRectF(7, 10, 2, 4));
            break;
        case cmd::kUndoTool:
            CurvedArrow(p, false);
            break;
        case cmd::kRedoTool:
            CurvedArrow(p, true);
            break;
        case cmd::kDisableAdvanced:
            Band(p);
            p.setPen(QPen(kRed, 2.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5, 5), QPointF(11, 11));
            p.drawLine(QPointF(11, 5), QPointF(5, 11));
            break;
        case cmd::kEnableAdvanced:
            Band(p);
            p.setPen(QPen(kGreen, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF{QPointF(4, 8.5), QPointF(7, 11.5), QPointF(12.5, 4.5)});
            break;
        case cmd::kAddLineAdvanced:
            p.setPen(QPen(kBlue, 1.8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(2, 13), QPointF(10, 5));
            p.setPen(QPen(kGreen, 1.8));
            p.drawLine(QPointF(12, 9), QPointF(12, 15));
            p.drawLine(QPointF(9, 12), QPointF(15, 12));
            break;
        case cmd::kExpandSelection:
            Arrow(p, QPointF(6, 8), QPointF(1.5, 8), kBlue);
            Arrow(p, QPointF(10, 8), QPointF(14.5, 8), kBlue);
            break;
        case cmd::kShrinkSelection:
            Arrow(p, QPointF(1, 8), QPointF(6, 8), kBlue);
            Arrow(p, QPointF(15, 8), QPointF(10, 8), kBlue);
            break;
        default:
            break;
    }
}

// The pixmap is kGrid * scale pixels square, for example 32 x 32 at scale 2. The painter's scale
// maps grid units onto it, so both sizes come from one drawing. The transparent fill keeps every
// unpainted pixel clear.
QPixmap Render(int id, int scale) {
    QPixmap pixmap(kGrid * scale, kGrid * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    Draw(painter, id);
    return pixmap;
}

}  // namespace

// Both sizes go into one QIcon, which picks the pixmap that fits the size asked for. An id without
// a picture still adds two fully transparent pixmaps.
QIcon ToolIcon(int commandId) {
    QIcon icon;
    for (int scale : {1, 2}) icon.addPixmap(Render(commandId, scale));
    return icon;
}

namespace {

// The picture of resources/kelvorate.svg on its 64 x 64 grid: a field anomaly in plan and its
// profile.
QPixmap RenderAppIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The 64-unit drawing is scaled by size / 64, for example 0.25 for the 16-pixel image and 2
    // for the 128-pixel one.
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    const QColor contours[3] = {QColor(0xf2, 0xb1, 0x34), QColor(0xe8, 0x61, 0x2c),
                                QColor(0xb3, 0x20, 0x2a)};
    const double rx[3] = {15, 9.5, 4.5}, ry[3] = {11, 7, 3.3};
    // Three ellipses around (40, 24) are painted largest first, so each smaller one lands on top
    // of the one before.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(contours[i]);
        p.drawEllipse(QPointF(40, 24), rx[i], ry[i]);
    }
    // Three joined cubic segments start and end at y = 50. The stroke rises between x = 31 and x =
    // 44 and falls back to the baseline by x = 58.
    QPainterPath profile(QPointF(8, 50));
    profile.cubicTo(20, 50, 26, 49, 31, 43);
    profile.cubicTo(36, 37, 38, 16, 44, 34);
    profile.cubicTo(48, 46, 52, 50, 58, 50);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(profile);
    return pixmap;
}

}  // namespace

QIcon ApplicationIcon() {
    QIcon icon;
    // Each size is rendered separately at its own resolution rather than scaled from one bitmap,
    // so the lines stay sharp at every size.
    for (int size : {16, 32, 48, 64, 128}) icon.addPixmap(RenderAppIcon(size));
    return icon;
}

}  // namespace kv
