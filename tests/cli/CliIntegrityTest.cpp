// kelvorate-cli as a careful tester drives it: saves killed at random moments, two runs on one
// project at once, outputs that name the project, pipes as inputs, bad rows in logs, stored
// settings no dialog would accept, and JSON that must parse whatever the project holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/ProjectFile.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

#ifndef KELVORATE_CLI
#define KELVORATE_CLI "kelvorate-cli"
#endif

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ProcessRun {
    int Status = -1;  // exit status, -1 when killed
    std::string Out, Err;
};

class CliEndToEndIntegrity : public ::testing::Test {
protected:
    static inline fs::path dir_;
    static inline int serial_ = 0;

    static std::string P(const std::string& name) { return (dir_ / name).string(); }

    // Starts the tool with its output in two fresh files; the process id.
    static pid_t Start(const std::vector<std::string>& words, std::string& outPath,
                       std::string& errPath) {
        const int n = ++serial_;
        outPath = P("out" + std::to_string(n) + ".txt");
        errPath = P("err" + std::to_string(n) + ".txt");
        std::vector<std::string> argv{KELVORATE_CLI};
        argv.insert(argv.end(), words.begin(), words.end());
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = -1;
        posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Waits for the process, killing it after `limit`; its status and output.
    static ProcessRun Finish(pid_t pid, const std::string& outPath, const std::string& errPath,
                             std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        ProcessRun run;
        const auto end = std::chrono::steady_clock::now() + limit;
        int raw = 0;
        while (::waitpid(pid, &raw, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &raw, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.Out = ReadAll(outPath);
        run.Err = ReadAll(errPath);
        fs::remove(outPath);
        fs::remove(errPath);
        return run;
    }

    static ProcessRun Cli(const std::vector<std::string>& words,
                          std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        std::string out, err;
        const pid_t pid = Start(words, out, err);
        return Finish(pid, out, err, limit);
    }

    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("kv_cli_integrity_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_EQ(Cli({"simulate", P("sim"), "--lines", "4", "--line-length", "120", "--seed", "4"})
                      .Status,
                  0);
        ASSERT_EQ(
            Cli({"import", P("survey.Mag"), P("sim/Flight1.csv"), P("sim/Flight2.csv")}).Status, 0);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    // A copy of the survey whose stored settings `change` alters.
    template <typename Fn>
    static std::string ProjectWith(const std::string& name, Fn change) {
        kv::ProjectContents contents;
        EXPECT_EQ(kv::ReadProjectFile(P("survey.Mag"), contents), "");
        change(contents);
        EXPECT_EQ(kv::WriteProjectFile(P(name), contents.Survey, contents.Settings), "");
        return P(name);
    }

    static std::set<std::string> Entries() {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
        return names;
    }
};

// `export-csv a.Mag a.Mag` used to replace the project with the export and exit 0; the GIS
// exports and the side files (".prj", ".txt", the KML picture) did so for longer. Every export is
// run onto the project, through a link, onto a pipe and onto a device node made here.
TEST_F(CliEndToEndIntegrity, OutputsNeverReplaceTheProject) {
    const std::string project = ProjectWith("target.Mag", [](kv::ProjectContents&) {});
    ASSERT_EQ(Cli({"autolines", project}).Status, 0);
    // Copies named as what an export writes beside its main file.
    for (const char* name : {"grid.tif", "side.prj", "side.grd.txt", "pic.png"})
        fs::copy_file(project, P(name));
    const std::vector<std::string> extensions = {".csv",  ".xyz", ".grd", ".tif",
                                                 ".gpkg", ".kml", ".png"};
    const bool devices =
        ::mknod(P("probe.dev").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;  // privileged
    fs::remove(P("probe.dev"));
    for (const std::string& ext : extensions) {
        fs::create_symlink(project, P("alias" + ext));
        ASSERT_EQ(::mkfifo(P("fifo" + ext).c_str(), 0600), 0);
        if (devices) {
            ASSERT_EQ(::mknod(P("dev" + ext).c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
        }
    }
    ASSERT_EQ(::mkfifo(P("fifoside.prj").c_str(), 0600), 0);
    auto exportTo = [&](const std::string& out) -> std::vector<std::string> {
        const std::string ext = fs::path(out).extension().string();
        if (ext == ".csv") return {"export-csv", project, out};
        if (ext == ".xyz") return {"export-xyz", project, out};
        if (ext == ".gpkg") return {"export-gpkg", project, out};
        if (ext == ".kml") return {"export-kml", project, out};
        if (ext == ".png") return {"render", project, out, "--plot", "0"};
        return {"export-grid", project, out, "--plot", "4"};
    };
    const std::string open = "it is the open project file", odd = "not a regular file";
    std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"export-csv", project, project}, open},
        {{"export-xyz", project, project}, open},
        {{"export-grid", project, project, "--plot", "4"}, open},
        {{"export-gpkg", project, project}, open},
        {{"export-kml", project, project}, open},
        {{"export-grid", P("grid.tif"), P("grid.tif"), "--plot", "4"}, open},
        {{"export-grid", P("side.prj"), P("side.grd"), "--plot", "4"}, open},
        {{"export-grid", P("side.grd.txt"), P("side.grd"), "--plot", "4"}, open},
        {{"export-kml", P("pic.png"), P("pic.kml")}, open},
        {{"export-grid", project, P("fifoside.grd"), "--plot", "4"}, odd},
    };
    for (const std::string& ext : extensions) {
        cases.push_back({exportTo(P("alias" + ext)), open});
        cases.push_back({exportTo(P("fifo" + ext)), odd});
        if (devices) cases.push_back({exportTo(P("dev" + ext)), odd});
    }
    std::map<std::string, std::string> before;
    for (const char* name : {"target.Mag", "grid.tif", "side.prj", "side.grd.txt", "pic.png"})
        before[name] = ReadAll(P(name));
    const std::set<std::string> entries = Entries();
    for (const auto& [words, reason] : cases) {
        const ProcessRun r = Cli(words, std::chrono::seconds(30));
        EXPECT_EQ(r.Status, 1) << words[0] << " " << words[2] << ": " << r.Err;
        EXPECT_NE(r.Err.find(reason), std::string::npos) << words[0] << " " << words[2] << r.Err;
        for (const auto& [name, bytes] : before)
            ASSERT_EQ(ReadAll(P(name)), bytes) << words[0] << " " << words[2] << " " << name;
        EXPECT_EQ(Entries(), entries) << words[0] << " " << words[2];
    }
    for (const std::string& ext : extensions) {
        EXPECT_TRUE(fs::is_symlink(P("alias" + ext)));
        EXPECT_TRUE(fs::is_fifo(P("fifo" + ext)));
        if (devices) {
            EXPECT_TRUE(fs::is_character_file(P("dev" + ext)));
        }
        fs::remove(P("alias" + ext));
        fs::remove(P("fifo" + ext));
        fs::remove(P("dev" + ext));
    }
    fs::remove(P("fifoside.prj"));
}

// A GeoPackage with its time-of-change stamps (yyyy-mm-ddThh:mm:ss.sssZ) blanked, so that two
// complete exports of the same survey compare equal.
std::string WithoutChangeTimes(std::string bytes) {
    static const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    return std::regex_replace(bytes, stamp, "STAMP");
}

// Exports killed while GDAL writes leave at most one hidden file beside the target, which the
// next complete export takes away.
TEST_F(CliEndToEndIntegrity, KilledGeoPackageExportsLeaveAtMostOneFile) {
    const std::string project = ProjectWith("gpkg.Mag", [](kv::ProjectContents& c) {
        kv::CMagAcq& acq = c.Survey.Acquisitions.front();
        const kv::RecordArray one = acq.Records;
        while (acq.Records.size() < 60000) acq.Records.AppendFrom(one, 0, one.size());
    });
    const std::string out = P("killed.gpkg");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Cli({"export-gpkg", project, out}).Status, 0);
    const long long fullUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
    std::string complete = ReadAll(out);
    const std::set<std::string> names = Entries();
    std::mt19937 random(25);
    int killed = 0;
    for (int i = 0; i < 8; ++i) {
        std::string o, e;
        const pid_t pid = Start({"export-gpkg", project, out}, o, e);
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long long>(fullUs / 3, fullUs)(random)));
        ::kill(pid, SIGKILL);
        const ProcessRun r = Finish(pid, o, e);
        killed += r.Status == -1;
        // A run may put its file in place and be killed before it exits: the target then holds
        // that run's complete export, equal to the last but for GDAL's time of change.
        const std::string now = ReadAll(out);
        EXPECT_EQ(WithoutChangeTimes(now), WithoutChangeTimes(complete)) << "run " << i;
        complete = now;
        std::set<std::string> extra;
        for (const std::string& entry : Entries())
            if (!names.count(entry) && entry.find("-journal") == std::string::npos)
                extra.insert(entry);
        EXPECT_LE(extra.size(), 1u) << "run " << i;
    }
    EXPECT_GT(killed, 3);
    ASSERT_EQ(Cli({"export-gpkg", project, out}).Status, 0);
    EXPECT_EQ(Entries(), names);
}

