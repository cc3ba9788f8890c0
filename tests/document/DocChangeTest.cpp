// The modified flag and the change notices of every command, and cancelled long commands.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "DocLogs.h"
#include "document/GridProducts.h"
#include "document/KelvorateDoc.h"
#include "model/RecordEdit.h"
#include "processing/BackgroundField.h"

namespace kv {
namespace {

using testing::BexoraFile;
using testing::Log;
using testing::TempDir;

struct ChangeObserver : DocObserver {
    unsigned Changes = 0;
    int Notices = 0;
    void DocumentChanged(unsigned changes) override {
        // Bits are ORed so several notices add up to one mask, and Notices counts the calls. A
        // test can see both which kinds of change were reported and whether any notice came at
        // all.
        Changes |= changes;
        ++Notices;
    }
};

// Each test, and each loop round that calls SetUp again, starts from the same imported, lined and
// unmodified document. The observer is attached only after those setup commands, so their notices
// are never counted.
class DocChange : public ::testing::Test {
public:
    // Two flights with one line each, saved state: nothing modified, nothing heard yet.
    void SetUp() override {
        // Assigning a fresh document, rather than relying on construction, lets loops call SetUp
        // again and discard everything an earlier case did to doc_.
        doc_ = CKelvorateDoc();
        // Two parallel flights 40 m apart, and a third one to import later.
        a_ = dir_.Write("a.csv", Log(0, 120, 45.0));
        b_ = dir_.Write("b.csv", Log(600000, 120, 45.0, 2.0, -75.0005));
        c_ = dir_.Write("c.csv", Log(1200000, 60, 45.001));
        base_ = dir_.Write("base.csv", BexoraFile(-2, 1300, 51000, 0));
        // An empty result from the import is taken as success. Every case below assumes both
        // flights are loaded.
        ASSERT_TRUE(doc_.ImportCsvFiles({a_, b_}).empty());
        // The lines made here are what "delete lines", "close line definition" and the regridding
        // tests act on. The assertion stops those tests early if no line was found.
        doc_.AutoLineCommand(0, 45, 5, 20, true);
        ASSERT_FALSE(doc_.Survey.Lines.empty());
        // Clearing the flag after the setup commands means each case's expected modified value
        // reflects only its own command.
        doc_.SetModified(false);
        doc_.SetObserver(&observer_);
    }
    std::vector<std::uint8_t> Saved() const {
        // Gives the bytes a save would write without touching the disk. Cancelled commands are
        // judged by comparing these bytes before and after.
        return EncodeProject(doc_.Survey, doc_.FileSettings());
    }

