// Opening a project on a file system that refuses reads. The refusals are made by this test
// program's own pread, which stands in for the C library's: no file system here refuses them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "model/ProjectFile.h"

namespace {

enum class Refuse { Never, DirectReads, EveryRead };
std::atomic<Refuse> gRefuse{Refuse::Never};
std::atomic<int> gRefusalsLeft{0};  // a reader that keeps asking is let through in the end
std::string gRefusedPath;

bool Refused(int fd) {
    const Refuse mode = gRefuse.load();
    if (mode == Refuse::Never) return false;
    char link[PATH_MAX];
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
    if (n <= 0 || std::string(link, static_cast<std::size_t>(n)) != gRefusedPath) return false;
    if (mode == Refuse::DirectReads && (::fcntl(fd, F_GETFL) & O_DIRECT) == 0) return false;
    return gRefusalsLeft.fetch_sub(1) > 0;
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
    if (Refused(fd)) {
        errno = EINVAL;
        return -1;
    }
    return ::syscall(SYS_pread64, fd, buf, count, offset);
}

namespace kv {
namespace {

// A file system that refuses direct reads has the file read through the cache; one that refuses
// every read gives an error naming the file, not an endless retry.
TEST(ProjectReadFault, RefusedReadsFallBackOrFail) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kv_read_fault_" + std::to_string(::getpid()) + ".Mag"))
                                 .string();
    CMagSurvey s;
    CMagAcq& acq = s.Acquisitions.emplace_back();
    for (int i = 0; i < 700000; ++i) {
        CMagRecord& r = acq.Records.emplace_back();
        r.TimeSeconds = 1700000000 + i;
        r.Mag = 50000.0f + static_cast<float>(i) * 0.25f;
        r.Latitude = -33.0 + i * 1e-5;
        r.Longitude = 151.0 + i * 1e-5;
    }
    const ProjectDocSettings d;
    ASSERT_EQ(WriteProjectFile(path, s, d), "");
    ASSERT_GT(std::filesystem::file_size(path), 64u << 20);  // large enough to be read directly
    gRefusedPath = path;

    struct Case {
        const char* name;
        Refuse refuse;
        bool opens;
    };
    for (const Case& c : {Case{"direct reads refused", Refuse::DirectReads, true},
                          Case{"every read refused", Refuse::EveryRead, false}}) {
        SCOPED_TRACE(c.name);
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);  // off the cache: read directly
        ::close(fd);
        gRefusalsLeft = 10000;
        gRefuse = c.refuse;
        ProjectContents p;
        const std::string error = ReadProjectFile(path, p);
        gRefuse = Refuse::Never;
        if (c.opens) {
            EXPECT_EQ(error, "");
            EXPECT_TRUE(EncodeProject(p.Survey, p.Settings) == EncodeProject(s, d));
        } else {
            EXPECT_NE(error.find(path), std::string::npos) << error;
            EXPECT_NE(error.find(std::strerror(EINVAL)), std::string::npos) << error;
        }
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace kv
