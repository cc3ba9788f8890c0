// Writes that never destroy a good file, inputs that never block, and the project lock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/SafeFile.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kvsafeXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Put(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Every entry of the folder, hidden ones included.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static FileContentWriter Text(const std::string& text) {
        return [text](AtomicFileOutput& out) {
            out.Write(text);
            return std::string();
        };
    }
    fs::path dir_;
};

TEST_F(SafeFileTest, WritesNewAndReplacesKeepingPermissions) {
    const std::string path = File("a.csv");
    ASSERT_EQ(WriteFileAtomically(path, Text("first")), "");
    EXPECT_EQ(Read(path), "first");
    ::chmod(path.c_str(), 0640);
    const std::string big(3 << 20, 'x');  // more than one buffer
    ASSERT_EQ(WriteFileAtomically(path, Text(big)), "");
    EXPECT_EQ(Read(path), big);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.csv"});
}

// Whatever goes wrong, the previous file stays as it was and nothing is left beside it.
TEST_F(SafeFileTest, FailuresLeaveTheOldFileAndNoLitter) {
    const std::string path = File("survey.Mag");
    Put(path, "good");
    // The writer gives up half way.
    EXPECT_EQ(WriteFileAtomically(path,
                                  [](AtomicFileOutput& out) {
                                      out.Write("half");
                                      return std::string("Cannot save: a text is too long");
                                  }),
              "Cannot save: a text is too long");
    EXPECT_EQ(Read(path), "good");
    EXPECT_EQ(Entries(), std::vector<std::string>{"survey.Mag"});

    // The disk refuses the bytes (a file-size limit stands in for a full disk).
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1 << 20;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const std::string error = WriteFileAtomically(path, Text(std::string(3 << 20, 'y')));
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, "Cannot write file:" + path + " (File too large)");
    EXPECT_EQ(Read(path), "good");
    EXPECT_EQ(Entries(), std::vector<std::string>{"survey.Mag"});

    // No folder to write in.
    EXPECT_EQ(WriteFileAtomically(File("none/x.csv"), Text("x")),
              "Cannot open file:" + File("none/x.csv"));
}

TEST_F(SafeFileTest, LinksAreFollowedAndOddTargetsRefused) {
    // A dangling link names the file to create; the link stays a link.
    const std::string link = File("link.Mag");
    fs::create_symlink("real.Mag", link);
    ASSERT_EQ(WriteFileAtomically(link, Text("new")), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(File("real.Mag")), "new");
    ASSERT_EQ(WriteFileAtomically(link, Text("newer")), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(File("real.Mag")), "newer");
    EXPECT_TRUE(SameFile(link, File("real.Mag")));
    EXPECT_FALSE(SameFile(link, File("missing")));

    // A pipe or a folder is no file to replace.
    ASSERT_EQ(::mkfifo(File("pipe").c_str(), 0600), 0);
    EXPECT_EQ(WriteFileAtomically(File("pipe"), Text("x")),
              "Cannot write file:" + File("pipe") + " (not a regular file)");
    fs::create_directory(File("folder"));
    EXPECT_EQ(WriteFileAtomically(File("folder"), Text("x")),
              "Cannot write file:" + File("folder") + " (not a regular file)");
    EXPECT_TRUE(fs::is_fifo(File("pipe")));

    // Opening a pipe for reading returns at once instead of waiting for a writer.
    std::string reason;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenRegularFileForReading(File("pipe"), reason), -1);
    EXPECT_EQ(reason, "not a regular file");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A name near the system's 255-byte limit can be saved: the temporary name does not grow with it.
TEST_F(SafeFileTest, LongestNamesCanBeSaved) {
    for (std::size_t length : {248u, 250u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".Mag";
        ASSERT_EQ(WriteFileAtomically(File(name), Text("x")), "") << length;
        ASSERT_EQ(WriteFileAtomically(File(name), Text("y")), "") << length;
        EXPECT_EQ(Read(File(name)), "y");
    }
}

TEST_F(SafeFileTest, IdentityChangesWithEverySave) {
    const std::string path = File("p.Mag");
    EXPECT_FALSE(IdentifyFile(path).Exists);
    ASSERT_EQ(WriteFileAtomically(path, Text("one")), "");
    const FileIdentity first = IdentifyFile(path);
    EXPECT_TRUE(first.Exists);
    EXPECT_EQ(IdentifyFile(path), first);
    ASSERT_EQ(WriteFileAtomically(path, Text("one")), "");  // same bytes, new file
    EXPECT_NE(IdentifyFile(path), first);
}

TEST_F(SafeFileTest, LockWaitsTimesOutAndFollowsReplacement) {
    using std::chrono::milliseconds;
    const std::string path = File("p.Mag");
    // A missing project is locked through its folder.
    FileLock first;
    ASSERT_EQ(FileLock::Acquire(path, milliseconds(0), milliseconds(0), {}, first), "");
    FileLock second;
    int told = 0;
    const std::string error = FileLock::Acquire(
        path, milliseconds(300), milliseconds(50), [&] { ++told; }, second);
    EXPECT_EQ(error, path + " is still in use by another process after 0.3 s; nothing was changed");
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(second.Held());

    // The holder creates the file and lets go: the next one locks the file itself.
    ASSERT_EQ(WriteFileAtomically(path, Text("v1")), "");
    first.Release();
    ASSERT_EQ(FileLock::Acquire(path, milliseconds(0), milliseconds(0), {}, second), "");
    // A save puts a new file in place: a lock on the old one no longer counts.
    ASSERT_EQ(WriteFileAtomically(path, Text("v2")), "");
    FileLock third;
    EXPECT_EQ(FileLock::Acquire(path, milliseconds(0), milliseconds(0), {}, third), "");
    EXPECT_TRUE(third.Held());
    FileLock fourth;
    EXPECT_NE(FileLock::Acquire(path, milliseconds(100), milliseconds(0), {}, fourth), "");
}

}  // namespace
}  // namespace kv
