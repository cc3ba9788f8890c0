// Builds project files byte by byte, independently of the writer, for the reader's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kvtest {

struct Bytes {
    std::vector<std::uint8_t> b;

    template <class T>
    Bytes& Put(T v) {
        std::uint8_t raw[sizeof v];
        std::memcpy(raw, &v, sizeof v);
        b.insert(b.end(), raw, raw + sizeof v);
        return *this;
    }
    Bytes& I32(std::int32_t v) { return Put(v); }
    Bytes& F64(double v) { return Put(v); }
    Bytes& F32(float v) { return Put(v); }
    Bytes& U8(std::uint8_t v) { return Put(v); }
    Bytes& Zeros(std::size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // A text shorter than 255 characters: one length byte, then the characters.
    Bytes& Text(const std::string& s) {
        U8(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // The wide form: 0xFF, 0xFFFE, a one-byte count of UTF-16 units, then the units.
    Bytes& WideText(const std::u16string& s) {
        U8(0xFF).Put<std::uint16_t>(0xFFFE).U8(static_cast<std::uint8_t>(s.size()));
        for (char16_t c : s) Put<std::uint16_t>(static_cast<std::uint16_t>(c));
        return *this;
    }
    std::size_t Size() const { return b.size(); }
};

// Survey header: split gap, counts, CurrentAcq, PlotType, five doubles, two flags, reserved.
inline void SurveyHeader(Bytes& f, int splitGap, int acqs, int headings, int currentAcq,
                         int plotType, double surveySetting = 5.0) {
    f.I32(splitGap).I32(acqs).I32(headings).I32(currentAcq).I32(plotType);
    f.F64(1.5).F64(0.3).F64(surveySetting).F64(-20.25).F64(135.5);
    f.U8(1).U8(0).Zeros(2).Zeros(4);
}

// A record whose numbers derive from `seed`, with the two sentences given.
inline void Record(Bytes& f, int seed, bool valid, const std::string& gga = "",
                   const std::string& rmc = "") {
    for (int i = 0; i < 7; ++i) f.F32(static_cast<float>(seed * 10 + i));  // LocalX .. Track
    f.Put<std::int64_t>(1700000000LL + seed)
        .Put<std::uint16_t>(static_cast<std::uint16_t>(seed % 1000));
    f.F64(-33.5 + seed).F64(151.25 + seed);
    f.F32(50000.0f + static_cast<float>(seed)).F32(49990.0f).F32(50001.0f);
    for (int i = 0; i < 9; ++i) f.F32(static_cast<float>(i) + 0.5f);
    f.U8(static_cast<std::uint8_t>(-5)).U8(valid ? 1 : 0);
    f.Text(gga).Text(rmc);
}

// Acquisition head with R records to follow; the name may be given as raw bytes (wide form).
inline void AcquisitionHead(Bytes& f, int records, double minLineLength, int hasBaseInt,
                            const Bytes& nameBytes) {
    f.I32(7).I32(8).I32(records).I32(2).I32(0).I32(9).I32(1);
    f.F64(10.0).F64(1.0).Zeros(8);
    f.F64(0.25).F64(30.0).F64(6.0).F64(minLineLength);
    for (int i = 0; i < 6; ++i) f.F64(i * 1.5);
    f.Text("t1");
    f.b.insert(f.b.end(), nameBytes.b.begin(), nameBytes.b.end());
    f.Text("").Text("t3");
    f.I32(1).I32(hasBaseInt).U8(1).Zeros(3).Zeros(4).Zeros(32);
}

inline void Line(Bytes& f, const std::string& name, int acqIndex, int start, int end,
                 int reversedInt) {
    f.Text(name).I32(acqIndex).I32(start).I32(end);
    for (int i = 0; i < 7; ++i) f.F64(100.0 + i);
    f.I32(5).I32(-1).F64(-3.25).F64(2.5).Zeros(16).I32(reversedInt).Zeros(4).Zeros(8);
}

inline void DocSettings(Bytes& f, double upward, double downward, const int presence[4]) {
    f.U8(1).U8(0).U8(1).U8(0).U8(1).U8(0).U8(1);
    f.I32(6).F64(3.0).F64(upward).F64(downward);
    for (int i = 0; i < 4; ++i) f.I32(presence[i]);
    f.Zeros(16);
}

inline void ImageBlock(Bytes& f, int resolution, int power, double resample,
                       const std::vector<std::pair<double, std::uint32_t>>& levels) {
    f.I32(resolution).I32(power).F64(resample).I32(static_cast<int>(levels.size()));
    for (const auto& [level, colour] : levels) f.F64(level).Put<std::uint32_t>(colour);
}

// A small complete project: one heading record, three acquisitions (records 2, 0, 1; the first
// named in the wide form "Müll 試"), three lines and one image colour block (image 1).
inline Bytes SmallProject(int splitGap = 30, double minLineLength = 12.0, double upward = 15.0,
                          int lineAcqIndex = 0, double surveySetting = 5.0) {
    Bytes f;
    SurveyHeader(f, splitGap, 3, 1, 2, 4, surveySetting);
    Record(f, 1, true, "$GNGGA,1", "$GNRMC,1");
    Bytes wideName;
    wideName.WideText(u"M\u00fcll \u8a66");
    AcquisitionHead(f, 2, minLineLength, 2, wideName);
    Record(f, 2, true, "$GNGGA,2", "");
    Record(f, 3, false, "", "$GNRMC,3");
    Bytes name2;
    name2.Text("second");
    AcquisitionHead(f, 0, -1.0, 1, name2);
    Bytes name3;
    name3.Text("third");
    AcquisitionHead(f, 1, 0.0, 0, name3);
    Record(f, 4, true);
    f.I32(3);
    Line(f, "L1", lineAcqIndex, 0, 1, 1);
    Line(f, "L2", -1, 0, 0, 2);
    Line(f, "L3", 5, 0, 0, 0);
    const int presence[4] = {0, 64, 0, 0};
    DocSettings(f, upward, 0.0, presence);
    ImageBlock(f, 128, 3, 4.5, {{-10.0, 0x00FF0000u}, {0.0, 0x0000FF00u}, {12.5, 0x000000FFu}});
    return f;
}

}  // namespace kvtest
