// Fonts and text placement for the plots: fonts chosen by family name and cell height, and text
// anchored the way the plots lay it out (top-left, top-centre or top-right of the text cell at
// a device point, optionally running downwards).
#pragma once

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <string>

namespace kv {

enum class TextAnchor { TopLeft, TopCenter, TopRight };

// Text of the survey (file names, line names) for display: UTF-8 when it is valid UTF-8, else
// read as 8-bit Latin-1 text.
QString DisplayText(const std::string& text);

// A font whose character cell (ascent + descent) is cellHeightPx device pixels tall.
QFont CellFont(const char* family, double cellHeightPx, bool bold);

// Base font unit of a device: its vertical dots per inch x 10, integer-divided by 72.
int FontBase(const QPaintDevice* device);

// Draws text with the anchor point of its cell at p (device pixels). With runsDown the text is
// turned a quarter clockwise: it runs downwards and its top faces right, anchored at its top-left.
void DrawAnchoredText(QPainter& painter, const QPointF& p, const std::string& text,
                      TextAnchor anchor, bool runsDown = false);

// Draws text turned a quarter anticlockwise, reading from the bottom upwards with its top facing
// left (the usual y-axis title). The cell spans x from p.x to p.x + its height; the text starts
// at p.y and runs up.
void DrawUpwardText(QPainter& painter, const QPointF& p, const std::string& text);

// Text centred horizontally and vertically on one line in a device rectangle.
void DrawCenteredText(QPainter& painter, const QRectF& rect, const std::string& text);

}  // namespace kv
