// The survey simulator: same seed, same files; every file reads back through the importers with
// the layout, row count and timing that was simulated; the base stations carry the diurnal
// variation the airborne readings see.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "import/BaseStation.h"
#include "import/LoggerCsv.h"
#include "simulator/SimWriters.h"
#include "simulator/Simulator.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// With a constant main field, whatever the logs hold beyond 50000 nT comes from the simulated
// signals.
constexpr double kConstantFieldNt = 50000.0;

// Sets only the seed and the size of the survey. Every other setting keeps its default.
SimulationSettings SmallSurvey(std::uint64_t seed) {
    SimulationSettings s;
    s.Seed = seed;
    s.LineCount = 4;
    s.LineLength = 120.0;
    return s;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SimulatorTest : public ::testing::Test {
protected:
    // Removes any folder left from an earlier run and records the path for TearDown. The folder
    // itself is not created here.
    fs::path Folder(const std::string& name) {
        const fs::path dir =
            fs::temp_directory_path() / ("kv_sim_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir);
        folders_.push_back(dir);
        return dir;
    }
    // Runs after each test, even one whose assertions failed, so no simulated files are left
    // behind.
    void TearDown() override {
        for (const fs::path& f : folders_) fs::remove_all(f);
    }
    // The error check is an EXPECT, so the test goes on and reports its own failures as well.
    SimulationResult Simulate(const SimulationSettings& s, const fs::path& dir) {
        SimulationResult r =
            SimulateSurvey(s, dir.string(), ConstantMainField(kConstantFieldNt), "constant");
        EXPECT_EQ(r.Error, "");
        return r;
    }

private:
    std::vector<fs::path> folders_;
};

TEST_F(SimulatorTest, SameSeedGivesIdenticalFilesAndAnotherSeedDifferentOnes) {
    const fs::path a = Folder("a"), b = Folder("b"), c = Folder("c");
    const SimulationResult ra = Simulate(SmallSurvey(11), a);
    Simulate(SmallSurvey(11), b);
    Simulate(SmallSurvey(12), c);
    // A small survey gives three flight logs and three base files.
    ASSERT_EQ(ra.Flights.size(), 3u);
    ASSERT_EQ(ra.BaseFiles.size(), 3u);
    // Only the files in folder a are listed. A file missing from b or c reads back as empty and
    // fails the comparison.
    for (const auto& entry : fs::directory_iterator(a)) {
        const fs::path name = entry.path().filename();
        EXPECT_EQ(ReadAll(a / name), ReadAll(b / name)) << name;
        EXPECT_NE(ReadAll(a / name), ReadAll(c / name)) << name;
    }
}

// A survey simulated over an earlier one replaces its files through links, and a pipe where a
// log would go is refused instead of waited on for ever.
TEST_F(SimulatorTest, WritesFollowLinksAndRefusePipes) {
    const fs::path dir = Folder("targets"), elsewhere = Folder("elsewhere");
    fs::create_directories(dir);
    fs::create_directories(elsewhere);
    {
        std::ofstream(elsewhere / "Flight1.csv") << "old";
    }
    // Flight1.csv in the target folder is a link to a file elsewhere that holds "old".
    fs::create_symlink(elsewhere / "Flight1.csv", dir / "Flight1.csv");
    Simulate(SmallSurvey(4), dir);
    EXPECT_TRUE(fs::is_symlink(dir / "Flight1.csv"));
    // The link must stay a link, and the file it points to must now begin with the log header
    // "Counter,", which rfind at position 0 checks.
    EXPECT_NE(ReadAll(elsewhere / "Flight1.csv").rfind("Counter,", 0), std::string::npos);

    // The base file from the first run is replaced by a FIFO. Opening a FIFO for writing with no
    // reader would block.
    fs::remove(dir / "Base_T314.txt");
    ASSERT_EQ(::mkfifo((dir / "Base_T314.txt").c_str(), 0600), 0);
    const SimulationResult r = SimulateSurvey(SmallSurvey(4), dir.string(),
                                              ConstantMainField(kConstantFieldNt), "constant");
    EXPECT_NE(r.Error.find("Base_T314.txt"), std::string::npos) << r.Error;
    EXPECT_NE(r.Error.find("not a regular file"), std::string::npos) << r.Error;
}

TEST_F(SimulatorTest, LogsReadBackWithTheirLayoutRowsRateAndFlags) {
    const fs::path dir = Folder("logs");
    const SimulationResult r = Simulate(SmallSurvey(3), dir);
    // The three flights are logged in three different CSV layouts, in this order.
    const int expectedFormats[] = {kCsvStandard, kCsvWithSignal, kCsvSevenColumn};
    for (std::size_t i = 0; i < r.Flights.size(); ++i) {
        const SimulatedFlight& f = r.Flights[i];
        SCOPED_TRACE(f.File.Path);
        RecordArray records;
        LoggerFileInfo info;
        ASSERT_EQ(ReadLoggerCsv(f.File.Path, records, info), "");
        EXPECT_EQ(info.CsvFormat, expectedFormats[i]);
        EXPECT_EQ(static_cast<int>(records.size()), f.File.Rows);
        // The rate comes from the times of the first two records.
        EXPECT_NEAR(SampleRateHz(records[0], records[1]), 10.0, 1e-9);
        // 5 m/s at 10 Hz: half a metre between readings.
        EXPECT_NEAR(info.MedianReadSpace, 0.5, 0.01);
        const auto disabled = std::count_if(records.begin(), records.end(),
                                            [](const CMagRecord& x) { return !x.MagValid; });
        // The readings marked invalid must match the count the simulator reports.
        EXPECT_EQ(disabled, f.DisabledRows);
        // Records span the flight's legs from the first to the last.
        ASSERT_FALSE(f.Legs.empty());
        // The first record falls on the first leg's start within 1 ms. The last record may fall up
        // to 0.1 s off, one sample period at 10 Hz.
        EXPECT_NEAR(records.front().TimeSeconds + records.front().Milliseconds / 1000.0,
                    f.Legs.front().StartTime, 0.001);
        EXPECT_NEAR(records.back().TimeSeconds + records.back().Milliseconds / 1000.0,
                    f.Legs.back().EndTime, 0.1);
        // The flight whose format is numbered 2 is left out of the turn, GGA and altitude checks.
        if (f.CsvFormat != 2) {
            EXPECT_GT(f.DisabledRows, 0) << "turns are logged as invalid readings";
            EXPECT_FALSE(records.GgaSentence(0).empty());
            // The GGA altitude is the drone's height above sea level: ground plus about 40 m.
            EXPECT_NEAR(records[0].Altitude, 352.0, 5.0);
        }
    }
    // Flight1 must hold dropouts, and Flight2 must hold a pause of over a minute.
    EXPECT_GT(r.Flights[0].DropoutRows, 0);
    EXPECT_GT(r.Flights[1].PauseSeconds, 60.0);
}

TEST_F(SimulatorTest, PauseLeavesAGapInTheSecondFlight) {
    const fs::path dir = Folder("pause");
    const SimulationResult r = Simulate(SmallSurvey(5), dir);
    RecordArray records;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerCsv(r.Flights[1].File.Path, records, info), "");
    double largestGap = 0.0;
    // The gaps use whole seconds only, with the milliseconds ignored, so the pause is matched
    // within 1 s.
    for (std::size_t i = 1; i < records.size(); ++i)
        largestGap = std::max(
            largestGap, static_cast<double>(records[i].TimeSeconds - records[i - 1].TimeSeconds));
    EXPECT_NEAR(largestGap, r.Flights[1].PauseSeconds, 1.0);
}

TEST_F(SimulatorTest, BaseFilesOfAllKindsCoverTheFlightsAndAgree) {
    const fs::path dir = Folder("base");
    const SimulationResult r = Simulate(SmallSurvey(9), dir);
    ASSERT_EQ(r.BaseFiles.size(), 3u);
    std::vector<BaseFile> files;
    // Each base file must read back with its simulated row count and start before the first leg
    // and end after the last.
    for (const SimulatedFile& b : r.BaseFiles) {
        SCOPED_TRACE(b.Path);
        files.push_back(ReadBaseFile(b.Path));
        ASSERT_EQ(files.back().Error, "");
        EXPECT_EQ(static_cast<int>(files.back().Data.Readings.size()), b.Rows);
        const double first = files.back().Data.Readings.front().TimeSeconds;
        const double last = files.back().Data.Readings.back().TimeSeconds;
        EXPECT_LT(first, r.Flights.front().Legs.front().StartTime);
        EXPECT_GT(last, r.Flights.back().Legs.back().EndTime);
    }
    // Only the third file carries backups, one for each reading, and the first carries none.
    EXPECT_EQ(files[2].Data.Backups.size(), files[2].Data.Readings.size());
    EXPECT_TRUE(files[0].Data.Backups.empty());
    // The same field at the same second in all three files (the T209 file every 3 s): sensor
    // noise is 0.03 nT, so 0.3 nT is ten sigma of a difference.
    const std::vector<CMagBase>& t314 = files[0].Data.Readings;
    const std::vector<CMagBase>& t209 = files[1].Data.Readings;
    const std::vector<CMagBase>& bex = files[2].Data.Readings;
    // Every 97th T209 reading is checked. Its index in T314 is the number of seconds since T314's
    // first reading, which assumes one T314 reading per second with no gaps; the ASSERT_EQ checks
    // that. For example, 291 s after the start gives i = 291.
    for (std::size_t k = 0; k < t209.size(); k += 97) {
        const std::size_t i = static_cast<std::size_t>(t209[k].TimeSeconds - t314[0].TimeSeconds);
        ASSERT_LT(i, t314.size());
        ASSERT_EQ(t314[i].TimeSeconds, t209[k].TimeSeconds);
        EXPECT_NEAR(t314[i].Mag, t209[k].Mag, 0.3);
        // The third file is indexed with the same i, so its readings must share T314's times.
        EXPECT_NEAR(t314[i].Mag, bex[i].Mag, 0.3);
    }
    // The diurnal variation: tens of nT over the morning, not flat, not wild.
    const auto [lo, hi] =
        std::minmax_element(t314.begin(), t314.end(),
                            [](const CMagBase& a, const CMagBase& b) { return a.Mag < b.Mag; });
    EXPECT_GT(hi->Mag - lo->Mag, 2.0);
    EXPECT_LT(hi->Mag - lo->Mag, 60.0);
}

TEST_F(SimulatorTest, AirborneFieldIsMainFieldPlusSmallSignals) {
    const fs::path dir = Folder("field");
    const SimulationResult r = Simulate(SmallSurvey(21), dir);
    RecordArray records;
    LoggerFileInfo info;
    ASSERT_EQ(ReadLoggerCsv(r.Flights[0].File.Path, records, info), "");
    // Only valid readings are checked, because turns and dropouts are logged as invalid.
    for (const CMagRecord& rec : records) {
        if (!rec.MagValid) continue;
        // Dipoles at 40 m give at most some 80 nT; diurnal and heading error some 25 nT.
        EXPECT_GT(rec.Mag - kConstantFieldNt, -150.0);
        EXPECT_LT(rec.Mag - kConstantFieldNt, 150.0);
    }
}

// The default settings must pass, and each case changes one setting that must then be refused.
TEST(SimulatorSettings, RefusesWhatCannotBeFlown) {
    struct Case {
        const char* what;
        // Plain function pointer: the lambdas below capture nothing, so they convert to it.
        void (*change)(SimulationSettings&);
    };
    const Case cases[] = {
        {"one line", [](SimulationSettings& s) { s.LineCount = 1; }},
        {"short lines", [](SimulationSettings& s) { s.LineLength = 5.0; }},
        {"zero spacing", [](SimulationSettings& s) { s.LineSpacing = 0.0; }},
        {"zero rate", [](SimulationSettings& s) { s.SampleRate = 0.0; }},
        {"polar", [](SimulationSettings& s) { s.CentreLatitude = 89.0; }},
        {"February 30",
         [](SimulationSettings& s) {
             s.Month = 2;
             s.Day = 30;
         }},
        {"year 1999", [](SimulationSettings& s) { s.Year = 1999; }},
    };
    EXPECT_EQ(ValidateSimulationSettings(SimulationSettings()), "");
    for (const Case& c : cases) {
        SimulationSettings s;
        c.change(s);
        EXPECT_NE(ValidateSimulationSettings(s), "") << c.what;
    }
}

TEST(SimulatorText, NmeaChecksumAndCalendar) {
    // The classic GGA example sentence carries the checksum 47.
    EXPECT_EQ(NmeaChecksum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), "47");
    // 3723 s is 1 h 2 min 3 s. Scaled to milliseconds with 45 ms added, SplitTimeMs must give back
    // the leap day and every field.
    const SimDateTime t = SplitTimeMs((DaySeconds(2024, 2, 29) + 3723) * 1000 + 45);
    EXPECT_EQ(t.Year, 2024);
    EXPECT_EQ(t.Month, 2);
    EXPECT_EQ(t.Day, 29);
    EXPECT_EQ(t.Hour, 1);
    EXPECT_EQ(t.Minute, 2);
    EXPECT_EQ(t.Second, 3);
    EXPECT_EQ(t.Millisecond, 45);
    // The expected value is the day's midnight count, 1620000000, plus 50829 s for 14:07:09.
    EXPECT_EQ(DaySeconds(2021, 5, 3) + 14 * 3600 + 7 * 60 + 9, 1620050829);
    // A value that rounds to zero is printed without a minus sign.
    EXPECT_EQ(Fixed(-0.0001, 3), "0.000");
    EXPECT_EQ(Fixed(12.5, 2), "12.50");
}

}  // namespace
}  // namespace kv
