// The grid products in the desktop program: the image dialog's gridding method, and "Grid
// Transforms..." showing a transform of the image and exporting the GeoTIFF that kelvorate-cli
// writes for the same project, without adding anything to the project.
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "DialogTestSupport.h"
#include "MainFrameTestSupport.h"
#include "app/commands/CommandIds.h"
#include "app/dialogs/DialogRunners.h"
#include "app/dialogs/GridTransformsDlg.h"
#include "app/dialogs/ImgDisplayDlg.h"
#include "export/GeoRaster.h"

namespace kv {
namespace {

// Clicks the radio button at `index` in the order findChildren lists the buttons under the group
// box with that object name. The ASSERT returns only from this helper, so a missing group fails
// the test while the caller's lambda goes on.
void ChooseRadio(QWidget* dialog, const char* group, int index) {
    auto* box = dialog->findChild<QGroupBox*>(QString::fromLatin1(group));
    ASSERT_TRUE(box);
    test::Click(box->findChildren<QRadioButton*>().at(index));
}

// A missing field and a disabled field both give false, so a "disabled" expectation also holds
// when no edit of that name exists.
bool FieldEnabled(QWidget* dialog, const char* name) {
    auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    return edit && edit->isEnabled();
}

// Each test gets its own copy of the simulated project, with lines added by kelvorate-cli and
// opened in the main window on plot type 4.
class MainFrameGridProducts : public test::MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        project_ = Path("lines.Mag");
        // Copying first keeps the shared simulated project as it is while autolines rewrites this
        // copy.
        ASSERT_TRUE(QFile::copy(test::SimulatedSurvey().Project, project_));
        // autolines writes the lines into the file before the window opens it, so the loaded
        // document already has lines; the assertion below depends on that.
        test::RunCli({QStringLiteral("autolines"), project_});
        ASSERT_TRUE(frame_.OpenProject(project_));
        ASSERT_FALSE(doc_.Survey.Lines.empty());
        doc_.SelectPlotType(4);
        // Clearing the flag after the plot type is chosen means IsModified afterwards reflects
        // only what the test's dialog did.
        doc_.SetModified(false);
    }
    QString project_;
};

TEST_F(MainFrameGridProducts, ImageDialogChoosesMinimumCurvatureWithItsTension) {
    bool tensionBefore = true, powerAfter = true;
    // The handler is registered before RunCommand below opens the dialog, and it runs while the
    // dialog is modal.
    test::WhenModal<CImgDisplayDlg>([&](CImgDisplayDlg* d) {
        // Read before the method changes, so it shows the dialog's starting method, which the
        // expectation below takes to be inverse distance.
        tensionBefore = FieldEnabled(d, "tension");
        ChooseRadio(d, "gridMethod", 1);
        powerAfter = FieldEnabled(d, "idwPower");
        test::TypeInto(d, "tension", QStringLiteral("0.5"));
        test::PressOk(d);
    });
    frame_.RunCommand(cmd::kImageSettings);
    EXPECT_FALSE(tensionBefore) << "inverse distance has no tension";
    EXPECT_FALSE(powerAfter) << "minimum curvature has no power";
    EXPECT_EQ(doc_.StoredGridding(4).Method, GridMethod::MinimumCurvature);
    EXPECT_EQ(doc_.StoredGridding(4).Tension, 0.5);
    // Only the settings of plot type 4 change; plot type 8 keeps inverse distance.
    EXPECT_EQ(doc_.StoredGridding(8).Method, GridMethod::InverseDistance);
    EXPECT_TRUE(doc_.IsModified());
    // The image is built from the stored settings, so the chosen method must show up in Images[0].
    ASSERT_TRUE(doc_.PrepareImage(4));
    EXPECT_EQ(doc_.Images[0].Method, GridMethod::MinimumCurvature);
}

// The rasters two front ends wrote hold the same nodes and values.
void ExpectSameRaster(const QString& a, const QString& b) {
    GeoRaster desktop, cli;
    // ReadGeoRaster reports failure as a message, and an empty string means the file was read.
    ASSERT_EQ(ReadGeoRaster(a.toStdString(), desktop), "");
    ASSERT_EQ(ReadGeoRaster(b.toStdString(), cli), "");
    ASSERT_EQ(desktop.Grid.Values.size(), cli.Grid.Values.size());
    for (std::size_t i = 0; i < cli.Grid.Values.size(); ++i) {
        const double x = desktop.Grid.Values[i], y = cli.Grid.Values[i];
        // Gaps must sit at the same nodes. They are skipped before the value check because NaN
        // never compares equal to itself.
        ASSERT_EQ(std::isnan(x), std::isnan(y)) << i;
        if (std::isnan(y)) continue;
        // Values are compared exactly, so both programs must compute the same doubles, not just
        // close ones.
        ASSERT_EQ(x, y) << i;
    }
    // Equal geotransforms put both grids on the same origin and cell size, so equal indexes mean
    // the same ground points.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(desktop.GeoTransform[k], cli.GeoTransform[k]);
}

