/*
 * Tests the location map and its helpers: DrawPlot of the map types into white pictures checked
 * pixel by pixel, the geometry of the visible window and of pixel positions, the cache of local
 * east/north positions, and picking readings by band or pixel rectangle. Drawing stores the map's
 * extent and client size in doc.MapView, which ReadingPixel and ReadingsInPixelRect then read, so
 * each test draws before it computes an expected pixel. Enabled readings are drawn as blue 5 x 5
 * squares, disabled ones as grey squares unless Hide is set, with a black frame and ticks around
 * them.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "ViewFixtures.h"
#include "common/CpuFeatures.h"
#include "view/LocalXYCache.h"
#include "view/LocationMap.h"
#include "view/MapGeometry.h"
#include "view/MapSelection.h"
#include "view/PlotDraw.h"
#include "view/ReadingSquares.h"

namespace kv {
namespace {

using test::At;

// The drawing colours of enabled readings, disabled readings and the grid's dotted lines, the
// frame, and the blank background.
const QColor kBlue(0, 0, 255), kGrey(192, 192, 192), kBlack(0, 0, 0), kWhite(255, 255, 255);

// A current acquisition of three enabled readings spread over 200 m x 100 m, plus disabled ones.
void MapDoc(CKelvorateDoc& doc, bool withDisabled) {
    CMagAcq& acq = test::AddAcq(doc.Survey, "Flight 1");
    // Readings 0 and 1 are the south-west and north-east corners, reading 2 lies midway; the
    // optional fourth is disabled.
    acq.Records.push_back(test::Reading(0, 0, 0, true));
    acq.Records.push_back(test::Reading(200, 100, 1, true));
    acq.Records.push_back(test::Reading(100, 50, 2, true));
    if (withDisabled) acq.Records.push_back(test::Reading(50, 80, 3, false));
}

QImage DrawMapImage(CKelvorateDoc& doc, PlotViews& views, int w, int h) {
    QImage img = test::WhiteImage(w, h);
    QPainter p(&img);
    // Every picture these tests draw must report that something was drawn.
    EXPECT_TRUE(DrawPlot(p, doc, QRect(0, 0, w, h), views));
    p.end();
    return img;
}

QPoint PixelOfRecord(const CKelvorateDoc& doc, const CMagRecord& r) {
    // ReadingPixel works from the MapView state of the last draw; rounding to the nearest pixel
    // gives the centre of the drawn square.
    const QPointF p = ReadingPixel(doc.MapView, r.LocalX, r.LocalY);
    return {static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
}

bool SquareOf(const QImage& img, QPoint c, const QColor& color) {
    // True only when the whole 5 x 5 square centred on c has the colour.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (At(img, c.x() + dx, c.y() + dy) != color) return false;
    return true;
}

// Enough readings to be drawn on every core, enabled and disabled ones interleaved: every square
// lands where stamping the readings one by one would put it.
TEST(LocationMap, ManyReadingsDrawAsStampedOneByOne) {
    CKelvorateDoc doc;
    CMagAcq& acq = test::AddAcq(doc.Survey, "Flight 1");
    constexpr int kReadings = 300000;
    // A fixed seed makes the scattered positions repeat on every run; every seventh reading is
    // disabled.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> east(0.0, 4000.0), north(0.0, 3000.0);
    for (int i = 0; i < kReadings; ++i)
        acq.Records.push_back(test::Reading(east(random), north(random), i, i % 7 != 0));
    PlotViews views;
    const int w = 900, h = 700;
    const QImage img = DrawMapImage(doc, views, w, h);
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(w) * h, 0);  // 1 blue, 2 grey
    // Enabled readings are stamped first and disabled ones after, so where squares overlap grey
    // wins, as in the drawn map.
    for (const int pass : {1, 2}) {
        for (const CMagRecord& r : acq.Records) {
            if (r.MagValid != (pass == 1)) continue;
            const QPoint c = PixelOfRecord(doc, r);
            for (int y = c.y() - 2; y <= c.y() + 2; ++y)
                for (int x = c.x() - 2; x <= c.x() + 2; ++x)
                    if (x >= 0 && y >= 0 && x < w && y < h)
                        expected[static_cast<std::size_t>(y) * w + x] =
                            static_cast<std::uint8_t>(pass);
        }
    }
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QColor c = At(img, x, y);
            if (c == kBlack) continue;  // the frame and ticks
            const std::uint8_t e = expected[static_cast<std::size_t>(y) * w + x];
            // The grid's dotted lines share the disabled grey; only readings are blue.
            if ((e == 1 && c != kBlue) || (e == 2 && c != kGrey) || (e != 1 && c == kBlue)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

// The placing built for AVX2 takes four readings at once and skips a reading whose pixel the one
// before it marked. A reading off the picture to the right, followed by one a row lower near the
// left edge, is where a careless row-major index of the first equals the second's: both builds
// must draw the second's square all the same.
TEST(LocationMap, BothBuildsDrawTheSameSquares) {
    CKelvorateDoc doc;
    CMagAcq& acq = test::AddAcq(doc.Survey, "Flight 1");
    const CMagRecord corners[] = {test::Reading(0, 0, 0, true), test::Reading(4000, 3000, 1, true)};
    std::mt19937 random(9);
    std::uniform_real_distribution<double> east(0.0, 4000.0), north(0.0, 3000.0);
    for (const CMagRecord& c : corners) acq.Records.push_back(c);
    for (int i = 0; i < 60000; ++i)
        acq.Records.push_back(test::Reading(east(random), north(random), i, true));
    // Zoom 0.5 shows only the middle of the extent, so most readings are placed off the picture.
    doc.MapView.Zoom = 0.5;  // the middle of the extent: most readings fall off the picture
    const int w = 900, h = 700, half = 2;
    PlotViews views;
    DrawMapImage(doc, views, w, h);
    // Pixels relative to the marked area: the picture widened by half a square on each side.
    const int across = w + 2 * half, down = h + 2 * half;
    // Holds, for each pixel of the widened area, the last reading placed there, or -1.
    std::vector<int> atPixel(static_cast<std::size_t>(across) * down, -1);
    std::vector<QPoint> pixels;
    for (const CMagRecord& r : acq.Records) {
        const QPoint p = PixelOfRecord(doc, r) + QPoint(half, half);
        pixels.push_back(p);
        if (p.x() >= 0 && p.y() >= 0 && p.x() < across && p.y() < down)
            atPixel[static_cast<std::size_t>(p.y()) * across + p.x()] =
                static_cast<int>(pixels.size() - 1);
    }
    std::vector<CMagRecord> pairs;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const QPoint a = pixels[i];
        // Keeps readings off the right of the widened area by less than one row's width, with a
        // row below still inside it.
        if (a.x() < across || a.x() >= 2 * across || a.y() < 0 || a.y() + 1 >= down) continue;
        // For such a reading, y * across + x equals (y + 1) * across + (x - across): the pixel one
        // row lower near the left edge, whose reading makes the pair.
        const int b = atPixel[static_cast<std::size_t>(a.y() + 1) * across + a.x() - across];
        if (b < 0) continue;
        pairs.push_back(acq.Records[i]);
        pairs.push_back(acq.Records[static_cast<std::size_t>(b)]);
    }
    // The scatter must yield enough such pairs for the check to mean anything.
    ASSERT_GT(pairs.size(), 100u);
    // Enough readings to be marked on every core, each pair side by side.
    acq.Records.clear();
    for (const CMagRecord& c : corners) acq.Records.push_back(c);
    // Repeating the pairs in order keeps each pair next to each other in the records.
    while (acq.Records.size() < 150000)
        for (const CMagRecord& r : pairs) acq.Records.push_back(r);
    QImage drawn[2];
    for (const bool avx2 : {false, true}) {
        // Avx2Allowed() returns a flag that can be assigned; each build draws into fresh views.
        Avx2Allowed() = avx2;
        PlotViews fresh;
        drawn[avx2] = DrawMapImage(doc, fresh, w, h);
    }
    // The flag is set back to true so later tests draw with the AVX2 placing allowed.
    Avx2Allowed() = true;
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) differing += drawn[0].pixel(x, y) != drawn[1].pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST(LocationMap, FrameCornersFollowTheClientShape) {
    for (const QSize size : {QSize(1200, 1300), QSize(1600, 1000), QSize(640, 900)}) {
        CKelvorateDoc doc;
        MapDoc(doc, false);
        PlotViews views;
        const QImage img = DrawMapImage(doc, views, size.width(), size.height());
        const int w = size.width(), h = size.height();
        // The frame's bottom-left corner is at 0.125 of the width and 0.9 of the height; its
        // top-right corner is 1000 logical units away, scaled by w / 1200 and h / 1300: for 1200 x
        // 1300 the corners are (150, 1170) and (1150, 170).
        const int x0 = static_cast<int>(0.125 * w), y0 = static_cast<int>(0.9 * h);
        const int x1 = static_cast<int>(std::lround(x0 + 1000.0 * w / 1200));
        const int y1 = static_cast<int>(std::lround(y0 - 1000.0 * h / 1300));
        EXPECT_EQ(At(img, x0, y0), kBlack) << w << "x" << h;
        EXPECT_EQ(At(img, x1, y1), kBlack) << w << "x" << h;
        EXPECT_NEAR(x1, 0.958 * w, 1.0);
        EXPECT_NEAR(y1, 0.131 * h, 1.0);
        // The frame's sides run between the corners; the middle of the left side is black.
        EXPECT_EQ(At(img, x0, (y0 + y1) / 2 + 7), kBlack);
        // PlotRect's third and fourth entries record the client size used for the last draw.
        EXPECT_EQ(doc.MapView.PlotRect[2], w);
        EXPECT_EQ(doc.MapView.PlotRect[3], h);
    }
}

TEST(LocationMap, EnabledReadingIsABlueFiveByFiveSquareAtItsPixel) {
    CKelvorateDoc doc;
    MapDoc(doc, false);
    PlotViews views;
    const QImage img = DrawMapImage(doc, views, 1600, 1000);
    for (const auto& r : doc.Survey.Current()->Records) {
        const QPoint c = PixelOfRecord(doc, r);
        EXPECT_TRUE(SquareOf(img, c, kBlue)) << c.x() << "," << c.y();
        // Three pixels from the centre is outside the square, so it is exactly 5 x 5.
        EXPECT_NE(At(img, c.x() + 3, c.y()), kBlue);
        EXPECT_NE(At(img, c.x(), c.y() - 3), kBlue);
    }
}

TEST(LocationMap, ExtentIsWidenedByThreePercent) {
    CKelvorateDoc doc;
    MapDoc(doc, false);
    PlotViews views;
    DrawMapImage(doc, views, 800, 600);
    const auto& recs = doc.Survey.Current()->Records;
    const double eastSpan = recs[1].LocalX - recs[0].LocalX;
    // The extent is the data range widened by 3 % of its span on each side, in local metres and in
    // latitude alike.
    EXPECT_NEAR(doc.MapView.EastMin, recs[0].LocalX - 0.03 * eastSpan, 1e-3);
    EXPECT_NEAR(doc.MapView.EastMax, recs[1].LocalX + 0.03 * eastSpan, 1e-3);
    const double latSpan = recs[1].Latitude - recs[0].Latitude;
    EXPECT_NEAR(doc.MapView.LatMin, recs[0].Latitude - 0.03 * latSpan, 1e-12);
}

TEST(LocationMap, HideDropsDisabledReadingsOnly) {
    struct Case {
        bool hide;
        bool greyShown;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        CKelvorateDoc doc;
        MapDoc(doc, true);
        doc.Hide = c.hide;
        PlotViews views;
        const QImage img = DrawMapImage(doc, views, 1600, 1000);
        const auto& recs = doc.Survey.Current()->Records;
        // With Hide the disabled reading's pixel stays white; without it a grey square is there,
        // and the enabled readings are blue either way.
        EXPECT_EQ(SquareOf(img, PixelOfRecord(doc, recs[3]), kGrey), c.greyShown) << c.hide;
        EXPECT_EQ(At(img, PixelOfRecord(doc, recs[3]).x(), PixelOfRecord(doc, recs[3]).y()),
                  c.greyShown ? kGrey : kWhite);
        EXPECT_TRUE(SquareOf(img, PixelOfRecord(doc, recs[0]), kBlue));
    }
}

TEST(LocationMap, LineSegmentIsYellowUnlessHidden) {
    for (const bool hide : {false, true}) {
        CKelvorateDoc doc;
        MapDoc(doc, false);
        // The test samples between the pixels of readings 0 and 1, where the line is drawn.
        test::AddLine(doc.Survey, 0, 0, 1, 63.0, "Line A");
        doc.Hide = hide;
        PlotViews views;
        const QImage img = DrawMapImage(doc, views, 1600, 1000);
        const auto& recs = doc.Survey.Current()->Records;
        const QPoint a = PixelOfRecord(doc, recs[0]), b = PixelOfRecord(doc, recs[1]);
        // A quarter of the way along the segment: no reading there, only the line.
        const QPoint q((3 * a.x() + b.x()) / 4, (3 * a.y() + b.y()) / 4);
        // The line's yellow is there only when Hide is off.
        EXPECT_EQ(At(img, q.x(), q.y()) == QColor(251, 247, 25), !hide) << hide;
    }
}

TEST(LocationMap, TitlesOfBothMaps) {
    CKelvorateDoc doc;
    MapDoc(doc, false);
    LocationMapOptions o;
    // The name of the current acquisition is put before " Location Map"; the whole-survey title
    // leaves the name out, keeping the leading space.
    EXPECT_EQ(LocationMapTitle(doc.Survey, o), "Flight 1 Location Map");
    o.WholeSurvey = true;
    EXPECT_EQ(LocationMapTitle(doc.Survey, o), " Location Map");
}

TEST(LocationMap, SurveyMapNeedsRecordsInEveryAcquisition) {
    CKelvorateDoc doc;
    MapDoc(doc, false);
    doc.Survey.Acquisitions.emplace_back();  // an empty second acquisition
    doc.Survey.PlotType = kSurveyMap;
    PlotViews views;
    QImage img = test::WhiteImage(400, 300);
    QPainter p(&img);
    // The survey map refuses to draw while any acquisition has no readings, and leaves the picture
    // blank.
    EXPECT_FALSE(DrawPlot(p, doc, QRect(0, 0, 400, 300), views));
    p.end();
    EXPECT_TRUE(test::InkBox(img).isNull());
    // The current-acquisition map of the first one still draws.
    doc.Survey.PlotType = kCurrentAcqMap;
    QPainter p2(&img);
    // The same picture is reused; the current-acquisition map needs only the current acquisition's
    // readings.
    EXPECT_TRUE(DrawPlot(p2, doc, QRect(0, 0, 400, 300), views));
}

TEST(LocationMap, SingleReadingSitsInTheMiddleOfTheFrame) {
    CKelvorateDoc doc;
    test::AddAcq(doc.Survey, "One").Records.push_back(test::Reading(0, 0, 0, true));
    PlotViews views;
    const QImage img = DrawMapImage(doc, views, 1200, 1300);
    // Logical (500, 500): device (150 + 500, 1170 - 500).
    EXPECT_TRUE(SquareOf(img, QPoint(650, 670), kBlue));
}

TEST(LocationMap, WildPositionsDrawWithoutOverflow) {
    const struct {
        double lat, lon;
    } cases[] = {{std::nan(""), 151.0}, {-33.5, 1e300}, {89.9, -179.9}};
    for (const auto c : cases) {
        CKelvorateDoc doc;
        MapDoc(doc, true);
        CMagRecord r = test::Reading(10, 10, 5, true);
        r.Latitude = c.lat;
        r.Longitude = c.lon;
        doc.Survey.Current()->Records.push_back(r);
        // A deep zoom pushes most positions far off the picture.
        doc.MapView.Zoom = 0.1;
        PlotViews views;
        QImage img = test::WhiteImage(320, 240);
        QPainter p(&img);
        DrawPlot(p, doc, QRect(0, 0, 320, 240), views);
    }
}

// A position thousands of kilometres off a wide picture stays off it: its pixel must not wrap
// around the range of an int onto the picture.
TEST(MapGeometry, FarPositionStaysOffAWidePicture) {
    MapViewState v;
    v.EastMax = 1000;
    v.NorthMax = 1000;
    v.PlotRect[2] = 6000;
    v.PlotRect[3] = 4000;
    MapFrame f(v);
    // Pixel reads the frame's Window, so it is filled from the view before any position is mapped.
    f.Window = VisibleWindow(v);
    // 858 993 310 logical units east: 2^32 + 4 pixels across a 6000-pixel client.
    const QPoint p = f.Pixel(858993310.5, 500);
    EXPECT_GT(p.x(), 6000);
}

TEST(MapGeometry, ZoomInShowsTheMiddleOfTheExtent) {
    MapViewState v;
    v.NorthMin = 0;
    v.NorthMax = 100;
    v.EastMin = 0;
    v.EastMax = 200;
    v.LatMin = -34;
    v.LatMax = -33;
    v.Zoom = 0.5;
    // Zoom 0.5 keeps the middle half of each range: north 25..75 and latitude -33.75..-33.25.
    const MapWindow w = VisibleWindow(v);
    EXPECT_DOUBLE_EQ(w.NorthLow, 25);
    EXPECT_DOUBLE_EQ(w.NorthHigh, 75);
    EXPECT_DOUBLE_EQ(w.LatLow, -33.75);
    v.Zoom = 1.0;
    // A horizontal pan of -0.1 shifts the window west by a tenth of the 200 m east span: -20..180.
    v.PanHorizontal = -0.1;
    const MapWindow p = VisibleWindow(v);
    EXPECT_DOUBLE_EQ(p.EastLow, -20);
    EXPECT_DOUBLE_EQ(p.EastHigh, 180);
}

TEST(MapGeometry, PixelToMapInvertsTheReadingPixel) {
    MapViewState v;
    v.NorthMin = 0;
    v.NorthMax = 100;
    v.EastMin = 0;
    v.EastMax = 200;
    v.PlotRect[2] = 1600;
    v.PlotRect[3] = 1000;
    const struct { double east, north; } cases[] = {{0, 0}, {200, 100}, {37.5, 81.2}, {150, 3}};
    for (const auto c : cases) {
        const QPointF px = ReadingPixel(v, c.east, c.north);
        const MapPosition m = PixelToMap(v, px.x(), px.y());
        // One logical unit is a thousandth of the span; truncation loses at most two of them.
        EXPECT_NEAR(m.East, c.east, 2 * 200 / 1000.0);
        EXPECT_NEAR(m.North, c.north, 2 * 100 / 1000.0);
    }
    // East/north (0, 0) lands on the frame's bottom-left corner: 0.125 * 1600 = 200 and 0.9 * 1000
    // = 900.
    EXPECT_NEAR(ReadingPixel(v, 0, 0).x(), 200, 1e-9);
    EXPECT_NEAR(ReadingPixel(v, 0, 0).y(), 900, 1e-9);
}

TEST(LocalXYCache, RecomputesOnlyWhenPositionsOrReadingsChange) {
    CKelvorateDoc doc;
    MapDoc(doc, false);
    CMagSurvey& s = doc.Survey;
    LocalXYCache cache;
    // Refresh returns true when it recomputed LocalX and LocalY and false when nothing changed.
    EXPECT_TRUE(cache.Refresh(s));
    EXPECT_FALSE(cache.Refresh(s));
    const float east = s.Current()->Records[1].LocalX;
    // Reading 1 sits about 200 m east of reading 0.
    EXPECT_GT(east, 190.0f);

    s.Current()->Records[1].Longitude += 10.0 / test::kMetrePerDegLon;  // moved 10 m east
    EXPECT_TRUE(cache.Refresh(s));
    EXPECT_NEAR(s.Current()->Records[1].LocalX, east + 10.0f, 0.05);

    s.Current()->Records[0].LocalX = 12345.0f;  // written behind the cache's back
    // A LocalX overwritten by hand is noticed and put back from the position.
    EXPECT_TRUE(cache.Refresh(s));
    EXPECT_NEAR(s.Current()->Records[0].LocalX, 0.0f, 1e-3);

    s.Current()->Records.push_back(test::Reading(-50, -20, 9, true));  // a new south-west corner
    EXPECT_TRUE(cache.Refresh(s));
    // The new reading lies further south-west, so the origin moves: reading 0 is now about 50 m
    // east of it.
    EXPECT_NEAR(s.Current()->Records[0].LocalX, 50.0f, 0.05);
    EXPECT_FALSE(cache.Refresh(s));

    ++s.PositionGeneration;
    // Raising PositionGeneration forces a recompute even when nothing else changed.
    EXPECT_TRUE(cache.Refresh(s));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(MapSelection, BandAlongASegment) {
    // A band along (0, 0)..(0, 100) that is 10 m wide: a closed five-point polygon 5 m either side
    // of the segment, its first point repeated at the end.
    const SelectionBand band = BuildSelectionBand(0, 0, 0, 100, 10);
    ASSERT_EQ(band.East.size(), 5u);
    EXPECT_NEAR(band.East[0], 5, 1e-12);
    EXPECT_NEAR(band.North[1], 100, 1e-12);
    EXPECT_NEAR(band.East[2], -5, 1e-12);
    EXPECT_EQ(band.East[4], band.East[0]);
    CMagAcq acq;
    const struct {
        float east, north;
        bool inside;
    } cases[] = {
        {3, 50, true}, {6, 50, false}, {0, 101, false}, {-4.9f, 0.1f, true}, {0, -0.1f, false}};
    for (const auto c : cases) {
        CMagRecord r;
        r.LocalX = c.east;
        r.LocalY = c.north;
        acq.Records.push_back(r);
    }
    EXPECT_EQ(ReadingsInBand(acq, band), (std::vector<int>{0, 3}));
    // A diagonal band: 45 degrees, 2 m wide.
    const SelectionBand diag = BuildSelectionBand(0, 0, 10, 10, 2);
    // The band spans 1 m either side of the line east = north: (5.5, 4.5) is about 0.71 m from it,
    // (7, 4) about 2.12 m.
    EXPECT_TRUE(InsidePolygon(diag.East, diag.North, 5.5, 4.5));
    EXPECT_FALSE(InsidePolygon(diag.East, diag.North, 7, 4));
}

TEST(MapSelection, PixelRectangleOnTheDrawnMap) {
    CKelvorateDoc doc;
    MapDoc(doc, true);
    PlotViews views;
    DrawMapImage(doc, views, 1600, 1000);
    const auto& recs = doc.Survey.Current()->Records;
    const QPoint c = PixelOfRecord(doc, recs[1]);
    // A 7 x 7 pixel box around reading 1's pixel picks only reading 1.
    EXPECT_EQ(ReadingsInPixelRect(doc.MapView, *doc.Survey.Current(),
                                  QRect(c - QPoint(3, 3), QSize(7, 7))),
              std::vector<int>{1});
    // The whole client picks every reading, the disabled one included.
    EXPECT_EQ(
        ReadingsInPixelRect(doc.MapView, *doc.Survey.Current(), QRect(0, 0, 1600, 1000)).size(),
        recs.size());
}

}  // namespace
}  // namespace kv
