// The project's sidecar of named sections: text round trip, refusal of damaged files, and the
// file beside the project.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/ProjectExtras.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The sidecar's encoding must keep each body byte for byte: the decoded copy has to equal the
// original, including the body that mimics a section header and the ones with no final newline.
TEST(ProjectExtras, SectionsRoundTripThroughTheirText) {
    ProjectExtras extras;
    // Bodies that would fool a delimited format: a fake section header, blank lines, no final
    // newline, binary-ish bytes.
    ASSERT_TRUE(extras.Set("compensation", "terms = 18\nsection drift 3\nabc\n\n"));
    ASSERT_TRUE(extras.Set("drift", "x"));
    // Built with an explicit length of 4 so the leading NUL stays in the body, which a plain
    // literal would end at. The name shows that dots, underscores, digits and hyphens are
    // accepted.
    ASSERT_TRUE(extras.Set("raw.bytes_1-2", std::string("\0\r\n\xff", 4)));
    ProjectExtras back;
    // An empty string from DecodeProjectExtras means success; any other text is the error.
    ASSERT_EQ(DecodeProjectExtras(EncodeProjectExtras(extras), back), "");
    EXPECT_EQ(back, extras);
    EXPECT_EQ(*back.Find("drift"), "x");
    // Find gives a pointer to the stored body, or nullptr for a name never set.
    EXPECT_EQ(back.Find("missing"), nullptr);
}

TEST(ProjectExtras, NamesAreCheckedAndEmptyBodiesRemoveTheSection) {
    ProjectExtras extras;
    // Each refused name leaves the set unchanged, as the Empty check below confirms.
    for (const char* bad : {"", "two words", "new\nline", "a/b"})
        EXPECT_FALSE(extras.Set(bad, "x"));
    // A 65-character name is refused as well.
    EXPECT_FALSE(extras.Set(std::string(65, 'a'), "x"));
    EXPECT_TRUE(extras.Empty());
    ASSERT_TRUE(extras.Set("a", "1"));
    // Setting an empty body deletes the section rather than storing an empty one, so the set is
    // empty again.
    ASSERT_TRUE(extras.Set("a", ""));
    EXPECT_TRUE(extras.Empty());
}

TEST(ProjectExtras, DamagedTextIsRefusedWithWhereAndWhat) {
    struct Case {
        std::string text;
        std::string says;
    };
    // Each case pairs damaged text with a fragment its error must contain. In the last case a
    // valid first section is still discarded once the later one fails.
    const Case cases[] = {
        {"", "not a Kelvorate sidecar"},
        {"something else\n", "not a Kelvorate sidecar"},
        {"KelvorateProjectExtras\n", "no format version"},
        {"KelvorateProjectExtras 9\n", "newer program"},
        {"KelvorateProjectExtras 1\nhello\n", "line 2: expected"},
        {"KelvorateProjectExtras 1\nsection a\n", "needs a name and a length"},
        {"KelvorateProjectExtras 1\nsection a x\n", "bad section length"},
        {"KelvorateProjectExtras 1\nsection a/b 1\nx\n", "bad section name"},
        {"KelvorateProjectExtras 1\nsection a 10\nxy\n", "cut short"},
        {"KelvorateProjectExtras 1\nsection a 1\nxy\n", "longer than its stated length"},
        {"KelvorateProjectExtras 1\nsection a 1\nx\nsection a 1\ny\n", "appears twice"},
    };
    for (const Case& c : cases) {
        ProjectExtras out;
        const std::string error = DecodeProjectExtras(c.text, out);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
        // A refused decode leaves out with no sections at all, not the part read before the fault.
        EXPECT_TRUE(out.Empty());
    }
}

class ProjectExtrasFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own folder under the system temporary directory, named after the
        // test, and any leftover from an earlier run is removed first.
        dir_ = fs::temp_directory_path() /
               ("kv_extras_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        project_ = (dir_ / "survey.Mag").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string project_;
};

TEST_F(ProjectExtrasFile, LivesBesideTheProjectAndGoesWhenEmpty) {
    // The sidecar path is the project path with .kvx appended.
    EXPECT_EQ(ProjectExtrasPath(project_), project_ + ".kvx");
    ProjectExtras none;
    ProjectExtras read;
    // read starts non-empty, so the check below shows that reading with no sidecar clears it.
    read.Set("left", "over");
    EXPECT_EQ(ReadProjectExtras(project_, read), "");  // no sidecar: nothing, and no error
    EXPECT_TRUE(read.Empty());

    ProjectExtras extras;
    extras.Set("compensation", "terms = 18\n");
    ASSERT_EQ(WriteProjectExtras(project_, extras), "");
    ASSERT_EQ(ReadProjectExtras(project_, read), "");
    EXPECT_EQ(read, extras);

    // Saving without extra state removes the sidecar, so it cannot come back on the next open.
    ASSERT_EQ(WriteProjectExtras(project_, none), "");
    EXPECT_FALSE(fs::exists(ProjectExtrasPath(project_)));
    EXPECT_EQ(WriteProjectExtras(project_, none), "");  // nothing to remove is no error
}

TEST_F(ProjectExtrasFile, AnUnreadableSidecarNamesItself) {
    std::ofstream(ProjectExtrasPath(project_), std::ios::binary)
        << "KelvorateProjectExtras 1\nzz\n";
    ProjectExtras read;
    const std::string error = ReadProjectExtras(project_, read);
    EXPECT_NE(error.find(ProjectExtrasPath(project_)), std::string::npos) << error;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_TRUE(read.Empty());

    fs::remove(ProjectExtrasPath(project_));
    fs::create_directory(ProjectExtrasPath(project_));  // a folder where the sidecar should be
    // With a folder at the sidecar path, reading and writing each return an error instead of
    // succeeding.
    EXPECT_NE(ReadProjectExtras(project_, read), "");
    ProjectExtras extras;
    extras.Set("a", "b");
    EXPECT_NE(WriteProjectExtras(project_, extras), "");
}

}  // namespace
}  // namespace kv
