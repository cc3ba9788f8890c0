// Texts of the project file: 8-bit texts are Windows-1252, texts beyond it take the wide form.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProjectBytes.h"
#include "model/ProjectFile.h"

namespace kv {
namespace {

using Raw = std::vector<std::uint8_t>;

// Offset of the first acquisition's name: survey header, the fixed head, an empty Text1.
constexpr std::size_t kNameOffset = kSurveyHeaderBytes + 132 + 1;

// Gives one acquisition with the given name and makes it current, so that name is the first text
// after the fixed acquisition head and sits at kNameOffset in the encoded bytes.
CMagSurvey SurveyNamed(const std::string& name) {
    CMagSurvey s;
    s.Acquisitions.emplace_back().Name = name;
    s.CurrentAcq = 0;
    return s;
}

// Copies n bytes starting at from. The iterators are not bounds-checked, so the caller must first
// make sure that from + n is within the size, as the loop below does with ASSERT_GE.
Raw Slice(const Raw& bytes, std::size_t from, std::size_t n) {
    return Raw(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(from + n));
}

// In the narrow form one count byte comes before the characters, so "North 1" is 7 then seven
// bytes. The wide form starts 0xFF, 0xFE, 0xFF, then a count of 16-bit little-endian units:
// "Ωmega" counts 5, and U+1F600 counts 2 because it becomes a surrogate pair.
TEST(ProjectText, NamesKeepTheirCharactersInTheNarrowestFormThatHoldsThem) {
    struct Case {
        const char* what;
        std::string name;      // UTF-8 in memory
        Raw stored;            // length prefix and characters in the file
        std::string readBack;  // UTF-8 after opening
    };
    const Case cases[] = {
        {"plain ASCII", "North 1", {7, 'N', 'o', 'r', 't', 'h', ' ', '1'}, "North 1"},
        {"Latin-1 letters in Windows-1252",
         "M\u00fcller S\u00fcd",
         {10, 'M', 0xFC, 'l', 'l', 'e', 'r', ' ', 'S', 0xFC, 'd'},
         "M\u00fcller S\u00fcd"},
        {"the euro sign and quotes of the 0x80 row",
         "\u20ac \u201cx\u201d",
         {5, 0x80, ' ', 0x93, 'x', 0x94},
         "\u20ac \u201cx\u201d"},
        {"Greek needs the wide form",
         "\u03a9mega",
         {0xFF, 0xFE, 0xFF, 5, 0xA9, 0x03, 'm', 0, 'e', 0, 'g', 0, 'a', 0},
         "\u03a9mega"},
        {"a character outside the basic plane is a surrogate pair",
         "\U0001F600",
         {0xFF, 0xFE, 0xFF, 2, 0x3D, 0xD8, 0x00, 0xDE},
         "\U0001F600"},
        {"a byte that is not UTF-8 is taken as its Windows-1252 character",
         "M\xFCller",
         {6, 'M', 0xFC, 'l', 'l', 'e', 'r'},
         "M\u00fcller"},
    };
    for (const Case& c : cases) {
        const Raw bytes = EncodeProject(SurveyNamed(c.name), ProjectDocSettings{});
        ASSERT_GE(bytes.size(), kNameOffset + c.stored.size()) << c.what;
        EXPECT_EQ(Slice(bytes, kNameOffset, c.stored.size()), c.stored) << c.what;
        // The size predicted without encoding must match the real encoding for every form of text.
        EXPECT_EQ(bytes.size(), ProjectByteCount(SurveyNamed(c.name), ProjectDocSettings{}))
            << c.what;
        ProjectContents p;
        ASSERT_EQ(DecodeProject(bytes.data(), bytes.size(), p), "") << c.what;
        EXPECT_EQ(p.Survey.Acquisitions.front().Name, c.readBack) << c.what;
        // Decoded names are UTF-8 in memory, so this checks that they go back to the same form and
        // bytes. In the last case the in-memory text changes from a bare 0xFC byte to UTF-8 ü, but
        // the file bytes do not change.
        EXPECT_EQ(EncodeProject(p.Survey, p.Settings), bytes) << c.what << ": a second round trip";
    }
}

// A project of one acquisition without records whose name is stored as the bytes given.
kvtest::Bytes ProjectWithNameBytes(const kvtest::Bytes& name) {
    // Builds the file bytes with the kvtest helpers rather than with EncodeProject, so the decoder
    // is checked against bytes given directly.
    kvtest::Bytes f;
    kvtest::SurveyHeader(f, 60, 1, 0, 0, 0);
    kvtest::AcquisitionHead(f, 0, 20.0, 0, name);
    f.I32(0);
    const int presence[4] = {0, 0, 0, 0};
    kvtest::DocSettings(f, 10.0, 4.0, presence);
    return f;
}

TEST(ProjectText, EightBitNameFromAnotherProgramReadsAsWindows1252) {
    kvtest::Bytes name;
    name.U8(6).U8('M').U8(0xFC).U8('l').U8('l').U8('e').U8('r');
    const kvtest::Bytes f = ProjectWithNameBytes(name);
    ProjectContents p;
    ASSERT_EQ(DecodeProject(f.b.data(), f.b.size(), p), "");
    EXPECT_EQ(p.Survey.Acquisitions.front().Name, "M\u00fcller");
}

// The prefix is 0xFF followed by a 16-bit count of 255, the same form the 255-character text takes
// in the record array test, and after it come bytes 1 to 255 as 8-bit characters. For the bytes to
// come out equal, every byte must decode to a character that the encoder puts back in the 8-bit
// form with the same prefix.
TEST(ProjectText, EveryByteOfTheCodePageSurvivesARoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    kvtest::Bytes name;
    name.U8(0xFF).Put<std::uint16_t>(255);
    name.b.insert(name.b.end(), all.begin(), all.end());
    const kvtest::Bytes f = ProjectWithNameBytes(name);
    ProjectContents p;
    ASSERT_EQ(DecodeProject(f.b.data(), f.b.size(), p), "");
    EXPECT_EQ(EncodeProject(p.Survey, p.Settings), f.b);
}

}  // namespace
}  // namespace kv
