// Picture files of what the view draws: PNG and JPEG through Qt's image writers, BMP written
// here (uncompressed, 24 or 32 bits, rows top-down), and the PNG of a KML ground overlay.
#pragma once

#include <QImage>
#include <QSize>
#include <string>

#include "imaging/MagImage.h"

namespace kv {

class CKelvorateDoc;
struct PlotViews;

enum class PictureFormat { Png, Jpeg, Bmp };

constexpr int kJpegQuality = 100;

// Renders the current plot laid out for a client area of clientSize pixels into a white picture
// of round(W x widthFraction) by round(H x heightFraction) pixels and writes it to path.
// Returns an error text naming the file, empty on success.
std::string SavePlotImage(CKelvorateDoc& doc, PlotViews& views, const QSize& clientSize,
                          const std::string& path, PictureFormat format, double widthFraction,
                          double heightFraction);

// The rendering step alone: the picture SavePlotImage would write.
QImage RenderPlot(CKelvorateDoc& doc, PlotViews& views, const QSize& clientSize,
                  double widthFraction, double heightFraction);

// Uncompressed BMP of a 24-bit (RGB888) or 32-bit (RGB32/ARGB32) picture with a negative
// height (rows stored top-down). Other depths write nothing. Error text naming the file.
std::string WriteBmp(const std::string& path, const QImage& picture);

// The KML export of the current image plot: grids the image afresh for bare drawing, writes the
// aspect-true PNG beside kmlPath (KmlPicturePath) and the KML ground overlay, then clears the
// bare flag again. Error text naming the file or the reason, empty on success.
// The gridding reports to progress, which may cancel it (nothing is written then).
std::string ExportKmlPicture(CKelvorateDoc& doc, PlotViews& views, const QSize& clientSize,
                             const std::string& kmlPath, const ProgressFn& progress = {});

}  // namespace kv
