// The view widget driven by synthetic mouse and key input on a window of known size: rectangle
// edits with their undo lists and square-only repaints, the advanced band, keys, double clicks
// and the time-series rectangle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "../view/ViewFixtures.h"
#include "app/view/KelvorateView.h"
#include "app/view/ViewScreenshots.h"
#include "document/KelvorateDoc.h"
#include "model/RecordEdit.h"
#include "view/MapGeometry.h"

namespace kv {
namespace {

// Every acquisition in the fixture has this many readings.
constexpr int kReadings = 30;

// Two acquisitions with the same diagonal flight, the first one current, in a shown 800 by 600
// view that has already been drawn once.
class ViewInput : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"First", "Second"}) {
            CMagAcq& acq = test::AddAcq(doc.Survey, name);
            // A diagonal flight: no two readings share a pixel row or column.
            for (int i = 0; i < kReadings; ++i)
                acq.Records.push_back(test::Reading(10.0 * i, 10.0 * i, i, true, 50000 + 3.0f * i));
        }
        doc.Survey.CurrentAcq = 0;
        view = std::make_unique<CKelvorateView>(doc);
        view->resize(800, 600);
        view->show();
        view->RedrawFromDocument();
        // Drawing once here gives every test a rendered picture, so FullRenders counts only what
        // the test itself causes.
        view->Picture();
    }
    // The pixel where reading i of the current acquisition is drawn under the document's map view;
    // toPoint rounds it to whole pixels.
    QPoint MapPixel(int i) const {
        const CMagRecord& r = doc.Survey.Current()->Records[static_cast<std::size_t>(i)];
        return ReadingPixel(doc.MapView, r.LocalX, r.LocalY).toPoint();
    }
    // The middle move gives the view a point between press and release. processEvents lets the
    // queued repaints run before the test looks.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(view.get(), button, {}, from);
        QTest::mouseMove(view.get(), (from + to) / 2);
        QTest::mouseMove(view.get(), to);
        QTest::mouseRelease(view.get(), button, {}, to);
        QApplication::processEvents();
    }
    // For example, Range(5, 14) gives 5 through 14 and Range(5, 14, -1) gives -5 through -14, the
    // form the undo lists take for re-enabled readings.
    static std::vector<int> Range(int first, int last, int sign = 1) {
        std::vector<int> v;
        for (int i = first; i <= last; ++i) v.push_back(sign * i);
        return v;
    }
    CKelvorateDoc doc;
    std::unique_ptr<CKelvorateView> view;
};

TEST_F(ViewInput, DataPointDragsDisableAndEnableWithUndoListsAndRepaintOnlySquares) {
    doc.DataPointEdit = true;
    const CMagAcq& acq = *doc.Survey.Current();
    const int renders = view->FullRenders();
    // Screen y grows southwards: reading 14 lies up and right of reading 5.
    Drag(Qt::LeftButton, MapPixel(5) + QPoint(-3, 3), MapPixel(14) + QPoint(3, -3));
    EXPECT_EQ(acq.UndoList, Range(5, 14));
    EXPECT_FALSE(acq.Records[5].MagValid);
    EXPECT_TRUE(acq.Records[15].MagValid);
    EXPECT_EQ(view->FullRenders(), renders) << "only the changed squares are repainted";
    // Disabled readings are drawn grey; once enabled again they are blue, as checked below.
    EXPECT_EQ(test::At(view->Picture(), MapPixel(9).x(), MapPixel(9).y()), QColor(192, 192, 192));
    EXPECT_TRUE(doc.IsModified());

    Drag(Qt::RightButton, MapPixel(14) + QPoint(3, -3), MapPixel(5) + QPoint(-3, 3));
    EXPECT_EQ(acq.UndoList, Range(5, 14, -1));
    EXPECT_TRUE(acq.Records[9].MagValid);
    EXPECT_EQ(test::At(view->Picture(), MapPixel(9).x(), MapPixel(9).y()), QColor(0, 0, 255));

    // Per the message below, no reading lies in this corner rectangle.
    Drag(Qt::LeftButton, QPoint(5, 5), QPoint(20, 20));
    EXPECT_EQ(acq.UndoList, Range(5, 14, -1)) << "an empty rectangle keeps the last batch";
}

