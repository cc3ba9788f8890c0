/*
 * Tests the document's life cycle: failed and cancelled opens that must leave it untouched, open
 * and save round trips, noticing files changed on disk, and saving under the project lock. It also
 * covers New and Close, record and acquisition commands, and which tool commands are enabled. The
 * fixture gives each test a temporary folder named after it and a CountingObserver counting redraw
 * and toolbar requests. Populate builds a known two-acquisition survey, and Snapshot encodes it in
 * memory so tests compare bytes before and after without writing a file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../model/ProjectBytes.h"
#include "document/KelvorateDoc.h"

namespace kv {
namespace {

// Counts redraw and toolbar-refresh requests so tests can require exactly one, or none when
// nothing changed.
struct CountingObserver : DocObserver {
    int Redraws = 0;
    int Toolbars = 0;
    void RedrawAllViews() override { ++Redraws; }
    void RefreshToolbarLists() override { ++Toolbars; }
};

class DocCore : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("kv_doc_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        doc_.SetObserver(&observer_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes,
                           std::size_t size) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
        return path;
    }

    // Two acquisitions with records, lines on both, heading readings, an image with a grid.
    void Populate() {
        // Each acquisition gets six records whose Mag is 100*a+i, with record 2 invalid, and an
        // undo list {0, 3}. Each also gets a line ending at record 4, which RecordCommands and
        // FailedOpen rely on.
        for (int a = 0; a < 2; ++a) {
            CMagAcq& acq = doc_.Survey.Acquisitions.emplace_back();
            acq.Name = a ? "B" : "A";
            for (int i = 0; i < 6; ++i) {
                CMagRecord r;
                r.Mag = static_cast<float>(100 * a + i);
                r.MagValid = i != 2;
                acq.Records.push_back(r);
            }
            acq.UndoList = {0, 3};
            SurveyLine line;
            line.Acquisition = &acq;
            line.AcqIndex = a;
            line.EndIndex = 4;
            doc_.Survey.Lines.push_back(line);
        }
        doc_.Survey.CurrentAcq = 0;
        doc_.Survey.HeadingCalRecords.resize(2);
        doc_.Survey.CutoffFrequency = 0.9;
        doc_.Survey.PlotType = 4;
        doc_.Survey.RefLatitude = 10.0;
        doc_.Survey.SplitGapMinutes = 5;
        // Image 0 gets a 3x3 grid, index image and two-level table so tests can see whether grids
        // and colours survive.
        doc_.Images[0].Grid.assign(3, std::vector<float>(3, 1.0f));
        doc_.Images[0].IndexImage.assign(3, std::vector<std::uint8_t>(3, 1));
        doc_.Images[0].Levels = {1.0, 2.0};
        doc_.Images[0].Colors = {0x11u, 0x22u};
        doc_.Hide = true;
        doc_.UpwardHeight = 33.0;
    }

    std::vector<std::uint8_t> Snapshot() const {
        return EncodeProject(doc_.Survey, doc_.FileSettings());
    }

    std::filesystem::path dir_;
    CKelvorateDoc doc_;
    CountingObserver observer_;
};

TEST_F(DocCore, FailedOpenLeavesTheDocumentAsItWas) {
    Populate();
    doc_.PathName = "previous.Mag";
    const std::vector<std::uint8_t> before = Snapshot();
    const CMagAcq* front = &doc_.Survey.Acquisitions.front();
    // Every strict prefix of a valid project, from 0 bytes to one short of the whole, is tried.
    // Two more copies have acquisition counts of -1 and 2147483647.
    const kvtest::Bytes good = kvtest::SmallProject();
    std::vector<std::vector<std::uint8_t>> bad;
    for (std::size_t n = 0; n < good.Size(); ++n)
        bad.emplace_back(good.b.begin(), good.b.begin() + n);
    for (std::int32_t count : {-1, 2147483647}) {
        bad.push_back(good.b);
        // Overwrites the four bytes at offset 4 with the bad count.
        std::memcpy(bad.back().data() + 4, &count, 4);  // acquisition count
    }
    for (std::size_t i = 0; i < bad.size(); ++i) {
        const std::string path =
            WriteBytes("bad" + std::to_string(i) + ".Mag", bad[i], bad[i].size());
        const std::string error = doc_.Open(path);
        // Each error names the file. The document must then be byte-identical, with line pointers
        // still aimed at the same acquisition object, the undo list kept and the grid still 3
        // rows.
        EXPECT_NE(error.find(path), std::string::npos) << i << ": " << error;
        EXPECT_EQ(Snapshot(), before) << i;
        EXPECT_EQ(doc_.Survey.Lines[0].Acquisition, front) << i;
        EXPECT_EQ(doc_.Survey.Acquisitions.front().UndoList.size(), 2u) << i;
        EXPECT_EQ(doc_.Images[0].GridRowCount(), 3) << i;
    }
    EXPECT_EQ(doc_.PathName, "previous.Mag");
    // A failed open requests neither a redraw nor a toolbar refresh.
    EXPECT_EQ(observer_.Redraws + observer_.Toolbars, 0);
    EXPECT_NE(doc_.Open((dir_ / "missing.Mag").string()), "");
}

TEST_F(DocCore, CancelledOpenLeavesTheDocumentAsItWas) {
    CMagSurvey big;
    // 100000 records make the open long enough to report progress, and the callback refuses the
    // first report.
    big.Acquisitions.emplace_back().Records.resize(100000);
    const std::string path = (dir_ / "big.Mag").string();
    ASSERT_EQ(WriteProjectFile(path, big, ProjectDocSettings{}), "");
    Populate();
    const std::vector<std::uint8_t> before = Snapshot();
    EXPECT_NE(doc_.Open(path, [](double) { return false; }), "");
    EXPECT_EQ(Snapshot(), before);
    // The path was never set, and the cancelled open must not set it.
    EXPECT_EQ(doc_.PathName, "");
}

TEST_F(DocCore, OpenReplacesTheSurveyAndStoredSettings) {
    Populate();
    const kvtest::Bytes file = kvtest::SmallProject();
    const std::string path = WriteBytes("small.Mag", file.b, file.Size());
    ASSERT_EQ(doc_.Open(path), "");
    EXPECT_EQ(doc_.PathName, path);
    ASSERT_EQ(doc_.Survey.Acquisitions.size(), 3u);
    // Lines are relinked to the acquisitions of the new survey, not the replaced one.
    EXPECT_EQ(doc_.Survey.Lines[0].Acquisition, &doc_.Survey.Acquisitions.front());
    EXPECT_EQ(doc_.Survey.Lines[1].Acquisition, &doc_.Survey.Acquisitions.back());
    EXPECT_EQ(doc_.Survey.HeadingCalRecords.size(), 1u);
    EXPECT_FALSE(doc_.Hide);
    EXPECT_TRUE(doc_.DataPointEdit);
    EXPECT_EQ(doc_.Profile.LinesPerPage, 6);
    EXPECT_EQ(doc_.UpwardHeight, 15.0);
    EXPECT_EQ(doc_.DownwardHeight, 4.0);
    // Image 0 had no stored block: it starts from the default table; image 1 takes the file's.
    EXPECT_TRUE(doc_.Images[0].Levels.empty());
    EXPECT_EQ(doc_.Images[1].Levels, (std::vector<double>{-10.0, 0.0, 12.5}));
    EXPECT_EQ(doc_.Images[1].Colors.size(), 3u);
    EXPECT_EQ(doc_.Images[1].Resolution, 128);
    // No image keeps a grid of the previous survey.
    for (const CMagImage& image : doc_.Images) {
        EXPECT_EQ(image.GridRowCount(), 0);
        EXPECT_TRUE(image.NeedsRegrid);
    }
    // A successful open asks for exactly one toolbar refresh and one redraw.
    EXPECT_EQ(observer_.Toolbars, 1);
    EXPECT_EQ(observer_.Redraws, 1);
}

TEST_F(DocCore, FileWithoutHeadingReadingsKeepsTheLoadedOnes) {
    Populate();
    CMagSurvey other;
    other.Acquisitions.emplace_back().Name = "X";
    other.CurrentAcq = 0;
    const std::vector<std::uint8_t> bytes = EncodeProject(other, ProjectDocSettings{});
    ASSERT_EQ(doc_.Open(WriteBytes("x.Mag", bytes, bytes.size())), "");
    // The file has no heading readings, so the two loaded ones stay while the acquisitions are
    // replaced.
    EXPECT_EQ(doc_.Survey.HeadingCalRecords.size(), 2u);
    EXPECT_EQ(doc_.Survey.Acquisitions.front().Name, "X");
}

TEST_F(DocCore, SaveOpenSaveGivesIdenticalFiles) {
    Populate();
    const std::string first = (dir_ / "first.Mag").string();
    const std::string second = (dir_ / "second.Mag").string();
    ASSERT_EQ(doc_.Save(first), "");
    EXPECT_EQ(doc_.PathName, first);
    CKelvorateDoc reopened;
    ASSERT_EQ(reopened.Open(first), "");
    ASSERT_EQ(reopened.Survey.Acquisitions.size(), 2u);
    EXPECT_EQ(reopened.Survey.Lines[1].Acquisition, &reopened.Survey.Acquisitions.back());
    EXPECT_TRUE(reopened.Hide);
    EXPECT_EQ(reopened.UpwardHeight, 33.0);
    EXPECT_EQ(reopened.Images[0].Colors, (std::vector<std::uint32_t>{0x11u, 0x22u}));
    // The grid itself is not stored, so the reopened document writes presence 0: give it one.
    reopened.Images[0].Grid = doc_.Images[0].Grid;
    ASSERT_EQ(reopened.Save(second), "");
    std::ifstream a(first, std::ios::binary), b(second, std::ios::binary);
    const std::string bytesA((std::istreambuf_iterator<char>(a)), {});
    const std::string bytesB((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(bytesA, bytesB);
}

// Another program saving the same project is noticed before this document overwrites it.
TEST_F(DocCore, NoticesAFileChangedOnDisk) {
    Populate();
    const std::string path = (dir_ / "shared.Mag").string();
    // An untitled document has no file to compare, so it reports no change.
    EXPECT_FALSE(doc_.FileChangedOnDisk());  // untitled
    ASSERT_EQ(doc_.Save(path), "");
    EXPECT_FALSE(doc_.FileChangedOnDisk());
    CKelvorateDoc other;
    ASSERT_EQ(other.Open(path), "");
    EXPECT_FALSE(other.FileChangedOnDisk());
    other.Survey.CutoffFrequency = 0.3;
    ASSERT_EQ(other.Save(path), "");
    // Another document's save changes the file, which doc_ notices while `other`, which wrote it,
    // does not.
    EXPECT_TRUE(doc_.FileChangedOnDisk());
    EXPECT_FALSE(other.FileChangedOnDisk());
    ASSERT_EQ(doc_.Open(path), "");  // reading it again makes it this document's file once more
    EXPECT_FALSE(doc_.FileChangedOnDisk());
    std::filesystem::remove(path);
    // A removed file also counts as changed.
    EXPECT_TRUE(doc_.FileChangedOnDisk());
}

// The desktop's save takes the project lock: while another program holds it nothing is written;
// once that program has saved, its change is found under the lock instead of being replaced, and
// only the very state the user agreed to replace is replaced.
TEST_F(DocCore, LockedSaveWaitsAndNeverReplacesAnotherSave) {
    using std::chrono::milliseconds;
    Populate();
    const std::string path = (dir_ / "shared.Mag").string();
    ASSERT_EQ(doc_.Save(path), "");
    doc_.Survey.CutoffFrequency = 0.5;
    {
        FileLock other;  // a command-line run holding the project
        // Acquired with zero waits, this lock stays held until the end of the block.
        ASSERT_EQ(FileLock::Acquire(path, milliseconds(0), milliseconds(0), {}, other), "");
        int waited = 0;
        // The callback accepts three waits and refuses the fourth (++waited reaches 4), ending in
        // kLockWaitCancelled.
        const auto outcome = doc_.SaveLocked(path, [&](double) { return ++waited < 4; });
        EXPECT_EQ(outcome.Error, kLockWaitCancelled);
        EXPECT_EQ(doc_.OpenLocked(path, [&](double) { return false; }), kLockWaitCancelled);
        CKelvorateDoc cli;
        // A plain Open and Save still succeed while the lock is held, giving a change on disk that
        // doc_ has not seen.
        ASSERT_EQ(cli.Open(path), "");
        cli.Survey.CutoffFrequency = 0.3;
        ASSERT_EQ(cli.Save(path), "");
    }
    // With the lock free, the save finds the foreign change and reports it instead of overwriting:
    // the file keeps 0.3.
    auto outcome = doc_.SaveLocked(path);
    EXPECT_TRUE(outcome.ChangedOnDisk);
    EXPECT_EQ(outcome.Error, "");
    ProjectContents onDisk;
    ASSERT_EQ(ReadProjectFile(path, onDisk), "");
    EXPECT_EQ(onDisk.Survey.CutoffFrequency, 0.3);
    // A third save after the question: the agreed state no longer holds, so it is asked again.
    const FileIdentity agreed = outcome.Found;
    CKelvorateDoc third;
    ASSERT_EQ(third.Open(path), "");
    ASSERT_EQ(third.Save(path), "");
    // The third save changed the file after `agreed` was taken, so that identity no longer matches
    // and the save is withheld again.
    EXPECT_TRUE(doc_.SaveLocked(path, {}, agreed).ChangedOnDisk);
    // With the current identity the save goes ahead, writes 0.5 and clears the modified flag.
    outcome = doc_.SaveLocked(path, {}, IdentifyFile(path));
    EXPECT_FALSE(outcome.ChangedOnDisk);
    EXPECT_EQ(outcome.Error, "");
    EXPECT_FALSE(doc_.IsModified());
    ASSERT_EQ(ReadProjectFile(path, onDisk), "");
    EXPECT_EQ(onDisk.Survey.CutoffFrequency, 0.5);
    EXPECT_EQ(doc_.OpenLocked(path), "");
}

TEST_F(DocCore, ImageSettingsSurviveSavingWithoutAGrid) {
    Populate();
    doc_.Images[2].Resolution = 256;
    doc_.Images[2].IdwPower = 4;
    const std::string first = (dir_ / "settings1.Mag").string();
    const std::string second = (dir_ / "settings2.Mag").string();
    ASSERT_EQ(doc_.Save(first), "");
    // Opening leaves every grid empty; saving again must still carry what the user chose.
    CKelvorateDoc reopened;
    ASSERT_EQ(reopened.Open(first), "");
    ASSERT_EQ(reopened.Images[0].GridRowCount(), 0);
    ASSERT_EQ(reopened.Save(second), "");
    CKelvorateDoc again;
    ASSERT_EQ(again.Open(second), "");
    EXPECT_EQ(again.Images[0].Levels, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(again.Images[0].Colors, (std::vector<std::uint32_t>{0x11u, 0x22u}));
    EXPECT_EQ(again.Images[2].Resolution, 256);
    EXPECT_EQ(again.Images[2].IdwPower, 4);
    // An untouched image still writes no block.
    EXPECT_EQ(again.FileSettings().Images[1].PresenceCount, 0);
}

TEST_F(DocCore, SaveWithoutAcquisitionsWritesNothingAndSaysSo) {
    const std::string path = (dir_ / "empty.Mag").string();
    doc_.SetModified(true);
    // With no acquisitions nothing is written, and the flag and path stay as they were.
    EXPECT_EQ(doc_.Save(path), kNothingToSave);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(doc_.IsModified());
    EXPECT_TRUE(doc_.PathName.empty());
}

TEST_F(DocCore, NewEmptiesTheSurveyLikeCloseEvenWithoutAcquisitions) {
    Populate();
    doc_.PathName = "a.Mag";
    doc_.NewDocument();
    EXPECT_FALSE(doc_.HasAcquisitions());
    EXPECT_TRUE(doc_.Survey.Lines.empty());
    // New resets the cutoff to 0.2 and keeps the two heading readings.
    EXPECT_EQ(doc_.Survey.CutoffFrequency, 0.2);
    EXPECT_EQ(doc_.Survey.HeadingCalRecords.size(), 2u);
    EXPECT_TRUE(doc_.PathName.empty());
    EXPECT_EQ(doc_.Images[0].GridRowCount(), 0);
    // Lines left without acquisitions go too: Close would leave them.
    doc_.Survey.Lines.emplace_back();
    doc_.Survey.CutoffFrequency = 0.7;
    doc_.NewDocument();
    EXPECT_TRUE(doc_.Survey.Lines.empty());
    EXPECT_EQ(doc_.Survey.CutoffFrequency, 0.2);
}

TEST_F(DocCore, CloseEmptiesTheSurveyButKeepsHeadingReadingsAndColours) {
    // Closing an empty document sends no notices.
    doc_.Close();
    EXPECT_EQ(observer_.Redraws + observer_.Toolbars, 0) << "nothing to close";

    Populate();
    doc_.PathName = "a.Mag";
    doc_.Survey.BackgroundRemoved = true;
    doc_.Close();
    const CMagSurvey& s = doc_.Survey;
    EXPECT_TRUE(s.Acquisitions.empty());
    EXPECT_TRUE(s.Lines.empty());
    EXPECT_EQ(s.HeadingCalRecords.size(), 2u);
    // Close resets survey settings to their defaults but keeps heading readings, image colour
    // levels and the Hide display state.
    EXPECT_EQ(s.CurrentAcq, -1);
    EXPECT_EQ(s.CutoffFrequency, 0.2);
    EXPECT_EQ(s.PlotType, 0);
    EXPECT_EQ(s.RefLatitude, -999.0);
    EXPECT_EQ(s.SplitGapMinutes, 60);
    EXPECT_FALSE(s.BackgroundRemoved);
    EXPECT_EQ(doc_.Images[0].GridRowCount(), 0);
    EXPECT_TRUE(doc_.Images[0].IndexImage.empty());
    EXPECT_TRUE(doc_.Images[0].NeedsRegrid);
    EXPECT_EQ(doc_.Images[0].Levels.size(), 2u);
    EXPECT_TRUE(doc_.Hide) << "display state stays";
    EXPECT_EQ(doc_.PathName, "");
    EXPECT_EQ(observer_.Redraws, 1);
}

TEST_F(DocCore, CurrentAcquisitionCommandsOutOfRangeChangeNothing) {
    Populate();
    // Only indexes 0 and 1 exist, so every current-acquisition command must leave the bytes
    // unchanged and send no notice.
    doc_.Survey.CurrentAcq = 3;
    const std::vector<std::uint8_t> before = Snapshot();
    doc_.EnableAllRecords(true, false);
    doc_.EnableAllRecords(false, false);
    doc_.UndoRecordEdit();
    doc_.RedoRecordEdit();
    doc_.DeleteDisabledRecords(false);
    doc_.SplitCurrentAcquisition(4, true);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(observer_.Redraws + observer_.Toolbars, 0);
    EXPECT_FALSE(doc_.CanUndoRedoTools());
}

TEST_F(DocCore, RecordCommands) {
    Populate();
    CMagAcq& a = doc_.Survey.Acquisitions.front();
    CMagAcq& b = doc_.Survey.Acquisitions.back();
    EXPECT_TRUE(doc_.CanUndoRedoTools());
    // Undo re-enables record 0 of the current acquisition A; redo disables 0 and 3 again, leaving
    // B untouched.
    doc_.UndoRecordEdit();  // entries: 0 and 3 were disabled by the batch
    EXPECT_TRUE(a.Records[0].MagValid);
    doc_.RedoRecordEdit();
    EXPECT_FALSE(a.Records[0].MagValid);
    EXPECT_FALSE(a.Records[3].MagValid);
    EXPECT_TRUE(b.Records[0].MagValid) << "only the current acquisition";

    // Enabling current-only re-enables A's record 2 but not B's, and leaves A's undo list at two
    // entries.
    doc_.EnableAllRecords(true, false);
    EXPECT_TRUE(a.Records[2].MagValid);
    EXPECT_FALSE(b.Records[2].MagValid);
    EXPECT_EQ(a.UndoList.size(), 2u);

    // Deleting across all acquisitions removes only B's invalid record 2. B's line and undo list
    // go with it.
    doc_.DeleteDisabledRecords(true);
    EXPECT_EQ(a.Records.size(), 6u);
    EXPECT_EQ(b.Records.size(), 5u);
    ASSERT_EQ(doc_.Survey.Lines.size(), 1u)
        << "only the lines of the acquisition that lost records";
    EXPECT_EQ(doc_.Survey.Lines[0].Acquisition, &a);
    EXPECT_TRUE(b.UndoList.empty());

    // With the second argument true, disabling reaches records in both acquisitions.
    doc_.EnableAllRecords(false, true);
    EXPECT_FALSE(a.Records[5].MagValid);
    EXPECT_FALSE(b.Records[0].MagValid);
}

TEST_F(DocCore, AcquisitionCommandsRefreshTheToolbar) {
    Populate();
    // Splitting A moves B to index 3, and its line's AcqIndex follows. Each acquisition command
    // adds one toolbar refresh.
    doc_.SplitCurrentAcquisition(2, false);
    EXPECT_EQ(doc_.Survey.Acquisitions.size(), 4u);
    EXPECT_EQ(doc_.Survey.Lines[1].AcqIndex, 3);
    EXPECT_EQ(observer_.Toolbars, 1);
    doc_.CombineAllAcquisitions();
    EXPECT_EQ(doc_.Survey.Acquisitions.size(), 1u);
    EXPECT_EQ(doc_.Survey.Acquisitions.front().Records.size(),
              6u + 4u + 3u + 6u);  // parts share record 3
    EXPECT_EQ(observer_.Toolbars, 2);
    doc_.DeleteCurrentAcquisition();
    EXPECT_FALSE(doc_.HasAcquisitions());
    EXPECT_EQ(doc_.Survey.CurrentAcq, -1);
    EXPECT_EQ(observer_.Toolbars, 3);
}

TEST_F(DocCore, SplitGapSettingNeedsAnAcquisitionAndAValidValue) {
    // Without acquisitions the setting is refused and stays 60. Values from 1 to 43200 are
    // accepted, and 0 and 43201 are refused.
    EXPECT_FALSE(doc_.SetSplitGapMinutes(30));
    EXPECT_EQ(doc_.Survey.SplitGapMinutes, 60);
    Populate();
    EXPECT_FALSE(doc_.SetSplitGapMinutes(0));
    EXPECT_FALSE(doc_.SetSplitGapMinutes(43201));
    EXPECT_TRUE(doc_.SetSplitGapMinutes(43200));
    EXPECT_EQ(doc_.Survey.SplitGapMinutes, 43200);
}

TEST_F(DocCore, ClearingAcquisitionsTakesTheirLinesAndGridsAlong) {
    Populate();
    // Unlike Close, clearing also drops heading readings, but colour levels stay.
    doc_.ClearAcquisitions();
    EXPECT_FALSE(doc_.HasAcquisitions());
    EXPECT_TRUE(doc_.Survey.HeadingCalRecords.empty());
    EXPECT_TRUE(doc_.Survey.Lines.empty());
    EXPECT_EQ(doc_.Survey.CurrentAcq, -1);
    EXPECT_FALSE(doc_.CanExportXyz());
    EXPECT_EQ(doc_.Images[0].GridRowCount(), 0);
    EXPECT_TRUE(doc_.Images[0].NeedsRegrid);
    EXPECT_EQ(doc_.Images[0].Levels, (std::vector<double>{1.0, 2.0})) << "colours stay";
}

TEST_F(DocCore, OpeningAProjectWithoutAColourTableStartsFromTheDefault) {
    Populate();
    doc_.Images[1].Levels = {5.0, 6.0};
    doc_.Images[1].Colors = {0x1u, 0x2u};
    doc_.Images[1].Resolution = 512;
    CMagSurvey plain;
    plain.Acquisitions.emplace_back().Records.resize(3);
    const std::string path = (dir_ / "plain.Mag").string();
    ASSERT_EQ(WriteProjectFile(path, plain, ProjectDocSettings{}), "");
    // A project without stored image blocks resets every image's levels, colours and resolution to
    // the defaults.
    ASSERT_EQ(doc_.Open(path), "");
    const CMagImage defaults;
    for (const CMagImage& image : doc_.Images) {
        EXPECT_TRUE(image.Levels.empty());
        EXPECT_TRUE(image.Colors.empty());
        EXPECT_EQ(image.Resolution, defaults.Resolution);
    }
}

TEST_F(DocCore, EnableRules) {
    struct Case {
        const char* name;
        bool acqs;
        int plotType;
        bool advanced;
        int editMode;
        bool selection;
        bool profile, image, advancedTool, enableDisable, lineTools;
    };
    // In these rows CanSave follows whether acquisitions exist. Plot types 3 and 7 enable profile
    // settings and plot 10 enables image settings. Advanced tools need plot type 0 with
    // acquisitions. Enable/disable additionally needs edit mode 1, advanced edit and a selection,
    // while mode 0 still allows line tools.
    const Case cases[] = {
        {"empty survey", false, 0, true, 1, true, false, false, false, false, false},
        {"location map, advanced, mode 1", true, 0, true, 1, true, false, false, true, true, true},
        {"mode 0", true, 0, true, 0, true, false, false, true, false, true},
        {"no selection", true, 0, true, 2, false, false, false, true, false, false},
        {"advanced off", true, 0, false, 2, true, false, false, true, false, false},
        {"profile plot", true, 3, true, 1, true, true, false, false, false, false},
        {"profile plot 7", true, 7, false, 0, false, true, false, false, false, false},
        {"image plot 10", true, 10, false, 0, false, false, true, false, false, false},
        {"time series", true, 1, false, 0, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        CKelvorateDoc doc;
        if (c.acqs) doc.Survey.Acquisitions.emplace_back();
        doc.Survey.PlotType = c.plotType;
        doc.AdvancedEdit = c.advanced;
        doc.EditMode = c.editMode;
        if (c.selection) doc.MapView.Selection = {1, 2};
        EXPECT_EQ(doc.CanSave(), c.acqs) << c.name;
        EXPECT_EQ(doc.CanProfileSettings(), c.profile) << c.name;
        EXPECT_EQ(doc.CanImageSettings(), c.image) << c.name;
        EXPECT_EQ(doc.CanAdvancedEdit(), c.advancedTool) << c.name;
        EXPECT_EQ(doc.CanAdvancedEnableDisable(), c.enableDisable) << c.name;
        EXPECT_EQ(doc.CanAdvancedLineTools(), c.lineTools) << c.name;
    }
}

}  // namespace
}  // namespace kv
