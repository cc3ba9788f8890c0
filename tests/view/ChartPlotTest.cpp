/*
 * Tests for the plot layer: tick-label text, ChartPanel's value-to-pixel mapping, layout and
 * rectangle picking, the time-series plot built from one acquisition, the paged profile plot, and
 * DrawPlot's choice by plot type. Most tests build a document with the fixture helpers and then
 * either call a plot's Build and read its panels' ranges, labels and divisions, or draw through
 * DrawPlot into a white QImage and inspect its pixels. DrawPlot fills the PlotViews it is given
 * with the plot objects it built, so a test can read their layout after drawing.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "ViewFixtures.h"
#include "view/ChartPanel.h"
#include "view/PlotDraw.h"
#include "view/PlotText.h"
#include "view/ProfilePlot.h"
#include "view/TimeSeriesPlot.h"

namespace kv {
namespace {

// An acquisition of `seconds` s at 1 Hz; optionally with base values and a line.
void SeriesDoc(CKelvorateDoc& doc, int seconds, bool withBase, bool withLine) {
    // The loop stores seconds + 1 readings, so the first and last are exactly `seconds` apart;
    // later tests reach this acquisition through Survey.Current().
    CMagAcq& acq = test::AddAcq(doc.Survey, "Flight 1");
    for (int i = 0; i <= seconds; ++i) {
        // Mag runs through 50000..50016 as i % 17 cycles, so any series of 16 s or more has a
        // field maximum of 50016.
        CMagRecord r = test::Reading(i, 0, i, true, 50000 + static_cast<float>(i % 17));
        // A fixed base makes the base-corrected value easy to predict: Mag - 49990 plus the
        // survey's offset.
        r.Base = 49990;
        acq.Records.push_back(r);
    }
    // HasBase adds the base panel to the time-series plot; the line added below adds another.
    acq.HasBase = withBase;
    acq.BaseMode = 1;
    // The line runs over the first half of the readings.
    if (withLine) test::AddLine(doc.Survey, 0, 0, seconds / 2, 90, "L1");
}

// Rounds half away from zero (2.5 gives 3, -2.5 gives -3) but keeps the decimals of values below 1
// in magnitude, drops trailing zeros, and prints values that round to zero as "0" with no minus
// sign.
TEST(TickLabel, IntegersBeyondOneAndTrimmedDecimals) {
    const struct {
        double v;
        bool integers;
        int decimals;
        const char* text;
    } cases[] = {
        {0.0, true, 4, "0"},           {1e-15, true, 4, "0"},
        {2.5, true, 4, "3"},           {-2.5, true, 4, "-3"},
        {48123.4, true, 4, "48123"},   {1.0, true, 4, "1"},
        {0.5, true, 4, "0.5"},         {-0.25, true, 4, "-0.25"},
        {123.456, false, 2, "123.46"}, {-0.00001, false, 4, "0"},
        {10.0, false, 2, "10"},        {1700000000.2, true, 4, "1700000000"},
    };
    // Streaming the input value names the failing case.
    for (const auto& c : cases) EXPECT_EQ(TickLabel(c.v, c.integers, c.decimals), c.text) << c.v;
}

// Labels are UTC clock times; the date is added only when asked for, which the plot does when
// SpansMidnight says the range crosses a day boundary.
TEST(TickLabel, ClockTimesWithTheDateOnlyAcrossMidnight) {
    constexpr double kMorning = 1750155468.339;  // 2025-06-17 10:17:48.339 UTC
    EXPECT_EQ(ClockTickLabel(kMorning, false), "10:17:48");
    EXPECT_EQ(ClockTickLabel(kMorning, true), "2025-06-17 10:17:48");
    EXPECT_FALSE(SpansMidnight(kMorning, kMorning + 3600));
    const double lastSecond = 1750204799;  // 23:59:59 of the same day
    EXPECT_FALSE(SpansMidnight(kMorning, lastSecond));
    // An end exactly on the next midnight already counts as crossing it.
    EXPECT_TRUE(SpansMidnight(kMorning, lastSecond + 1));
}

TEST(TimeSeries, ReadingsWithoutADateKeepTheirSeconds) {
    CKelvorateDoc doc;
    SeriesDoc(doc, 60, false, false);
    // Pulls every time back by kT0 - 1000 seconds, so the readings no longer fall on a calendar
    // date and the x axis must show plain seconds.
    for (auto& r : doc.Survey.Current()->Records) r.TimeSeconds -= test::kT0 - 1000;
    TimeSeriesPlot ts;
    ASSERT_TRUE(ts.Build(doc.Survey, false));
    EXPECT_EQ(ts.MagPanel.XLabel, "Time(Second)");
    EXPECT_FALSE(ts.MagPanel.ClockLabels);
}

TEST(ChartPanel, PixelMappingAndEmptyRanges) {
    ChartPanel p;
    // Layout fixes PlotArea inside the rectangle; PixelOf then maps XMin..XMax onto the area's
    // left..right and YMin..YMax onto its bottom..top, so y grows downward on screen.
    p.Layout(QRect(0, 0, 1000, 200));
    p.XMin = 0;
    p.XMax = 10;
    p.YMin = -1;
    p.YMax = 1;
    const QRect a = p.PlotArea;
    // The lowest value of both ranges lands on the bottom-left corner and the highest on the
    // top-right corner.
    EXPECT_EQ(p.PixelOf(0, -1), QPoint(a.left(), a.top() + a.height()));
    EXPECT_EQ(p.PixelOf(10, 1), QPoint(a.left() + a.width(), a.top()));
    EXPECT_EQ(p.PixelOf(5, 0).x(), a.left() + a.width() / 2);
    // A range of zero width puts every point in the middle instead of dividing by zero.
    p.XMax = p.XMin;
    p.YMax = p.YMin;
    // Both coordinates fall to the centre of the area, computed with the same integer halving as
    // above.
    EXPECT_EQ(p.PixelOf(0, -1),
              QPoint(a.left() + a.width() / 2, a.top() + a.height() - a.height() / 2));
}

TEST(ChartPanel, PointsInARectangleWithinTheRanges) {
    ChartPanel p;
    p.Layout(QRect(0, 0, 1000, 200));
    p.XMin = 0;
    p.XMax = 10;
    p.YMin = 0;
    p.YMax = 10;
    // One series of four points; PointsInRect returns their indices within the series.
    p.Series = {{{1, 1, true}, {5, 5, false}, {5, 11, true}, {9, 9, true}}};
    const QPoint mid = p.PixelOf(5, 5);
    // A 5 x 5 pixel box around the pixel of (5, 5) holds only point 1; its third field being false
    // does not stop it being picked.
    EXPECT_EQ(p.PointsInRect(QRect(mid - QPoint(2, 2), QSize(5, 5))), std::vector<int>{1});
    // The point above YMax is not shown, so no rectangle selects it.
    EXPECT_EQ(p.PointsInRect(QRect(-100, -100, 2000, 2000)), (std::vector<int>{0, 1, 3}));
}

TEST(ChartPanel, CompactLayoutNarrowsAndShiftsTheArea) {
    ChartPanel p;
    // The first layout uses the default compact one: on 1600 pixels the area is 128 narrower,
    // starts at 96, and its 96-pixel y-label area ends where the plot begins.
    p.Layout(QRect(0, 100, 1600, 150));
    EXPECT_EQ(p.PlotArea.left(), 64 + 32);
    EXPECT_EQ(p.PlotArea.width(), 1600 - 2 * 64);
    EXPECT_EQ(p.YLabelArea.width(), 96);
    EXPECT_EQ(p.YLabelArea.right() + 1, p.PlotArea.left());
    EXPECT_GE(p.PlotArea.top(), 100);
    EXPECT_LE(p.XLabelArea.bottom(), 250);
    // Without Compact, a 1000 x 400 rectangle keeps 15 % margins on each side: x 150..850 and y
    // 60..340, with a 120-pixel label area.
    p.Compact = false;
    p.Layout(QRect(0, 0, 1000, 400));
    EXPECT_EQ(p.PlotArea, QRect(150, 60, 700, 280));
    EXPECT_EQ(p.YLabelArea.width(), 120);
}

// The y-axis title is turned a quarter anticlockwise: it reads from the bottom upwards, so the
// heavy start of "MMMM...." lies in the lower half of its ink.
TEST(ChartPanel, YAxisTitleReadsUpwards) {
    ChartPanel p;
    p.Layout(QRect(0, 0, 1000, 300));
    p.XMin = 0;
    p.XMax = 1;
    p.YMin = 0;
    p.YMax = 1;
    p.YLabel = "MMMM....";
    QImage img = test::WhiteImage(1000, 300);
    QPainter painter(&img);
    p.Draw(painter, false, false);
    painter.end();
    // Only the part left of the plot area is scanned, so the frame and the curve add no ink.
    const QImage left = img.copy(0, 0, p.PlotArea.left() - 1, img.height());
    const QRect ink = test::InkBox(left);
    ASSERT_FALSE(ink.isNull());
    // Ink taller than wide shows the title is drawn on its side.
    EXPECT_GT(ink.height(), ink.width());
    int upper = 0, lower = 0;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x)
            if ((left.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                (2 * y < ink.top() + ink.bottom() ? upper : lower)++;
    // The heavy M's at the start of the text must fall in the lower half, which holds only when
    // the title reads from bottom to top.
    EXPECT_GT(lower, 2 * upper);
    // The title stays beside its area.
    EXPECT_GE(ink.top(), p.YLabelArea.top());
    EXPECT_LE(ink.bottom(), p.YLabelArea.bottom());
}

// One division per whole minute of the span, at least 2 and at most 40: 179 s gives 2, 180 s gives
// 3, 2399 s gives 39.
TEST(TimeSeries, DivisionsFollowTheMinutesOfTheFlight) {
    const struct {
        double span;
        int divisions;
    } cases[] = {{0, 2}, {30, 2}, {179, 2}, {180, 3}, {2399, 39}, {2400, 40}, {3 * 3600, 40}};
    for (const auto c : cases) EXPECT_EQ(TimeDivisions(c.span), c.divisions) << c.span;
    for (const int seconds : {30, 3 * 3600}) {
        CKelvorateDoc doc;
        SeriesDoc(doc, seconds, false, false);
        TimeSeriesPlot ts;
        ASSERT_TRUE(ts.Build(doc.Survey, false));
        EXPECT_EQ(ts.MagPanel.XDivisions, seconds == 30 ? 2 : 40);
        // The track panel shares the field panel's time axis divisions.
        EXPECT_EQ(ts.TrackPanel.XDivisions, ts.MagPanel.XDivisions);
    }
}

TEST(TimeSeries, PanelsAndStrips) {
    const struct {
        bool base, line;
        std::size_t panels;
    } cases[] = {{false, false, 4}, {true, false, 5}, {false, true, 5}, {true, true, 6}};
    for (const auto c : cases) {
        CKelvorateDoc doc;
        SeriesDoc(doc, 120, c.base, c.line);
        doc.Survey.PlotType = kTimeSeriesPlot;
        PlotViews views;
        QImage img = test::WhiteImage(1600, 1000);
        QPainter painter(&img);
        ASSERT_TRUE(DrawPlot(painter, doc, QRect(0, 0, 1600, 1000), views));
        painter.end();
        const TimeSeriesPlot& ts = views.TimeSeries;
        const auto shown = ts.Shown();
        ASSERT_EQ(shown.size(), c.panels);
        // Mag is always first and Altitude fourth; the base panel, when present, comes last.
        EXPECT_EQ(shown.front(), &ts.MagPanel);
        EXPECT_EQ(shown[3], &ts.AltitudePanel);
        if (c.base) {
            EXPECT_EQ(shown.back(), &ts.BasePanel);
        }
        EXPECT_EQ(ts.TitleStrip.height(), 60);
        // The height below the 60-pixel title is split evenly: with 4 panels, (1000 - 60) / 4 =
        // 235 pixels each, and every plot area must stay within its own strip.
        const int strip = (1000 - 60) / static_cast<int>(c.panels);
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const QRect a = shown[k]->PlotArea;
            EXPECT_GE(a.top(), 60 + static_cast<int>(k) * strip);
            EXPECT_LE(a.top() + a.height(), 60 + static_cast<int>(k + 1) * strip);
            // Every panel shows its readings in blue.
            bool blue = false;
            for (int y = a.top(); y <= a.bottom() && !blue; ++y)
                for (int x = a.left(); x <= a.right() && !blue; ++x)
                    blue = img.pixel(x, y) == qRgb(0, 0, 255);
            EXPECT_TRUE(blue) << "panel " << k;
        }
    }
}

TEST(TimeSeries, TitleLabelsAndFixedTrackRange) {
    CKelvorateDoc doc;
    SeriesDoc(doc, 90, true, false);
    // BaseMode 2 with an offset of 100 gives the base panel its label and its values from Mag -
    // Base + 100.
    doc.Survey.Current()->BaseMode = 2;
    doc.Survey.BaseCorrectedOffset = 100;
    TimeSeriesPlot ts;
    ASSERT_TRUE(ts.Build(doc.Survey, false));
    // The title holds the acquisition name, start and end clock times and the 90 s duration as
    // 00:01:30.
    EXPECT_EQ(ts.Title, "Flight 1 ( 2023-11-14 22:13:20----2023-11-14 22:14:50,   " +
                            std::string("00:01:30 )"));
    EXPECT_EQ(ts.MagPanel.YLabel, "Mag(nT)");
    EXPECT_EQ(ts.FltMagPanel.YLabel, "FltMag(nT)");
    EXPECT_EQ(ts.AltitudePanel.YLabel, "Altitude(m)");
    EXPECT_EQ(ts.TrackPanel.YLabel, "Flight Azim");
    EXPECT_EQ(ts.BasePanel.YLabel, "Base.by Raw");
    // The track panel keeps a fixed -180..180 range in 4 divisions of 90 degrees, whatever the
    // data.
    EXPECT_EQ(ts.TrackPanel.YMin, -180);
    EXPECT_EQ(ts.TrackPanel.YMax, 180);
    EXPECT_EQ(ts.TrackPanel.YDivisions, 4);
    for (const ChartPanel* panel : ts.Shown()) {
        EXPECT_EQ(panel->XLabel, "Time (UTC)");
        EXPECT_TRUE(panel->ClockLabels);
    }
    // Base corrected from Mag: Mag - Base + 100 for the first reading (Mag 50000).
    EXPECT_DOUBLE_EQ(ts.BasePanel.Series.front().front().Y, 50000.0 - 49990.0 + 100.0);
}

// With hide, the range is taken from enabled readings only: the top is 50000 + 16, the largest
// value the cycle reaches; without it the disabled spike at 90000 sets the top.
TEST(TimeSeries, HideNarrowsTheFieldRangeToEnabledReadings) {
    for (const bool hide : {false, true}) {
        CKelvorateDoc doc;
        SeriesDoc(doc, 60, false, false);
        doc.Survey.Current()->Records[10].Mag = 90000;  // a spike, disabled
        doc.Survey.Current()->Records[10].MagValid = false;
        TimeSeriesPlot ts;
        ASSERT_TRUE(ts.Build(doc.Survey, hide));
        // The range ends exactly at the data maximum, with no margin added.
        EXPECT_EQ(ts.MagPanel.YMax, hide ? 50016 : 90000);
    }
}

TEST(TimeSeries, NoTimeSpanKeepsThePreviousRanges) {
    CKelvorateDoc doc;
    SeriesDoc(doc, 60, false, false);
    TimeSeriesPlot ts;
    ASSERT_TRUE(ts.Build(doc.Survey, false));
    const double xmax = ts.MagPanel.XMax;
    // Each reading gets the same time, so the span is zero; the comma sets both fields in one
    // statement.
    for (auto& r : doc.Survey.Current()->Records) r.TimeSeconds = test::kT0, r.Milliseconds = 0;
    ASSERT_TRUE(ts.Build(doc.Survey, false));
    // Build still succeeds and leaves the x range of the earlier build in place.
    EXPECT_EQ(ts.MagPanel.XMax, xmax);
    QImage img = test::WhiteImage(800, 600);
    QPainter painter(&img);
    ts.Draw(painter, QRect(0, 0, 800, 600), false);  // must not divide by zero
}

// Profiles of `count` east lines of 200 m with a reading every metre.
void ProfileDoc(CKelvorateDoc& doc, int count) {
    // The lines are east-running; the plot type makes DrawPlot pick the field profile.
    test::EastLines(doc.Survey, count, 200, 20, 1);
    doc.Survey.PlotType = kFieldProfile;
}

TEST(Profile, NineLinesFourPerPageMakeThreePages) {
    CKelvorateDoc doc;
    ProfileDoc(doc, 9);
    // PageIndex counts from zero, so 2 is the third page.
    doc.Profile.PageIndex = 2;
    PlotViews views;
    QImage img = test::WhiteImage(1200, 900);
    QPainter painter(&img);
    ASSERT_TRUE(DrawPlot(painter, doc, QRect(0, 0, 1200, 900), views));
    painter.end();
    const ProfilePlot& p = views.Profile;
    // Nine lines at four per page take three pages, the last holding only L9.
    EXPECT_EQ(ProfilePageCount(9, 4), 3);
    EXPECT_EQ(p.Title, "Total Field(3/3)");
    ASSERT_EQ(p.Panels.size(), 1u);
    EXPECT_EQ(p.Panels[0].YLabel, "L9");
    // Strip 0 of 4 below the 54-pixel title strip, with 6 % of the rest left free at the bottom.
    const int h0 = 900 - 54, h = h0 - static_cast<int>(0.06 * h0);
    EXPECT_GE(p.Panels[0].PlotArea.top(), 54);
    EXPECT_LE(p.Panels[0].XLabelArea.bottom(), 54 + h / 4);
    EXPECT_EQ(p.Panels[0].XDivisions, 5);
    EXPECT_EQ(p.Panels[0].YDivisions, 2);
    // Resampled every 2 m below the line's ~200 m length.
    EXPECT_NEAR(p.XMax, 198, 1e-3);

    // Redrawing with the same PlotViews rebuilds the profile for the new page, which holds a full
    // four lines.
    doc.Profile.PageIndex = 0;
    QPainter again(&img);
    ASSERT_TRUE(DrawPlot(again, doc, QRect(0, 0, 1200, 900), views));
    EXPECT_EQ(views.Profile.Panels.size(), 4u);
    EXPECT_EQ(views.Profile.Title, "Total Field(1/3)");
}

TEST(Profile, PageBeyondTheLastIsBroughtBack) {
    CKelvorateDoc doc;
    ProfileDoc(doc, 3);
    doc.Profile.PageIndex = 7;
    ProfilePlot p;
    // Build writes the corrected page back into doc.Profile: page 7 of a single page becomes 0.
    ASSERT_TRUE(p.Build(doc.Survey, kFieldProfile, doc.Profile, 10, 4));
    EXPECT_EQ(doc.Profile.PageIndex, 0);
    EXPECT_EQ(p.Title, "Total Field(1/1)");
}

TEST(Profile, SmallValuesAreShownOnAUnitRange) {
    const struct {
        float lo, hi;
        double yMin, yMax;
    } cases[] = {{-0.3f, 0.5f, -1.04, 1.04}, {0.5f, 0.8f, 1.0, 1.0}, {-5.0f, 15.0f, -5.4, 15.4}};
    for (const auto c : cases) {
        CKelvorateDoc doc;
        ProfileDoc(doc, 2);
        auto& recs = doc.Survey.Current()->Records;
        for (std::size_t i = 0; i < recs.size(); ++i) {
            // Values alternate between lo and hi on every reading, so both ends are present on
            // each line.
            recs[i].FltMag = (i % 2) ? c.hi : c.lo;
            recs[i].Mag = recs[i].FltMag;
        }
        doc.Survey.Current()->LevelSource = 1;
        ProfilePlot p;
        ASSERT_TRUE(p.Build(doc.Survey, kFieldProfile, doc.Profile, 10, 4));
        // The panels and their y ranges are checked only after BuildPage lays the page out.
        p.BuildPage(doc.Profile, QRect(0, 0, 800, 600));
        ASSERT_FALSE(p.Panels.empty());
        // Outside the unit case the range is the data range plus 2 % of its span each side: -5..15
        // gives -5.4..15.4; -0.3..0.5 is shown as -1..1 widened the same way to ±1.04.
        EXPECT_NEAR(p.Panels[0].YMin, c.yMin, 1e-6) << c.lo;
        EXPECT_NEAR(p.Panels[0].YMax, c.yMax, 1e-6) << c.lo;
    }
}

TEST(Profile, ContinuationTitles) {
    const struct {
        int type;
        double space, up, down;
        const char* title;
    } cases[] = {
        {kUpwardProfile, 3, 10, 4, "Upforward by 9(1/1)"},
        {kDownwardProfile, 0.5, 10, 4, "Downforward by 2(1/1)"},
        {kGradientProfile, 2, 10, 4, "Vert. Gradient(1/1)"},
    };
    for (const auto c : cases) {
        CKelvorateDoc doc;
        ProfileDoc(doc, 2);
        doc.Profile.ResampleSpace = c.space;
        ProfilePlot p;
        // The title comes from the plot type and the numbers passed; the gradient title does not
        // show them.
        ASSERT_TRUE(p.Build(doc.Survey, c.type, doc.Profile, c.up, c.down)) << c.title;
        EXPECT_EQ(p.Title, c.title);
    }
}

TEST(Profile, NothingToDrawWithoutLinesOrPoints) {
    CKelvorateDoc doc;
    SeriesDoc(doc, 30, false, false);
    doc.Survey.PlotType = kFieldProfile;
    PlotViews views;
    QImage img = test::WhiteImage(400, 300);
    QPainter painter(&img);
    // An acquisition with no line has no profile to draw, so DrawPlot reports false.
    EXPECT_FALSE(DrawPlot(painter, doc, QRect(0, 0, 400, 300), views));
    // Lines whose readings are all disabled yield no point either.
    test::AddLine(doc.Survey, 0, 0, 10, 90, "L1");
    for (auto& r : doc.Survey.Current()->Records) r.MagValid = false;
    // A line whose readings are all disabled yields no points and again nothing is drawn.
    EXPECT_FALSE(DrawPlot(painter, doc, QRect(0, 0, 400, 300), views));
    painter.end();
    // Neither call may leave any ink on the picture.
    EXPECT_TRUE(test::InkBox(img).isNull());
}

TEST(DrawPlot, NothingIsDrawnWithoutACurrentReading) {
    // Covers every type from -1 through 11, with no acquisition at all and with one empty
    // acquisition.
    for (int type = -1; type <= 11; ++type) {
        CKelvorateDoc empty;
        empty.Survey.PlotType = type;
        CKelvorateDoc emptyAcq;
        test::AddAcq(emptyAcq.Survey, "Empty");
        emptyAcq.Survey.PlotType = type;
        for (CKelvorateDoc* doc : {&empty, &emptyAcq}) {
            PlotViews views;
            QImage img = test::WhiteImage(300, 200);
            QPainter painter(&img);
            EXPECT_FALSE(DrawPlot(painter, *doc, QRect(0, 0, 300, 200), views)) << type;
            painter.end();
            EXPECT_TRUE(test::InkBox(img).isNull()) << type;
        }
    }
}

TEST(DrawPlot, UnknownPlotTypeDrawsNothing) {
    CKelvorateDoc doc;
    SeriesDoc(doc, 30, false, false);
    // With readings present, type 11 still draws nothing and DrawPlot reports false.
    doc.Survey.PlotType = 11;
    PlotViews views;
    QImage img = test::WhiteImage(300, 200);
    QPainter painter(&img);
    EXPECT_FALSE(DrawPlot(painter, doc, QRect(0, 0, 300, 200), views));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(DisplayText, Utf8WhenValidElseLatin1) {
    EXPECT_EQ(DisplayText("Flight 1"), QString("Flight 1"));
    EXPECT_EQ(DisplayText("Mühle"), QString::fromUtf8("Mühle"));
    // A lone 0xFC byte is not valid UTF-8, so DisplayText reads the text as Latin-1, where that
    // byte is ü.
    EXPECT_EQ(DisplayText(std::string("M\xFChle")), QString::fromUtf8("Mühle"));
}

}  // namespace
}  // namespace kv
