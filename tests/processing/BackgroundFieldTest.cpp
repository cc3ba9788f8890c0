// Background field removal: which model file, which dates and positions, what is corrected, and
// that restoring gives back what removing took away.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/TimeStamp.h"
#include "processing/BackgroundField.h"
#include "processing/Wmm.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
// The folder of model coefficient files, supplied by the build. Tests read WMM2020.COF and
// WMM2025.COF from it.
const std::string kCofDir = KELVORATE_COF_DIR;

// Uses 12:00:00 of the date, so adding a few seconds or a day count keeps readings on known dates.
std::int64_t Day(int y, int m, int d) {
    return UnixSeconds(y, m, d, 12, 0, 0);
}

// FltMag and Base are set a fixed amount away from Mag, so after a correction each field can be
// checked on its own.
CMagRecord Reading(std::int64_t t, double lat, double lon, float alt, float mag) {
    CMagRecord r;
    r.TimeSeconds = t;
    r.Latitude = lat;
    r.Longitude = lon;
    r.Altitude = alt;
    r.Mag = mag;
    r.FltMag = mag - 1.5f;
    r.Base = mag - 40.0f;
    r.MagValid = true;
    return r;
}

// Two acquisitions (the first with base values) and one line.
CMagSurvey SampleSurvey(std::int64_t day) {
    // A has 5 readings moving in latitude, longitude and altitude, and has base values. B has 3
    // readings 400 days later in the other hemisphere, with no base. The single line covers
    // records 1 to 4 of A, with its median and mean set by hand.
    CMagSurvey s;
    CMagAcq a;
    a.Name = "A";
    a.HasBase = true;
    for (int i = 0; i < 5; ++i)
        a.Records.push_back(
            Reading(day + i, 45.0 + 0.01 * i, -75.0 + 0.02 * i, 120.0f + i, 54000.0f + 3.3f * i));
    CMagAcq b;
    b.Name = "B";
    for (int i = 0; i < 3; ++i)
        b.Records.push_back(
            Reading(day + 86400 * 400 + i, -33.0, 151.0 + 0.1 * i, 80.0f, 57000.25f + i));
    s.Acquisitions.push_back(a);
    s.Acquisitions.push_back(b);
    SurveyLine l;
    l.Acquisition = &s.Acquisitions.front();
    l.AcqIndex = 0;
    l.StartIndex = 1;
    l.EndIndex = 4;
    l.MedianMag = 54005.0;
    l.MeanMag = 54006.0;
    s.Lines.push_back(l);
    s.CurrentAcq = 0;
    return s;
}

