// What a micro-levelling request leaves open is taken from the survey's line pattern, rounded as
// a user would type it; without lines the direction and the cutoff must be given.
#include <gtest/gtest.h>

#include <cmath>

#include "document/GridProducts.h"
#include "processing/QualityControl.h"

namespace kv {
namespace {

TEST(CompleteDecorrugation, FromTheLinesOrRefused) {
    const double open = std::nan("");
    const LinePattern lines{12, 15.04, 20.0}, odd{12, 104.96, 23.456}, one{1, 15.0, 0.0};
    struct Case {
        DecorrugationParams Given;
        const LinePattern* Lines;
        bool Refused;
        DecorrugationParams Want;
    } cases[] = {
        {{open, 0, 0}, &lines, false, {15.0, 80, 400}},
        {{open, 0, 0}, &odd, false, {105.0, 93.8, 469}},  // 93.824 and 469.12 m
        {{30, 50, 0}, &lines, false, {30, 50, 400}},      // what is given stays
        {{30, 50, 0}, nullptr, false, {30, 50, 250}},     // a raster: five cutoffs along
        {{open, 50, 0}, nullptr, true, {}},               // a raster knows no direction
        {{30, 0, 0}, nullptr, true, {}},                  // nor a spacing
        {{open, 0, 0}, &one, true, {}},                   // one line has no spacing
    };
    for (const Case& c : cases) {
        DecorrugationParams d = c.Given;
        const std::string error = CompleteDecorrugation(d, c.Lines);
        EXPECT_EQ(!error.empty(), c.Refused) << error;
        if (c.Refused) continue;
        EXPECT_NEAR(d.LineAzimuthDeg, c.Want.LineAzimuthDeg, 1e-9);
        EXPECT_NEAR(d.CutoffM, c.Want.CutoffM, 1e-9);
        EXPECT_NEAR(d.AlongCutoffM, c.Want.AlongCutoffM, 1e-9);
    }
}

}  // namespace
}  // namespace kv