TEST_F(ViewInput, AdvancedDragLeavesAnOutlinedBandAndExpandWidensIt) {
    doc.AdvancedEdit = true;
    Drag(Qt::LeftButton, MapPixel(3), MapPixel(20));
    ASSERT_TRUE(doc.MapView.HasBand());
    EXPECT_EQ(doc.EditMode, 1);
    const CMagAcq& acq = *doc.Survey.Current();
    EXPECT_FALSE(acq.Records[10].MagValid);
    EXPECT_FALSE(acq.UndoList.empty());
    const QImage shown = view->grab().toImage();
    int red = 0;
    // Counts the pure red pixels in the grabbed view.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            red += QColor(shown.pixel(x, y)) == QColor(255, 0, 0);
    EXPECT_GT(red, 20) << "the band is outlined in red while it disables";

    // Each expand step widens the band by a factor of 1.1: five steps from 10 give about 16.11,
    // and one command 4 step takes it back to about 14.64.
    for (int i = 0; i < 5; ++i) view->HandleViewCommand(32863);
    EXPECT_NEAR(doc.MapView.SelectionWidth, 10 * std::pow(1.1, 5), 1e-9);
    view->HandleViewCommand(4);
    EXPECT_NEAR(doc.MapView.SelectionWidth, 10 * std::pow(1.1, 4), 1e-9);

    int opened = 0, mode = 0;
    // The hook records the mode each input passes and returns false. Insert gives 2, Delete gives
    // 1 and command 2 gives 3.
    view->Dialogs().LineEditSelection = [&](CKelvorateDoc&, int m, QWidget*) {
        ++opened;
        mode = m;
        return false;
    };
    QTest::keyClick(view.get(), Qt::Key_Insert);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(doc.EditMode, 2);
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(mode, 1);
    view->HandleViewCommand(2);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(opened, 3);
}

TEST_F(ViewInput, KeysReachTheNavigationCommands) {
    // '+' zooms the map from 1.0 to 0.9, and each arrow key pans by -0.1.
    QTest::keyClick(view.get(), '+');
    EXPECT_NEAR(doc.MapView.Zoom, 0.9, 1e-12);
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_NEAR(doc.MapView.PanVertical, -0.1, 1e-12);
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_NEAR(doc.MapView.PanHorizontal, -0.1, 1e-12);
    QTest::keyClick(view.get(), Qt::Key_Home);
    EXPECT_TRUE(doc.MapView.AtHome());
    // Once the view is back at home, Right moves to the next acquisition instead of panning.
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(doc.Survey.CurrentAcq, 1);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    // Escape leaves the map for plot type 1, where '+' no longer zooms and Left moves back to
    // acquisition 0.
    EXPECT_EQ(doc.Survey.PlotType, 1);
    QTest::keyClick(view.get(), '+');
    EXPECT_EQ(doc.MapView.Zoom, 1.0) << "only the map zooms";
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(doc.Survey.CurrentAcq, 0);
    QTest::keyClick(view.get(), 'M');
    EXPECT_TRUE(doc.Hide);
    QTest::keyClick(view.get(), 'l');
    EXPECT_TRUE(doc.AdvancedEdit);
    QTest::keyClick(view.get(), 'e');
    // The edit modes exclude each other: 'e' turns data-point edit on and advanced edit off.
    EXPECT_TRUE(doc.DataPointEdit);
    EXPECT_FALSE(doc.AdvancedEdit);

    CMagAcq& acq = *doc.Survey.Current();
    // Reading 4 is disabled by hand with a matching undo list, so 'z' must re-enable it and 'Y'
    // disable it again.
    acq.UndoList = {4};
    acq.Records[4].MagValid = false;
    QTest::keyClick(view.get(), 'z');
    EXPECT_TRUE(acq.Records[4].MagValid);
    QTest::keyClick(view.get(), 'Y');
    EXPECT_FALSE(acq.Records[4].MagValid);
}

