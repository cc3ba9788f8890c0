#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <tuple>

#include "common/CpuFeatures.h"
#include "common/Geodesy.h"
#include "model/LocalFrame.h"

namespace kv {
namespace {

CMagRecord At(double lat, double lon) {
    CMagRecord r;
    r.Latitude = lat;
    r.Longitude = lon;
    return r;
}

void ExpectSameSpan(const PositionSpan& got, const PositionSpan& want) {
    EXPECT_EQ(std::tie(got.EastMin, got.EastMax, got.NorthMin, got.NorthMax),
              std::tie(want.EastMin, want.EastMax, want.NorthMin, want.NorthMax));
    EXPECT_EQ(std::tie(got.LatMin, got.LatMax, got.LonMin, got.LonMax),
              std::tie(want.LatMin, want.LatMax, want.LonMin, want.LonMax));
}

// Two acquisitions spanning 37.1..37.2 N and 122.3..122.2 W; the corner reading is in the second.
CMagSurvey TwoFlights() {
    CMagSurvey s;
    CMagAcq a, b;
    a.Records = {At(37.15, -122.25), At(37.2, -122.2)};
    b.Records = {At(37.12, -122.28), At(37.1, -122.3), At(37.18, -122.21)};
    s.Acquisitions.push_back(a);
    s.Acquisitions.push_back(b);
    return s;
}

TEST(LocalFrameTest, ReferenceCornerIsTheSouthWestCornerOfTheBox) {
    EXPECT_FALSE(ReferenceCorner(CMagSurvey{}).has_value());

    CMagSurvey empty;
    empty.Acquisitions.emplace_back();
    const auto none = ReferenceCorner(empty);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->Latitude, 999.0);
    EXPECT_EQ(none->Longitude, 999.0);

    const auto corner = ReferenceCorner(TwoFlights());
    ASSERT_TRUE(corner.has_value());
    EXPECT_EQ(corner->Latitude, 37.1);
    EXPECT_EQ(corner->Longitude, -122.3);

