// Import and filter commands of the document, end to end on small files written by the tests.
#include <gtest/gtest.h>

#include <cmath>

#include "DocLogs.h"
#include "document/KelvorateDoc.h"
#include "import/LoggerCsv.h"

namespace kv {
namespace {

using testing::BexoraFile;
using testing::Log;
using testing::LogRow;
using testing::TempDir;

// Counts each notification so tests can check how many redraws and toolbar refreshes a command
// sends, including none for a cancelled one.
struct CountingObserver : DocObserver {
    int Redraws = 0;
    int Toolbars = 0;
    void RedrawAllViews() override { ++Redraws; }
    void RefreshToolbarLists() override { ++Toolbars; }
};

class DocImportTest : public ::testing::Test {
protected:
    // The observer is registered before each test, so counts start at zero for every case.
    void SetUp() override { doc.SetObserver(&observer); }
    CKelvorateDoc doc;
    CountingObserver observer;
    TempDir dir;
};

TEST_F(DocImportTest, LogsBecomeAcquisitionsSortedByStartTime) {
    // PlotType is preset to 3 so the test can show that an import resets it to 0.
    doc.Survey.PlotType = 3;
    const std::string late = dir.Write("late.csv", Log(3600000, 40));
    const std::string early = dir.Write("early.csv", Log(0, 40, 44.9));
    const std::string wrong = dir.Write("wrong.csv", "a,b,c\n1,2,3\n");
    const std::string missing = dir.PathOf("missing.csv");
    // The logs are passed out of time order, with a malformed file and a missing one between them;
    // each failing file gives one message in input order, and the two good logs are still
    // imported.
    const auto messages = doc.ImportCsvFiles({late, wrong, early, missing});
    EXPECT_EQ(messages, (std::vector<std::string>{"Wrong CSV Format\n" + wrong,
                                                  "Cannot open file:" + missing}));

    ASSERT_EQ(doc.Survey.Acquisitions.size(), 2u);
    EXPECT_EQ(doc.Survey.Acquisitions.front().Name, "early");
    EXPECT_EQ(doc.Survey.Acquisitions.back().Name, "late");
    EXPECT_EQ(doc.Survey.CurrentAcq, 1);
    EXPECT_EQ(doc.Survey.PlotType, 0);
    EXPECT_EQ(observer.Redraws, 1);
    EXPECT_EQ(observer.Toolbars, 1);

    // Local coordinates from the south-west corner of both acquisitions.
    const CMagRecord& first = doc.Survey.Acquisitions.front().Records.front();
    EXPECT_NEAR(first.LocalX, 0.0f, 1e-3);
    EXPECT_NEAR(first.LocalY, 0.0f, 1e-3);
    const CMagRecord& lateFirst = doc.Survey.Acquisitions.back().Records.front();
    // early.csv starts at latitude 44.9 and late.csv at 45.0, so the south-west origin is early's
    // first reading and late's first reading lies north of it.
    EXPECT_NEAR(lateFirst.LocalY, 0.1 * 111132.0, 50.0);  // 0.1 degree of latitude north

    // The survey's cutoff (0.2 Hz) is below 0.49 x 10 Hz: both are filtered.
    for (const CMagAcq& acq : doc.Survey.Acquisitions) {
        // Log writes one row every 100 ms, which gives the 10 Hz rate; Mag repeats a 0..6 nT ramp,
        // so a low-pass filter gives a FltMag that is neither zero nor equal to Mag.
        EXPECT_DOUBLE_EQ(acq.SampleRate, 10.0);
        EXPECT_EQ(acq.BaseMode, 3);
        EXPECT_NE(acq.Records[20].FltMag, 0.0f);
        EXPECT_NE(acq.Records[20].FltMag, acq.Records[20].Mag);
    }
}

TEST_F(DocImportTest, CancelledDialogsChangeNothing) {
    doc.Survey.PlotType = 3;
    // PlotType 3 and a set ResetByBaseFlag act as tripwires: empty file lists, as from a cancelled
    // dialog, must leave both alone and send no notifications.
    doc.ResetByBaseFlag = true;
    EXPECT_TRUE(doc.ImportCsvFiles({}).empty());
    EXPECT_TRUE(doc.ImportBaseFiles({}, nullptr).empty());
    EXPECT_EQ(doc.Survey.PlotType, 3);
    EXPECT_TRUE(doc.ResetByBaseFlag);
    EXPECT_EQ(observer.Redraws + observer.Toolbars, 0);
}

TEST_F(DocImportTest, SameNameIgnoringCaseIsAddedOnce) {
    // b is in another directory, so its full path differs from a; duplicates are found from the
    // file name alone, ignoring case.
    TempDir other;
    const std::string a = dir.Write("Flight.csv", Log(60000, 20));
    const std::string b = other.Write("FLIGHT.CSV", Log(120000, 20));
    doc.ImportCsvFiles({a});
    // Second starts before Flight, so the sort puts it at the front.
    doc.ImportCsvFiles({dir.Write("Second.csv", Log(0, 20))});
    ASSERT_EQ(doc.Survey.Acquisitions.size(), 2u);
    EXPECT_EQ(doc.Survey.Acquisitions.front().Name, "Second");
    EXPECT_EQ(doc.Survey.CurrentAcq, 1);  // set before the sort: the last position
    EXPECT_TRUE(doc.ImportWarnings.empty());
    // Not added, but the user is told which files were left out and why; no error.
    EXPECT_TRUE(doc.ImportCsvFiles({b, a}).empty());
    EXPECT_EQ(
        doc.ImportWarnings,
        (std::vector<std::string>{
            b + ": not imported; the survey already holds an acquisition named \"FLIGHT\".",
            a + ": not imported; the survey already holds an acquisition named \"Flight\"."}));
    ASSERT_EQ(doc.Survey.Acquisitions.size(), 2u);
    EXPECT_EQ(doc.Survey.CurrentAcq, 1);
    EXPECT_EQ(doc.Survey.Acquisitions.back().Name, "Flight");
    // The kept Flight is still the first import: its first reading is 60 s in, matching startMs
    // 60000 rather than b's 120000.
    EXPECT_EQ(doc.Survey.Acquisitions.back().Records.front().TimeSeconds, 1620050400 + 60);
}

// Dropped rows and base readings come back as warnings with the command, not as failures.
TEST_F(DocImportTest, DroppedRowsAreWarnings) {
    std::string log = Log(0, 20);
    const std::string mag = "50005.000";  // the sixth row, line 7
    log.replace(log.find(mag, log.find("14:00:00.500")), mag.size(), "nan");
    const std::string path = dir.Write("Dropped.csv", log);
    EXPECT_TRUE(doc.ImportCsvFiles({path}).empty());
    ASSERT_EQ(doc.Survey.Acquisitions.size(), 1u);
    // Twenty rows less the one with a NaN reading leaves 19.
    EXPECT_EQ(doc.Survey.Acquisitions.front().Records.size(), 19u);
    ASSERT_EQ(doc.ImportWarnings.size(), 1u);
    EXPECT_NE(doc.ImportWarnings[0].find(path + ": dropped 1 row"), std::string::npos);
    EXPECT_NE(doc.ImportWarnings[0].find("the first is line 7."), std::string::npos);

    const std::string base =
        dir.Write("base.csv",
                  "Date,Time,Mag\n2021/05/03,14:00:00,48723\n2021/05/03,14:00:01,abc\n"
                  "2021/05/03,14:00:05,48724\n");
    EXPECT_TRUE(doc.ImportBaseFiles({base}, {}).empty());
    ASSERT_EQ(doc.ImportWarnings.size(), 1u);
    EXPECT_NE(doc.ImportWarnings[0].find("the first is line 3."), std::string::npos);
    EXPECT_TRUE(doc.Survey.Acquisitions.front().HasBase);
}

TEST_F(DocImportTest, SortKeepsLinePositionsInStep) {
    doc.ImportCsvFiles({dir.Write("late.csv", Log(600000, 20))});
    SurveyLine line;
    // The line refers to "late" at index 0; importing an earlier log sorts "late" to index 1, and
    // the line's index and pointer must follow it.
    line.Acquisition = &doc.Survey.Acquisitions.front();
    line.AcqIndex = 0;
    doc.Survey.Lines.push_back(line);
    doc.ImportCsvFiles({dir.Write("early.csv", Log(0, 20))});
    EXPECT_EQ(doc.Survey.Lines[0].AcqIndex, 1);
    EXPECT_EQ(doc.Survey.Lines[0].Acquisition->Name, "late");
}

TEST_F(DocImportTest, BaseImportAsksAboutTheBackupSensor) {
    doc.ImportCsvFiles({dir.Write("f.csv", Log(0, 40))});
    doc.ResetByBaseFlag = true;
    // Assigning a fresh value, not replacing the object, keeps the pointer registered with doc
    // valid and counts only the base import's notifications.
    observer = CountingObserver{};
    int asked = 0;
    // Readings run from 2 s before 14:00 to 10 s after, with main 51000 + t and backup 52000 + t,
    // so 1 s into the log gives 51001 or 52001.
    const std::string base = dir.Write("b.csv", BexoraFile(-2, 10, 51000, 52000));
    EXPECT_TRUE(doc.ImportBaseFiles({base},
                                    [&] {
                                        ++asked;
                                        return true;
                                    })
                    .empty());
    EXPECT_EQ(asked, 1);
    const CMagAcq& acq = doc.Survey.Acquisitions.front();
    EXPECT_TRUE(acq.HasBase);
    EXPECT_EQ(acq.BaseMode, 1);
    EXPECT_FLOAT_EQ(acq.Records[10].Base, 52001.0f);  // 1 s after 14:00, backup values
    // A successful base import clears ResetByBaseFlag.
    EXPECT_FALSE(doc.ResetByBaseFlag);
    EXPECT_EQ(observer.Redraws, 1);

    // Importing the same file again and answering false replaces the backup values with the main
    // sensor's.
    EXPECT_TRUE(doc.ImportBaseFiles({base},
                                    [&] {
                                        ++asked;
                                        return false;
                                    })
                    .empty());
    EXPECT_EQ(asked, 2);
    EXPECT_FLOAT_EQ(doc.Survey.Acquisitions.front().Records[10].Base, 51001.0f);
}

TEST_F(DocImportTest, BaseQuestionOnlyWhenBackupListsMatch) {
    doc.ImportCsvFiles({dir.Write("f.csv", Log(0, 40))});
    int asked = 0;
    auto ask = [&] {
        ++asked;
        return true;
    };
    // This file has two readings and no backup list, so the question is not asked; the expected
    // 51001 at 1 s lies on the straight line from 51000 at 0 s to 51010 at 10 s.
    const std::string t314 = dir.Write("b.txt",
                                       "T314\n$ 51000 1 14:00:00 2021/05/03\n"
                                       "$ 51010 1 14:00:10 2021/05/03\n");
    EXPECT_TRUE(doc.ImportBaseFiles({t314}, ask).empty());
    EXPECT_EQ(asked, 0);
    EXPECT_FLOAT_EQ(doc.Survey.Acquisitions.front().Records[10].Base, 51001.0f);
    // A file that gives neither readings nor backups is asked about too, and changes nothing.
    const std::string empty = dir.Write("e.txt", "T314 header only\n");
    // The header-only file yields neither readings nor backups; the question is still asked, and
    // the base data from the earlier import stays.
    EXPECT_TRUE(doc.ImportBaseFiles({empty}, ask).empty());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(doc.Survey.Acquisitions.front().HasBase);
}

TEST_F(DocImportTest, BaseOutsideEveryAcquisition) {
    doc.ImportCsvFiles({dir.Write("f.csv", Log(0, 40))});
    // HasBase is set by hand to show that a base import that brings no data clears it.
    doc.Survey.Acquisitions.front().HasBase = true;
    const std::string bad = dir.Write("bad.stn", "x y\n");
    const std::string late = dir.Write("late.csv", BexoraFile(3600, 3610, 51000, 52000));
    // bad.stn is not valid base data; late.csv's readings start an hour after 14:00, long past the
    // 4 s log, so none of them match it.
    const auto messages = doc.ImportBaseFiles({bad, late}, nullptr);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Not valid T209 base data!",
                            "No Base Data Imported, Please Check Base File Time Range!"}));
    EXPECT_FALSE(doc.Survey.Acquisitions.front().HasBase);
}