    TempDir dir_;
    std::string a_, b_, c_, base_;
    CKelvorateDoc doc_;
    ChangeObserver observer_;
};

// Table-driven: each row names an unheard preparation, the command under test, the expected
// modified flag and the exact OR of change bits. For example, "split gap" expects modified true
// but mask 0, so that setting marks the document without sending a change kind.
TEST_F(DocChange, EveryCommandMarksWhatItChanged) {
    using Doc = CKelvorateDoc;
    constexpr unsigned D = kChangeData, L = kChangeAcqList, S = kChangeSelection,
                       I = kChangeImageGrid;
    struct Case {
        const char* what;
        // Runs after SetUp but before the observer is reset, so anything it reports is discarded.
        std::function<void(Doc&)> before;  // not heard
        std::function<void(Doc&, const DocChange&)> command;
        bool modified;
        unsigned changes;
    };
    const auto none = [](Doc&) {};
    const auto disableThree = [](Doc& d) {
        // Opens an undo batch on the current acquisition and disables records 3 to 5 inside it.
        // Undo, redo and "delete disabled" then have something to act on.
        BeginUndoBatch(*d.Survey.Current());
        SetRangeEnabled(*d.Survey.Current(), 3, 5, false);
    };
    // The image-settings and refresh rows select plot type 4 first, which the image-settings and
    // gridding tests below also do before touching image settings.
    const auto imagePlot = [](Doc& d) { d.Survey.PlotType = 4; };
    // Rows that do nothing expect both false and 0: undo without a batch, deleting when none are
    // disabled, a refused split gap, an unreadable import, unchanged image settings, drawing,
    // refreshing and exporting.
    const Case cases[] = {
        {"enable all, current", none, [](Doc& d, auto&) { d.EnableAllRecords(true, false); }, true,
         D},
        {"disable all, all", none, [](Doc& d, auto&) { d.EnableAllRecords(false, true); }, true, D},
        {"undo without a batch", none, [](Doc& d, auto&) { d.UndoRecordEdit(); }, false, 0},
        {"undo of a batch", disableThree, [](Doc& d, auto&) { d.UndoRecordEdit(); }, true, D},
        {"redo of a batch", disableThree, [](Doc& d, auto&) { d.RedoRecordEdit(); }, true, D},
        {"delete disabled records", disableThree,
         [](Doc& d, auto&) { d.DeleteDisabledRecords(false); }, true, D | S},
        {"delete disabled, none disabled", none,
         [](Doc& d, auto&) { d.DeleteDisabledRecords(true); }, false, 0},
        {"split acquisition", none, [](Doc& d, auto&) { d.SplitCurrentAcquisition(2, false); },
         true, D | L},
        {"combine acquisitions", none, [](Doc& d, auto&) { d.CombineAllAcquisitions(); }, true,
         D | L | S},
        {"delete current acquisition", none, [](Doc& d, auto&) { d.DeleteCurrentAcquisition(); },
         true, D | L | S},
        {"split gap", none, [](Doc& d, auto&) { d.SetSplitGapMinutes(30); }, true, 0},
        {"split gap refused", none, [](Doc& d, auto&) { d.SetSplitGapMinutes(0); }, false, 0},
        {"clear acquisitions", none, [](Doc& d, auto&) { d.ClearAcquisitions(); }, true,
         D | L | S | I},
        {"import a log", none, [](Doc& d, auto& t) { d.ImportCsvFiles({t.c_}); }, true, D | L},
        {"import an unreadable log", none,
         [](Doc& d, auto& t) { d.ImportCsvFiles({t.dir_.PathOf("missing.csv")}); }, false, 0},
        {"import base", none, [](Doc& d, auto& t) { d.ImportBaseFiles({t.base_}, nullptr); }, true,
         D},
        {"import heading calibration", none, [](Doc& d, auto& t) { d.ImportHeadingCal(t.c_); },
         true, D},
        {"filter", none, [](Doc& d, auto&) { d.ApplyFilterCommand(0.5, true, false, false, ""); },
         true, D},
        {"base correction", none, [](Doc& d, auto&) { d.BaseCorrectionCommand(1, 5.0, true); },
         true, D},
        {"automatic lines", none, [](Doc& d, auto&) { d.AutoLineCommand(0, 45, 5, 20, true); },
         true, D},
        {"level correction", none,
         [](Doc& d, auto&) { d.LevelCorrectionCommand(0, true, false, true); }, true, D},
        {"automatic levels", none, [](Doc& d, auto&) { d.AutoLevelCommand(true); }, true, D},
        {"delete lines", none, [](Doc& d, auto&) { d.DeleteLineCommand(true); }, true, D},
        {"close line definition", none, [](Doc& d, auto&) { d.LineDefinitionClosed(1); }, true,
         D | L},
        {"image colours", imagePlot,
         [](Doc& d, auto&) {
             // Starts from the current settings and replaces the table with one colour and one
             // level. The row expects only the image bit I, not the data bit D.
             Doc::ImageSettings s = d.CurrentImageSettings();
             s.Colors = {0x112233u};
             s.Levels = {1.0};
             d.ApplyImageSettings(s);
         },
         true, I},
        {"image resolution", imagePlot,
         [](Doc& d, auto&) {
             Doc::ImageSettings s = d.CurrentImageSettings();
             s.ResolutionIndex = 3;
             d.ApplyImageSettings(s);
         },
         true, I},
        {"image settings unchanged", imagePlot,
         [](Doc& d, auto&) { d.ApplyImageSettings(d.CurrentImageSettings()); }, false, 0},
        {"drawing an image", none, [](Doc& d, auto&) { d.PrepareImage(4); }, false, 0},
        {"refresh", imagePlot, [](Doc& d, auto&) { d.RefreshImages(); }, false, 0},
        {"exports", none,
         [](Doc& d, auto& t) {
             // Writing export files leaves the flag false and sends no notice; exporting reads the
             // document without changing it.
             d.ExportTimeSeriesCsv(t.dir_.PathOf("t.csv"));
             d.ExportXyz(t.dir_.PathOf("t.xyz"));
         },
         false, 0},
    };
    for (const Case& c : cases) {
        // SetUp is called directly so every row gets a freshly built document and rewritten input
        // files.
        SetUp();
        c.before(doc_);
        // Reset after `before`, so only the command's own notices reach the comparison below.
        observer_ = ChangeObserver{};
        // The fixture is passed so commands can reach its paths such as c_, base_ and dir_.
        c.command(doc_, *this);
        EXPECT_EQ(doc_.IsModified(), c.modified) << c.what;
        EXPECT_EQ(observer_.Changes, c.changes) << c.what;
    }
}

TEST_F(DocChange, OpenSaveAndCloseLeaveTheDocumentUnmodified) {
    const std::string path = dir_.PathOf("p.Mag");
    doc_.SetModified(true);
    // Save returns an empty string on success and a non-empty message otherwise.
    ASSERT_EQ(doc_.Save(path), "");
    EXPECT_FALSE(doc_.IsModified());

    doc_.SetModified(true);
    // The folder does not exist, so the save fails and its error text is non-empty.
    ASSERT_EQ(doc_.Save(dir_.PathOf("no-such-folder/p.Mag")).empty(), false);
    EXPECT_TRUE(doc_.IsModified()) << "a failed save keeps the edits marked";

    // The observer is reset so that Open's single notice can be compared with kChangeAll by
    // itself.
    observer_ = ChangeObserver{};
    ASSERT_EQ(doc_.Open(path), "");
    EXPECT_FALSE(doc_.IsModified());
    EXPECT_EQ(observer_.Changes, kChangeAll);

    doc_.SetModified(true);
    // Close clears the modified flag even though the flag was set just before.
    doc_.Close();
    EXPECT_FALSE(doc_.IsModified());
}

TEST_F(DocChange, CancelledSaveKeepsTheFileBeforeIt) {
    const std::string path = dir_.PathOf("p.Mag");
    // A first complete save gives the file whose bytes the cancelled save must not change.
    ASSERT_EQ(doc_.Save(path), "");
    const std::string before = testing::ReadFile(path);
    // Deleting lines makes the document differ from the file, so an uncancelled save would change
    // its bytes.
    doc_.DeleteLineCommand(true);
    std::vector<double> seen;
    EXPECT_EQ(doc_.Save(path,
                        [&](double f) {
                            seen.push_back(f);
                            return false;
                        }),
              kSaveCancelled);
    // At least one report must come before the refusal, or the cancel path was never exercised.
    EXPECT_FALSE(seen.empty());
    EXPECT_EQ(testing::ReadFile(path), before);
    EXPECT_TRUE(doc_.IsModified());
    // The five entries are a.csv, b.csv, c.csv, base.csv and p.Mag. A sixth entry would be a
    // leftover from the cancelled write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.PathOf("")),
                            std::filesystem::directory_iterator()),
              5)
        << "the four inputs and the project: no temporary file left";