// A folder holding only the named coefficient files, removed at the end of the test.
class CofFolder {
public:
    // The process id and a counter make each folder's name unique, so several folders in one test
    // or parallel runs do not collide. Only the named files are copied in.
    explicit CofFolder(std::initializer_list<const char*> names)
        : path_(fs::temp_directory_path() /
                ("kv_cof_" + std::to_string(getpid()) + "_" + std::to_string(counter_++))) {
        fs::create_directories(path_);
        for (const char* n : names) fs::copy_file(fs::path(kCofDir) / n, path_ / n);
    }
    ~CofFolder() { fs::remove_all(path_); }
    std::string Path() const { return path_.string(); }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

// Two float roundings of values near 6e4 nT: one unit in the last place is 0.0039 nT.
constexpr double kFloatRoundTrip = 0.008;

// The expected values follow year + (month − 1)/12 + (day − 1)/365. For example, 2024-12-31 gives
// 2024 + 11/12 + 30/365, with 365 used even in a leap year, and time 0 counts as year, month and
// day all 0.
TEST(BackgroundField, DecimalYear) {
    struct Case {
        std::int64_t t;
        double expected;
    } cases[] = {
        {Day(2025, 1, 1), 2025.0},
        {Day(2024, 12, 31), 2024.0 + 11.0 / 12 + 30.0 / 365},
        {Day(2021, 3, 2), 2021.0 + 2.0 / 12 + 1.0 / 365},
        {0, -1.0 / 12 - 1.0 / 365},  // invalid time: year, month and day 0
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(DecimalYear(c.t), c.expected) << c.t;
}

// The file follows the date of the first reading. An empty survey and any date before 2025-01-01
// use WMM2020, and 2025-01-01 onwards uses WMM2025. The error must hold the full path of the
// missing file.
TEST(BackgroundField, ModelFileChosenByTheFirstReading) {
    CMagSurvey empty;
    EXPECT_EQ(CoefficientFileName(empty), "WMM2020.COF");
    EXPECT_EQ(CoefficientFileName(SampleSurvey(Day(2024, 12, 31))), "WMM2020.COF");
    EXPECT_EQ(CoefficientFileName(SampleSurvey(Day(2025, 1, 1))), "WMM2025.COF");

    // With only WMM2020.COF present, a survey of 2025-01-01 must fail and name WMM2025.COF.
    CofFolder only2020({"WMM2020.COF"});
    CMagSurvey late = SampleSurvey(Day(2025, 1, 1));
    const std::string err = ToggleBackgroundField(late, only2020.Path());
    EXPECT_NE(err.find(only2020.Path() + "/WMM2025.COF"), std::string::npos) << err;
    CMagSurvey early = SampleSurvey(Day(2024, 12, 31));
    EXPECT_EQ(ToggleBackgroundField(early, only2020.Path()), "");
}

TEST(BackgroundField, MissingOrDamagedFileChangesNothing) {
    CofFolder none({});
    // A folder in the file's place cannot be read as a model. The two dates ask for each of the
    // two files.
    fs::create_directory(fs::path(none.Path()) / "WMM2025.COF");  // a folder, not a file
    for (auto day : {Day(2022, 6, 1), Day(2026, 6, 1)}) {
        CMagSurvey s = SampleSurvey(day);
        const CMagSurvey before = s;
        // On failure nothing is changed: the flag stays off, the reference point stays at -999,
        // and neither the readings nor the line values move.
        const std::string err = ToggleBackgroundField(s, none.Path());
        EXPECT_NE(err.find(none.Path()), std::string::npos) << err;
        EXPECT_FALSE(s.BackgroundRemoved);
        EXPECT_EQ(s.RefLatitude, -999.0);
        EXPECT_EQ(s.Acquisitions.front().Records[2].Mag,
                  before.Acquisitions.front().Records[2].Mag);
        EXPECT_EQ(s.Lines[0].MedianMag, before.Lines[0].MedianMag);
    }
    CofFolder damaged({});
    { std::ofstream(fs::path(damaged.Path()) / "WMM2020.COF") << "not a model\n"; }
    CMagSurvey s = SampleSurvey(Day(2022, 6, 1));
    EXPECT_NE(ToggleBackgroundField(s, damaged.Path()).find("WMM2020.COF"), std::string::npos);
    EXPECT_FALSE(s.BackgroundRemoved);
}

// The reference point becomes the first reading of the first acquisition. Each reading's Mag and
// FltMag lose F at its own position, with the altitude turned into kilometres by × 0.001, on the
// date of its acquisition's first reading. Base loses F at the reference point at altitude 0, and
// only when the acquisition has a base.
TEST(BackgroundField, RemovesModelFieldWhereAndWhenSpecified) {
    CMagSurvey s = SampleSurvey(Day(2023, 7, 15));
    const CMagSurvey before = s;
    ASSERT_EQ(ToggleBackgroundField(s, kCofDir), "");
    EXPECT_TRUE(s.BackgroundRemoved);
    EXPECT_EQ(s.RefLatitude, 45.0);
    EXPECT_EQ(s.RefLongitude, -75.0);

    // Both acquisitions' dates, in 2023 and 400 days later, come before 2025, so WMM2020 applies
    // to both.
    const auto model = ReadWmmCoefficients(kCofDir + "/WMM2020.COF").Model;
    auto acqBefore = before.Acquisitions.begin();
    auto acqAfter = s.Acquisitions.begin();
    for (; acqAfter != s.Acquisitions.end(); ++acqBefore, ++acqAfter) {
        // Every reading of an acquisition shares the date of its first reading.
        const double date = DecimalYear(acqBefore->Records.front().TimeSeconds);
        const double baseF = EvaluateWmm(model, date, 45.0, -75.0, 0.0).F;
        for (size_t i = 0; i < acqAfter->Records.size(); ++i) {
            const auto& r0 = acqBefore->Records[i];
            const auto& r1 = acqAfter->Records[i];
            const double f =
                EvaluateWmm(model, date, r0.Latitude, r0.Longitude, r0.Altitude * 0.001).F;
            EXPECT_NEAR(r1.Mag, r0.Mag - f, kFloatRoundTrip);
            EXPECT_NEAR(r1.FltMag, r0.FltMag - f, kFloatRoundTrip);
            if (acqBefore->HasBase)
                EXPECT_NEAR(r1.Base, r0.Base - baseF, kFloatRoundTrip);
            else
                EXPECT_EQ(r1.Base, r0.Base);
        }
    }
    // The line moves by F at the midpoint of its first and last readings.
    const auto& a = before.Acquisitions.front().Records;
    // The line's values are doubles, so the tolerance is tight. F is taken at the mean of records
    // 1 and 4 on the date of record 1.
    const double f =
        EvaluateWmm(model, DecimalYear(a[1].TimeSeconds), 0.5 * (a[1].Latitude + a[4].Latitude),
                    0.5 * (a[1].Longitude + a[4].Longitude),
                    0.5 * (a[1].Altitude + a[4].Altitude) * 0.001)
            .F;
    EXPECT_NEAR(s.Lines[0].MedianMag, 54005.0 - f, 1e-9);
    EXPECT_NEAR(s.Lines[0].MeanMag, 54006.0 - f, 1e-9);
}

TEST(BackgroundField, RemoveThenRestoreGivesBackEveryValue) {
    // The 2021 and 2027 dates exercise each of the two files. Restoring adds back what removing
    // took away, within two float roundings.
    for (auto day : {Day(2021, 2, 3), Day(2027, 9, 30)}) {
        CMagSurvey s = SampleSurvey(day);
        const CMagSurvey before = s;
        ASSERT_EQ(ToggleBackgroundField(s, kCofDir), "");
        ASSERT_EQ(ToggleBackgroundField(s, kCofDir), "");
        EXPECT_FALSE(s.BackgroundRemoved);
        auto b = before.Acquisitions.begin();
        for (const auto& acq : s.Acquisitions) {
            for (size_t i = 0; i < acq.Records.size(); ++i) {
                EXPECT_NEAR(acq.Records[i].Mag, b->Records[i].Mag, kFloatRoundTrip);
                EXPECT_NEAR(acq.Records[i].FltMag, b->Records[i].FltMag, kFloatRoundTrip);
                EXPECT_NEAR(acq.Records[i].Base, b->Records[i].Base, kFloatRoundTrip);
            }
            ++b;
        }
        EXPECT_NEAR(s.Lines[0].MedianMag, 54005.0, 1e-9);
        EXPECT_NEAR(s.Lines[0].MeanMag, 54006.0, 1e-9);
    }
}

TEST(BackgroundField, EarlyAndUndatedAcquisitionsUseTheFirstEpoch) {
    const auto model = ReadWmmCoefficients(kCofDir + "/WMM2020.COF").Model;
    // A 2018 date and the undated time 0 are both evaluated at 2020.0. The 120 m altitude becomes
    // 0.12 km.
    const double f2020 = EvaluateWmm(model, 2020.0, 45.0, -75.0, 0.12).F;
    for (std::int64_t t : {Day(2018, 5, 5), std::int64_t{0}}) {
        CMagSurvey s;
        CMagAcq a;
        a.Records.push_back(Reading(t, 45.0, -75.0, 120.0f, 50000.0f));
        s.Acquisitions.push_back(a);
        ASSERT_EQ(ToggleBackgroundField(s, kCofDir), "");
        EXPECT_NEAR(s.Acquisitions.front().Records[0].Mag, 50000.0 - f2020, kFloatRoundTrip) << t;
    }
}

TEST(BackgroundField, LargeAcquisitionGetsEachReadingsOwnField) {
    // Large acquisitions are shared among threads: every reading, at the part boundaries too,
    // must get exactly the value of a single evaluation at its own position.
    constexpr int kN = 150001;
    CMagSurvey s;
    CMagAcq a;
    a.Records.reserve(kN);
    for (int i = 0; i < kN; ++i)
        a.Records.push_back(Reading(Day(2026, 3, 1) + i / 10, -20.0 + i * 1e-4, 130.0 + i * 2e-4,
                                    100.0f + i % 7, 51000.0f + i % 13));
    s.Acquisitions.push_back(std::move(a));
    const CMagSurvey before = s;
    ASSERT_EQ(ToggleBackgroundField(s, kCofDir), "");
    const auto model = ReadWmmCoefficients(kCofDir + "/WMM2025.COF").Model;
    const double date = DecimalYear(Day(2026, 3, 1));
    const auto& r0 = before.Acquisitions.front().Records;
    const auto& r1 = s.Acquisitions.front().Records;
    // The step is 1 after a multiple of 1000 and 997 otherwise: 0, 1, 998, 1995 and so on. Because
    // the stride drifts, the samples fall at many different offsets.
    for (int i = 0; i < kN; i += (i % 1000 == 0 ? 1 : 997)) {
        const double f =
            EvaluateWmm(model, date, r0[i].Latitude, r0[i].Longitude, r0[i].Altitude * 0.001).F;
        // Exact equality holds because a threaded result must match a single double evaluation
        // cast to float.
        ASSERT_EQ(r1[i].Mag, static_cast<float>(r0[i].Mag - f)) << i;
    }
    // Half, quarter and last indexes, where parts of the work may begin or end.
    for (int i : {kN / 2 - 1, kN / 2, kN / 4, 3 * kN / 4, kN - 1}) {
        const double f =
            EvaluateWmm(model, date, r0[i].Latitude, r0[i].Longitude, r0[i].Altitude * 0.001).F;
        EXPECT_EQ(r1[i].Mag, static_cast<float>(r0[i].Mag - f)) << i;
        EXPECT_EQ(r1[i].FltMag, static_cast<float>(r0[i].FltMag - f)) << i;
    }
}

TEST(BackgroundField, ProgramDirectoryHoldsTheTestProgram) {
    // ProgramDirectory must be the folder of the running test executable.
    EXPECT_TRUE(fs::exists(fs::path(ProgramDirectory()) / "test_processing"));
}

}  // namespace
}  // namespace kv