TEST_F(DocImportTest, HeadingCalibrationReplacesAndClears) {
    doc.ImportCsvFiles({dir.Write("f.csv", Log(0, 10))});
    // f.csv is rewritten with five rows; a name that matches an acquisition does not block a
    // heading calibration import.
    EXPECT_TRUE(doc.ImportHeadingCal(dir.Write("f.csv", Log(0, 5))).empty());  // same name: read
    ASSERT_EQ(doc.Survey.HeadingCalRecords.size(), 5u);
    // Calibration records get neither local coordinates nor filtering.
    EXPECT_EQ(doc.Survey.HeadingCalRecords[0].LocalX, 0.0f);
    EXPECT_EQ(doc.Survey.HeadingCalRecords[0].FltMag, 0.0f);
    // Each import replaces the list; a start of 5000 ms lands on a whole second, so Milliseconds
    // is 0 and TimeSeconds moves on by 5.
    EXPECT_TRUE(doc.ImportHeadingCal(dir.Write("g.csv", Log(5000, 3))).empty());
    ASSERT_EQ(doc.Survey.HeadingCalRecords.size(), 3u);
    EXPECT_EQ(doc.Survey.HeadingCalRecords[0].Milliseconds, 0);
    EXPECT_EQ(doc.Survey.HeadingCalRecords[0].TimeSeconds, 1620050405);

    // In this seven-column layout Altitude comes from the alt column, and SpeedOverGround is left
    // at zero.
    const std::string seven = dir.Write("s.csv",
                                        "Mag,ms,lat,lon,x,alt,SysTime\n"
                                        "51000,0.5,45,-75,0,321.5,1620050400\n");
    EXPECT_TRUE(doc.ImportHeadingCal(seven).empty());
    ASSERT_EQ(doc.Survey.HeadingCalRecords.size(), 1u);
    EXPECT_FLOAT_EQ(doc.Survey.HeadingCalRecords[0].Altitude, 321.5f);
    EXPECT_EQ(doc.Survey.HeadingCalRecords[0].SpeedOverGround, 0.0f);

    // A malformed file returns an error and still empties the list.
    EXPECT_EQ(doc.ImportHeadingCal(dir.Write("w.csv", "a,b\n")),
              (std::vector<std::string>{"Wrong CSV Format"}));
    EXPECT_TRUE(doc.Survey.HeadingCalRecords.empty());
    doc.ImportHeadingCal(seven);
    EXPECT_TRUE(doc.ImportHeadingCal("").empty());  // a cancelled dialog still empties the list
    EXPECT_TRUE(doc.Survey.HeadingCalRecords.empty());
    // Heading calibration imports never touch the acquisitions.
    EXPECT_EQ(doc.Survey.Acquisitions.size(), 1u);
}

