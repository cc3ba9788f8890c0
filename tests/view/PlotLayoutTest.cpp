// The layout step and the painting that computes nothing: a laid-out plot paints the same
// picture as the one-step drawing, a stale image is not gridded by painting, and repainting the
// squares of edited readings gives the same pixels as a full repaint.
#include <gtest/gtest.h>

#include "ViewFixtures.h"
#include "view/LocationMap.h"
#include "view/MapGeometry.h"
#include "view/PlotDraw.h"

namespace kv {
namespace {

// Checks that LayoutPlot followed by PaintPlot reproduces what DrawPlot draws. Painted paints
// already laid-out views onto a fresh white 640 x 480 image, so LayoutPlot must run on the same
// document before it is called. Each test changes the document between paints: the plot type, the
// image's grid, or the validity of readings. It then compares whole images pixel for pixel.
QImage Painted(CKelvorateDoc& doc, PlotViews& views) {
    QImage img = test::WhiteImage(640, 480);
    QPainter painter(&img);
    PaintPlot(painter, doc, views);
    return img;
}

// Starts from empty PlotViews, so DrawPlot both lays out and paints; its image is the reference
// the laid-out paint must equal.
QImage DrawnInOneStep(CKelvorateDoc& doc) {
    QImage img = test::WhiteImage(640, 480);
    QPainter painter(&img);
    PlotViews views;
    DrawPlot(painter, doc, QRect(0, 0, 640, 480), views);
    return img;
}

TEST(PlotLayout, LaidOutPlotsPaintAsTheOneStepDrawing) {
    CKelvorateDoc doc;
    test::EastLines(doc.Survey, 3, 100, 20, 2);
    for (const int type : {0, 1, 2, 3}) {
        doc.Survey.PlotType = type;
        PlotViews views;
        ASSERT_TRUE(LayoutPlot(doc, QRect(0, 0, 640, 480), views)) << type;
        EXPECT_EQ(Painted(doc, views), DrawnInOneStep(doc)) << "plot type " << type;
        // Picks a type other than the laid-out one: type 0 becomes 1, every other type becomes 0.
        doc.Survey.PlotType = type == 0 ? 1 : 0;
        EXPECT_EQ(Painted(doc, views), test::WhiteImage(640, 480))
            << "a plot type that was not laid out paints nothing";
    }
}

TEST(PlotLayout, StaleImagesAreGriddedOnlyByTheExplicitStep) {
    CKelvorateDoc doc;
    test::EastLines(doc.Survey, 3, 100, 20, 2);
    doc.Survey.PlotType = 4;
    PlotViews views;
    ASSERT_TRUE(LayoutPlot(doc, QRect(0, 0, 640, 480), views));
    // Layout alone leaves the image of this plot type stale, so the white paint below shows
    // painting does not grid it.
    ASSERT_TRUE(ImageIsStale(doc));
    EXPECT_EQ(Painted(doc, views), test::WhiteImage(640, 480));
    EXPECT_TRUE(doc.Images[0].Grid.empty()) << "painting grids nothing";
    int reports = 0;
    // The progress callback counts its calls and always returns true.
    ASSERT_TRUE(GridImageIfStale(doc, [&](double) { return ++reports > 0; }));
    EXPECT_GT(reports, 0);
    EXPECT_FALSE(ImageIsStale(doc));
    EXPECT_NE(Painted(doc, views), test::WhiteImage(640, 480));
    doc.Survey.Lines.clear();
    EXPECT_FALSE(ImageIsStale(doc)) << "without lines there is nothing to grid";
}

TEST(PlotLayout, RepaintedSquaresMatchAFullRepaint) {
    CKelvorateDoc doc;
    CMagAcq& acq = test::AddAcq(doc.Survey, "Diagonal");
    for (int i = 0; i < 20; ++i) acq.Records.push_back(test::Reading(10.0 * i, 10.0 * i, i, true));
    PlotViews views;
    ASSERT_TRUE(LayoutPlot(doc, QRect(0, 0, 640, 480), views));
    QImage patched = Painted(doc, views);
    // The readings change after the paint, so the patched image shows the old squares until the
    // three are repainted.
    for (int i : {3, 4, 5}) acq.Records[static_cast<std::size_t>(i)].MagValid = false;
    QPainter painter(&patched);
    const QRect touched = PaintReadingSquares(painter, acq, doc.MapView, {3, 4, 5});
    painter.end();
    EXPECT_EQ(patched, Painted(doc, views));
    const QPointF p4 = ReadingPixel(doc.MapView, acq.Records[4].LocalX, acq.Records[4].LocalY);
    EXPECT_TRUE(touched.contains(p4.toPoint()));
    // Twenty readings 10 m apart along the diagonal span far wider than 200 px, so a narrow box
    // means only readings 3 to 5 were repainted.
    EXPECT_LT(touched.width(), 200) << "only the three squares";
}

}  // namespace
}  // namespace kv
