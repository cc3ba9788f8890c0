/*
 * Renders the current plot into an off-screen QImage and writes it as PNG, JPEG or a BMP built
 * byte by byte, and produces the picture of the KML export. RenderPlot paints through DrawPlot
 * into a white RGB32 image. SavePlotImage refuses project files, encodes in memory and writes
 * through WriteFileAtomically. WriteBmp builds a 14-byte file header and a 40-byte info header in
 * little-endian order before the padded rows. ExportKmlPicture sets the image's bare flag, regrids
 * it, saves the PNG at ratios matching the ground extent, writes the KML and then clears the flag
 * whichever way it ended.
 */
#include "view/PictureExport.h"

#include <QBuffer>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/SafeFile.h"
#include "document/KelvorateDoc.h"
#include "export/KmlExport.h"
#include "imaging/ColorTable.h"
#include "view/PlotDraw.h"

namespace kv {

namespace {

// These are the sizes of the BMP file header and the info header, so the pixel data starts right
// after both, at byte 54.
constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint16_t kBmpMagic = 0x4D42;  // "BM"

// The low byte is stored first, as BMP stores every multi-byte field.
void PutU16(std::vector<char>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
void PutU32(std::vector<char>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The product size x fraction is rounded to whole pixels, for example 800 x 0.5 = 400. A zero,
// negative, NaN or infinite product gives 0, which RenderPlot turns into a null picture.
int Scaled(int size, double fraction) {
    const double v = size * fraction;
    return v > 0 && std::isfinite(v) ? static_cast<int>(std::lround(v)) : 0;
}

// Pixel rows in BMP order (blue, green, red[, unused]) padded to whole 32-bit words.
std::vector<char> BmpPixels(const QImage& img, int bits) {
    const int w = img.width();
    // Rows are padded to a multiple of 4 bytes. A 24-bit row of 3 pixels is 72 bits, and (72 + 31)
    // / 32 = 3 words = 12 bytes, of which 9 hold pixels and 3 stay 0.
    const std::size_t stride = ((static_cast<std::size_t>(bits) * w + 31) / 32) * 4;
    std::vector<char> px(stride * img.height(), 0);
    for (int y = 0; y < img.height(); ++y) {
        const uchar* in = img.constScanLine(y);
        char* out = px.data() + stride * y;
        for (int x = 0; x < w; ++x) {
            if (bits == 32) {
                const QRgb c = reinterpret_cast<const QRgb*>(in)[x];
                out[4 * x] = static_cast<char>(qBlue(c));
                out[4 * x + 1] = static_cast<char>(qGreen(c));
                out[4 * x + 2] = static_cast<char>(qRed(c));
                out[4 * x + 3] = 0;  // the fourth byte of a 32-bit row is unused
            } else {
                // An RGB888 scanline holds red, green, blue per pixel, so the bytes are swapped
                // into BMP's blue, green, red.
                out[3 * x] = static_cast<char>(in[3 * x + 2]);
                out[3 * x + 1] = static_cast<char>(in[3 * x + 1]);
                out[3 * x + 2] = static_cast<char>(in[3 * x]);
            }
        }
    }
    return px;
}

}  // namespace

std::string WriteBmp(const std::string& path, const QImage& picture) {
    int bits = 0;
    QImage img;
    switch (picture.format()) {
        case QImage::Format_RGB888:
            bits = 24;
            img = picture;
            break;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
            bits = 32;
            img = picture;
            break;
        case QImage::Format_ARGB32_Premultiplied:
            bits = 32;
            // On premultiplied data qRed and the other channel reads give premultiplied values, so
            // the image is converted to straight ARGB32 before its channels are written.
            img = picture.convertToFormat(QImage::Format_ARGB32);
            break;
        default:
            return "The picture for \"" + path + "\" has " + std::to_string(picture.depth()) +
                   " bits per pixel; only 24 and 32 can be written as BMP.";
    }
    // A failed conversion yields a null image. A null input has an invalid format and is turned
    // away by the switch above.
    if (img.isNull()) return "There is no picture to write to \"" + path + "\".";
    const std::vector<char> pixels = BmpPixels(img, bits);
    std::vector<char> fileHeader(kFileHeaderBytes, 0), info(kInfoHeaderBytes, 0);
    PutU16(fileHeader, 0, kBmpMagic);
    // The file size field counts both headers plus the padded pixel bytes, cast to 32 bits.
    PutU32(fileHeader, 2,
           static_cast<std::uint32_t>(pixels.size() + kFileHeaderBytes + kInfoHeaderBytes));
    PutU32(fileHeader, 10, kFileHeaderBytes + kInfoHeaderBytes);
    PutU32(info, 0, kInfoHeaderBytes);
    PutU32(info, 4, static_cast<std::uint32_t>(img.width()));
    // A negative height marks the rows as stored top-down, which is the order BmpPixels emits them
    // in, so no row is flipped.
    PutU32(info, 8, static_cast<std::uint32_t>(-static_cast<std::int32_t>(img.height())));
    // The info header holds one colour plane. Compression and the remaining fields stay 0, which
    // means uncompressed rows with no palette.
    PutU16(info, 12, 1);
    PutU16(info, 14, static_cast<std::uint16_t>(bits));
    // The file header, info header and pixels are written in that order. The callback returns an
    // empty string, the same no-error convention every function here uses.
    return WriteFileAtomically(path, [&](AtomicFileOutput& out) {
        out.Write(fileHeader.data(), fileHeader.size());
        out.Write(info.data(), info.size());
        out.Write(pixels.data(), pixels.size());
        return std::string();
    });
}

QImage RenderPlot(CKelvorateDoc& doc, PlotViews& views, const QSize& clientSize,
                  double widthFraction, double heightFraction) {
    const int w = Scaled(clientSize.width(), widthFraction);
    const int h = Scaled(clientSize.height(), heightFraction);
    // A zero width or height yields a null QImage, which SavePlotImage reports as an empty
    // picture.
    if (w <= 0 || h <= 0) return {};
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    // Layout follows clientSize, not the picture's size. With a fraction below 1, whatever is
    // drawn beyond the w x h picture is clipped, so the picture keeps only the top-left part of
    // the drawing instead of scaling it.
    DrawPlot(painter, doc, QRect(QPoint(0, 0), clientSize), views);
    painter.end();
    return img;
}

std::string SavePlotImage(CKelvorateDoc& doc, PlotViews& views, const QSize& clientSize,
                          const std::string& path, PictureFormat format, double widthFraction,
                          double heightFraction) {
    // The check runs before anything is rendered, so a refused path creates no file.
    if (std::string refused = doc.RefuseOverwritingProject(path); !refused.empty()) return refused;
    const QImage img = RenderPlot(doc, views, clientSize, widthFraction, heightFraction);
    if (img.isNull()) return "The picture for \"" + path + "\" would be empty.";
    // BMP bypasses Qt's image writers and uses WriteBmp.
    if (format == PictureFormat::Bmp) return WriteBmp(path, img);
    // Encoded in memory first, so that a picture that cannot be encoded leaves no file either.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    const bool ok = format == PictureFormat::Png ? img.save(&buffer, "PNG")
                                                 : img.save(&buffer, "JPEG", kJpegQuality);
    if (!ok) return "Cannot encode the picture for \"" + path + "\".";
    return WriteFileAtomically(path, [&](AtomicFileOutput& out) {
        out.Write(encoded.constData(), static_cast<std::size_t>(encoded.size()));
        return std::string();
    });
}

std::string ExportKmlPicture(CKelvorateDoc& doc, PlotViews& views, const QSize& clientSize,
                             const std::string& kmlPath, const ProgressFn& progress) {
    const int type = doc.Survey.PlotType;
    // A negative index means the current plot type is not an image plot.
    const int index = ImageIndexOfPlotType(type);
    if (!doc.HasAcquisitions() || index < 0)
        return "Only an image plot can be exported to \"" + kmlPath + "\".";
    CMagImage& image = doc.Images[static_cast<std::size_t>(index)];
    const std::string pngPath = KmlPicturePath(kmlPath);
    // Both the KML and its PNG are checked before anything is gridded or written, so a refusal of
    // either leaves both untouched.
    for (const std::string& file : {kmlPath, pngPath})
        if (std::string refused = doc.RefuseOverwritingProject(file); !refused.empty())
            return refused;

    // The bare flag switches PaintImage to DrawBareImage for the PNG render that follows.
    image.BareImage = true;
    image.Refresh();
    std::string error;
    if (!image.Prepare(doc.Survey, type, doc.Profile.ResampleSpace, doc.UpwardHeight,
                       doc.DownwardHeight, progress)) {
        error =
            "The image for \"" + kmlPath + "\" cannot be gridded: the survey has no line points.";
    } else {
        // The ratios come from the image's east and north extents against the client size. They
        // are stored on the image and also passed as SavePlotImage's fractions, so the PNG's
        // aspect follows the ground extent.
        const BareRatios r = BareImageRatios(static_cast<double>(image.EastMax) - image.EastMin,
                                             static_cast<double>(image.NorthMax) - image.NorthMin,
                                             clientSize.width(), clientSize.height());
        image.WidthRatio = r.Width;
        image.HeightRatio = r.Height;
        error =
            SavePlotImage(doc, views, clientSize, pngPath, PictureFormat::Png, r.Width, r.Height);
        // The overlay box is the image's latitude and longitude extent. WriteKml runs only after
        // the PNG was saved, so a failed PNG leaves no KML.
        const LatLonBox box{image.LatMax, image.LatMin, image.LonMax, image.LonMin};
        if (error.empty()) error = WriteKml(kmlPath, pngPath, box);
    }
    // The flag is cleared on every path past the early returns, so later interactive drawing
    // frames the image again.
    image.BareImage = false;
    return error;
}

}  // namespace kv