TEST_F(DocImportTest, FilterCommandTargetsAndDisabling) {
    // A cutoff of 0 imports unfiltered, so FltMag stays 0 wherever the filter command does not
    // reach.
    doc.Survey.CutoffFrequency = 0.0;  // import unfiltered
    EXPECT_TRUE(doc.ApplyFilterCommand(0.3, true, false, false, "").empty());
    // With no acquisitions the command returns without even storing the cutoff.
    EXPECT_EQ(doc.Survey.CutoffFrequency, 0.0);  // no acquisition: nothing at all

    doc.ImportCsvFiles({dir.Write("a.csv", Log(0, 60)), dir.Write("b.csv", Log(60000, 60))});
    doc.Survey.CurrentAcq = 0;
    const int redraws = observer.Redraws;
    // With the first flag false, only the current acquisition (index 0) is filtered, with one
    // redraw; the other keeps FltMag at 0.
    EXPECT_TRUE(doc.ApplyFilterCommand(0.3, false, false, false, "").empty());
    EXPECT_EQ(doc.Survey.CutoffFrequency, 0.3);
    EXPECT_EQ(observer.Redraws, redraws + 1);
    EXPECT_NE(doc.Survey.Acquisitions.front().Records[30].FltMag, 0.0f);
    EXPECT_EQ(doc.Survey.Acquisitions.back().Records[30].FltMag, 0.0f);

    doc.Survey.Acquisitions.back().RecordsDeleted = true;
    // With the first two flags set, every acquisition, including one marked RecordsDeleted, ends
    // with FltMag equal to Mag.
    doc.ApplyFilterCommand(0.3, true, true, false, "");
    for (const CMagAcq& acq : doc.Survey.Acquisitions)
        for (const CMagRecord& r : acq.Records) EXPECT_EQ(r.FltMag, r.Mag);
}

TEST_F(DocImportTest, FailedBackgroundToggleLeavesFieldAndFlag) {
    doc.ImportCsvFiles({dir.Write("a.csv", Log(0, 60))});
    const float mag = doc.Survey.Acquisitions.front().Records[0].Mag;
    // The last flag with a directory that does not exist fails with one message; the field and
    // BackgroundRemoved stay as they were.
    const auto messages = doc.ApplyFilterCommand(0.3, true, false, true, dir.PathOf("no-such-dir"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0].empty());
    EXPECT_FALSE(doc.Survey.BackgroundRemoved);
    EXPECT_EQ(doc.Survey.Acquisitions.front().Records[0].Mag, mag);
    EXPECT_EQ(doc.Survey.CutoffFrequency, 0.3);  // the rest of the command still runs
}

}  // namespace
}  // namespace kv
