/*
 * Tests image drawing and picture export: DrawFramedImage and DrawBareImage colouring a CMagImage
 * grid by class, DibToImage's checks on bitmaps from BuildDib, the byte layout the BMP writer
 * produces, SavePlotImage in each format, and KML export with its PNG beside it. GridImage builds
 * a 64 x 64 grid with the default colour table; the drawing calls write layout back into the image
 * (ImageRect, WidthRatio, HeightRatio, IndexImage), which the tests read afterwards. The export
 * functions return an error string naming the path, empty on success.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "ViewFixtures.h"
#include "imaging/ColorTable.h"
#include "view/ImageDraw.h"
#include "view/PictureExport.h"
#include "view/PlotDraw.h"

namespace kv {
namespace {

// Cells along each side of the test grid.
constexpr int kRes = 64;

// A 64 x 64 grid over eastM x northM, blank everywhere except the cells given a value.
CMagImage GridImage(float eastM, float northM, float fill) {
    CMagImage img;
    // Grid is indexed [row][column]; row 0 is the southernmost row when drawn.
    img.Grid.assign(kRes, std::vector<float>(kRes, fill));
    img.EastMax = eastM;
    img.NorthMax = northM;
    // A table over 0..120: in these tests a value of 5 falls in class 0 (dark blue) and 115 in the
    // top class (red).
    const ColorTable t = DefaultColorTable(0, 120);
    img.Colors = t.Colors;
    img.Levels = t.Levels;
    img.Title = "Total Field";
    img.Unit = "     (nT)";
    img.LatMin = -33.5;
    img.LatMax = -33.4;
    img.LonMin = 151.0;
    img.LonMax = 151.1;
    return img;
}

TEST(FramedImage, BlankCellsWhiteAndClassColoursInPlace) {
    CMagImage image = GridImage(640, 320, CMagImage::BlankValue);
    // BlankValue cells must stay white; only these two cells carry a class.
    image.Grid[0][0] = 115;       // south-west cell: top class, red
    image.Grid[kRes - 1][0] = 5;  // north-west cell: class 0
    // In a 1200 x 1300 client a logical unit is a pixel: the image spans x 150..1000 and
    // y 170..1170 (north at the top).
    QImage pic = test::WhiteImage(1200, 1300);
    QPainter painter(&pic);
    ASSERT_TRUE(DrawFramedImage(painter, image, QRect(0, 0, 1200, 1300)));
    painter.end();
    // One logical unit is a pixel here, so a cell is 850/64 wide and 1000/64 tall; cell(row, col)
    // samples the centre of a cell, rows counted up from y 1170, so cell(0, 0) is pixel (156,
    // 1162).
    const double cellW = 850.0 / kRes, cellH = 1000.0 / kRes;
    auto cell = [&](int row, int col) {
        return test::At(pic, static_cast<int>(150 + (col + 0.5) * cellW),
                        static_cast<int>(1170 - (row + 0.5) * cellH));
    };
    EXPECT_EQ(cell(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(cell(kRes - 1, 0), QColor(0, 0, 153));
    EXPECT_EQ(cell(30, 30), QColor(255, 255, 255));
    // The colour bar: class 0 at the top (x 870..950, y 830..890 logical).
    EXPECT_EQ(test::At(pic, 150 + 910, 1170 - 860), QColor(0, 0, 153));
    // The class boxes are 60 units tall: class 11, red, lies 660 units below class 0.
    EXPECT_EQ(test::At(pic, 150 + 910, 1170 - (860 - 60 * 11)), QColor(255, 0, 0));
    // ImageRect holds the drawn width and height in logical units.
    EXPECT_EQ(image.ImageRect[2], 850);
    EXPECT_EQ(image.ImageRect[3], 1000);
    // Drawing also builds the index image, one entry per grid row.
    EXPECT_EQ(image.IndexImage.size(), static_cast<std::size_t>(kRes));
}

TEST(FramedImage, EmptyGridDrawsNothing) {
    // A default image has an empty grid: both drawers return false and leave the picture blank.
    CMagImage image;
    QImage pic = test::WhiteImage(300, 300);
    QPainter painter(&pic);
    EXPECT_FALSE(DrawFramedImage(painter, image, QRect(0, 0, 300, 300)));
    EXPECT_FALSE(DrawBareImage(painter, image, QRect(0, 0, 300, 300)));
    painter.end();
    EXPECT_TRUE(test::InkBox(pic).isNull());
}

TEST(BareImage, FillsTheAspectTrueCorner) {
    const struct {
        float east, north;
        QSize client;
        // The filled box keeps the east-to-north aspect and sits in the top-left corner: 100 x 50
        // in 1000 x 600 is limited by the width to 1000 x 500; 50 x 100 is limited by the height
        // to 300 x 600.
        QRect filled;
    } cases[] = {
        {100, 50, QSize(1000, 600), QRect(0, 0, 1000, 500)},
        {50, 100, QSize(1000, 600), QRect(0, 0, 300, 600)},
        {100, 100, QSize(700, 700), QRect(0, 0, 700, 700)},
    };
    for (const auto& c : cases) {
        CMagImage image = GridImage(c.east, c.north, 60);
        QImage pic = test::WhiteImage(c.client.width(), c.client.height());
        QPainter painter(&pic);
        ASSERT_TRUE(DrawBareImage(painter, image, QRect(QPoint(0, 0), c.client)));
        painter.end();
        EXPECT_EQ(test::InkBox(pic), c.filled) << c.east << "x" << c.north;
    }
    CMagImage image = GridImage(100, 50, 60);
    QImage pic = test::WhiteImage(1000, 600);
    QPainter painter(&pic);
    DrawBareImage(painter, image, QRect(0, 0, 1000, 600));
    // The ratios compare the filled box with the client: 1000 / 1000 across and 500 / 600 down.
    EXPECT_DOUBLE_EQ(image.WidthRatio, 1.0);
    EXPECT_NEAR(image.HeightRatio, 500.0 / 600.0, 1e-12);
}

TEST(BareImage, NorthIsUp) {
    CMagImage image = GridImage(100, 100, 5);
    // The last grid row is the northernmost, so its red must appear at the top edge and class 0's
    // blue at the bottom.
    for (auto& v : image.Grid[kRes - 1]) v = 115;  // northernmost row red
    QImage pic = test::WhiteImage(640, 640);
    QPainter painter(&pic);
    ASSERT_TRUE(DrawBareImage(painter, image, QRect(0, 0, 640, 640)));
    painter.end();
    EXPECT_EQ(test::At(pic, 320, 2), QColor(255, 0, 0));
    EXPECT_EQ(test::At(pic, 320, 637), QColor(0, 0, 153));
}

TEST(DibToImage, RejectsMalformedBitmaps) {
    // Empty data and 40 zero bytes are refused.
    EXPECT_TRUE(DibToImage({}).isNull());
    std::vector<std::uint8_t> shortDib(40, 0);
    EXPECT_TRUE(DibToImage(shortDib).isNull());
    CMagImage image = GridImage(10, 10, 5);
    // BuildDib needs the index image, so it is built first.
    image.IndexImage = BuildIndexImage(image);
    std::vector<std::uint8_t> dib = BuildDib(image);
    EXPECT_FALSE(DibToImage(dib).isNull());
    // Dropping one byte makes the pixel data shorter than the header calls for, which DibToImage
    // must refuse.
    dib.resize(dib.size() - 1);  // one pixel byte missing
    EXPECT_TRUE(DibToImage(dib).isNull());
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian 32-bit read; the top byte is widened before the 24-bit shift so a value of 128 or
// more does not overflow int.
std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST(Bmp, HeaderFieldsAndTopDownRows) {
    QTemporaryDir dir;
    const struct {
        QImage::Format format;
        int bits;
        std::uint32_t rowBytes;
    } cases[] = {{QImage::Format_RGB32, 32, 12}, {QImage::Format_RGB888, 24, 12}};
    for (const auto& c : cases) {
        QImage img(3, 2, c.format);
        img.fill(Qt::white);
        img.setPixel(0, 0, qRgb(10, 20, 30));  // top-left
        img.setPixel(2, 1, qRgb(40, 50, 60));  // bottom-right
        const std::string path = dir.filePath("p.bmp").toStdString();
        ASSERT_EQ(WriteBmp(path, img), "");
        const auto b = ReadAll(path);
        const std::uint32_t pixelBytes = 2 * c.rowBytes;
        // 54 header bytes, then two rows: 78 bytes in both cases.
        ASSERT_EQ(b.size(), 54 + pixelBytes);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(U32(b, 2), 54 + pixelBytes);
        EXPECT_EQ(U32(b, 6), 0u);
        // Pixel data starts right after the 14-byte file header and the 40-byte info header.
        EXPECT_EQ(U32(b, 10), 54u);
        EXPECT_EQ(U32(b, 14), 40u);
        EXPECT_EQ(U32(b, 18), 3u);
        // A height of -2 stores the rows top-down.
        EXPECT_EQ(static_cast<std::int32_t>(U32(b, 22)), -2);
        EXPECT_EQ(b[26] | (b[27] << 8), 1);
        EXPECT_EQ(b[28] | (b[29] << 8), c.bits);
        // Compression, image size, resolution and colour counts are all left zero.
        for (std::size_t i = 30; i < 54; ++i) EXPECT_EQ(b[i], 0) << "byte " << i;
        // First stored row is the top row: blue, green, red of the top-left pixel.
        EXPECT_EQ(b[54], 30);
        EXPECT_EQ(b[55], 20);
        EXPECT_EQ(b[56], 10);
        // The bottom-right pixel is the third pixel of the second row; its bytes are blue, green,
        // red, so the first is 60 and the third 40.
        const std::size_t last = 54 + c.rowBytes + 2 * (c.bits / 8);
        EXPECT_EQ(b[last], 60);
        EXPECT_EQ(b[last + 2], 40);
        // Qt reads it back the same way up.
        const QImage back(QString::fromStdString(path));
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.pixel(0, 0), qRgb(10, 20, 30));
        EXPECT_EQ(back.pixel(2, 1), qRgb(40, 50, 60));
    }
}

TEST(Bmp, UnsupportedDepthAndUnwritablePathAreReported) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("mono.bmp").toStdString();
    // A one-bit image is refused with an error naming the path, and no file is left behind.
    QImage mono(4, 4, QImage::Format_Mono);
    const std::string error = WriteBmp(path, mono);
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    QImage ok(4, 4, QImage::Format_RGB32);
    // A missing folder also yields an error naming the path.
    const std::string bad = dir.filePath("no/such/folder/x.bmp").toStdString();
    EXPECT_NE(WriteBmp(bad, ok).find(bad), std::string::npos);
}

TEST(SavePlotImage, WritesEachFormatAtTheClientSize) {
    QTemporaryDir dir;
    CKelvorateDoc doc;
    // With no plot type set, the picture is a map of these lines.
    test::EastLines(doc.Survey, 3, 100, 30, 5);
    PlotViews views;
    const struct {
        PictureFormat format;
        const char* name;
    } cases[] = {{PictureFormat::Png, "m.png"},
                 {PictureFormat::Jpeg, "m.jpg"},
                 {PictureFormat::Bmp, "m.bmp"}};
    for (const auto& c : cases) {
        const std::string path = dir.filePath(c.name).toStdString();
        ASSERT_EQ(SavePlotImage(doc, views, QSize(640, 480), path, c.format, 1.0, 1.0), "");
        const QImage back(QString::fromStdString(path));
        ASSERT_FALSE(back.isNull()) << c.name;
        EXPECT_EQ(back.size(), QSize(640, 480)) << c.name;
        // The map frame's bottom-left corner is there in every format.
        EXPECT_LT(qGray(back.pixel(80, 432)), 64) << c.name;
    }
    const std::string bad = dir.filePath("missing/x.png").toStdString();
    EXPECT_NE(SavePlotImage(doc, views, QSize(64, 48), bad, PictureFormat::Png, 1, 1).find(bad),
              std::string::npos);
}

TEST(KmlPicture, AspectTruePngAndOverlayBesideIt) {
    QTemporaryDir dir;
    CKelvorateDoc doc;
    test::EastLines(doc.Survey, 3, 100, 25, 1);  // about 100 m east by 50 m north
    doc.Survey.PlotType = kFieldImage;
    PlotViews views;
    const std::string kml = dir.filePath("survey.kml").toStdString();
    // The PNG goes beside the KML with the same stem; the image built for it is kept in
    // doc.Images[0].
    ASSERT_EQ(ExportKmlPicture(doc, views, QSize(1000, 600), kml), "");
    const CMagImage& image = doc.Images[0];
    EXPECT_FALSE(image.BareImage);
    const QImage png(dir.filePath("survey.png"));
    ASSERT_FALSE(png.isNull());
    const double rE = image.EastMax - image.EastMin, rN = image.NorthMax - image.NorthMin;
    // The PNG has the bare-image size for the client: limited by the width at 1000, with a height
    // of 1000 times the north-to-east ratio, about 500.
    EXPECT_EQ(png.size(), BareImageSize(image, 1000, 600));
    EXPECT_EQ(png.width(), 1000);
    EXPECT_NEAR(png.height(), 1000.0 * rN / rE, 1.0);
    // HeightRatio relates the PNG height to the 600-pixel client height, within one pixel.
    EXPECT_NEAR(image.HeightRatio, png.height() / 600.0, 1.0 / 600);
    const auto text = ReadAll(kml);
    const std::string s(text.begin(), text.end());
    // The KML refers to the PNG by file name and uses the stem as its name.
    EXPECT_NE(s.find("<href>survey.png</href>"), std::string::npos);
    EXPECT_NE(s.find("<name>survey</name>"), std::string::npos);
}

TEST(KmlPicture, OnlyImagePlotsExport) {
    QTemporaryDir dir;
    CKelvorateDoc doc;
    test::EastLines(doc.Survey, 2, 50, 10, 1);
    // A location map is not an image plot: export fails and writes no PNG.
    doc.Survey.PlotType = kCurrentAcqMap;
    PlotViews views;
    const std::string kml = dir.filePath("a.kml").toStdString();
    EXPECT_NE(ExportKmlPicture(doc, views, QSize(400, 300), kml), "");
    EXPECT_FALSE(QFile::exists(dir.filePath("a.png")));
}

}  // namespace
}  // namespace kv