TEST_F(ViewInput, DoubleClickOpensImageSettingsOnlyForImagePlots) {
    int opened = 0;
    view->Dialogs().ImageSettings = [&](CKelvorateDoc&, QWidget*) {
        ++opened;
        return false;
    };
    for (const int type : {2, 9}) {
        doc.Survey.PlotType = type;
        view->RedrawFromDocument();
        QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(400, 300));
        // A double click at the centre opens the image settings for plot type 9 but not for plot
        // type 2.
        EXPECT_EQ(opened, type == 9 ? 1 : 0) << "plot type " << type;
    }
}

TEST_F(ViewInput, TimeSeriesRightDragWithHideMakesALineAboveTenReadings) {
    doc.Survey.PlotType = 1;
    doc.DataPointEdit = true;
    doc.Hide = true;
    view->RedrawFromDocument();
    const ChartPanel& mag = view->Views().TimeSeries.MagPanel;
    const auto pixel = [&](int i) {
        const ChartPoint& p = mag.Series.front()[static_cast<std::size_t>(i)];
        return mag.PixelOf(p.X, p.Y);
    };
    // Corners 1 px to the side and 3 px above or below take in readings 4 through 14. With Hide
    // on, the right drag makes them a line instead of editing them.
    Drag(Qt::RightButton, pixel(4) + QPoint(-1, 3), pixel(14) + QPoint(1, -3));
    ASSERT_EQ(doc.Survey.Lines.size(), 1u);
    EXPECT_EQ(doc.Survey.Lines[0].StartIndex, 4);
    EXPECT_EQ(doc.Survey.Lines[0].EndIndex, 14);

    doc.Hide = false;
    view->RedrawFromDocument();
    Drag(Qt::LeftButton, pixel(4) + QPoint(-1, 3), pixel(13) + QPoint(1, -3));
    // With Hide off, the same kind of rectangle disables readings 4 through 13 and puts them on
    // the undo list.
    EXPECT_EQ(doc.Survey.Current()->UndoList, Range(4, 13));
}

TEST_F(ViewInput, FourthDifferenceChannelTakesRectangleEditsLikeTheFieldChannels) {
    // A spike on a straight ramp: the fourth difference is zero but around it.
    doc.Survey.Current()->Records[15].Mag += 2.0f;
    doc.Survey.PlotType = 1;
    doc.DataPointEdit = true;
    EXPECT_TRUE(doc.ToggleFourthDifference());
    view->RedrawFromDocument();
    const TimeSeriesPlot& ts = view->Views().TimeSeries;
    ASSERT_TRUE(ts.FourthDiffShown);
    const ChartPanel& d4 = ts.FourthDiffPanel;
    EXPECT_NEAR(d4.Series.front()[15].Y, 12.0, 1e-3);  // 6 x 2 nT
    EXPECT_NEAR(d4.Series.front()[14].Y, -8.0, 1e-3);
    EXPECT_NEAR(d4.Series.front()[10].Y, 0.0, 1e-3);
    const auto pixel = [&](int i) {
        const ChartPoint& p = d4.Series.front()[static_cast<std::size_t>(i)];
        return d4.PixelOf(p.X, p.Y);
    };
    // The readings whose fourth difference lies out of the band around zero.
    // From just above zero up past the top of the panel, where the largest value is drawn.
    const QPoint from(pixel(13).x() - 1, pixel(10).y() - 4);
    // Around the 2 nT spike at 15, the fourth difference at readings 13 to 17 is 2, -8, 12, -8, 2.
    // A rectangle from just above zero to past the top therefore catches only 13, 15 and 17.
    const QPoint to(pixel(17).x() + 1, d4.PlotArea.top() - 3);
    Drag(Qt::LeftButton, from, to);
    EXPECT_EQ(doc.Survey.Current()->UndoList, (std::vector<int>{13, 15, 17}));
    EXPECT_FALSE(doc.Survey.Current()->Records[15].MagValid);
}