TEST_F(MainFrameGridProducts, TransformShownAndExportedAsTheCommandLineWritesIt) {
    const QString tif = Path("vd.tif");
    // The scripted save dialog returns this path when the export button asks where to write.
    dialogs_.SaveAnswer = tif;
    GeoRaster shownResult;
    std::string title;
    bool exportBefore = true, heightEnabled = true;
    test::WhenModal<CGridTransformsDlg>([&](CGridTransformsDlg* d) {
        // Read before any transform has been applied.
        exportBefore = d->findChild<QPushButton*>(QStringLiteral("exportGeoTiff"))->isEnabled();
        ChooseRadio(d, "operation", 1);  // vertical derivative
        heightEnabled = FieldEnabled(d, "height");
        test::TypeInto(d, "order", QStringLiteral("2"));
        test::ClickButton(d, "apply");
        // Copied inside the handler, while the dialog is still open; "close" is clicked only
        // afterwards.
        shownResult = d->Result();
        title = d->Shown().Title;
        test::ClickButton(d, "exportGeoTiff");
        test::ClickButton(d, "close");
    });
    frame_.RunCommand(cmd::kGridTransforms);
    EXPECT_FALSE(exportBefore) << "nothing to export before the first transform";
    EXPECT_FALSE(heightEnabled);
    EXPECT_EQ(title, "Vertical Derivative (order 2)");
    ASSERT_GT(shownResult.Grid.Rows, 0);
    ASSERT_TRUE(QFileInfo::exists(tif));
    // Nothing of the transform enters the project.
    EXPECT_FALSE(doc_.IsModified());
    // The plot type chosen in SetUp is still 4 after the dialog.
    EXPECT_EQ(doc_.Survey.PlotType, 4);

    const QString cliTif = Path("vd-cli.tif");
    // These are the command-line equivalents of the dialog's choices: plot 4, vertical derivative,
    // order 2.
    test::RunCli({QStringLiteral("transform"), project_, cliTif, QStringLiteral("--plot"),
                  QStringLiteral("4"), QStringLiteral("--op"), QStringLiteral("vd"),
                  QStringLiteral("--order"), QStringLiteral("2")});
    ExpectSameRaster(tif, cliTif);
}

// Micro-levelling starts from the survey's line direction and spacing, says what it removed and
// writes what the command line writes with the same defaults.
TEST_F(MainFrameGridProducts, MicroLevellingStartsFromTheSurveysLines) {
    const QString tif = Path("ml.tif");
    dialogs_.SaveAnswer = tif;
    QString direction, cutoff, along, note;
    bool cutoffBefore = true, cutoffAfter = false;
    std::string title;
    test::WhenModal<CGridTransformsDlg>([&](CGridTransformsDlg* d) {
        cutoffBefore = FieldEnabled(d, "cutoff");
        // Index 7 of the operation group is micro-levelling, as the title checked below confirms.
        ChooseRadio(d, "operation", 7);
        cutoffAfter = FieldEnabled(d, "cutoff");
        direction = d->findChild<QLineEdit*>(QStringLiteral("lineAzimuth"))->text();
        cutoff = d->findChild<QLineEdit*>(QStringLiteral("cutoff"))->text();
        along = d->findChild<QLineEdit*>(QStringLiteral("alongCutoff"))->text();
        test::ClickButton(d, "apply");
        title = d->Shown().Title;
        note = d->findChild<QLabel*>(QStringLiteral("note"))->text();
        test::ClickButton(d, "exportGeoTiff");
        test::ClickButton(d, "close");
    });
    frame_.RunCommand(cmd::kGridTransforms);
    EXPECT_FALSE(cutoffBefore);
    EXPECT_TRUE(cutoffAfter);
    // The simulator flies its lines at 15 degrees, 20 m apart.
    EXPECT_EQ(direction.toDouble(), 15.0);
    // With the 20 m spacing, these defaults are 4 spacings across the lines and 20 spacings along
    // them.
    EXPECT_EQ(cutoff.toDouble(), 80.0);
    EXPECT_EQ(along.toDouble(), 400.0);
    EXPECT_EQ(title, "Micro-Levelled");
    EXPECT_TRUE(note.startsWith(QStringLiteral("Removed "))) << note.toStdString();
    EXPECT_FALSE(doc_.IsModified());

    const QString cliTif = Path("ml-cli.tif");
    // No azimuth, cutoffs or plot are passed, so matching rasters show that the dialog's defaults
    // are the command line's defaults.
    test::RunCli({QStringLiteral("transform"), project_, cliTif, QStringLiteral("--op"),
                  QStringLiteral("microlevel")});
    ExpectSameRaster(tif, cliTif);
}

}  // namespace
}  // namespace kv
