/*
 * Draws a magnetic class image in one of two ways. The framed view places it inside a fixed
 * logical frame of 850 by 1000 units, with a colour bar, degree labels and titles. The bare view
 * stretches it to fit the client area. Both views rebuild the image's index image and 4-bit bitmap
 * through ClassBitmap, decode that bitmap with DibToImage into an indexed QImage, and enlarge it
 * with StretchNearest, which copies pixels without smoothing. The drawing functions write layout
 * values back into the image (ImageRect, and for the bare view WidthRatio and HeightRatio), so
 * they take it by non-const reference.
 */
#include "view/ImageDraw.h"

#include <QPen>
#include <cmath>
#include <cstring>

#include "common/Text.h"
#include "imaging/ColorTable.h"
#include "imaging/MagImage.h"
#include "view/MapGeometry.h"
#include "view/PlotText.h"

namespace kv {

namespace {

// Size of the bitmap info header that comes before the palette; DibToImage rejects any other
// header size.
constexpr std::size_t kDibHeaderBytes = 40;
constexpr int kDibBitsPerPixel = 4;
// Framed layout, logical units of the map frame.
constexpr int kImageRight = 850, kImageTop = 1000;
// Band d spans y from 890 - 60d down to 830 - 60d, so the bottom of each band meets the top of the
// next one; d = 1 covers 830 to 770.
constexpr int kBarLeft = 870, kBarRight = 950, kBarTop0 = 890, kBarStep = 60, kBarHeight = 60;
constexpr int kBarTextX = 955, kBarTextTop0 = 880, kUnitX = 880, kUnitTop0 = 870;
constexpr int kLatLabelX = -50, kLatLabelDy = 15, kLonTickLength = 10, kLonLabelDx = 18,
              kLonLabelY = -22;
constexpr int kDivisions = 6;
constexpr int kLevelDecimals = 2, kDegreeDecimals = 6;
constexpr double kTitleBottom = 1010, kTitleTop = 1160, kTitleRight = 1000;
constexpr double kLabelFont = 2.9, kTitleFont = 4.0, kLonTitleFont = 3.5, kLatTitleFont = 3.0;
constexpr double kBareWindow = 1000;

// Header fields are copied byte for byte, so any offset works; callers check first that the buffer
// holds the bytes.
std::uint32_t GetU32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::uint16_t GetU16(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// Both corners are mapped, rounded and then ordered by min and max, because the y-up mapping turns
// the frame's larger y into the smaller device y.
QRect DeviceRect(const QTransform& t, double x0, double y0, double x1, double y1) {
    const QPointF a = t.map(QPointF(x0, y0));
    const QPointF b = t.map(QPointF(x1, y1));
    const int l = static_cast<int>(std::lround(std::min(a.x(), b.x())));
    const int r = static_cast<int>(std::lround(std::max(a.x(), b.x())));
    const int top = static_cast<int>(std::lround(std::min(a.y(), b.y())));
    const int bottom = static_cast<int>(std::lround(std::max(a.y(), b.y())));
    return QRect(l, top, r - l, bottom - top);
}

// Builds the class image and the bitmap of the image; null when it cannot be made.
QImage ClassBitmap(CMagImage& image) {
    image.IndexImage = BuildIndexImage(image);
    image.Dib = BuildDib(image);
    return DibToImage(image.Dib);
}

void DrawColorBar(QPainter& painter, const QTransform& t, const CMagImage& image) {
    const int n = static_cast<int>(std::min(image.Colors.size(), image.Levels.size()));
    for (int d = 0; d < n; ++d) {
        // Only the low 24 bits of the stored colour are used.
        const QColor c = QColor::fromRgb(image.Colors[d] & 0xFFFFFFu);
        painter.fillRect(DeviceRect(t, kBarLeft, kBarTop0 - kBarStep * d, kBarRight,
                                    kBarTop0 - kBarStep * d - kBarHeight),
                         c);
        // Level d is written 10 units below the top of its band, with two decimals.
        DrawAnchoredText(painter, t.map(QPointF(kBarTextX, kBarTextTop0 - kBarStep * d)),
                         FormatFixed(image.Levels[d], kLevelDecimals), TextAnchor::TopLeft);
    }
    // The unit goes under the last band: with n = 3 it sits at y = 870 - 180 = 690, below the band
    // that ends at 710.
    DrawAnchoredText(painter, t.map(QPointF(kUnitX, kUnitTop0 - kBarStep * n)), image.Unit,
                     TextAnchor::TopLeft);
}

void DrawDegreeLabels(QPainter& painter, const QTransform& t, const CMagImage& image) {
    // Seven latitude labels, i = 0 to 6, sit at x = -50, left of the image. i * 1000 / 6 is
    // integer division, so i = 1 lands at y 166 plus the 15-unit offset.
    for (int i = 0; i <= kDivisions; ++i) {
        const double lat = image.LatMin + i * (image.LatMax - image.LatMin) / kDivisions;
        DrawAnchoredText(painter,
                         t.map(QPointF(kLatLabelX, i * kImageTop / kDivisions + kLatLabelDy)),
                         FormatFixed(lat, kDegreeDecimals), TextAnchor::TopCenter);
    }
    for (int i = 0; i <= kDivisions; ++i) {
        // The longitude ticks split the 850-unit width the same way (i = 1 gives x = 141) and hang
        // 10 units below the image's lower edge. Each label is anchored by its top right corner,
        // 18 units to the right of its tick.
        const int x = kImageRight * i / kDivisions;
        painter.drawLine(t.map(QPointF(x, 0)), t.map(QPointF(x, -kLonTickLength)));
        const double lon = image.LonMin + i * (image.LonMax - image.LonMin) / kDivisions;
        DrawAnchoredText(painter, t.map(QPointF(x + kLonLabelDx, kLonLabelY)),
                         FormatFixed(lon, kDegreeDecimals), TextAnchor::TopRight);
    }
}

}  // namespace

QImage DibToImage(const std::vector<std::uint8_t>& dib) {
    // Width, height, bits per pixel and colour count are read at bytes 4, 8, 14 and 32, as in the
    // standard bitmap info header. Anything other than a 40-byte header, 4 bits per pixel and 1 to
    // 16 colours gives a null image.
    if (dib.size() < kDibHeaderBytes) return {};
    const std::uint32_t headerBytes = GetU32(dib, 0);
    const auto width = static_cast<std::int32_t>(GetU32(dib, 4));
    const auto height = static_cast<std::int32_t>(GetU32(dib, 8));
    const std::uint32_t colours = GetU32(dib, 32);
    if (headerBytes != kDibHeaderBytes || GetU16(dib, 14) != kDibBitsPerPixel || width <= 0 ||
        height <= 0 || colours == 0 || colours > 16)
        return {};
    // Rows hold width / 2 bytes: two class nibbles per byte, high nibble first.
    const std::size_t rowBytes = static_cast<std::size_t>(width) / 2;
    const std::size_t columns = 2 * rowBytes;
    const std::size_t rows = static_cast<std::size_t>(height);
    // The palette of `colours` four-byte entries follows the header. The pixel rows start right
    // after it and are read back to back.
    const std::size_t pixelsAt = kDibHeaderBytes + 4 * static_cast<std::size_t>(colours);
    if (columns == 0 || dib.size() < pixelsAt + rows * rowBytes) return {};
    QImage img(static_cast<int>(columns), static_cast<int>(rows), QImage::Format_Indexed8);
    // Palette entries are stored blue, green, red. Slots beyond `colours` stay white, so nibble
    // values past the palette still get a colour.
    QList<QRgb> palette(16, qRgb(255, 255, 255));
    for (std::uint32_t i = 0; i < colours; ++i)
        palette[i] = qRgb(dib[kDibHeaderBytes + 4 * i + 2], dib[kDibHeaderBytes + 4 * i + 1],
                          dib[kDibHeaderBytes + 4 * i]);
    img.setColorTable(palette);
    // A bottom-up bitmap shown through the y-up frame mapping: the first stored row (the
    // northernmost grid row) ends up at the top of the screen.
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* src = dib.data() + pixelsAt + y * rowBytes;
        uchar* dst = img.scanLine(static_cast<int>(y));
        for (std::size_t b = 0; b < rowBytes; ++b) {
            dst[2 * b] = src[b] >> 4;
            dst[2 * b + 1] = src[b] & 0x0F;
        }
    }
    return img;
}

QImage StretchNearest(const QImage& source, int width, int height) {
    // Nearest-neighbour scaling: target column x reads source column x * srcWidth / width,
    // truncated, so stretching 3 columns to 7 picks 0, 0, 0, 1, 1, 2, 2. The products are computed
    // in long long so that large sizes cannot overflow int.
    if (source.isNull() || width <= 0 || height <= 0) return {};
    // Converting to RGB32 lets every scan line be read as QRgb words, whatever the source format
    // or palette.
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    QImage out(width, height, QImage::Format_RGB32);
    std::vector<int> colOf(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        colOf[x] = static_cast<int>(static_cast<long long>(x) * src.width() / width);
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>(static_cast<long long>(y) * src.height() / height);
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) o[x] = in[colOf[x]];
    }
    return out;
}

