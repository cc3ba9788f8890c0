// Zero-phase Butterworth filter: design coefficients and output against values computed once
// with scipy (tests/data/lowpass_reference.py), and the acquisition-level rules.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "processing/LowPass.h"

namespace kv {
namespace {

constexpr double kFs = 10.0;  // Hz, as in the reference script
constexpr double kFc = 0.5;   // Hz
constexpr int kN = 300;

// Output of butter(4, 0.5, fs=10, output='sos') applied section by section, each forward then
// backward from zero state, the pole pair nearest the unit circle first.
constexpr double kReference[] = {
    27394.25166740386, 32164.203731940321, 36778.703527954502, 41013.827159616667,
    44703.64662572978, 47743.036434784881, 50085.997539437143, 51739.805888307972,
    52755.893953153311, 53218.671615264284, 53233.55310739531, 52915.344647167505,
    52377.924223795533, 51725.86473520552, 51048.358842076297, 50415.532294135242,
    49877.005045452839, 49462.38922011188, 49183.304415484861, 49036.441529963558,
    49007.208680074255, 49073.53592186587, 49209.487082015701, 49388.414836654963,
    49585.48820520773, 49779.510566099001, 49954.024058159601, 50097.758208050902,
    50204.524706448094, 50272.686411910465, 50304.33835612156, 50304.334248519517,
    50279.276946056692, 50236.569173912925, 50183.594993072897, 50127.076132933675,
    50072.622665794755, 50024.476297182533, 49985.427950719612, 49956.879919022838,
    49939.016549237953, 49931.045607119813, 49931.474250005325, 49938.388062987244,
    49949.708005735112, 49963.40744304446, 49977.678755803187, 49991.045631958958,
    50002.422641301055, 50011.127961357277, 50016.858052404379, 50019.634607084452,
    50019.734309603533, 50017.61113907626, 50013.819532333393, 50008.944957293374,
    50003.546470431851, 49998.113781301181, 49993.039466059505, 49988.605496731987,
    49984.982245484789, 49982.237476998045, 49980.352459324, 49979.24222982931,
    49978.777302417977, 49978.804619449467, 49979.166138925393, 49979.71396050795,
    49980.321351180166, 49980.88951199218, 49981.350403051867, 49981.666278310229,
    49981.826697464327, 49981.843763207333, 49981.746315663484, 49981.573821736747,
    49981.370624251998, 49981.181009294334, 49981.0453040422, 49980.997068938625,
    49981.061408302783, 49981.25437713167, 49981.58333640542, 49982.047980027171,
    49982.641743045708, 49983.353398423133, 49984.168730448946, 49985.072155490561,
    49986.048115031976, 49987.082109227667, 49988.161367572211, 49989.275241721567,
    49990.415376802404, 49991.575646679368, 49992.751848158114, 49993.941239937725,
    49995.142063422696, 49996.353120311702, 49997.573383389565, 49998.80160591178,
    50000.035972634621, 50001.273880577624, 50002.511875030221, 50003.745671935336,
    50004.970193808607, 50006.179632507374, 50007.367605764426, 50008.527419394959,
    50009.652358547391, 50010.735931159288, 50011.772074641878, 50012.755390417289,
    50013.681414833191, 50014.546845048601, 50015.349637449108, 50016.088984586837,
    50016.765232908074, 50017.379752632609, 50017.934689061025, 50018.432533742016,
    50018.875554181061, 50019.265189313068, 50019.60147826172, 50019.882516126141,
    50020.103943160073, 50020.258570711718, 50020.336304300414, 50020.324463675359,
    50020.208495602958, 50019.973048817192, 50019.603432114811, 50019.087485028293,
    50018.417783020646, 50017.593955477852, 50016.624842797304, 50015.530265355294,
    50014.342207292524, 50013.105163819113, 50011.875344322594, 50010.718492009168,
    50009.706275924604, 50008.911408416941, 50008.401757404434, 50008.233820350921,
    50008.446108073877, 50009.053225212214, 50010.04157607456, 50011.367557428224,
    50012.958859557708, 50014.719165680202, 50016.536091249916, 50018.291566290449,
    50019.873171631407, 50021.184585403949, 50022.153562250431, 50022.736593793219,
    50022.920146670287, 50022.718856789274, 50022.171301198294, 50021.334120681226,
    50020.275367054521, 50019.067916496708, 50017.78358521824, 50016.488313979018,
    50015.238601861223, 50014.079287132648, 50013.042685156433, 50012.148932029515,
    50011.407225846255, 50010.817625644486, 50010.373156407411, 50010.062048043743,
    50009.869923976134, 50009.781718892911, 50009.78316080341, 50009.861794117911,
    50010.007621534336, 50010.213424727503, 50010.474761411235, 50010.78965142907,
    50011.15805801392, 50011.581321588666, 50012.061638933541, 50012.601577987341,
    50013.203602388705, 50013.869652032154, 50014.60086574142, 50015.397465267437,
    50016.258722496452, 50017.18292657812, 50018.167354584904, 50019.208305644534,
    50020.301208040895, 50021.440726291068, 50022.620802005193, 50023.834657465763,
    50025.074851148471, 50026.333423478172, 50027.602083882339, 50028.872388502401,
    50030.135941594344, 50031.384700588227, 50032.61139990919, 50033.810008371591,
    50034.976122646753, 50036.107276392373, 50037.203190474313, 50038.26593043578,
    50039.299850141775, 50040.311208949177, 50041.307454705478, 50042.296244313016,
    50043.284251298923, 50044.275759699834, 50045.271085111148, 50046.264993141333,
    50047.245375742459, 50048.192415990467, 50049.078391777555, 50049.868255493493,
    50050.521175792448, 50050.993214132701, 50051.241157291042, 50051.227316126868,
    50050.92495950561, 50050.323991134275, 50049.436388271075, 50048.300746877612,
    50046.985113009738, 50045.587267465387, 50044.231788377889, 50043.063436606157,
    50042.236623315897, 50041.901001554434, 50042.183682239629, 50043.16918242666,
    50044.87880629913, 50047.251606854974, 50050.129388952802, 50053.248442874297,
    50056.240770169265, 50058.647294255024, 50059.944814815128, 50059.587323250198,
    50057.060885016581, 50051.949674314135, 50044.00890495778, 50033.238423106312,
    50019.948894679037, 50004.811196770941, 49988.87906806195, 49973.575419864312,
    49960.634099883297, 49951.991559461851, 49949.626968584147, 49955.354757869987,
    49970.579963343764, 49996.033594989036, 50031.512002684751, 50075.650219140654,
    50125.763626688997, 50177.793960430841, 50226.393650951723, 50265.176156934751,
    50287.148896327155, 50285.329589076311, 50253.5266039423, 50187.240236244288,
    50084.616510972824, 49947.360562277427, 49781.495758659708, 49597.840637018868,
    49412.07163835055, 49244.248770061204, 49117.706214047743, 49057.251894796471,
    49086.678797020766, 49225.664184699344, 49486.216597679304, 49868.918144279822,
    50359.29249852067, 50924.69671236979, 51512.176228161334, 52047.72653074671,
    52437.362732462818, 52570.304443826753, 52324.437262065912, 51574.021250315316,
    50199.397374793043, 48098.222232410473, 45197.578239074021, 41466.211119571584,
    36926.200465963884, 31663.643061215822, 25838.499569696178, 19694.701924221557,
    13573.016686408964, 7931.0744943387508, 3377.4559215507211, 729.7919786708818,
};

std::vector<double> TestInput() {
    std::vector<double> x(kN);
    for (int i = 0; i < kN; ++i) {
        const double t = i / kFs;
        x[i] = 50000.0 + 20.0 * std::sin(2 * std::numbers::pi * 0.1 * t) +
               5.0 * std::sin(2 * std::numbers::pi * 2.0 * t) + (i >= 150 ? 30.0 : 0.0);
    }
    return x;
}

TEST(LowPassDesign, MatchesScipySections) {
    const ButterworthDesign d = DesignButterworthLowPass(kFs, kFc, 4);
    ASSERT_TRUE(d.Ok);
    ASSERT_EQ(d.Sections.size(), 2u);
    // scipy's denominators 1 + a1 z^-1 + a2 z^-2, in our order (its last section first).
    const double a[2][2] = {{-1.7009643319435257, 0.78849973981529786},
                            {-1.4796742169311934, 0.55582154328248889}};
    // Round-off of two independent bilinear transforms stays near 1e-15; 1e-12 leaves margin.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(d.Sections[i].A1, -a[i][0], 1e-12);
        EXPECT_NEAR(d.Sections[i].A2, -a[i][1], 1e-12);
        EXPECT_EQ(d.Sections[i].B1, 2.0);
        EXPECT_EQ(d.Sections[i].B2, 1.0);
    }
    EXPECT_NEAR(d.Gain, 0.00041659920440659937, 1e-15);
}

TEST(LowPassDesign, RejectsImpossibleInput) {
    struct Case { double fs, fc; int order; };
    const Case cases[] = {{10, 6, 4}, {10, 0, 4}, {0, 1, 4}, {10, 1, 3}, {10, 1, 0},
                          {10, std::nan(""), 4}, {-10, 1, 4}};
    for (const Case& c : cases) {
        const ButterworthDesign d = DesignButterworthLowPass(c.fs, c.fc, c.order);
        EXPECT_FALSE(d.Ok) << c.fs << " " << c.fc << " " << c.order;
        EXPECT_TRUE(d.Sections.empty());
    }
}

TEST(LowPassFilter, AgreesWithScipyIncludingBothEnds) {
    const ButterworthDesign d = DesignButterworthLowPass(kFs, kFc, 4);
    ASSERT_TRUE(d.Ok);
    SosSection first = d.Sections[0];
    first.Gain = d.Gain;
    std::vector<double> y = FilterSectionZeroPhase(first, TestInput());
    y = FilterSectionZeroPhase(d.Sections[1], y);
    ASSERT_EQ(y.size(), static_cast<std::size_t>(kN));
    // Both results are double-precision recursions of ~600 steps; 1e-9 relative is far above
    // their round-off yet far below the effect of changing the section order.
    for (int i = 0; i < kN; ++i)
        EXPECT_NEAR(y[i], kReference[i], 1e-9 * std::fabs(kReference[i])) << "sample " << i;
}

TEST(LowPassFilter, SectionOrderMattersAtTheEnds) {
    // Guards the reference itself: the reversed order differs visibly near the ends.
    const ButterworthDesign d = DesignButterworthLowPass(kFs, kFc, 4);
    SosSection second = d.Sections[1];
    second.Gain = d.Gain;
    std::vector<double> y = FilterSectionZeroPhase(second, TestInput());
    y = FilterSectionZeroPhase(d.Sections[0], y);
    EXPECT_GT(std::fabs(y[0] - kReference[0]), 1e-6 * std::fabs(kReference[0]));
}

CMagAcq Acquisition(std::vector<float> mags, double sampleRateHz) {
    CMagAcq acq;
    acq.SampleRate = sampleRateHz;
    acq.BaseMode = 1;
    for (float m : mags) {
        CMagRecord r;
        r.Mag = m;
        r.MagValid = true;
        acq.Records.push_back(r);
    }
    return acq;
}

TEST(ApplyLowPass, ConstantPassesUnchangedAwayFromTheEnds) {
    CMagAcq acq = Acquisition(std::vector<float>(3000, 48000.0f), kFs);
    ApplyLowPass(acq, 0.2);
    EXPECT_EQ(acq.BaseMode, 3);
    // Float storage of ~5e4 nT resolves ~4e-3 nT; the middle is settled well beyond that.
    EXPECT_NEAR(acq.Records[1500].FltMag, 48000.0f, 0.01f);
    // Zero-state start-up: the first sample is far from the input.
    EXPECT_GT(std::fabs(acq.Records.front().FltMag - 48000.0f), 100.0f);
    EXPECT_GT(std::fabs(acq.Records.back().FltMag - 48000.0f), 100.0f);
}

TEST(ApplyLowPass, MatchesReferenceAsFloat) {
    std::vector<float> mags;
    for (double v : TestInput()) mags.push_back(static_cast<float>(v));
    CMagAcq acq = Acquisition(mags, kFs);
    acq.Records[10].MagValid = false;  // disabled readings are filtered like the others
    ApplyLowPass(acq, kFc);
    // The input itself was rounded to float (relative 6e-8); the filter's gain keeps it there.
    for (int i = 0; i < kN; ++i)
        EXPECT_NEAR(acq.Records[i].FltMag, kReference[i], 2e-7 * std::fabs(kReference[i])) << i;
}

TEST(ApplyLowPass, CasesThatLeaveOrCopy) {
    struct Case {
        const char* what;
        double sampleRate, cutoff;
        bool deleted;
        bool expectCopy, expectUnchanged;
    };
    const Case cases[] = {
        {"disabled copies Mag", 10, -1, false, true, false},
        {"disabled copies even when records were deleted", 10, -1, true, true, false},
        {"zero cutoff means disabled", 10, 0, false, true, false},
        {"cutoff at half the rate", 10, 5, false, false, true},
        {"sample rate 0", 0, 0.2, false, false, true},
        {"records deleted", 10, 0.2, true, false, true},
    };
    for (const Case& c : cases) {
        CMagAcq acq = Acquisition({1.0f, 2.0f, 3.0f}, c.sampleRate);
        acq.RecordsDeleted = c.deleted;
        for (auto& r : acq.Records) r.FltMag = 7.0f;
        ApplyLowPass(acq, c.cutoff);
        EXPECT_EQ(acq.BaseMode, 1) << c.what;
        for (const auto& r : acq.Records) {
            if (c.expectCopy) {
                EXPECT_EQ(r.FltMag, r.Mag) << c.what;
            }
            if (c.expectUnchanged) {
                EXPECT_EQ(r.FltMag, 7.0f) << c.what;
            }
        }
    }
}

TEST(ApplyLowPass, RepeatedRunsDoNotAccumulate) {
    std::vector<float> mags;
    for (double v : TestInput()) mags.push_back(static_cast<float>(v));
    CMagAcq acq = Acquisition(mags, kFs);
    ApplyLowPass(acq, kFc);
    const float once = acq.Records[100].FltMag;
    ApplyLowPass(acq, kFc);
    EXPECT_EQ(acq.Records[100].FltMag, once);
}

}  // namespace
}  // namespace kv
