/*
 * Checks the project encoder and decoder. EncodeProject output is compared with the independent
 * byte builder in ProjectBytes.h, and hand-assembled files are checked against the values and
 * read-time replacements they should yield. Further tests cover save-open-save round trips, the
 * text length forms and wide text conversion. Damaged input comes in as every truncation, as
 * negative or huge counts and as malformed texts, and each must be refused; the replaced global
 * operator new records the largest single allocation, so these tests also require that no buffer
 * sized by a bad count is made. Disk tests cover saving over a file, progress and cancellation
 * while opening, and reading a large file past the system cache.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "ProjectBytes.h"
#include "model/ProjectFile.h"

// The replacement pair below allocates with malloc and frees with free, which GCC cannot see
// through once inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// The largest single allocation made while a check runs: a malformed count must be refused
// before anything sized by it is allocated.
static std::atomic<std::size_t> gLargestAllocation{0};

// Records the request before allocating. The compare-exchange loop raises gLargestAllocation only
// while size is larger, and on failure it reloads seen, so a larger value stored by another thread
// ends the loop. A zero-byte request asks malloc for one byte, because new must return a distinct
// non-null pointer even for size 0.
void* operator new(std::size_t size) {
    std::size_t seen = gLargestAllocation.load(std::memory_order_relaxed);
    while (size > seen && !gLargestAllocation.compare_exchange_weak(seen, size)) {
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both deletes pair with the malloc above; the sized form is the one the compiler may call when it
// knows the size, so it must free the same way.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace kv {
namespace {

using kvtest::Bytes;

// Decodes the whole buffer, leaving DecodeProject's remaining arguments at their defaults.
std::string Decode(const Bytes& f, ProjectContents& out) {
    return DecodeProject(f.b.data(), f.b.size(), out);
}

// Appends one record whose values vary with i: MagValid is false when i is a multiple of 3, odd i
// get Track -9999 and an empty GGA sentence, and ImuTemperature cycles through -40..39.
void AddSampleRecord(RecordArray& records, int i) {
    CMagRecord& r = records.emplace_back();
    r.TimeSeconds = 1700000000 + i;
    r.Milliseconds = static_cast<std::uint16_t>(i % 1000);
    r.Mag = 50000.0f + static_cast<float>(i) * 0.25f;
    r.MagValid = i % 3 != 0;
    r.LocalX = static_cast<float>(i);
    r.LocalY = -static_cast<float>(i);
    r.Latitude = -33.0 + i * 1e-5;
    r.Longitude = 151.0 + i * 1e-5;
    r.Altitude = 120.5f;
    r.HeightOverEllipsoid = 22.25f;
    r.SpeedOverGround = 10.0f;
    r.Acceleration = 0.5f;
    r.Track = i % 2 ? -9999.0f : 45.0f;
    r.Base = 49990.0f;
    r.FltMag = r.Mag - 0.5f;
    // Sentences are stored through the array by index, and size() - 1 is the record just added by
    // emplace_back.
    records.SetSentences(
        records.size() - 1,
        i % 2 ? "" : "$GNGGA,123519.00,3351.12,S,15112.34,E,1,12,0.9,120.5,M,22.25,M,,*47",
        "$GNRMC," + std::to_string(i));
    r.CompassX = 1.0f;
    r.CompassY = 2.0f;
    r.CompassZ = 3.0f;
    r.GyroscopeX = 4.0f;
    r.GyroscopeY = 5.0f;
    r.GyroscopeZ = 6.0f;
    r.AccelerometerX = 7.0f;
    r.AccelerometerY = 8.0f;
    r.AccelerometerZ = 9.0f;
    r.ImuTemperature = static_cast<std::int8_t>(-40 + i % 80);
}

// A survey using every member, every text-length form and an image block.
void Populate(CMagSurvey& s, ProjectDocSettings& d) {
    // Values chosen to use every text form: Text1 of 300 characters needs the 16-bit length, the
    // third acquisition's 70000-character Text3 needs the 32-bit form, and the others' empty Text3
    // the one-byte form. Acquisitions hold 20, 40 and 60 records, so each line's records 2..9 lie
    // inside its acquisition.
    s.SplitGapMinutes = 45;
    s.CurrentAcq = 1;
    s.PlotType = 9;
    s.CutoffFrequency = 0.35;
    s.BaseCorrectedOffset = -12.5;
    s.SurveySetting = 7.0;
    s.RefLatitude = -33.1;
    s.RefLongitude = 151.2;
    s.BackgroundRemoved = true;
    AddSampleRecord(s.HeadingCalRecords, 900);
    AddSampleRecord(s.HeadingCalRecords, 901);
    for (int a = 0; a < 3; ++a) {
        CMagAcq& acq = s.Acquisitions.emplace_back();
        acq.Name = "flight " + std::to_string(a);
        acq.Text1 = std::string(300, 'x');
        acq.Text3 = std::string(a == 2 ? 70000 : 0, 'y');
        acq.CsvFormat = a;
        acq.HasBase = a == 1;
        acq.RecordsDeleted = a == 2;
        acq.SampleRate = 10.0;
        acq.ImportStats = {1, 2, 3, 4, 5, 6};
        for (int i = 0; i < 20 * (a + 1); ++i) AddSampleRecord(acq.Records, i);
        SurveyLine line;
        line.Acquisition = &acq;
        line.AcqIndex = a;
        line.Name = "L" + std::to_string(a);
        line.StartIndex = 2;
        line.EndIndex = 9;
        line.Reversed = a == 1;
        line.LevelCorrection = 1.25 * a;
        s.Lines.push_back(line);
    }
    d.Hide = true;
    d.MapOption = true;
    d.LinesPerPage = 3;
    d.UpwardHeight = 25.0;
    // Image 2 gets a nonzero presence count and three level and colour pairs, so the populated
    // survey also carries a colour block through the round trips.
    d.Images[2].PresenceCount = 128;
    d.Images[2].Levels = {-5.0, 0.0, 5.0};
    d.Images[2].Colors = {0x102030u, 0x405060u, 0x708090u};
}

// An empty survey encodes as 68 header bytes, a 4-byte line count of 0 and 67 settings bytes. The
// header shows the defaults: split gap 60, CurrentAcq -1, cutoff 0.2, survey setting 5.0 and both
// reference coordinates -999. The settings end with LinesPerPage 4, profile spacing 2.0, heights
// 10.0 and 4.0, four zero presence counts and 16 reserved bytes.
TEST(ProjectFile, EmptySurveyIsHeaderLineCountAndSettings) {
    const std::vector<std::uint8_t> bytes = EncodeProject(CMagSurvey{}, ProjectDocSettings{});
    ASSERT_EQ(bytes.size(), 68u + 4u + 67u);
    Bytes header;
    header.I32(60).I32(0).I32(0).I32(-1).I32(0).F64(0.0).F64(0.2).F64(5.0).F64(-999.0).F64(-999.0);
    header.U8(0).U8(0).Zeros(6).I32(0);
    header.U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).I32(4).F64(2.0).F64(10.0).F64(4.0);
    header.Zeros(16).Zeros(16);
    EXPECT_EQ(bytes, header.b);
}

// One heading record adds 106 bytes after the 68-byte header. That is 28 for seven floats, 8 and 2
// for the time, 16 for the coordinates, 12 for Mag, Base and FltMag, 36 for the nine IMU floats,
// two bytes for temperature and validity, and one length byte for each empty sentence.
TEST(ProjectFile, RecordLayoutIsByteExact) {
    CMagSurvey s;
    CMagRecord r;
    r.LocalX = 10.0f;
    r.LocalY = 11.0f;
    r.HeightOverEllipsoid = 12.0f;
    r.Altitude = 13.0f;
    r.SpeedOverGround = 14.0f;
    r.Acceleration = 15.0f;
    r.Track = 16.0f;
    r.TimeSeconds = 1700000001;
    r.Milliseconds = 1;
    r.Latitude = -32.5;
    r.Longitude = 152.25;
    r.Mag = 50001.0f;
    r.Base = 49990.0f;
    r.FltMag = 50001.0f;
    r.CompassX = 0.5f;
    r.CompassY = 1.5f;
    r.CompassZ = 2.5f;
    r.GyroscopeX = 3.5f;
    r.GyroscopeY = 4.5f;
    r.GyroscopeZ = 5.5f;
    r.AccelerometerX = 6.5f;
    r.AccelerometerY = 7.5f;
    r.AccelerometerZ = 8.5f;
    r.ImuTemperature = -5;
    r.MagValid = true;
    s.HeadingCalRecords.push_back(r);
    const std::vector<std::uint8_t> bytes = EncodeProject(s, ProjectDocSettings{});
    ASSERT_EQ(bytes.size(), 139u + 106u);
    Bytes expected;
    // Seed 1 gives these values: LocalX..Track 10..16, time 1700000001 with 1 ms, latitude -33.5 +
    // 1 = -32.5, Mag 50001 and temperature -5.
    kvtest::Record(expected, 1, true);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 68, bytes.begin() + 68 + 106), expected.b);
}

// The writer's acquisition, line, settings and colour blocks against the independent byte
// builder: a round trip alone would not notice a field misplaced the same way in both directions.
TEST(ProjectFile, AcquisitionLineSettingsAndColourBlocksAreByteExact) {
    CMagSurvey s;
    s.BaseCorrectedOffset = 1.5;
    s.CutoffFrequency = 0.3;
    s.RefLatitude = -20.25;
    s.RefLongitude = 135.5;
    s.BackgroundRemoved = true;
    s.CurrentAcq = 0;
    CMagAcq& a = s.Acquisitions.emplace_back();
    // These take the builder's 7, 8, 2, 0, 9 and 1, which it writes around the record count, so a
    // swap of any two fields shows as a byte difference.
    a.Reserved2 = 7;
    a.Reserved3 = 8;
    a.BaseMode = 2;
    a.LevelSource = 0;
    a.Reserved1 = 9;
    a.AutoLineMethod = 1;
    a.SampleRate = 10.0;
    a.BaseSampleRate = 1.0;
    a.MedianReadSpace = 0.25;
    a.AzimuthDiff = 30.0;
    a.MinReadSpace = 6.0;
    a.MinLineLength = 12.0;
    // Matches the builder's i * 1.5 for i = 0..5.
    a.ImportStats = {0.0, 1.5, 3.0, 4.5, 6.0, 7.5};
    a.Text1 = "t1";
    a.Name = "A";
    a.Text3 = "t3";
    a.CsvFormat = 1;
    a.HasBase = true;
    a.RecordsDeleted = true;
    SurveyLine& l = s.Lines.emplace_back();
    l.Acquisition = &a;
    l.Name = "L1";
    l.AcqIndex = 0;
    l.StartIndex = 3;
    l.EndIndex = 8;
    l.MedianMag = 100.0;
    l.MeanMag = 101.0;
    l.Azimuth = 102.0;
    l.Length = 103.0;
    l.MidY = 104.0;
    l.MidX = 105.0;
    l.NextLineDistance = 106.0;
    l.EnabledCount = 5;
    l.DirectionSign = -1;
    l.LevelCorrection = -3.25;
    l.ResampleSpace = 2.5;
    l.Reversed = true;
    // The four flags set true must land on the builder's alternating 1, 0, 1, 0, 1, 0, 1 flag
    // bytes. Images[1] alone has a nonzero presence count, and the expected bytes hold exactly one
    // colour block after the settings.
    ProjectDocSettings d;
    d.DataPointEdit = true;
    d.ResetByBaseFlag = true;
    d.MapOption = true;
    d.ManualLineLeveling = true;
    d.LinesPerPage = 6;
    d.ProfileResampleSpace = 3.0;
    d.UpwardHeight = 15.0;
    d.DownwardHeight = 4.0;
    d.Images[1].PresenceCount = 64;
    d.Images[1].Resolution = 128;
    d.Images[1].IdwPower = 3;
    d.Images[1].ResampleSpace = 4.5;
    d.Images[1].Levels = {-10.0, 0.0, 12.5};
    d.Images[1].Colors = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};

    Bytes expected;
    // Split gap 60 and survey setting 5.0 are the defaults the survey keeps. The builder's fixed
    // doubles 1.5, 0.3, 5.0, -20.25 and 135.5 match the offset, cutoff, setting and reference
    // coordinates set above.
    kvtest::SurveyHeader(expected, 60, 1, 0, 0, 0);
    Bytes name;
    name.Text("A");
    // Written with a record count of 0 and HasBase as 1; the builder also puts an empty text
    // between the name and Text3.
    kvtest::AcquisitionHead(expected, 0, 12.0, 1, name);
    expected.I32(1);
    kvtest::Line(expected, "L1", 0, 3, 8, 1);
    const int presence[4] = {0, 64, 0, 0};
    kvtest::DocSettings(expected, 15.0, 4.0, presence);
    kvtest::ImageBlock(expected, 128, 3, 4.5,
                       {{-10.0, 0x00FF0000u}, {0.0, 0x0000FF00u}, {12.5, 0x000000FFu}});
    EXPECT_EQ(EncodeProject(s, d), expected.b);
}

// Lengths under 255 take one byte. From 255 to 0xFFFD the prefix is 0xFF and a little-endian
// 16-bit length, so 300 = 0x012C gives FF 2C 01. At 0xFFFE and above, 0xFF and 0xFFFF precede a
// 32-bit length, so 70000 = 0x11170 gives 70 11 01 00; FF FE FF begins the wide form instead.
TEST(ProjectFile, TextLengthPrefixForms) {
    struct Case {
        std::size_t length;
        std::vector<std::uint8_t> prefix;
    };
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) EXPECT_EQ(TextLengthPrefix(c.length), c.prefix) << c.length;
}

// Reads SmallProject and checks the values the builder placed, including the wide name converted
// to UTF-8, the record seeded 3 and the image 1 colour block.
TEST(ProjectFile, HandAssembledProjectReadsExpectedValues) {
    ProjectContents p;
    ASSERT_EQ(Decode(kvtest::SmallProject(), p), "");
    const CMagSurvey& s = p.Survey;
    EXPECT_EQ(s.SplitGapMinutes, 30);
    EXPECT_EQ(s.CurrentAcq, 2);
    EXPECT_EQ(s.PlotType, 4);
    EXPECT_EQ(s.BaseCorrectedOffset, 1.5);
    EXPECT_EQ(s.CutoffFrequency, 0.3);
    EXPECT_EQ(s.RefLatitude, -20.25);
    EXPECT_TRUE(s.BackgroundRemoved);
    EXPECT_FALSE(s.RemoveMedian);
    ASSERT_EQ(s.HeadingCalRecords.size(), 1u);
    EXPECT_TRUE(p.HeadingCalStored);
    EXPECT_EQ(s.HeadingCalRecords.GgaSentence(0), "$GNGGA,1");

    ASSERT_EQ(s.Acquisitions.size(), 3u);
    const CMagAcq& a = s.Acquisitions.front();
    EXPECT_EQ(a.Name, "M\xC3\xBCll \xE8\xA9\xA6");  // UTF-8 of the wide name
    EXPECT_EQ(a.Text1, "t1");
    EXPECT_EQ(a.Text3, "t3");
    EXPECT_EQ(a.Reserved2, 7);
    EXPECT_EQ(a.Reserved3, 8);
    EXPECT_EQ(a.BaseMode, 2);
    EXPECT_EQ(a.LevelSource, 0);
    EXPECT_EQ(a.Reserved1, 9);
    EXPECT_EQ(a.AutoLineMethod, 1);
    EXPECT_EQ(a.SampleRate, 10.0);
    EXPECT_EQ(a.MedianReadSpace, 0.25);
    EXPECT_EQ(a.AzimuthDiff, 30.0);
    EXPECT_EQ(a.MinReadSpace, 6.0);
    EXPECT_EQ(a.MinLineLength, 12.0);
    EXPECT_EQ(a.ImportStats[5], 7.5);
    EXPECT_EQ(a.CsvFormat, 1);
    EXPECT_FALSE(a.HasBase) << "only a stored 1 means true";
    EXPECT_TRUE(a.RecordsDeleted);
    ASSERT_EQ(a.Records.size(), 2u);
    // The first acquisition's Records[1] is seed 3: LocalX 3 * 10 = 30, Track 30 + 6 = 36,
    // latitude -33.5 + 3 = -30.5, and it was written invalid.
    const CMagRecord& r = a.Records[1];
    EXPECT_EQ(r.LocalX, 30.0f);
    EXPECT_EQ(r.Track, 36.0f);
    EXPECT_EQ(r.TimeSeconds, 1700000003);
    EXPECT_EQ(r.Milliseconds, 3);
    EXPECT_EQ(r.Latitude, -30.5);
    EXPECT_EQ(r.Mag, 50003.0f);
    EXPECT_EQ(r.AccelerometerZ, 8.5f);
    EXPECT_EQ(r.ImuTemperature, -5);
    EXPECT_FALSE(r.MagValid);
    EXPECT_EQ(a.Records.RmcSentence(1), "$GNRMC,3");
    EXPECT_TRUE(std::next(s.Acquisitions.begin())->HasBase);

    ASSERT_EQ(s.Lines.size(), 3u);
    EXPECT_EQ(s.Lines[0].Acquisition, &s.Acquisitions.front());
    EXPECT_TRUE(s.Lines[0].Reversed);
    EXPECT_EQ(s.Lines[0].NextLineDistance, 106.0);
    EXPECT_EQ(s.Lines[0].DirectionSign, -1);
    EXPECT_EQ(s.Lines[0].LevelCorrection, -3.25);
    EXPECT_EQ(s.Lines[0].ResampleSpace, 2.5);
    EXPECT_FALSE(s.Lines[1].Reversed) << "only a stored 1 means true";
    EXPECT_EQ(s.Lines[2].Acquisition, nullptr) << "index 5 of three acquisitions";

    const ProjectDocSettings& d = p.Settings;
    EXPECT_TRUE(d.DataPointEdit);
    EXPECT_FALSE(d.Hide);
    EXPECT_TRUE(d.ManualLineLeveling);
    EXPECT_EQ(d.LinesPerPage, 6);
    EXPECT_EQ(d.ProfileResampleSpace, 3.0);
    EXPECT_EQ(d.UpwardHeight, 15.0);
    EXPECT_EQ(d.DownwardHeight, 4.0) << "a stored 0 reads back 4.0";
    EXPECT_EQ(d.Images[0].PresenceCount, 0);
    EXPECT_EQ(d.Images[1].Resolution, 128);
    EXPECT_EQ(d.Images[1].IdwPower, 3);
    EXPECT_EQ(d.Images[1].ResampleSpace, 4.5);
    EXPECT_EQ(d.Images[1].Levels, (std::vector<double>{-10.0, 0.0, 12.5}));
    EXPECT_EQ(d.Images[1].Colors, (std::vector<std::uint32_t>{0xFF0000u, 0xFF00u, 0xFFu}));
}

// SmallProject with split gap 0, minimum line length -1, upward height 0 and survey setting 0
// decodes with these replaced by 60, 20, 10 and 5.0. The other acquisitions store -1.0 and 0.0,
// and both read back as 20.
TEST(ProjectFile, ReadingFixes) {
    ProjectContents p;
    ASSERT_EQ(Decode(kvtest::SmallProject(0, -1.0, 0.0, 0, 0.0), p), "");
    EXPECT_EQ(p.Survey.SplitGapMinutes, 60);
    EXPECT_EQ(p.Survey.SurveySetting, 5.0);
    EXPECT_EQ(p.Survey.Acquisitions.front().MinLineLength, 20.0);
    EXPECT_EQ(std::next(p.Survey.Acquisitions.begin())->MinLineLength, 20.0);
    EXPECT_EQ(p.Survey.Acquisitions.back().MinLineLength, 20.0);
    EXPECT_EQ(p.Settings.UpwardHeight, 10.0);
    // AcqIndex -1 with CurrentAcq 2: the third acquisition.
    EXPECT_EQ(p.Survey.Lines[1].Acquisition, &p.Survey.Acquisitions.back());
    // The resolved index is stored back, so the line holds 2 rather than -1; the third
    // acquisition's single record covers the line's range 0..0.
    EXPECT_EQ(p.Survey.Lines[1].AcqIndex, 2);
}

TEST(ProjectFile, LineOutsideItsAcquisitionsRecordsIsDetached) {
    // Line 1 names acquisition 1, which has no records, for records 0..1.
    ProjectContents p;
    ASSERT_EQ(Decode(kvtest::SmallProject(30, 12.0, 15.0, 1), p), "");
    // The pointer is cleared but AcqIndex keeps the stored 1.
    EXPECT_EQ(p.Survey.Lines[0].Acquisition, nullptr);
    EXPECT_EQ(p.Survey.Lines[0].AcqIndex, 1);
}

// Encoding, decoding and encoding again must give the same bytes, so every field survives a read,
// including the 70000-character text and the line pointers rebuilt into the decoded acquisitions.
TEST(ProjectFile, SaveOpenSaveGivesIdenticalBytes) {
    CMagSurvey s;
    ProjectDocSettings d;
    Populate(s, d);
    const std::vector<std::uint8_t> first = EncodeProject(s, d);
    ProjectContents p;
    ASSERT_EQ(DecodeProject(first.data(), first.size(), p), "");
    EXPECT_EQ(p.Survey.Acquisitions.back().Text3.size(), 70000u);
    EXPECT_EQ(p.Survey.Lines[1].Acquisition, &*std::next(p.Survey.Acquisitions.begin()));
    EXPECT_EQ(EncodeProject(p.Survey, p.Settings), first);
}

// The open reads the file as the decoding reaches it: bytes arriving in any steps decode alike,
// and bytes that never arrive are an error, not a crash.
TEST(ProjectFile, DecodingAsTheBytesArrive) {
    CMagSurvey s;
    ProjectDocSettings d;
    Populate(s, d);
    const std::vector<std::uint8_t> bytes = EncodeProject(s, d);
    for (const std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        for (const bool cut : {false, true}) {
            const std::size_t available = cut ? bytes.size() / 2 : bytes.size();
            // The buffer starts filled with 0xCD, so any byte read before fetch has copied it
            // would differ from the file and break the final comparison.
            std::vector<std::uint8_t> arriving(bytes.size(), 0xCD);
            std::size_t ready = 0;
            // Copies up to the larger of needed and ready + step, capped at available, and returns
            // the total ready. With step 7, a first request for 68 brings 68 bytes and a later
            // request for 72 brings 75. When cut, it stops at half the file and returns fewer
            // bytes than needed.
            const auto fetch = [&](std::size_t needed) {
                const std::size_t upTo = std::min(available, std::max(needed, ready + step));
                std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(ready),
                          bytes.begin() + static_cast<std::ptrdiff_t>(upTo),
                          arriving.begin() + static_cast<std::ptrdiff_t>(ready));
                ready = std::max(ready, upTo);
                return ready;
            };
            ProjectContents p;
            const std::string error =
                DecodeProject(arriving.data(), arriving.size(), p, {}, {}, fetch);
            // A file that stops halfway must fail with a read error whatever the step size.
            if (cut) {
                EXPECT_NE(error.find("could not be read"), std::string::npos) << error;
                continue;
            }
            ASSERT_EQ(error, "") << step;
            EXPECT_EQ(EncodeProject(p.Survey, p.Settings), bytes) << step;
        }
    }
}

// Each prefix shorter than the full SmallProject, down to 0 bytes, must be refused with no single
// allocation reaching 4096 bytes.
TEST(ProjectFile, EveryTruncationIsRefused) {
    const Bytes full = kvtest::SmallProject();
    for (std::size_t n = 0; n < full.Size(); ++n) {
        ProjectContents p;
        gLargestAllocation = 0;
        EXPECT_NE(DecodeProject(full.b.data(), n, p), "") << "length " << n;
        EXPECT_LT(gLargestAllocation.load(), 4096u) << "length " << n;
    }
}

TEST(ProjectFile, NegativeAndOversizedCountsAreRefusedBeforeAllocating) {
    // Offsets of the counts in SmallProject: header counts, the first acquisition's R, the line
    // count and the colour level count.
    const Bytes full = kvtest::SmallProject();
    // The header is 68 bytes, and the heading record is 104 fixed bytes plus two texts of one
    // length byte and eight characters. The record count is the acquisition head's third integer,
    // 8 bytes in.
    const std::size_t acqStart = 68 + 104 + 2 * 9;  // the heading record has two 8-character texts
    // Counting back from the end: 67 settings bytes, a 20-byte image block head, 3 levels of 12
    // bytes, then three lines of 124 fixed bytes plus a 3-byte name, then the 4-byte count itself.
    const std::size_t lineCountAt = full.Size() - (67 + 20 + 3 * 12) - 3 * (124 + 3) - 4;
    // The level count is the last integer of the image block head, just before its three 12-byte
    // level and colour pairs.
    const std::size_t levelCountAt = full.Size() - 3 * 12 - 4;
    struct Case {
        const char* what;
        std::size_t offset;
    };
    const Case cases[] = {{"acquisitions", 4},
                          {"heading records", 8},
                          {"records", acqStart + 8},
                          {"lines", lineCountAt},
                          {"colour levels", levelCountAt}};
    for (const Case& c : cases) {
        // -2147483647 - 1 spells the smallest int because 2147483648 does not fit int as a
        // literal. Each value overwrites the count and must give an error without a large
        // allocation.
        for (std::int32_t bad : {-1, -2147483647 - 1, 1000000, 2147483647}) {
            Bytes f = full;
            std::memcpy(f.b.data() + c.offset, &bad, 4);
            ProjectContents p;
            gLargestAllocation = 0;
            const std::string error = Decode(f, p);
            EXPECT_NE(error, "") << c.what << " " << bad;
            EXPECT_LT(gLargestAllocation.load(), 4096u) << c.what << " " << bad;
        }
    }
    // The offsets above really are those counts: the untouched file reads.
    ProjectContents p;
    EXPECT_EQ(Decode(full, p), "");
}

TEST(ProjectFile, MalformedTextsAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> text;
    };
    // Cases: a 16-bit length of 0x1000 with no characters, a 32-bit length of 0xFFFFFFFF, the wide
    // marker repeated where its count belongs, and a wide count of 0x40 units with none following.
    const Case cases[] = {
        {"long form past the end", {0xFF, 0x00, 0x10}},
        {"32-bit form past the end", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"wide form twice", {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x01}},
        {"wide characters past the end", {0xFF, 0xFE, 0xFF, 0x40}},
    };
    for (const Case& c : cases) {
        // Each malformed text becomes the first sentence of a lone heading record, in a file with
        // no acquisitions and no lines, so the text is the only fault.
        Bytes f;
        kvtest::SurveyHeader(f, 60, 0, 1, -1, 0);
        kvtest::Record(f, 1, true);
        f.b.resize(f.b.size() - 2);  // drop the two empty sentence texts
        f.b.insert(f.b.end(), c.text.begin(), c.text.end());
        // An empty second sentence, then a line count of 0.
        f.U8(0).I32(0);
        const int presence[4] = {0, 0, 0, 0};
        kvtest::DocSettings(f, 10.0, 4.0, presence);
        ProjectContents p;
        EXPECT_NE(Decode(f, p), "") << c.what;
    }
}

TEST(ProjectFile, WideTextConversion) {
    struct Case {
        std::u16string wide;
        std::string utf8;
    };
    const Case cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u00e9", "\xC3\xA9"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},                      // surrogate pair
        {std::u16string(1, static_cast<char16_t>(0xD800)), "?"},  // unpaired surrogate
    };
    for (const Case& c : cases) {
        Bytes f;
        kvtest::SurveyHeader(f, 60, 0, 1, -1, 0);
        kvtest::Record(f, 1, true);
        f.b.resize(f.b.size() - 2);
        // The first sentence is stored in the wide form and must read back as UTF-8: U+00E9
        // becomes two bytes, a surrogate pair one four-byte character, and an unpaired surrogate
        // "?".
        f.WideText(c.wide).Text("");
        f.I32(0);
        const int presence[4] = {0, 0, 0, 0};
        kvtest::DocSettings(f, 10.0, 4.0, presence);
        ProjectContents p;
        ASSERT_EQ(Decode(f, p), "");
        EXPECT_EQ(p.Survey.HeadingCalRecords.GgaSentence(0), c.utf8);
    }
}

class ProjectFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name adds the run's random seed to the test name, and the folder is cleared
        // before use.
        dir_ = std::filesystem::temp_directory_path() /
               ("kv_project_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Counts the folder's entries, to show that a save leaves nothing beside its target.
    std::size_t EntryCount() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                      std::filesystem::directory_iterator()));
    }
    std::filesystem::path dir_;
};

TEST_F(ProjectFileOnDisk, SaveReplacesAndReadsBack) {
    CMagSurvey s;
    ProjectDocSettings d;
    Populate(s, d);
    const std::string path = (dir_ / "survey.Mag").string();
    { std::ofstream(path) << "older contents"; }
    // The file written just above holds other contents, so success here shows the save replaces an
    // existing file.
    ASSERT_EQ(WriteProjectFile(path, s, d), "");
    EXPECT_EQ(EntryCount(), 1u) << "no temporary file is left behind";
    ProjectContents p;
    ASSERT_EQ(ReadProjectFile(path, p), "");
    EXPECT_EQ(EncodeProject(p.Survey, p.Settings), EncodeProject(s, d));
}

TEST_F(ProjectFileOnDisk, FailedSaveKeepsThePreviousFile) {
    // The target is a folder holding a file: the final rename cannot replace it.
    const std::filesystem::path target = dir_ / "busy.Mag";
    std::filesystem::create_directories(target);
    { std::ofstream(target / "keep") << "x"; }
    // The error must name the target path, the folder's file must survive and nothing else may
    // remain in the test folder.
    const std::string error = WriteProjectFile(target.string(), CMagSurvey{}, ProjectDocSettings{});
    EXPECT_NE(error.find(target.string()), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::exists(target / "keep"));
    EXPECT_EQ(EntryCount(), 1u) << "the temporary file is removed";

    // A target in a folder that does not exist fails too.
    const std::string missingFolder = (dir_ / "no" / "such.Mag").string();
    EXPECT_NE(WriteProjectFile(missingFolder, CMagSurvey{}, ProjectDocSettings{}), "");
}

TEST_F(ProjectFileOnDisk, OpeningReportsProgressAndCanBeCancelled) {
    CMagSurvey s;
    s.Acquisitions.emplace_back().Records.resize(200000);
    const std::string path = (dir_ / "big.Mag").string();
    ASSERT_EQ(WriteProjectFile(path, s, ProjectDocSettings{}), "");

    std::vector<double> seen;
    ProjectContents p;
    ASSERT_EQ(ReadProjectFile(path, p,
                              [&](double f) {
                                  seen.push_back(f);
                                  return true;
                              }),
              "");
    EXPECT_EQ(p.Survey.Acquisitions.front().Records.size(), 200000u);
    ASSERT_EQ(seen.size(), 3u);  // every 65536 readings
    // 200000 readings pass 65536, 131072 and 196608, hence three reports, which must rise and stay
    // strictly between 0 and 1.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), 0.0);
    EXPECT_LT(seen.back(), 1.0);

    ProjectContents cancelled;
    // A callback returning false stops the read, and the error says cancelled and names the file.
    const std::string error = ReadProjectFile(path, cancelled, [](double) { return false; });
    EXPECT_NE(error.find("cancelled"), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

// A large project that is not in the system's cache is read past it, straight from the disk, in
// whole blocks: its last block runs past the end of the file.
TEST_F(ProjectFileOnDisk, ALargeFileOffTheCacheReadsBackTheSame) {
    CMagSurvey s;
    ProjectDocSettings d;
    Populate(s, d);
    RecordArray& records = s.Acquisitions.front().Records;
    // These records push the file past 64 MiB, and the size checks below also require that it not
    // end on a 4096-byte boundary.
    for (int i = 0; i < 450000; ++i) AddSampleRecord(records, i);
    const std::string path = (dir_ / "large.Mag").string();
    ASSERT_EQ(WriteProjectFile(path, s, d), "");
    ASSERT_GT(std::filesystem::file_size(path), 64u << 20);
    ASSERT_NE(std::filesystem::file_size(path) % 4096, 0u);
    // fsync writes the file's pages out so that POSIX_FADV_DONTNEED can then drop them from the
    // cache, making the read below go to the disk.
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);

    ProjectContents p;
    ASSERT_EQ(ReadProjectFile(path, p), "");
    // EXPECT_TRUE on the comparison avoids printing two buffers of over 64 MiB when it fails.
    EXPECT_TRUE(EncodeProject(p.Survey, p.Settings) == EncodeProject(s, d));
}

TEST_F(ProjectFileOnDisk, ReadErrorsNameTheFile) {
    const std::string missing = (dir_ / "missing.Mag").string();
    ProjectContents p;
    // A missing file's error includes its path.
    EXPECT_NE(ReadProjectFile(missing, p).find(missing), std::string::npos);
    const std::string shortFile = (dir_ / "short.Mag").string();
    { std::ofstream(shortFile) << "abc"; }
    // A three-byte file is shorter than the 68-byte header, so the error must name the file and
    // say it ends early.
    const std::string error = ReadProjectFile(shortFile, p);
    EXPECT_NE(error.find(shortFile), std::string::npos);
    EXPECT_NE(error.find("ends early"), std::string::npos) << error;
}

}  // namespace
}  // namespace kv
