/*
 * Runs the document's export and imaging commands against small synthetic surveys and checks both
 * what each command returns and what it leaves on disk. An export command returns a list of error
 * messages, and an empty list means success. Most tests build two straight flights with TwoFlights
 * and write into a ScratchFolder that is removed afterwards. The imaging tests move settings
 * between the document's images and a settings object, and count how often views are asked to
 * redraw.
 */
#include <gtest/gtest.h>

#include "common/Text.h"
#include "document/KelvorateDoc.h"
#include "export/ExportFixture.h"
#include "imaging/SurveyFixture.h"

namespace kv {
namespace {

using namespace fixture;

// Counts RedrawAllViews calls, so a test can check how many redraws a sequence of document changes
// asks for.
struct RedrawCounter : DocObserver {
    int Redraws = 0;
    void RedrawAllViews() override { ++Redraws; }
};

// A named and an unnamed flight, each a line, the second flown back.
void TwoFlights(CKelvorateDoc& doc) {
    AddFlightLine(doc.Survey, StraightFlight("Flight1", 0, 0, 0, 5, 40, Constant), "L1");
    // The empty name makes the exports fall back to a generated name, which the tests below see as
    // "Acq2".
    AddFlightLine(doc.Survey, StraightFlight("", 50, 195, 180, 5, 40, Constant), "L2");
    // Attaches the fixture's GGA sentence to every record of both acquisitions.
    for (auto& acq : doc.Survey.Acquisitions)
        for (std::size_t i = 0; i < acq.Records.size(); ++i) acq.Records.SetSentences(i, kGga, {});
}

TEST(DocExport, AcquisitionFilesAreNamedAndNeverReplaced) {
    ScratchFolder dir;
    CKelvorateDoc doc;
    TwoFlights(doc);
    EXPECT_TRUE(doc.ExportAcquisitionCsvFiles(dir.Path()).empty());
    // Exporting again into the same folder, with or without a trailing separator, adds "(1)" to
    // each name instead of overwriting the first files.
    EXPECT_TRUE(doc.ExportAcquisitionCsvFiles(dir.Path() + "/").empty());
    for (const char* name : {"Flight1.csv", "Acq2.csv", "Flight1(1).csv", "Acq2(1).csv"})
        EXPECT_TRUE(Exists(dir.File(name))) << name;

    // Unlike the CSV files, GPX files are overwritten under the same name on a second export.
    EXPECT_TRUE(doc.ExportGpx(dir.Path()).empty());
    const std::string first = ReadAll(dir.File("Acq2.gpx"));
    EXPECT_TRUE(doc.ExportGpx(dir.Path()).empty());
    EXPECT_EQ(ReadAll(dir.File("Acq2.gpx")), first);  // replaced in place
    EXPECT_FALSE(Exists(dir.File("Acq2(1).gpx")));
    EXPECT_TRUE(WellFormedXml(dir.File("Flight1.gpx")));
}

TEST(DocExport, EachFailedAcquisitionIsReported) {
    CKelvorateDoc doc;
    TwoFlights(doc);
    // One message per acquisition, in acquisition order: "Cannot open file:", the path, then the
    // system's error text in parentheses.
    EXPECT_EQ(doc.ExportAcquisitionCsvFiles("/nonexistent-folder"),
              (std::vector<std::string>{
                  "Cannot open file:/nonexistent-folder/Flight1.csv (No such file or directory)",
                  "Cannot open file:/nonexistent-folder/Acq2.csv (No such file or directory)"}));
    EXPECT_EQ(doc.ExportGpx("/nonexistent-folder").size(), 2u);
    EXPECT_EQ(doc.ExportTimeSeriesCsv("/nonexistent-folder/t.csv"),
              (std::vector<std::string>{
                  "Cannot open file:/nonexistent-folder/t.csv (No such file or directory)"}));
}

// A document without acquisitions returns no error and writes no file.
TEST(DocExport, NothingWithoutAcquisitions) {
    ScratchFolder dir;
    CKelvorateDoc doc;
    EXPECT_TRUE(doc.ExportTimeSeriesCsv(dir.File("t.csv")).empty());
    EXPECT_TRUE(doc.ExportXyz(dir.File("t.xyz")).empty());
    EXPECT_FALSE(Exists(dir.File("t.csv")));
    EXPECT_FALSE(Exists(dir.File("t.xyz")));
}

TEST(DocExport, XyzUsesTheProfileSpacing) {
    ScratchFolder dir;
    CKelvorateDoc doc;
    TwoFlights(doc);
    doc.Profile.ResampleSpace = 4.0;
    EXPECT_TRUE(doc.ExportXyz(dir.File("t.xyz")).empty());
    const std::string text = ReadAll(dir.File("t.xyz"));
    // 49 samples for each of the two lines, plus one further line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 2 * 49);  // 0..192 m every 4 m
    // A spacing of zero returns one error instead of writing.
    EXPECT_EQ(doc.ExportXyz(dir.File("u.xyz"), 0.0).size(), 1u);        // no endless line
}

TEST(DocExport, GridAndKmlOfTheImage) {
    ScratchFolder dir;
    CKelvorateDoc doc;
    TwoFlights(doc);
    // Plot type 0 is not an image, so the grid export returns one error.
    EXPECT_EQ(doc.ExportGrid(0, dir.File("x.grd")).size(), 1u);
    EXPECT_TRUE(doc.ExportGrid(4, dir.File("field.grd")).empty());  // grids on demand
    // The Surfer text grid starts with "DSAA" and the 64 by 64 node count, with CRLF line ends.
    EXPECT_EQ(ReadAll(dir.File("field.grd")).substr(0, 13), "DSAA\r\n64 64\r\n");
    EXPECT_TRUE(Exists(dir.File("field.grd.txt")));
    EXPECT_TRUE(doc.ExportGrid(4, dir.File("field.csv")).empty());

    // The ampersand in the file name must be escaped in the KML's href to the PNG that shares its
    // name.
    EXPECT_TRUE(doc.WriteKmlDocument(4, dir.File("A&B.kml")).empty());
    const std::string kml = ReadAll(dir.File("A&B.kml"));
    EXPECT_NE(kml.find("<href>A&amp;B.png</href>"), std::string::npos);
    EXPECT_NE(kml.find("<south>" + FormatFixed(doc.Images[0].LatMin, 8) + "</south>"),
              std::string::npos);
    EXPECT_TRUE(WellFormedXml(dir.File("A&B.kml")));
}

TEST(DocImaging, SettingsRegridOnlyWhenGriddingChanges) {
    CKelvorateDoc doc;
    RedrawCounter observer;
    doc.SetObserver(&observer);
    doc.Survey.PlotType = 8;
    // A resolution between the listed steps, such as 100, maps to the index of the next step up,
    // here 1 for 128.
    const std::pair<int, int> resolutionIndex[] = {{64, 0}, {100, 1}, {128, 1}, {256, 2}, {512, 3}};
    for (auto [resolution, index] : resolutionIndex) {
        doc.Images[1].Resolution = resolution;
        EXPECT_EQ(doc.CurrentImageSettings().ResolutionIndex, index) << resolution;
    }
    doc.Images[1].Resolution = 64;
    doc.Images[1].ResampleSpace = 2.0;
    auto settings = doc.CurrentImageSettings();
    doc.DefaultImageColors(settings);
    CKelvorateDoc::ReverseImageColors(settings);
    EXPECT_EQ(CKelvorateDoc::SetImageColorRange(settings, 50, 10), "");
    // Only colours and levels changed, so applying does not mark the image for regridding.
    doc.ApplyImageSettings(settings);
    EXPECT_FALSE(doc.Images[1].NeedsRegrid);
    EXPECT_EQ(doc.Images[1].Colors.front(), 0xFF0000u);
    EXPECT_DOUBLE_EQ(doc.Images[1].Levels.back(), 50.0);
    // Changing the resolution index changes the gridding, so the image gets resolution 256 and is
    // marked for regridding.
    settings.ResolutionIndex = 2;
    doc.ApplyImageSettings(settings);
    EXPECT_TRUE(doc.Images[1].NeedsRegrid);
    EXPECT_EQ(doc.Images[1].Resolution, 256);
    // One redraw for each ApplyImageSettings call.
    EXPECT_EQ(observer.Redraws, 2);

    doc.Images[1].Grid = {{1, 2}, {3, 4}};
    doc.Images[1].NeedsRegrid = false;
    // RefreshImages drops the computed grid, marks it for regridding and redraws once.
    doc.RefreshImages();
    EXPECT_TRUE(doc.Images[1].Grid.empty());
    EXPECT_TRUE(doc.Images[1].NeedsRegrid);
    EXPECT_EQ(observer.Redraws, 3);
}

// A single line grids blank everywhere: "Default Table" has no value range then and leaves the
// table being edited as it is instead of filling it with infinite and undefined levels.
TEST(DocImaging, DefaultTableNeedsAValueRange) {
    CKelvorateDoc doc;
    AddFlightLine(doc.Survey, StraightFlight("Flight1", 0, 0, 0, 5, 40, Constant), "L1");
    doc.Survey.PlotType = 4;
    ASSERT_TRUE(doc.PrepareImage(4));
    auto settings = doc.CurrentImageSettings();
    settings.Colors = {0x112233u, 0x445566u};
    settings.Levels = {1.0, 2.0};
    doc.DefaultImageColors(settings);
    EXPECT_EQ(settings.Colors, (std::vector<std::uint32_t>{0x112233u, 0x445566u}));
    EXPECT_EQ(settings.Levels, (std::vector<double>{1.0, 2.0}));
}

TEST(DocImaging, PrepareUsesTheDocumentHeights) {
    CKelvorateDoc doc;
    TwoFlights(doc);
    doc.UpwardHeight = 12;
    doc.Profile.ResampleSpace = 5;
    // Plot type 9 fills Images[2], taking its title from UpwardHeight and its spacing from the
    // profile.
    ASSERT_TRUE(doc.PrepareImage(9));
    EXPECT_EQ(doc.Images[2].Title, "Upward Continuation(12 m)");
    EXPECT_DOUBLE_EQ(doc.Images[2].ResampleSpace, 5.0);
    // Plot type 1 is not an image, so PrepareImage reports false.
    EXPECT_FALSE(doc.PrepareImage(1));
    EXPECT_EQ(doc.ImageOfPlotType(10), &doc.Images[3]);
}

}  // namespace
}  // namespace kv
