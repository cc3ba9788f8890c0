// Writes that never destroy a good file, inputs that never block, and the project lock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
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
              "Cannot open file:" + File("none/x.csv") + " (No such file or directory)");
}

// A file of a hundred MiB leaves the page cache for direct writes part way: handed over in
// pieces of every shape, it arrives byte for byte, and a failure or a writer giving up while a
// chunk is on its way still leaves the old file alone.
TEST_F(SafeFileTest, LargeFilesArriveWholeAndFailuresStillLeaveTheOldFile) {
    constexpr std::size_t kMiB = 1 << 20;
    std::string content(100 * kMiB + 12345, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 2654435761u) >> 13);
    // Whole MiB first (as the project writer hands them over), then odd pieces.
    const auto pieces = [&](std::size_t stopAt) {
        return [&, stopAt](AtomicFileOutput& out) {
            std::size_t at = 0;
            for (; at < 70 * kMiB; at += kMiB) out.Write(content.data() + at, kMiB);
            const std::size_t odd[] = {1, 4095, 3 * kMiB + 7, 513, 9 * kMiB, 77};
            for (int k = 0; at < content.size(); ++k) {
                if (at >= stopAt) return std::string("Saving was cancelled.");
                const std::size_t n = std::min(odd[k % 6], content.size() - at);
                out.Write(content.data() + at, n);
                at += n;
            }
            return std::string();
        };
    };
    const std::string path = File("survey.Mag");
    ASSERT_EQ(WriteFileAtomically(path, pieces(content.size())), "");
    EXPECT_TRUE(Read(path) == content);

    Put(path, "good");
    EXPECT_EQ(WriteFileAtomically(path, pieces(90 * kMiB)), "Saving was cancelled.");
    EXPECT_EQ(Read(path), "good");

    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 80 * kMiB;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const std::string error = WriteFileAtomically(path, pieces(content.size()));
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, "Cannot write file:" + path + " (File too large)");
    EXPECT_EQ(Read(path), "good");
    EXPECT_EQ(Entries(), std::vector<std::string>{"survey.Mag"});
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

// The open project is refused by every write but its own save, through links too; the guard ends
// with the document, and follows its path as it changes.
TEST_F(SafeFileTest, TheOpenProjectIsReplacedOnlyByItsOwnSave) {
    const std::string project = File("open.Mag");
    Put(project, "survey");
    fs::create_symlink("open.Mag", File("alias.csv"));
    std::string current = project;
    {
        const OpenProjectGuard guard([&] { return std::vector<std::string>{current}; });
        for (const std::string& path : {project, File("alias.csv")}) {
            const std::string refusal =
                "Cannot write file:" + path + " (it is the open project file)";
            EXPECT_EQ(CheckWriteTarget(path), refusal);
            EXPECT_EQ(WriteFileAtomically(path, Text("export")), refusal);
            StagedFile staged;
            EXPECT_EQ(staged.Begin(path), refusal);
        }
        EXPECT_EQ(Read(project), "survey");
        SafeWriteOptions save;
        save.ProjectSave = true;
        EXPECT_EQ(WriteFileAtomically(project, Text("saved"), save), "");
        EXPECT_EQ(Read(project), "saved");
        current = File("other.Mag");  // saved under another name: the old file is free again
        EXPECT_EQ(CheckWriteTarget(project), "");
        current = project;
    }
    EXPECT_EQ(WriteFileAtomically(File("alias.csv"), Text("export")), "");
    EXPECT_TRUE(fs::is_symlink(File("alias.csv")));
}

// What a library writes by name goes through the same checks, follows links, and leaves nothing.
TEST_F(SafeFileTest, StagedFilesAreCheckedAndPutInPlace) {
    fs::create_symlink("real.gpkg", File("link.gpkg"));
    auto staging = std::make_unique<StagedFile>();
    StagedFile& staged = *staging;
    ASSERT_EQ(staged.Begin(File("link.gpkg")), "");
    EXPECT_EQ(fs::path(staged.StagingPath()).parent_path(), dir_);
    EXPECT_EQ(fs::path(staged.StagingPath()).extension(), ".gpkg");  // drivers check it
    Put(staged.StagingPath(), "layers");
    Put(staged.StagingPath() + "-journal", "side");
    ASSERT_EQ(staged.Commit(), "");
    EXPECT_TRUE(fs::is_symlink(File("link.gpkg")));
    EXPECT_EQ(Read(File("real.gpkg")), "layers");
    {
        StagedFile unfinished;
        ASSERT_EQ(unfinished.Begin(File("real.gpkg")), "");
        Put(unfinished.StagingPath(), "half");
    }
    ASSERT_EQ(::mkfifo(File("pipe.tif").c_str(), 0600), 0);
    fs::create_directory(File("folder.tif"));
    for (const char* name : {"pipe.tif", "folder.tif"})
        EXPECT_EQ(staged.Begin(File(name)),
                  "Cannot write file:" + File(name) + " (not a regular file)");
    // A device node made here, never a system path (needs the privilege to make one).
    if (::mknod(File("null.tif").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        EXPECT_EQ(WriteFileAtomically(File("null.tif"), Text("x")),
                  "Cannot write file:" + File("null.tif") + " (not a regular file)");
        EXPECT_EQ(staged.Begin(File("null.tif")),
                  "Cannot write file:" + File("null.tif") + " (not a regular file)");
        EXPECT_TRUE(fs::is_character_file(File("null.tif")));
        fs::remove(File("null.tif"));
    }
    staging.reset();
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"folder.tif", "link.gpkg", "pipe.tif", "real.gpkg"}));
}

// Writers killed one after another leave at most one staging file, which the next write takes away.
TEST_F(SafeFileTest, KilledStagedWritersNeverPileUp) {
    const std::string target = File("survey.gpkg");
    for (int kill = 0; kill < 5; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StagedFile staged;
            if (!staged.Begin(target).empty()) ::_exit(1);
            std::ofstream(staged.StagingPath()) << std::string(1000, 'x');
            std::ofstream(staged.StagingPath() + "-journal") << "j";
            ::raise(SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(Entries().size(), 2u) << "kill " << kill;  // one file and its journal
    }
    StagedFile staged;
    ASSERT_EQ(staged.Begin(target), "");
    Put(staged.StagingPath(), "done");
    ASSERT_EQ(staged.Commit(), "");
    EXPECT_EQ(Entries(), std::vector<std::string>{"survey.gpkg"});
}

TEST_F(SafeFileTest, LockWaitEndsOnCancel) {
    using std::chrono::milliseconds;
    const std::string path = File("p.Mag");
    Put(path, "x");
    FileLock holder;
    ASSERT_EQ(FileLock::Acquire(path, milliseconds(0), milliseconds(0), {}, holder), "");
    FileLock waiter;
    int asked = 0;
    EXPECT_EQ(FileLock::Acquire(
                  path, std::chrono::seconds(60), milliseconds(0), {}, [&] { return ++asked < 3; },
                  waiter),
              kLockWaitCancelled);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(waiter.Held());
}

}  // namespace
}  // namespace kv