    seen.clear();
    ASSERT_EQ(doc_.Save(path,
                        [&](double f) {
                            seen.push_back(f);
                            return true;
                        }),
              "");
    ASSERT_FALSE(seen.empty());
    // The last report of a completed save must be exactly 1.0, so progress reaches its end.
    EXPECT_DOUBLE_EQ(seen.back(), 1.0) << "the byte count the progress is measured in is exact";
}

// Runs `command` with a progress that refuses the n-th report, for n = 0, 1, ... until a run
// completes; every refused run must leave a save byte-identical to one made before.
void ExpectCancelsLeaveTheDocument(DocChange& t, CKelvorateDoc& doc, ChangeObserver& observer,
                                   const std::function<void(const ProgressFn&)>& command,
                                   const std::function<std::vector<std::uint8_t>()>& saved) {
    // Round n refuses only the n-th report (0-based). A command that reports three times is
    // cancelled in rounds 0, 1 and 2, and completes in round 3, which ends the loop.
    for (int refuse = 0;; ++refuse) {
        // The doc and observer passed in are the fixture's members, so SetUp rebuilds exactly what
        // this loop inspects.
        t.SetUp();
        const std::vector<std::uint8_t> before = saved();
        observer = ChangeObserver{};
        int calls = 0;
        bool refused = false;
        command([&](double) {
            // `calls` counts every report; only the report whose index equals `refuse` returns
            // false.
            refused = calls++ == refuse;
            return !refused;
        });
        if (!refused) {
            // Completing in round 0 means no report was ever made, so cancellation could not have
            // been tested.
            EXPECT_GT(refuse, 0) << "the command never reported progress";
            EXPECT_NE(saved(), before) << "the completed command changed nothing";
            return;
        }
        // A cancelled run must leave the encoded project identical, the flag clear and no notice
        // sent. The later assertion bounds the loop at 1000 rounds.
        EXPECT_EQ(saved(), before) << "cancelled at report " << refuse;
        EXPECT_FALSE(doc.IsModified()) << refuse;
        EXPECT_EQ(observer.Notices, 0) << refuse;
        ASSERT_LT(refuse, 1000);
    }
}