// A pipe given as a log, a base file or a project is refused at once instead of waiting for ever.
TEST_F(CliEndToEndIntegrity, PipesAreRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(P("pipe.csv").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(P("pipe.Mag").c_str(), 0600), 0);
    const std::string project = ProjectWith("piped.Mag", [](kv::ProjectContents&) {});
    const std::vector<std::vector<std::string>> cases = {
        {"import", P("new-from-pipe.Mag"), P("pipe.csv")},
        {"base", project, P("pipe.csv")},
        {"info", P("pipe.Mag")},
    };
    for (const auto& words : cases) {
        const ProcessRun r = Cli(words, std::chrono::seconds(20));
        EXPECT_EQ(r.Status, 1) << words[0] << ": " << r.Err;
    }
    fs::remove(P("pipe.csv"));
    fs::remove(P("pipe.Mag"));
}

TEST_F(CliEndToEndIntegrity, DroppedRowsAreToldAndKnownNamesImportNothing) {
    std::string log = ReadAll(P("sim/Flight1.csv"));
    std::size_t third = 0;
    for (int i = 0; i < 3; ++i) third = log.find('\n', third) + 1;  // line 4 starts here
    const std::size_t magAt = [&] {
        std::size_t p = third;
        for (int i = 0; i < 5; ++i) p = log.find(',', p) + 1;  // the sixth field, Mag
        return p;
    }();
    log.replace(magAt, log.find(',', magAt) - magAt, "nan");
    std::ofstream(P("Bad.csv"), std::ios::binary) << log;
    ProcessRun r = Cli({"import", P("warned.Mag"), P("Bad.csv")});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Err.find(P("Bad.csv") + ": dropped 1 row"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("the first is line 4."), std::string::npos) << r.Err;
    // Importing it again adds nothing: the command did not do what it was asked.
    const std::string before = ReadAll(P("warned.Mag"));
    r = Cli({"import", P("warned.Mag"), P("Bad.csv")});
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(ReadAll(P("warned.Mag")), before);
    EXPECT_NE(r.Err.find("not imported; the survey already holds an acquisition named \"Bad\""),
              std::string::npos)
        << r.Err;
}

