// Drawing of a gridded colour image: framed (stretched into the map frame with latitude and
// longitude labels, colour bar and titles) or bare (aspect-true, north up, nothing else).
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <cstdint>
#include <vector>

namespace kv {

class CMagImage;

// The class bitmap in screen order (top row north) with its palette as 32-bit colours, from a
// packed 4-bit bitmap (40-byte header, palette, rows bottom-up). Null for a malformed bitmap.
QImage DibToImage(const std::vector<std::uint8_t>& dib);

// Nearest-neighbour stretch of an image to exactly width x height pixels (32-bit colour).
QImage StretchNearest(const QImage& source, int width, int height);

// Framed drawing into the client rectangle; false when there is no grid or no bitmap.
bool DrawFramedImage(QPainter& painter, CMagImage& image, const QRect& client);

// Bare drawing: the image fills the top-left WidthRatio x HeightRatio of the client area.
// Sets WidthRatio and HeightRatio; false when there is no grid or no bitmap.
bool DrawBareImage(QPainter& painter, CMagImage& image, const QRect& client);

// Pixel size of the bare image in a client area of width x height pixels.
QSize BareImageSize(const CMagImage& image, int width, int height);

}  // namespace kv