TEST_F(DocChange, CancelledLongCommandsLeaveAByteIdenticalSave) {
    const auto saved = [this] { return Saved(); };
    ExpectCancelsLeaveTheDocument(
        *this, doc_, observer_,
        [&](const ProgressFn& p) {
            // One readable log and one missing path in a single import, cancelled at each of its
            // reports.
            doc_.ImportCsvFiles({c_, dir_.PathOf("missing.csv")}, p);
        },
        saved);
    ExpectCancelsLeaveTheDocument(
        *this, doc_, observer_,
        [&](const ProgressFn& p) { doc_.ImportBaseFiles({base_}, nullptr, p); }, saved);
    ExpectCancelsLeaveTheDocument(
        *this, doc_, observer_,
        [&](const ProgressFn& p) {
            doc_.ApplyFilterCommand(0.4, true, false, true, ProgramDirectory(), p);
        },
        saved);
    ExpectCancelsLeaveTheDocument(
        *this, doc_, observer_,
        [&](const ProgressFn& p) { doc_.AutoLineCommand(1, 30, 2, 10, true, p); }, saved);
    ExpectCancelsLeaveTheDocument(
        *this, doc_, observer_, [&](const ProgressFn& p) { doc_.PrepareImage(9, p); },
        [this] {
            // What a save writes once an image has been gridded: its colour block too.
            return EncodeProject(doc_.Survey, doc_.FileSettings());
        });
}

// Lines defined before the acquisitions were cleared must not come back when the same logs are
// imported again. Without lines there is nothing to export as XYZ and no image to prepare.
TEST_F(DocChange, AnImportAfterTheAcquisitionsWereEmptiedShowsNoOldLines) {
    ASSERT_FALSE(doc_.Survey.Lines.empty());
    doc_.ClearAcquisitions();
    ASSERT_TRUE(doc_.ImportCsvFiles({a_, b_}).empty());
    EXPECT_TRUE(doc_.Survey.Lines.empty());
    EXPECT_FALSE(doc_.CanExportXyz());
    EXPECT_FALSE(doc_.PrepareImage(4));
}

// Base-corrected images: an offset moves every value.
void BaseCorrected(CKelvorateDoc& doc, const std::string& base) {
    // The nullptr second argument is passed as is, and an empty result is required. An offset of
    // 0.0 gives the later 100.0 offset a known starting point.
    ASSERT_TRUE(doc.ImportBaseFiles({base}, nullptr).empty());
    doc.BaseCorrectionCommand(1, 0.0, true);
}