// A stored value no dialog accepts is the project's fault, not a usage error of an option the
// user did not give; options outside the dialogs' ranges are refused and nothing is stored.
TEST_F(CliEndToEndIntegrity, SettingsOutsideTheDialogsRanges) {
    const std::string power = ProjectWith("power.Mag", [](kv::ProjectContents& c) {
        c.Settings.Images[0].PresenceCount = 64;
        c.Settings.Images[0].IdwPower = 2147483647;
    });
    const std::string cutoff =
        ProjectWith("cutoff.Mag", [](kv::ProjectContents& c) { c.Survey.CutoffFrequency = 1e308; });
    const std::string fine = ProjectWith("fine.Mag", [](kv::ProjectContents&) {});
    struct Case {
        std::vector<std::string> words;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"image", power, "--plot", "4"},
         1,
         "the project's stored inverse-distance power is 2147483647; allowed 1 to 10"},
        {{"filter", cutoff}, 1, "the project's stored cutoff frequency is 1e+308 Hz"},
        {{"filter", fine, "--cutoff", "-1"}, 2, "--cutoff must be 0.0001 to 1000 Hz"},
        {{"filter", fine, "--cutoff", "1e308"}, 2, "--cutoff must be 0.0001 to 1000 Hz"},
        {{"autolines", fine, "--azimuth-diff", "720"}, 2, "--azimuth-diff must be 0 to 180"},
    };
    for (const Case& c : cases) {
        const std::string before = ReadAll(c.words[1]);
        const ProcessRun r = Cli(c.words);
        EXPECT_EQ(r.Status, c.status) << c.words[0] << ": " << r.Err;
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
        EXPECT_EQ(ReadAll(c.words[1]), before) << c.words[0];
    }
}

