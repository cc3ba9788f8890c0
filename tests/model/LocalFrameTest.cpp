#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kv