TEST_F(ViewInput, ManualLevelingClickRaisesTheLineUnderTheClick) {
    CMagAcq& acq = *doc.Survey.Current();
    acq.LevelSource = 0;
    // Two lines split the flight at reading 15, so reading 20 belongs to the second line.
    for (auto [s, e] : {std::pair{0, 14}, std::pair{15, 29}}) {
        SurveyLine l;
        l.Acquisition = &acq;
        l.AcqIndex = 0;
        l.StartIndex = s;
        l.EndIndex = e;
        doc.Survey.Lines.push_back(l);
    }
    doc.Survey.PlotType = 1;
    doc.ManualLineLeveling = true;
    view->RedrawFromDocument();
    const ChartPanel& level = view->Views().TimeSeries.LevelPanel;
    ASSERT_TRUE(view->Views().TimeSeries.LevelShown);
    const ChartPoint& p = level.Series.front()[20];
    // The click lands a quarter of the axis range above reading 20.
    const QPoint at = level.PixelOf(p.X, p.Y + 0.25 * (level.YMax - level.YMin));
    const double yMin = level.YMin, yMax = level.YMax;
    // The expected correction is the value at the clicked pixel, mapped back through the panel's
    // linear y scale, minus the reading's value; this allows for pixel rounding of the click.
    const double expected =
        level.YMax - (at.y() - level.PlotArea.top()) * (yMax - yMin) / level.PlotArea.height() -
        p.Y;
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
    EXPECT_EQ(doc.EditMode, 5);
    EXPECT_NEAR(doc.Survey.Lines[1].LevelCorrection, expected, 1e-3);
    EXPECT_EQ(doc.Survey.Lines[0].LevelCorrection, 0.0);
    EXPECT_EQ(level.YMin, yMin) << "the axes stay so that the shift shows";
    EXPECT_EQ(level.YMax, yMax);
}

TEST_F(ViewInput, PictureExportsWriteTheClientAreaThroughTheirSaveDialogs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QTemporaryDir settings;  // the last export folder is kept there, not in the user's own
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QStringList asked, starts;
    QString answer;
    view->Dialogs().SavePath = [&](QWidget*, const QString& title, const QString& filter,
                                   const QString& suffix, const QString& start) {
        asked << title + "|" + filter + "|" + suffix;
        starts << start;
        return answer;
    };
    struct Case {
        int id;
        const char* file;
        const char* dialog;
    };
    // Each case gives an export command, the file the save dialog returns, and the title, filter
    // and suffix the dialog must be given.
    for (const Case c :
         {Case{32892, "plot.bmp", "Export Plot to Bmp File|BMP File (*.bmp);;All Files (*.*)|bmp"},
          Case{32895, "plot.jpg", "Export Plot to JPG File|JPG File (*.jpg);;All Files (*.*)|jpg"},
          Case{32899, "plot.png",
               "Export Plot to PNG file|PNG File (*.png);;All Files (*.*)|png"}}) {
        answer = QDir(dir.path()).filePath(c.file);
        view->HandleViewCommand(c.id);
        EXPECT_EQ(asked.back(), c.dialog);
        // Each picture is the whole 800 by 600 client area of the view.
        EXPECT_EQ(QImage(answer).size(), QSize(800, 600)) << c.file;
    }
    // Without a project the dialog opens where the last picture went.
    EXPECT_EQ(starts.front(), QDir::homePath());
    EXPECT_EQ(starts.back(), dir.path());
    // An empty answer is a cancelled dialog, so this PNG export asks again but writes nothing;
    // that makes four questions in all.
    answer.clear();
    view->HandleViewCommand(32899);
    EXPECT_FALSE(view->CanExportKml()) << "a location map has no ground overlay";
    view->HandleViewCommand(32897);
    EXPECT_EQ(asked.size(), 4) << "the KML export asks nothing for a map";
}

TEST_F(ViewInput, ScreenshotsShowTheBandAndARubberBandAndLeaveTheReadings) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The screenshots go to the folder; the checks below require that taking them leaves the
    // readings, the band and the edit mode unchanged.
    TakeViewScreenshots(doc, *view, nullptr, dir.path());
    for (const char* name :
         {"view-rubber-line.png", "view-advanced-band.png", "view-rubber-band.png"}) {
        const QImage shot(QDir(dir.path()).filePath(name));
        EXPECT_EQ(shot.size(), QSize(800, 600)) << name;
    }
    for (const CMagRecord& r : doc.Survey.Current()->Records) EXPECT_TRUE(r.MagValid);
    EXPECT_FALSE(doc.MapView.HasBand());
    EXPECT_FALSE(doc.AdvancedEdit);
}

}  // namespace
}  // namespace kv