// A large stored number used to give "CutoffFrequency":, which no JSON reader accepts.
TEST_F(CliEndToEndIntegrity, InfoJsonIsAlwaysValid) {
    const std::string project = ProjectWith("json.Mag", [](kv::ProjectContents& c) {
        c.Survey.CutoffFrequency = 1.7976931348623157e308;
        c.Survey.BaseCorrectedOffset = std::nan("");
        c.Survey.SurveySetting = 0.1;
        c.Survey.Acquisitions.front().SampleRate = -1e-300;
    });
    const ProcessRun r = Cli({"info", project, "--json"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.Out.substr(0, 400);
    const QJsonObject survey = json.object()["Survey"].toObject();
    EXPECT_EQ(survey["CutoffFrequency"].toDouble(), 1.7976931348623157e308);
    EXPECT_TRUE(survey["BaseCorrectedOffset"].isNull());
    EXPECT_NE(r.Out.find("\"SurveySetting\": 0.1,"), std::string::npos) << r.Out.substr(0, 400);
}

// Saves killed at random moments: the project is always the old or the new one, whole, and no
// temporary file piles up beside it.
TEST_F(CliEndToEndIntegrity, KilledSavesLeaveTheProjectWholeAndNoLitter) {
    // A project of a few hundred thousand readings, so a save takes long enough to be hit.
    const std::string project = ProjectWith("killed.Mag", [](kv::ProjectContents& c) {
        kv::CMagAcq& acq = c.Survey.Acquisitions.front();
        const kv::RecordArray one = acq.Records;
        while (acq.Records.size() < 100000) acq.Records.AppendFrom(one, 0, one.size());
    });
    ASSERT_EQ(Cli({"records", project, "--disable-all"}).Status, 0);
    const std::string disabled = ReadAll(project);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Cli({"records", project, "--enable-all"}).Status, 0);
    const auto full = std::chrono::steady_clock::now() - start;
    const std::string enabled = ReadAll(project);
    ASSERT_NE(disabled, enabled);
    const std::set<std::string> names = Entries();

    std::mt19937 random(20261213);
    const long long fullUs = std::chrono::duration_cast<std::chrono::microseconds>(full).count();
    int killed = 0;
    std::string leftover;
    for (int i = 0; i < 20; ++i) {
        const bool nowEnabled = ReadAll(project) == enabled;
        std::string out, err;
        const pid_t pid =
            Start({"records", project, nowEnabled ? "--disable-all" : "--enable-all"}, out, err);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<long long>(0, fullUs)(random)));
        ::kill(pid, SIGKILL);
        killed += Finish(pid, out, err).Status == -1;
        const std::string now = ReadAll(project);
        EXPECT_TRUE(now == enabled || now == disabled) << "run " << i;
        // A kill in the instant between naming the new file and renaming it over the project
        // leaves that one name behind (no system call replaces a file by an unnamed one); it is
        // the same name every time, so it never piles up.
        std::set<std::string> extra;
        for (const std::string& entry : Entries())
            if (!names.count(entry)) extra.insert(entry);
        if (!extra.empty()) {
            EXPECT_EQ(extra.size(), 1u) << "run " << i;
            if (leftover.empty()) leftover = *extra.begin();
            EXPECT_EQ(*extra.begin(), leftover) << "run " << i;
        }
    }
    EXPECT_GT(killed, 10);  // most runs were really cut short
    // The next complete save takes any such name away.
    ASSERT_EQ(Cli({"records", project, "--enable-all"}).Status, 0);
    EXPECT_EQ(Entries(), names);
}

// Two commands started together on one project: each waits for the other, so both changes stay.
TEST_F(CliEndToEndIntegrity, TwoProcessesNeverLoseAChange) {
    const std::string project = ProjectWith("shared.Mag", [](kv::ProjectContents&) {});
    for (int i = 0; i < 20; ++i) {
        const std::string cutoff = std::to_string(0.1 + 0.01 * i);
        const std::string offset = std::to_string(100 + i);
        std::string out1, err1, out2, err2;
        const pid_t a = Start({"filter", project, "--cutoff", cutoff}, out1, err1);
        const pid_t b =
            Start({"basecorr", project, "--mode", "flt", "--offset", offset}, out2, err2);
        const ProcessRun ra = Finish(a, out1, err1);
        const ProcessRun rb = Finish(b, out2, err2);
        ASSERT_EQ(ra.Status, 0) << ra.Err;
        ASSERT_EQ(rb.Status, 0) << rb.Err;
        kv::ProjectContents contents;
        ASSERT_EQ(kv::ReadProjectFile(project, contents), "");
        EXPECT_DOUBLE_EQ(contents.Survey.CutoffFrequency, std::stod(cutoff)) << "round " << i;
        EXPECT_DOUBLE_EQ(contents.Survey.BaseCorrectedOffset, std::stod(offset)) << "round " << i;
    }
}

}  // namespace