TEST_F(DocChange, EveryChangeOfValuesOrLinesMarksTheImagesForGridding) {
    BaseCorrected(doc_, base_);
    doc_.Survey.PlotType = 4;
    // Grids two images so the loop can check that the flag is raised on each of them, not just
    // one.
    ASSERT_TRUE(doc_.PrepareImage(4));
    ASSERT_TRUE(doc_.PrepareImage(8));
    // ValueMax of image 0 at offset 0; the first command's offset of 100 should move it by about
    // 100.
    const float before = doc_.Images[0].ValueMax;
    const std::function<void()> commands[] = {
        [&] { doc_.BaseCorrectionCommand(1, 100.0, true); },
        [&] { doc_.ApplyFilterCommand(0.3, true, false, false, ""); },
        [&] { doc_.AutoLineCommand(1, 30, 2, 10, true); },
        [&] { doc_.AutoLevelCommand(true); },
        [&] { doc_.EnableAllRecords(false, false); },
    };
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        SCOPED_TRACE(i);
        // Flags are cleared before each command so the check sees only what that command marked.
        for (CMagImage& image : doc_.Images) image.NeedsRegrid = false;
        commands[i]();
        for (const CMagImage& image : doc_.Images) EXPECT_TRUE(image.NeedsRegrid);
        if (i == 0) {
            ASSERT_TRUE(doc_.PrepareImage(4));
            // Traced: the offset goes from 0 to 100, so the new maximum differs from `before` by
            // 100 within 1.
            EXPECT_NEAR(std::abs(doc_.Images[0].ValueMax - before), 100.0f, 1.0f);
        }
    }
    // A display change alone grids nothing again.
    for (CMagImage& image : doc_.Images) image.NeedsRegrid = false;
    // Hiding is a display change and must not ask for new grids.
    doc_.ToggleHide();
    for (const CMagImage& image : doc_.Images) EXPECT_FALSE(image.NeedsRegrid);
}

// A transform of an image whose values changed since it was gridded works on the new values.
TEST_F(DocChange, ATransformOfAStaleImageGridsItFirst) {
    BaseCorrected(doc_, base_);
    ASSERT_TRUE(doc_.PrepareImage(4));
    // Changing the offset after gridding leaves image 0 stale, which the next assertion confirms.
    doc_.BaseCorrectionCommand(1, 100.0, true);
    ASSERT_TRUE(doc_.Images[0].NeedsRegrid);
    TransformRequest request;
    request.Params.Op = TransformOp::Upward;
    request.Params.Height = 5.0;
    GeoRaster stale, fresh;
    // The transform must grid the stale image first, which clears NeedsRegrid as a side effect.
    ASSERT_TRUE(doc_.TransformImage(4, request, stale).empty());
    EXPECT_FALSE(doc_.Images[0].NeedsRegrid);
    ASSERT_TRUE(doc_.PrepareImage(4));
    ASSERT_TRUE(doc_.TransformImage(4, request, fresh).empty());
    ASSERT_EQ(stale.Grid.Values.size(), fresh.Grid.Values.size());
    for (std::size_t i = 0; i < fresh.Grid.Values.size(); ++i) {
        // NaN cells are skipped because NaN never compares equal, even to itself.
        if (std::isnan(fresh.Grid.Values[i])) continue;
        ASSERT_EQ(stale.Grid.Values[i], fresh.Grid.Values[i]) << i;
    }
}