    // The minima come from different readings: the corner need not be a reading.
    CMagSurvey diagonal;
    diagonal.Acquisitions.emplace_back();
    diagonal.Acquisitions.back().Records = {At(10.0, 5.0), At(11.0, 4.0)};
    const auto c = ReferenceCorner(diagonal);
    EXPECT_EQ(c->Latitude, 10.0);
    EXPECT_EQ(c->Longitude, 4.0);
}

TEST(LocalFrameTest, UpdateLocalXYMeasuresFromTheCorner) {
    CMagSurvey empty;
    EXPECT_FALSE(UpdateLocalXY(empty, 999.0, 999.0));
    EXPECT_EQ(empty.PositionGeneration, 0u);

    CMagSurvey s = TwoFlights();
    ASSERT_TRUE(UpdateLocalXY(s, 999.0, 999.0));
    EXPECT_EQ(s.PositionGeneration, 1u);
    for (const CMagAcq& acq : s.Acquisitions) {
        for (const CMagRecord& r : acq.Records) {
            const LocalXY xy = LocalOffset(37.1, -122.3, r.Latitude, r.Longitude);
            EXPECT_EQ(r.LocalX, static_cast<float>(xy.East));
            EXPECT_EQ(r.LocalY, static_cast<float>(xy.North));
            EXPECT_GE(r.LocalX, 0.0f);
            EXPECT_GE(r.LocalY, 0.0f);
        }
    }
    const CMagRecord& cornerReading = s.Acquisitions.back().Records[1];
    EXPECT_EQ(cornerReading.LocalX, 0.0f);
    EXPECT_EQ(cornerReading.LocalY, 0.0f);
    // 0.1 degree of latitude north of the corner is about 11.1 km.
    const CMagRecord& north = s.Acquisitions.front().Records[1];
    EXPECT_NEAR(north.LocalY, 11100.0, 50.0);

    ASSERT_TRUE(UpdateLocalXY(s, 999.0, 999.0));
    EXPECT_EQ(s.PositionGeneration, 2u);
}

TEST(LocalFrameTest, AnExplicitOriginIsUsedAsGiven) {
    CMagSurvey s = TwoFlights();
    ASSERT_TRUE(UpdateLocalXY(s, 37.15, -122.25));
    const CMagRecord& origin = s.Acquisitions.front().Records[0];
    EXPECT_EQ(origin.LocalX, 0.0f);
    EXPECT_EQ(origin.LocalY, 0.0f);
    const CMagRecord& sw = s.Acquisitions.back().Records[1];
    EXPECT_LT(sw.LocalX, 0.0f);
    EXPECT_LT(sw.LocalY, 0.0f);
    // Only a latitude above 90 or a longitude above 180 selects the corner.
    CMagSurvey t = TwoFlights();
    ASSERT_TRUE(UpdateLocalXY(t, 37.1, 999.0));
    EXPECT_EQ(t.Acquisitions.back().Records[1].LocalX, 0.0f);
}

// A grid of readings over a box of the given size in degrees, south-west corner at (lat, lon).
CMagSurvey Spread(double lat, double lon, double dLat, double dLon) {
    CMagSurvey s;
    s.Acquisitions.emplace_back();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    s.Acquisitions.back().Records = {At(lat, lon), At(lat + dLat, lon + dLon)};
    for (int i = 0; i < 4000; ++i)
        s.Acquisitions.back().Records.push_back(At(lat + u(random) * dLat, lon + u(random) * dLon));
    return s;
}

// Offsets confirmed against the lattice are the same floats UpdateLocalXY writes; any that are off
// by more than their rounding, or that come from no position, are measured again.
TEST(LocalFrameTest, ConfirmLocalXYMeasuresAgainOnlyWhatIsOff) {
    struct Case {
        const char* name;
        double dLat, dLon;  // box, degrees
        int spoiled;        // readings given wrong offsets
        float error;        // m added to LocalX of those
    };
    const Case cases[] = {
        {"a drone survey as stored", 0.05, 0.07, 0, 0.0f},
        {"a wide aircraft survey as stored", 0.9, 1.2, 0, 0.0f},
        {"a line along a parallel as stored", 0.0, 0.07, 0, 0.0f},
        {"readings at one place as stored", 0.0, 0.0, 0, 0.0f},
        {"offsets a metre off", 0.05, 0.07, 25, 1.0f},
        {"offsets two millimetres off", 0.05, 0.07, 25, 0.002f},
        {"a continent: measured reading by reading", 30.0, 40.0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMagSurvey s = Spread(-33.9, 18.4, c.dLat, c.dLon);
        ASSERT_TRUE(UpdateLocalXY(s, 999.0, 999.0));
        const CMagSurvey exact = s;
        auto& records = s.Acquisitions.back().Records;
        for (int i = 0; i < c.spoiled; ++i)
            records[static_cast<std::size_t>(i) * 97].LocalX += c.error;
        const std::size_t measured = ConfirmLocalXY(s);
        if (c.dLat > 10.0)
            EXPECT_EQ(measured, records.size());
        else
            EXPECT_EQ(measured, static_cast<std::size_t>(c.spoiled));
        for (std::size_t i = 0; i < records.size(); ++i) {
            const CMagRecord& want = exact.Acquisitions.back().Records[i];
            ASSERT_EQ(records[i].LocalX, want.LocalX) << i;
            ASSERT_EQ(records[i].LocalY, want.LocalY) << i;
        }
    }

    // Readings without a position are measured (to NaN), the others confirmed; an empty survey
    // has nothing to confirm.
    CMagSurvey s = TwoFlights();
    s.Acquisitions.front().Records.push_back(At(std::nan(""), -122.25));
    ASSERT_TRUE(UpdateLocalXY(s, 999.0, 999.0));
    EXPECT_EQ(ConfirmLocalXY(s), 1u);
    EXPECT_TRUE(std::isnan(s.Acquisitions.front().Records.back().LocalX));
    CMagSurvey empty;
    EXPECT_EQ(ConfirmLocalXY(empty), 0u);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The print ConfirmLocalXY takes while it confirms is the print of what it leaves, however the
// readings were shared among the cores; the spans are the plain minima and maxima.
TEST(LocalFrameTest, TheConfirmedPrintIsThePrintOfTheResult) {
    CMagSurvey s = Spread(-33.9, 18.4, 0.05, 0.07);
    auto& big = s.Acquisitions.back().Records;
    while (big.size() < 70000) big.push_back(big[big.size() % 4000]);  // several stretches
    s.Acquisitions.emplace_back();                                     // an empty flight
    s.Acquisitions.push_back(s.Acquisitions.front());
    s.Acquisitions.back().Records.resize(3);
    s.Acquisitions.back().Records[1].Latitude = std::nan("");
    ASSERT_TRUE(UpdateLocalXY(s, 999.0, 999.0));
    for (std::size_t i = 0; i < big.size(); i += 1000) big[i].LocalY += 3.0f;  // stale offsets

    PositionPrint confirmed;
    EXPECT_EQ(ConfirmLocalXY(s, &confirmed),
              71u);  // the 70 spoiled, and the reading without a position
    const PositionPrint after = PrintPositions(s);
    EXPECT_TRUE(confirmed.SamePositions(after));
    ASSERT_EQ(confirmed.Spans.size(), 3u);
    ASSERT_EQ(after.Spans.size(), 3u);
    const auto corner = ReferenceCorner(s);
    EXPECT_EQ(confirmed.CornerLat, corner->Latitude);
    EXPECT_EQ(confirmed.CornerLon, corner->Longitude);
    std::size_t k = 0;
    for (const CMagAcq& acq : s.Acquisitions) {
        SCOPED_TRACE(k);
        PositionSpan want;  // std::min and std::max keep their first argument against a NaN
        for (const CMagRecord& r : acq.Records) {
            want.EastMin = std::min<double>(want.EastMin, r.LocalX);
            want.EastMax = std::max<double>(want.EastMax, r.LocalX);
            want.NorthMin = std::min<double>(want.NorthMin, r.LocalY);
            want.NorthMax = std::max<double>(want.NorthMax, r.LocalY);
            want.LatMin = std::min(want.LatMin, r.Latitude);
            want.LatMax = std::max(want.LatMax, r.Latitude);
            want.LonMin = std::min(want.LonMin, r.Longitude);
            want.LonMax = std::max(want.LonMax, r.Longitude);
        }
        for (const PositionSpan& got : {confirmed.Spans[k], after.Spans[k]})
            ExpectSameSpan(got, want);
        ++k;
    }

    // Any offset or position changed shows in the print.
    big[12345].LocalX = std::nextafter(big[12345].LocalX, 1e9f);
    EXPECT_FALSE(PrintPositions(s).SamePositions(after));
    big[12345].LocalX = std::nextafter(big[12345].LocalX, -1e9f);
    EXPECT_TRUE(PrintPositions(s).SamePositions(after));
    big[54321].Longitude += 1e-9;
    EXPECT_FALSE(PrintPositions(s).SamePositions(after));
}

// Positions a few subnormals apart give a box too thin for a lattice's cells: they are measured
// reading by reading, as UpdateLocalXY measures them.
TEST(LocalFrameTest, ConfirmLocalXYMeasuresABoxTooThinForCells) {
    const CMagSurvey thin[] = {
        [] {
            CMagSurvey s;
            s.Acquisitions.emplace_back().Records = {At(0.0, 10.0), At(4e-310, 10.001),
                                                     At(2e-310, 10.0005)};
            return s;
        }(),
        [] {
            CMagSurvey s;
            s.Acquisitions.emplace_back().Records = {At(10.0, 0.0), At(10.001, -3e-310)};
            return s;
        }(),
    };
    for (const CMagSurvey& original : thin) {
        CMagSurvey want = original;
        ASSERT_TRUE(UpdateLocalXY(want, 999.0, 999.0));
        CMagSurvey s = original;
        ConfirmLocalXY(s);
        const auto& got = s.Acquisitions.front().Records;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].LocalX, want.Acquisitions.front().Records[i].LocalX) << i;
            EXPECT_EQ(got[i].LocalY, want.Acquisitions.front().Records[i].LocalY) << i;
        }
    }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A guessed box (from the file, or the last confirmation) saves a pass when it holds; any guess
// that does not hold still leaves the offsets exactly as measured from the true corner.
TEST(LocalFrameTest, AGuessedBoxNeverChangesTheResult) {
    const CMagSurvey spread = Spread(-33.9, 18.4, 0.05, 0.07);
    const PositionBox truth{-33.9, 18.4, -33.85, 18.47};
    struct Case {
        const char* name;
        PositionBox guess;
        bool offsetsFromTheGuess;  // stored offsets measured from the guess's corner
    };
    const Case cases[] = {
        {"the true box", truth, false},
        {"a box around it", {-34.0, 18.3, -33.8, 18.5}, false},
        {"a box inside it", {-33.89, 18.41, -33.86, 18.46}, false},
        {"a box around it, offsets from its corner", {-34.0, 18.3, -33.8, 18.5}, true},
        {"a box elsewhere", {10.0, 10.0, 10.1, 10.1}, false},
    };
    CMagSurvey exact = spread;
    ASSERT_TRUE(UpdateLocalXY(exact, 999.0, 999.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMagSurvey s = spread;
        ASSERT_TRUE(c.offsetsFromTheGuess ? UpdateLocalXY(s, c.guess.MinLat, c.guess.MinLon)
                                          : UpdateLocalXY(s, 999.0, 999.0));
        auto& records = s.Acquisitions.back().Records;
        for (std::size_t i = 0; i < records.size(); i += 500) records[i].LocalY += 1.0f;
        s.BoxGuess = c.guess;
        const std::size_t measured = ConfirmLocalXY(s);
        EXPECT_EQ(measured, c.offsetsFromTheGuess ? records.size() : (records.size() + 499) / 500);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const CMagRecord& want = exact.Acquisitions.back().Records[i];
            ASSERT_EQ(records[i].LocalX, want.LocalX) << i;
            ASSERT_EQ(records[i].LocalY, want.LocalY) << i;
        }
        ASSERT_TRUE(s.BoxGuess.has_value());
        EXPECT_EQ(s.BoxGuess->MinLat, truth.MinLat);
        EXPECT_EQ(s.BoxGuess->MinLon, truth.MinLon);
        EXPECT_EQ(s.BoxGuess->MaxLat, truth.MaxLat);
        EXPECT_EQ(s.BoxGuess->MaxLon, truth.MaxLon);
    }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The AVX2 build of the confirmation takes four readings of a cell at once; it must decide
// exactly as the plain build does, offsets near the tolerance included.
TEST(LocalFrameTest, BothBuildsConfirmAlike) {
    CMagSurvey lines;
    CMagAcq& acq = lines.Acquisitions.emplace_back();
    std::mt19937 random(11);
    std::uniform_real_distribution<double> jitter(-1e-6, 1e-6);
    for (int k = 0; k < 40; ++k)
        for (int i = 0; i < 2500; ++i)
            acq.Records.push_back(
                At(-33.9 + k * 1e-3 + jitter(random), 18.4 + i * 2.8e-5 + jitter(random)));
    acq.Records[777].Latitude = std::nan("");
    ASSERT_TRUE(UpdateLocalXY(lines, 999.0, 999.0));
    const float spoils[] = {1.0f, 2e-4f, 6e-5f, 3e-5f, -4e-5f};
    for (std::size_t i = 0; i < acq.Records.size(); i += 37)
        acq.Records[i].LocalX += spoils[(i / 37) % 5];
    for (const bool guessed : {false, true}) {
        SCOPED_TRACE(guessed ? "from a guessed box" : "from the measured box");
        CMagSurvey plain = lines, wide = lines;
        if (guessed) plain.BoxGuess = wide.BoxGuess = PositionBox{-33.91, 18.39, -33.8, 18.5};
        PositionPrint plainPrint, widePrint;
        Avx2Allowed() = false;
        const std::size_t plainMeasured = ConfirmLocalXY(plain, &plainPrint);
        Avx2Allowed() = true;
        const std::size_t wideMeasured = ConfirmLocalXY(wide, &widePrint);
        EXPECT_EQ(plainMeasured, wideMeasured);
        EXPECT_GT(plainMeasured, 500u);  // the metre and some of the fifth-millimetre spoils
        EXPECT_TRUE(plainPrint.SamePositions(widePrint));
        // The map is laid out from the spans: the AVX2 build takes them four readings at once.
        ASSERT_EQ(plainPrint.Spans.size(), widePrint.Spans.size());
        for (std::size_t k = 0; k < plainPrint.Spans.size(); ++k)
            ExpectSameSpan(widePrint.Spans[k], plainPrint.Spans[k]);
        const auto& a = plain.Acquisitions.front().Records;
        const auto& b = wide.Acquisitions.front().Records;
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(a[i].LocalX),
                      std::bit_cast<std::uint32_t>(b[i].LocalX))
                << i;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(a[i].LocalY),
                      std::bit_cast<std::uint32_t>(b[i].LocalY))
                << i;
        }
    }
}

}  // namespace
}  // namespace kv
