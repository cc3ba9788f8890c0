// World Magnetic Model: the evaluator against the published test values shipped with the npm
// package "geomagnetism", and the build-time coefficient files against the package's data.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/Text.h"
#include "processing/FieldDirection.h"
#include "processing/Wmm.h"

namespace kv {
namespace {

// Both paths come from macros: one folder holds the .COF files, the other is the package supplying
// the test values and the JSON coefficients.
const std::string kCofDir = KELVORATE_COF_DIR;
const std::string kPackage = KELVORATE_WMM_PACKAGE;

// The file is read as raw bytes. A missing file yields an empty string, not an error, so callers
// detect it through their own checks.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The numbers of one JSON array `"key": [ ... ]`.
std::vector<double> JsonArray(const std::string& json, const std::string& key) {
    // No JSON parser is used. It finds the first quoted key, then the next '[' and the first ']'
    // after it, and converts each trimmed comma-separated piece with stod. An absent key gives an
    // empty vector.
    std::vector<double> out;
    size_t at = json.find("\"" + key + "\"");
    if (at == std::string::npos) return out;
    at = json.find('[', at);
    const size_t end = json.find(']', at);
    for (const auto& piece : SplitTrimmed(std::string_view(json).substr(at + 1, end - at - 1), ','))
        out.push_back(std::stod(piece));
    return out;
}

struct TestPoint {
    double Year, HeightKm, Lat, Lon, X, Y, Z, F, InclinationDeg, DeclinationDeg;
};

std::vector<TestPoint> TestValues() {
    std::vector<TestPoint> out;
    std::istringstream in(ReadAll(kPackage + "/test/values.csv"));
    std::string line;
    std::getline(in, line);  // date,alt,lat,lon,x,y,z,h,f,incl,decl,gv
    while (std::getline(in, line)) {
        auto f = SplitTrimmed(line, ',');
        if (f.size() < 11) continue;
        // Column h (index 7) is skipped. F comes from field 8, inclination from 9 and declination
        // from 10. Rows with fewer than 11 fields are dropped.
        out.push_back({std::stod(f[0]), std::stod(f[1]), std::stod(f[2]), std::stod(f[3]),
                       std::stod(f[4]), std::stod(f[5]), std::stod(f[6]), std::stod(f[8]),
                       std::stod(f[9]), std::stod(f[10])});
    }
    return out;
}

TEST(Wmm, AgreesWithPublishedTestValues) {
    const auto cof2020 = ReadWmmCoefficients(kCofDir + "/WMM2020.COF");
    const auto cof2025 = ReadWmmCoefficients(kCofDir + "/WMM2025.COF");
    ASSERT_EQ(cof2020.Error, "");
    ASSERT_EQ(cof2025.Error, "");
    const auto points = TestValues();
    int checked = 0;
    double worstF = 0.0;
    for (const auto& p : points) {
        if (p.Year < 2020.0) continue;  // older models' points
        // Points before 2025 use the 2020 coefficients and later points the 2025 ones. Each is
        // evaluated at its own decimal year.
        const WmmModel& model = p.Year < 2025.0 ? cof2020.Model : cof2025.Model;
        const auto e = EvaluateWmm(model, p.Year, p.Lat, p.Lon, p.HeightKm);
        SCOPED_TRACE(testing::Message()
                     << p.Year << " h=" << p.HeightKm << " lat=" << p.Lat << " lon=" << p.Lon);
        // Published values are rounded to 0.1 nT.
        EXPECT_NEAR(e.F, p.F, 0.1);
        EXPECT_NEAR(e.X, p.X, 0.1);
        EXPECT_NEAR(e.Y, p.Y, 0.1);
        EXPECT_NEAR(e.Z, p.Z, 0.1);
        // The worst F error only feeds the printed summary. Passing depends on the 0.1 nT checks
        // above.
        worstF = std::max(worstF, std::abs(e.F - p.F));
        ++checked;
    }
    EXPECT_EQ(checked, 200);  // 2020.0 .. 2029.5, ten points per half year
    std::cout << "largest |F - published| = " << worstF << " nT\n";
}

// The direction the reduction to the pole takes, from the file that covers each date.
TEST(Wmm, FieldDirectionFromTheModelFileOfTheDate) {
    int checked = 0;
    for (const auto& p : TestValues()) {
        // Only sea-level points are kept, because MainFieldDirection takes no height.
        if (p.Year < 2020.0 || p.HeightKm != 0.0) continue;
        FieldDirection d;
        // MainFieldDirection picks the .COF file for the date from the folder itself and returns
        // an error text, which is empty on success.
        ASSERT_EQ(MainFieldDirection(kCofDir, p.Lat, p.Lon, p.Year, d), "");
        SCOPED_TRACE(testing::Message() << p.Year << " lat=" << p.Lat << " lon=" << p.Lon);
        // Published angles are rounded to 0.01 degrees.
        EXPECT_NEAR(d.InclinationDeg, p.InclinationDeg, 0.006);
        EXPECT_NEAR(d.DeclinationDeg, p.DeclinationDeg, 0.006);
        ++checked;
    }
    EXPECT_EQ(checked, 2);  // 2022.5 (WMM2020) and 2027.5 (WMM2025)
    // Dates before the first model are evaluated at its epoch.
    FieldDirection early, first;
    // 2015 comes before the first model, so its result must equal the 2020 one exactly. EXPECT_EQ
    // is used here, not a tolerance.
    ASSERT_EQ(MainFieldDirection(kCofDir, 45.0, -75.0, 2015.0, early), "");
    ASSERT_EQ(MainFieldDirection(kCofDir, 45.0, -75.0, 2020.0, first), "");
    EXPECT_EQ(early.InclinationDeg, first.InclinationDeg);
    EXPECT_EQ(early.DeclinationDeg, first.DeclinationDeg);
    FieldDirection none;
    // A missing folder gives an error that names the file it looked for, WMM2025.COF for a 2025
    // date.
    EXPECT_NE(MainFieldDirection("/nonexistent", 45.0, -75.0, 2025.0, none)
                  .find("/nonexistent/WMM2025.COF"),
              std::string::npos);
}

// Evaluating at 2027.5 first leaves state in the evaluator. After SetDate(2025.0) the result must
// match a fresh EvaluateWmm exactly, so SetDate must replace all date-dependent state.
TEST(Wmm, EvaluatorReusedAcrossDatesMatchesFreshOne) {
    const auto cof = ReadWmmCoefficients(kCofDir + "/WMM2025.COF");
    ASSERT_EQ(cof.Error, "");
    WmmEvaluator ev(cof.Model);
    ev.SetDate(2027.5);
    ev.Evaluate(10, 20, 0);
    ev.SetDate(2025.0);
    const auto a = ev.Evaluate(-45.0, 170.0, 1.5);
    const auto b = EvaluateWmm(cof.Model, 2025.0, -45.0, 170.0, 1.5);
    EXPECT_EQ(a.F, b.F);
}

TEST(Wmm, PolesAndDatelineGiveFiniteField) {
    const auto cof = ReadWmmCoefficients(kCofDir + "/WMM2020.COF");
    ASSERT_EQ(cof.Error, "");
    // The pole and dateline points test the edge coordinates. The 20000..70000 nT bound is only a
    // loose plausibility range for the total field.
    for (double lat : {90.0, -90.0, 0.0})
        for (double lon : {-180.0, 180.0, 0.0}) {
            const auto e = EvaluateWmm(cof.Model, 2022.0, lat, lon, 0.0);
            EXPECT_TRUE(std::isfinite(e.F) && e.F > 20000.0 && e.F < 70000.0) << lat << " " << lon;
        }
    // The pole itself is one point whatever the longitude.
    EXPECT_NEAR(EvaluateWmm(cof.Model, 2022.0, 90.0, 0.0, 0.0).F,
                EvaluateWmm(cof.Model, 2022.0, 90.0, 123.0, 0.0).F, 1e-3);
}

TEST(WmmCof, ConvertedFilesHoldThePublishedCoefficients) {
    for (const char* year : {"2020", "2025"}) {
        SCOPED_TRACE(year);
        const std::string json = ReadAll(kPackage + "/data/wmm-" + year + ".json");
        const auto cof = ReadWmmCoefficients(kCofDir + "/WMM" + year + ".COF");
        ASSERT_EQ(cof.Error, "");
        // Each JSON array must hold 91 entries. The loop compares entries 1 through
        // WmmTermCount(12)-1 exactly against the file, leaving index 0 out.
        EXPECT_EQ(cof.Model.MaxDegree, 12);
        EXPECT_EQ(cof.Model.Epoch, std::stod(year));
        EXPECT_EQ(cof.Model.Name, std::string("WMM-") + year);
        const auto g = JsonArray(json, "main_field_coeff_g");
        const auto h = JsonArray(json, "main_field_coeff_h");
        const auto dg = JsonArray(json, "secular_var_coeff_g");
        const auto dh = JsonArray(json, "secular_var_coeff_h");
        ASSERT_EQ(g.size(), 91u);
        for (int k = 1; k < WmmTermCount(12); ++k) {
            EXPECT_EQ(cof.Model.G[k], g[k]) << k;
            EXPECT_EQ(cof.Model.H[k], h[k]) << k;
            EXPECT_EQ(cof.Model.DG[k], dg[k]) << k;
            EXPECT_EQ(cof.Model.DH[k], dh[k]) << k;
        }
    }
    const auto cof = ReadWmmCoefficients(kCofDir + "/WMM2020.COF");
    // These spot checks go through WmmIndex(n, m), so a wrong index mapping shows up even when the
    // bulk comparison above passes.
    EXPECT_EQ(cof.Model.G[WmmIndex(1, 0)], -29404.5);
    EXPECT_EQ(cof.Model.G[WmmIndex(1, 1)], -1450.7);
    EXPECT_EQ(cof.Model.H[WmmIndex(1, 1)], 4652.9);
    EXPECT_EQ(cof.Model.DG[WmmIndex(1, 0)], 6.7);
    EXPECT_EQ(cof.Model.DH[WmmIndex(1, 1)], -25.1);
}

// rows counts the first data row and every line after it, and last1 and last2 end up as the final
// two lines. The expected 92 is 90 coefficient rows plus two closing lines of 48 nines.
TEST(WmmCof, PublishedLayout) {
    std::istringstream in(ReadAll(kCofDir + "/WMM2020.COF"));
    std::string header, first, line, last1, last2;
    std::getline(in, header);
    std::getline(in, first);
    int rows = 1;
    while (std::getline(in, line)) {
        last1 = last2;
        last2 = line;
        ++rows;
    }
    EXPECT_EQ(header, "    2020.0            WMM-2020        12/10/2019");
    EXPECT_EQ(first, "  1  0  -29404.5       0.0        6.7        0.0");
    EXPECT_EQ(last1, std::string(48, '9'));
    EXPECT_EQ(last2, std::string(48, '9'));
    EXPECT_EQ(rows, 90 + 2);
}

TEST(WmmCof, DamagedFilesAreRefusedWithTheirName) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;  // part of the error text
    };
    const std::string head = "    2020.0            WMM-2020        12/10/2019\n";
    const Case cases[] = {
        {"empty", "", "no coefficients"},
        {"bad header", "WMM 2020\n", "header"},
        {"row with five numbers", head + "  1  0  -29404.5 0.0 6.7\n", "n m g h dg dh"},
        {"order above degree", head + "  1  2  1 0 0 0\n", "out of range"},
        {"no rows", head + std::string(48, '9') + "\n", "no coefficient rows"},
        {"truncated",
         head + "  1  0  -29404.5 0 6.7 0\n  1  1 -1450.7 4652.9 7.7 -25.1\n"
                "  2  0 -2500 0 -11.5 0\n",
         "n=2 m=1 is missing"},
    };
    // Each error must contain both the name passed in and a phrase naming the problem. The
    // truncated text stops after n=2 m=0, so the first absent term reported is n=2 m=1.
    for (const auto& c : cases) {
        const auto r = ParseWmmCoefficients(c.text, "damaged.COF");
        EXPECT_NE(r.Error.find("damaged.COF"), std::string::npos) << c.what << ": " << r.Error;
        EXPECT_NE(r.Error.find(c.expected), std::string::npos) << c.what << ": " << r.Error;
    }
    // Reading from a path that does not exist puts that path into Error.
    const auto missing = ReadWmmCoefficients("/nonexistent/WMM2020.COF");
    EXPECT_NE(missing.Error.find("/nonexistent/WMM2020.COF"), std::string::npos);
}

TEST(WmmCof, DegreeOneModelIsADipole) {
    // g10 alone is an axial dipole: at the pole the field is vertical, 2 |g10| (a/r)^3.
    const std::string text =
        "2020.0 DIPOLE\n  1  0  -30000 0 0 0\n  1  1 0 0 0 0\n" + std::string(48, '9') + "\n";
    // A file whose rows stop at degree 1 gives a model with MaxDegree 1, even with a header
    // shorter than the real files'.
    const auto r = ParseWmmCoefficients(text, "dipole");
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Model.MaxDegree, 1);
    const auto e = EvaluateWmm(r.Model, 2020.0, 90.0, 0.0, 0.0);
    const double rPolar = 6356.7523142;
    EXPECT_NEAR(e.Z, 2 * 30000 * std::pow(6371.2 / rPolar, 3), 1e-6);
    // The pole is evaluated 1e-10 rad away, which tilts 6e4 nT by about 1e-5 nT.
    EXPECT_NEAR(e.X, 0.0, 1e-4);
}

}  // namespace
}  // namespace kv
