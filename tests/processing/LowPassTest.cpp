// Zero-phase Butterworth filter: design coefficients and output against values computed once
// with the lfilter / lfilter_zi recursion of tests/data/lowpass_reference.py, and the
// acquisition-level rules.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "processing/LowPass.h"

namespace kv {
namespace {

// At 10 Hz, kN samples cover 30 s, and the 0.5 Hz cutoff is a tenth of the 5 Hz Nyquist frequency.
constexpr double kFs = 10.0;  // Hz, as in the reference script
constexpr double kFc = 0.5;   // Hz
constexpr int kN = 300;

// Output of butter(4, 0.5, fs=10, output='sos') applied section by section, each forward then
// backward from lfilter_zi scaled by the pass's first sample, the pole pair nearest the unit
// circle first.
constexpr double kReference[] = {
    50002.018156782091, 50002.647386909681, 50003.382134843036, 50004.216894501267,
    50005.140777724468, 50006.138754644671, 50007.192929177494, 50008.283845523962,
    50009.391706788352, 50010.497382927315, 50011.583184249481, 50012.633449709749,
    50013.634965557525, 50014.577161306872, 50015.452046300634, 50016.253950018479,
    50016.979190076177, 50017.625738323812, 50018.192863915712, 50018.680726007522,
    50019.08996899378,  50019.421418793077, 50019.675915034612, 50019.854217430227,
    50019.956917924363, 50019.984373701307, 50019.936727628221, 50019.814026574226,
    50019.616359607542, 50019.343939284139, 50018.997139754385, 50018.576562623653,
    50018.083149529913, 50017.518274538474, 50016.883751753681, 50016.181783875545,
    50015.414933460823, 50014.586144813518, 50013.698756325808, 50012.756443042708,
    50011.763117325223, 50010.722869578974, 50009.639975637147, 50008.51890818472,
    50007.364288912569, 50006.180805949516, 50004.973175313447, 50003.746170107617,
    50002.504652523006, 50001.253543637125, 49999.997754503143, 49998.742156818036,
    49997.491616958367, 49996.251028909654, 49995.025281823975, 49993.819186600784,
    49992.637440728402, 49991.48465608016,  49990.365385984842, 49989.284087943066,
    49988.245046842247, 49987.252338181628, 49986.309856102984, 49985.421342498346,
    49984.590353395943, 49983.820187216021, 49983.113854088304, 49982.474110677402,
    49981.903496434512, 49981.404307142548, 49980.978530050634, 49980.627819546993,
    49980.353537640745, 49980.156795072056, 49980.038428904496, 49979.998940973128,
    49980.038476307578, 49980.15686606097,  49980.35367110496,  49980.628162549387,
    49980.979264002257, 49981.405535134938, 49981.905221486988, 49982.47630698244,
    49983.116505579921, 49983.823216833509, 49984.593524639618, 49985.424263529429,
    49986.312088104569, 49987.253480879051, 49988.244721910203, 49989.281897951456,
    49990.360973924231, 49991.477860887448, 49992.628414684259, 49993.80838810651,
    49995.013414511763, 49996.239046809555, 49997.480788152345, 49998.734051741551,
    49999.9940768222,   50001.255883833568, 50002.514298119801, 50003.763983990058,
    50004.999431345073, 50006.214925394321, 50007.40458377944,  50008.562489039876,
    50009.682853333361, 50010.760148968868, 50011.789222781728, 50012.765462694857,
    50013.685025793515, 50014.545044939863, 50015.343728186454, 50016.080352608347,
    50016.755209975476, 50017.369510844903, 50017.925172028277, 50018.424422290169,
    50018.869262281689, 50019.260884199233, 50019.599117854181, 50019.881896837047,
    50020.104751703548, 50020.260434552067, 50020.338836627743, 50020.327300150413,
    50020.211321419039, 50019.975615781732, 50019.605566387363, 50019.089086829343,
    50018.418820042003, 50017.594451898636, 50016.624865777376, 50015.529910686571,
    50014.341585590475, 50013.104388281921, 50011.874520718986, 50010.717711214813,
    50009.705609037759, 50008.910904262899, 50008.401442091781, 50008.233698468066,
    50008.446165102447, 50009.053430770509, 50010.041887672043, 50011.367924493949,
    50012.959227584273, 50014.719480386884, 50016.536302704371, 50018.291632931825,
    50019.873064109641, 50021.184290094556, 50022.153084231621, 50022.735958995443,
    50022.919402844062, 50022.718072902026, 50022.170564881744, 50021.333533421137,
    50020.275036953361, 50019.067948649463, 50017.784070015718, 50016.489313976221,
    50015.240138194662, 50014.081326805077, 50013.045130786762, 50012.151615842318,
    50011.409909699578, 50010.820008722403, 50010.374891800566, 50010.062768789707,
    50009.869278237747, 50009.779412851654, 50009.77900660372,  50009.855758918362,
    50009.999872534645, 50010.20436410496,  50010.465044586985, 50010.78018216545,
    50011.149954669017, 50011.575850531233, 50012.060113693464, 50012.605226137777,
    50013.213406274124, 50013.8861740008,   50014.624073121624, 50015.426574444602,
    50016.29208452133,  50017.21797814421,  50018.200657351517, 50019.235693238239,
    50020.318053300696, 50021.442331344449, 50022.602900820304, 50023.794005260723,
    50025.009858524281, 50026.244776874817, 50027.493279810536, 50028.750099116012,
    50030.01012577962,  50031.26837997706,  50032.520034803965, 50033.760435546632,
    50034.985055427351, 50036.189416113877, 50037.369054737217, 50038.519563288588,
    50039.636636724776, 50040.716065226225, 50041.75369386097,  50042.74542716374,
    50043.687301270766, 50044.575557786069, 50045.406653709935, 50046.177230490415,
    50046.884120261013, 50047.524413002386, 50048.095520237068, 50048.595171164037,
    50049.021365846907, 50049.372364919313, 50049.646740703509, 50049.843426215943,
    50049.961698522064, 50050.001121313253, 50049.961526167928, 50049.843057179918,
    50049.646215061926, 50049.371836727034, 50049.021034725396, 50048.595175517003,
    50048.095920839689, 50047.525267946468, 50046.885524495017, 50046.179242373524,
    50045.409189482198, 50044.57838389559,  50043.690126460009, 50042.747967983109,
    50041.755635740221, 50040.71699878783,  50039.636096970164, 50038.517170078238,
    50037.36462361904,  50036.182956068129, 50034.976727049841, 50033.750591056218,
    50032.50933264137,  50031.25783878022,  50030.001032276276, 50028.743844509991,
    50027.49125090825,  50026.248303879816, 50025.020097893939, 50023.811689913986,
    50022.6280533065,   50021.474089087664, 50020.354630504291, 50019.274377715352,
    50018.237788700768, 50017.24900815545,  50016.311862378723, 50015.429860490447,
    50014.606142826451, 50013.843405957712, 50013.143888061597, 50012.509442694747,
    50011.941638878867, 50011.441823072622, 50011.011164143056, 50010.650753772592,
    50010.361776535494, 50010.145672045321, 50010.004208774459, 50009.939475829015,
    50009.953853323357, 50010.049968891799, 50010.23056316701,  50010.498193152009,
    50010.854799242334, 50011.301226622607, 50011.83674867505,  50012.458563525193,
    50013.161245980991, 50013.936234530003, 50014.771493078442, 50015.651432913721,
    50016.557086605921, 50017.466514233267, 50018.35549411035,  50019.198584803453,
    50019.97057056905,  50020.648199299874, 50021.212120127537, 50021.64903631607,
    50021.954196999075, 50022.134396108537, 50022.211718367376, 50022.228507651715,
};

// The test signal combines a 50000 level, a 0.1 Hz wave below the cutoff that should pass, and a 2
// Hz wave far above it that should be suppressed. It also has a 30 step at sample 150, so the
// filter is exercised inside the record as well as at both ends.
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
    // A fourth-order design is expected as two biquad sections, each with the numerator 1, 2, 1.
    // The overall gain is held apart in Gain rather than inside either section.
    const ButterworthDesign d = DesignButterworthLowPass(kFs, kFc, 4);
    ASSERT_TRUE(d.Ok);
    ASSERT_EQ(d.Sections.size(), 2u);
    // scipy's denominators 1 + a1 z^-1 + a2 z^-2, in our order (its last section first).
    const double a[2][2] = {{-1.7009643319435257, 0.78849973981529786},
                            {-1.4796742169311934, 0.55582154328248889}};
    // Round-off of two independent bilinear transforms stays near 1e-15; 1e-12 leaves margin.
    for (int i = 0; i < 2; ++i) {
        // A1 and A2 carry the opposite sign to scipy's a1 and a2, which is why the 0 Hz gain below
        // is written with 1 - A1 - A2.
        EXPECT_NEAR(d.Sections[i].A1, -a[i][0], 1e-12);
        EXPECT_NEAR(d.Sections[i].A2, -a[i][1], 1e-12);
        EXPECT_EQ(d.Sections[i].B1, 2.0);
        EXPECT_EQ(d.Sections[i].B2, 1.0);
    }
    // The gain is near 4e-4, so an absolute 1e-15 is still a tight relative check.
    EXPECT_NEAR(d.Gain, 0.00041659920440659937, 1e-15);
}

TEST(LowPassDesign, RejectsImpossibleInput) {
    struct Case {
        double fs, fc;
        int order;
    };
    // Each case breaks one requirement: a cutoff above the 5 Hz Nyquist, a zero or NaN cutoff, a
    // zero or negative rate, an odd order, or order 0. Each is rejected with no sections.
    const Case cases[] = {{10, 6, 4}, {10, 0, 4}, {0, 1, 4},
                          {10, 1, 3}, {10, 1, 0}, {10, std::nan(""), 4},
                          {-10, 1, 4}};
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
    // The overall gain is attached to the first section only, so it is applied by that section's
    // passes. The second section then filters the first section's finished output.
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
    // This runs the sections the other way round, with the gain moved to the one now run first.
    SosSection second = d.Sections[1];
    second.Gain = d.Gain;
    std::vector<double> y = FilterSectionZeroPhase(second, TestInput());
    y = FilterSectionZeroPhase(d.Sections[0], y);
    // The relative limit of 1e-6 is about 0.05 at sample 0, far above the 1e-9 agreement required
    // for the correct order.
    EXPECT_GT(std::fabs(y[0] - kReference[0]), 1e-6 * std::fabs(kReference[0]));
}

// BaseMode starts at 1, so a test can see ApplyLowPass change it to 3 when it filters, and leave
// it when it does not.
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

// A zero start-up state made both ends of every record swing by the size of the field itself
// (48 729 nT began at 25 288 nT and ended at 4 353 nT); a steady start passes a constant as it
// is, ends included, at any cutoff and length.
TEST(ApplyLowPass, ConstantPassesUnchangedEndsIncluded) {
    struct Case {
        std::size_t n;
        double cutoff;
    };
    for (const Case c :
         {Case{3000, 0.2}, Case{40, 0.2}, Case{2, 0.2}, Case{500, 4.9}, Case{500, 0.01}}) {
        CMagAcq acq = Acquisition(std::vector<float>(c.n, 48729.0f), kFs);
        ApplyLowPass(acq, c.cutoff);
        // A run that filters sets BaseMode to 3.
        EXPECT_EQ(acq.BaseMode, 3);
        // Float storage of ~5e4 nT resolves ~4e-3 nT; the recursion's round-off stays far below.
        for (std::size_t i = 0; i < c.n; ++i)
            ASSERT_NEAR(acq.Records[i].FltMag, 48729.0f, 0.01f)
                << c.n << " " << c.cutoff << " " << i;
    }
}

// A single section too: its steady state carries its own gain through both passes.
TEST(LowPassFilter, SectionPassesAConstantWithItsSquaredGain) {
    const ButterworthDesign d = DesignButterworthLowPass(kFs, kFc, 4);
    const SosSection& s = d.Sections[0];
    // At 0 Hz, z = 1, so a section scales a constant by the sum of its numerator over 1 - A1 - A2.
    // The forward and backward passes each apply this gain, hence the square.
    const double gain = (1.0 + s.B1 + s.B2) / (1.0 - s.A1 - s.A2);  // at 0 Hz
    const std::vector<double> y = FilterSectionZeroPhase(s, std::vector<double>(50, 2.0));
    for (double v : y) EXPECT_NEAR(v, 2.0 * gain * gain, 1e-9 * gain * gain);
    // Empty input gives empty output.
    EXPECT_TRUE(FilterSectionZeroPhase(s, {}).empty());
}

TEST(ApplyLowPass, MatchesReferenceAsFloat) {
    std::vector<float> mags;
    for (double v : TestInput()) mags.push_back(static_cast<float>(v));
    CMagAcq acq = Acquisition(mags, kFs);
    // Record 10 is marked invalid but still passes through the filter, so the whole output must
    // still match the reference.
    acq.Records[10].MagValid = false;  // disabled readings are filtered like the others
    ApplyLowPass(acq, kFc);
    // The input itself was rounded to float (relative 6e-8); the filter's gain keeps it there.
    for (int i = 0; i < kN; ++i)
        EXPECT_NEAR(acq.Records[i].FltMag, kReference[i], 2e-7 * std::fabs(kReference[i])) << i;
}

// Each case either copies Mag into FltMag or leaves FltMag alone, and BaseMode stays 1 in all of
// them.
TEST(ApplyLowPass, CasesThatLeaveOrCopy) {
    struct Case {
        const char* what;
        double sampleRate, cutoff;
        bool deleted;
        bool expectCopy, expectUnchanged;
    };
    // A negative or zero cutoff copies, even with deleted records. A cutoff at the Nyquist
    // frequency, a zero rate, or deleted records with an active cutoff leave FltMag untouched.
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
        // Presetting FltMag to 7 separates an untouched result from a copy of Mag.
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

// A filter that cannot run names the acquisition and why, instead of seeming to have run.
TEST(LowPassRefusal, NamesWhyAnAcquisitionIsLeftUnfiltered) {
    CMagAcq acq;
    acq.Name = "Flight1";
    acq.SampleRate = 0.0;  // a log whose first two rows shared one time stamp
    // The message gives the required rate as twice the cutoff (0.4 Hz for 0.2 Hz) and the rate the
    // readings give.
    EXPECT_EQ(LowPassRefusal(acq, 1, 0.2),
              "\"Flight1\" was not filtered: a cutoff of 0.2 Hz needs a sample rate above 0.4 Hz, "
              "and its readings give 0 Hz.");
    acq.SampleRate = 10.0;
    // A usable rate gives an empty string, meaning no refusal.
    EXPECT_EQ(LowPassRefusal(acq, 1, 0.2), "");
    EXPECT_EQ(LowPassRefusal(acq, 1, -1.0), "");  // filtering disabled copies, it never refuses
    acq.Name.clear();
    acq.RecordsDeleted = true;
    // Without a name the message uses "Acq" followed by the index passed in, and deleted records
    // are a reason to refuse.
    EXPECT_NE(LowPassRefusal(acq, 3, 0.2).find("\"Acq3\" was not filtered"), std::string::npos);
}

TEST(ApplyLowPass, RepeatedRunsDoNotAccumulate) {
    std::vector<float> mags;
    for (double v : TestInput()) mags.push_back(static_cast<float>(v));
    CMagAcq acq = Acquisition(mags, kFs);
    ApplyLowPass(acq, kFc);
    const float once = acq.Records[100].FltMag;
    ApplyLowPass(acq, kFc);
    // A second run gives the same value at record 100, so filtering does not compound on its
    // earlier output.
    EXPECT_EQ(acq.Records[100].FltMag, once);
}

}  // namespace
}  // namespace kv