// Minimum curvature is chosen per image, kept beside the project (never in its image record) and
// grids the image on the same nodes; going back to inverse distance leaves no trace.
TEST_F(DocChange, AnImageGriddedByMinimumCurvatureKeepsItsMethodBesideTheProject) {
    doc_.Survey.PlotType = 4;
    ASSERT_TRUE(doc_.PrepareImage(4));
    // The inverse-distance grid and project bytes are kept to compare against the
    // minimum-curvature result and the switch back.
    const auto idw = doc_.Images[0].Grid;
    const std::vector<std::uint8_t> idwProject = Saved();
    CKelvorateDoc::ImageSettings settings = doc_.CurrentImageSettings();
    EXPECT_EQ(settings.MethodIndex, 0);
    settings.MethodIndex = 1;
    settings.Tension = 0.5;
    doc_.ApplyImageSettings(settings);
    EXPECT_TRUE(doc_.Images[0].NeedsRegrid);
    EXPECT_TRUE(doc_.IsModified());
    ASSERT_NE(doc_.Extras.Find("image-gridding"), nullptr);
    // The entry holds the image number, the method and the tension as text. The project bytes
    // below stay unchanged because the method lives only in this extra entry.
    EXPECT_EQ(*doc_.Extras.Find("image-gridding"), "4 mincurv 0.5\n");
    EXPECT_EQ(Saved(), idwProject);
    ASSERT_TRUE(doc_.PrepareImage(4));
    const auto mincurv = doc_.Images[0].Grid;
    ASSERT_EQ(mincurv.size(), idw.size());
    EXPECT_NE(mincurv, idw);
    // Only image 0's method changed; image 1 keeps inverse distance.
    EXPECT_EQ(doc_.Images[1].Method, GridMethod::InverseDistance) << "the other images stay";

    const std::string path = dir_.PathOf("m.Mag");
    ASSERT_EQ(doc_.Save(path), "");
    CKelvorateDoc reopened;
    // Opening reads the entry stored beside the project, so the reopened document grids
    // identically.
    ASSERT_EQ(reopened.Open(path), "");
    reopened.Survey.PlotType = 4;
    EXPECT_EQ(reopened.CurrentImageSettings().MethodIndex, 1);
    EXPECT_EQ(reopened.CurrentImageSettings().Tension, 0.5);
    ASSERT_TRUE(reopened.PrepareImage(4));
    EXPECT_EQ(reopened.Images[0].Grid, mincurv);

    settings.MethodIndex = 0;
    // Setting method 0 removes the entry, and regridding reproduces the original grid exactly.
    doc_.ApplyImageSettings(settings);
    EXPECT_EQ(doc_.Extras.Find("image-gridding"), nullptr);
    ASSERT_TRUE(doc_.PrepareImage(4));
    EXPECT_EQ(doc_.Images[0].Grid, idw);
}

TEST_F(DocChange, AColourTableOutsideTheNewValuesGivesWayToTheDefault) {
    BaseCorrected(doc_, base_);
    ASSERT_TRUE(doc_.PrepareImage(4));
    CMagImage& image = doc_.Images[0];
    // The first gridding fills a default table without a notice.
    EXPECT_EQ(doc_.TakeImageNotice(4), "") << "a first table is no renewal";
    // The user's table sits 1 inside each end of the value range, so a small offset still overlaps
    // it.
    const std::vector<double> chosen = {image.ValueMin + 1.0, image.ValueMax - 1.0};
    image.Levels = chosen;
    image.Colors = {0x0000ffu, 0xff0000u};
    // Overlapping values keep the user's table.
    doc_.BaseCorrectionCommand(1, 0.5, true);
    ASSERT_TRUE(doc_.PrepareImage(4));
    EXPECT_EQ(image.Levels, chosen);
    EXPECT_EQ(doc_.TakeImageNotice(4), "");
    // An offset larger than the table's span moves every value out of it.
    doc_.SetModified(false);
    // Moves the values by more than twice the table's span plus 99.5, e.g. values 0–50 with table
    // 1–49 shift by 195.5. No value can then fall inside the table whichever way the offset acts.
    doc_.BaseCorrectionCommand(1, 100.0 + (chosen[1] - chosen[0]) * 2, true);
    ASSERT_TRUE(doc_.PrepareImage(4));
    // The default table has 12 levels, starting at the new minimum and ending below the new
    // maximum.
    EXPECT_EQ(image.Levels.size(), 12u);
    EXPECT_NEAR(image.Levels.front(), image.ValueMin, 0.01);
    EXPECT_LT(image.Levels.back(), image.ValueMax);
    EXPECT_TRUE(doc_.IsModified());
    const std::string notice = doc_.TakeImageNotice(4);
    // rfind from position 0 returning 0 checks that the notice starts with this text.
    EXPECT_EQ(notice.rfind("The values left the colour table's range: default table for ", 0), 0u)
        << notice;
    EXPECT_NE(notice.find("(nT)"), std::string::npos) << notice;
    EXPECT_EQ(doc_.TakeImageNotice(4), "") << "told once";
}

}  // namespace
}  // namespace kv
