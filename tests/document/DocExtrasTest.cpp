// The sidecar travels with the project: saved and opened with it, never touching its bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DocLogs.h"
#include "document/KelvorateDoc.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class DocExtras : public ::testing::Test {
protected:
    // Each test gets its own temp directory named after the test, emptied first so files left by
    // an earlier run cannot pass for a sidecar the test never wrote; one acquisition with five
    // records is made current so Save has survey data to write.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kv_docx_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        CMagAcq& acq = doc_.Survey.Acquisitions.emplace_back();
        acq.Name = std::string(1, 'A');  // a literal trips GCC 12's false -Wrestrict
        acq.Records.resize(5);
        doc_.Survey.CurrentAcq = 0;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
    CKelvorateDoc doc_;
};

TEST_F(DocExtras, SavedAndOpenedWithTheProjectWhoseBytesStayTheSame) {
    const std::string plain = Path("plain.Mag");
    ASSERT_EQ(doc_.Save(plain), "");
    // With Extras empty, Save writes no sidecar at all.
    EXPECT_FALSE(fs::exists(ProjectExtrasPath(plain)));

    doc_.Extras.Set("compensation", "acquisitions = A\n");
    const std::string with = Path("with.Mag");
    ASSERT_EQ(doc_.Save(with), "");
    // The two project files match byte for byte, so the extras go only into the sidecar at
    // ProjectExtrasPath and never into the project file.
    EXPECT_EQ(testing::ReadFile(with), testing::ReadFile(plain));
    EXPECT_TRUE(fs::exists(ProjectExtrasPath(with)));

    CKelvorateDoc other;
    // The "stale" key is seeded so the equality below proves Open replaces the extras rather than
    // merging into them.
    other.Extras.Set("stale", "x");
    ASSERT_EQ(other.Open(with), "");
    EXPECT_EQ(other.Extras, doc_.Extras);
    // A project without a sidecar opens as before, with no extra state.
    ASSERT_EQ(other.Open(plain), "");
    EXPECT_TRUE(other.Extras.Empty());
    ASSERT_EQ(other.Survey.Acquisitions.size(), 1u);
    // Close forgets it too.
    other.Extras.Set("x", "y");
    other.Close();
    EXPECT_TRUE(other.Extras.Empty());
}

TEST_F(DocExtras, SavingWithoutExtraStateRemovesAStaleSidecar) {
    const std::string path = Path("p.Mag");
    doc_.Extras.Set("compensation", "x\n");
    ASSERT_EQ(doc_.Save(path), "");
    doc_.Extras.Clear();
    // Saving the same path again with Extras cleared deletes the sidecar that the first save
    // wrote.
    ASSERT_EQ(doc_.Save(path), "");
    EXPECT_FALSE(fs::exists(ProjectExtrasPath(path)));
}

TEST_F(DocExtras, ADamagedSidecarStopsTheOpenAndLeavesTheDocument) {
    const std::string path = Path("p.Mag");
    ASSERT_EQ(doc_.Save(path), "");
    // The sidecar is overwritten with text that cannot be parsed; the error must name the
    // sidecar's path, and the document keeps its earlier state: no acquisitions, its own extras
    // and an empty path name.
    std::ofstream(ProjectExtrasPath(path), std::ios::binary) << "garbage\n";
    CKelvorateDoc other;
    other.Extras.Set("mine", "kept");
    const std::string error = other.Open(path);
    EXPECT_NE(error.find(ProjectExtrasPath(path)), std::string::npos) << error;
    EXPECT_TRUE(other.Survey.Acquisitions.empty());
    EXPECT_EQ(*other.Extras.Find("mine"), "kept");
    EXPECT_EQ(other.PathName, "");
}

}  // namespace
}  // namespace kv