bool DrawFramedImage(QPainter& painter, CMagImage& image, const QRect& client) {
    if (image.Grid.empty()) return false;
    const QTransform t = MapTransform(client, 1.0);
    const QImage bitmap = ClassBitmap(image);
    if (bitmap.isNull()) return false;
    const double yScale = client.height() / kMapWindowHeight;
    const int base = FontBase(painter.device());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    // The label size is rounded to whole units before it is scaled by yScale: base 10 gives 2.9 *
    // 10 + 0.5 = 29.5, truncated to 29, times yScale.
    painter.setFont(CellFont("Arial", static_cast<int>(kLabelFont * base + 0.5) * yScale, false));
    // ImageRect records where the image sits, in logical frame units.
    image.ImageRect[0] = 0;
    image.ImageRect[1] = 0;
    image.ImageRect[2] = kImageRight;
    image.ImageRect[3] = kImageTop;
    const QRect target = DeviceRect(t, 0, 0, kImageRight, kImageTop);
    // A zero-size target skips only the bitmap; the frame, bar and labels are still drawn.
    if (target.width() > 0 && target.height() > 0)
        painter.drawImage(target.topLeft(),
                          StretchNearest(bitmap, target.width(), target.height()));
    // Five points close the outline back at the origin.
    const QPointF frame[] = {t.map(QPointF(0, 0)), t.map(QPointF(0, kImageTop)),
                             t.map(QPointF(kImageRight, kImageTop)), t.map(QPointF(kImageRight, 0)),
                             t.map(QPointF(0, 0))};
    painter.drawPolyline(frame, 5);

    DrawColorBar(painter, t, image);
    DrawDegreeLabels(painter, t, image);

    painter.setFont(CellFont("Times New Roman", kTitleFont * base * yScale, false));
    DrawCenteredText(painter,
                     t.mapRect(QRectF(QPointF(0, kTitleBottom), QPointF(kTitleRight, kTitleTop))),
                     image.Title);
    painter.setFont(
        CellFont("Times New Roman", static_cast<int>(kLonTitleFont * base + 0.5) * yScale, false));
    DrawAnchoredText(painter, t.map(QPointF(420, -80)), "Longitude (Degree)", TextAnchor::TopLeft);
    painter.setFont(CellFont("Times New Roman", kLatTitleFont * base * yScale, false));
    DrawAnchoredText(painter, t.map(QPointF(-120, 380)), "Latitude (Degree) ", TextAnchor::TopLeft,
                     true);
    painter.restore();
    return true;
}

QSize BareImageSize(const CMagImage& image, int width, int height) {
    const BareRatios r =
        BareImageRatios(static_cast<double>(image.EastMax) - image.EastMin,
                        static_cast<double>(image.NorthMax) - image.NorthMin, width, height);
    // Rounded rather than truncated: 600 x (500 / 600) must give 500 rows, not 499 or 501.
    return {static_cast<int>(std::lround(width * r.Width)),
            static_cast<int>(std::lround(height * r.Height))};
}

bool DrawBareImage(QPainter& painter, CMagImage& image, const QRect& client) {
    if (image.Grid.empty()) return false;
    // The ratios come from the east and north spans against the client size. They are stored on
    // the image before the bitmap is built.
    const BareRatios r = BareImageRatios(static_cast<double>(image.EastMax) - image.EastMin,
                                         static_cast<double>(image.NorthMax) - image.NorthMin,
                                         client.width(), client.height());
    image.WidthRatio = r.Width;
    image.HeightRatio = r.Height;
    const QImage bitmap = ClassBitmap(image);
    if (bitmap.isNull()) return false;
    image.ImageRect[0] = 0;
    image.ImageRect[1] = 0;
    image.ImageRect[2] = static_cast<int>(kBareWindow);
    image.ImageRect[3] = static_cast<int>(kBareWindow);
    const QSize size = BareImageSize(image, client.width(), client.height());
    // When the rounded size is empty this returns true with nothing drawn, unlike the empty-grid
    // and null-bitmap cases, which return false.
    if (size.isEmpty()) return true;
    // Drawn at the client's top left corner, with no frame or labels.
    painter.drawImage(client.topLeft(), StretchNearest(bitmap, size.width(), size.height()));
    return true;
}

}  // namespace kv
