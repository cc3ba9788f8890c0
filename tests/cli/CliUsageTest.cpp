// The command line's own conventions, in process: --version, help for one command, and the exit
// statuses of bad usage.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/CliCommands.h"

namespace kv {
namespace {

struct UsageRun {
    int Status = -1;
    std::string Out, Err;
};

UsageRun RunWords(const Words& words) {
    std::ostringstream out, err;
    CliIo io{out, err, false, {}};
    UsageRun r;
    r.Status = RunCli(words, io);
    r.Out = out.str();
    r.Err = err.str();
    return r;
}

TEST(CliUsage, VersionHelpAndBadUsage) {
    struct Case {
        Words words;
        int status;
        const char* out;  // expected start of standard output ("" for none)
        const char* err;  // text standard error must hold ("" for nothing at all)
    };
    const Case cases[] = {
        {{"--version"}, 0, "Kelvorate " KELVORATE_TEST_VERSION "\n", ""},
        {{"export-gpx", "--help"}, 0, "usage: kelvorate-cli export-gpx PROJECT.Mag DIR\n", ""},
        {{"filter", "p.Mag", "--cutoff", "0.5", "-h"}, 0, "usage: kelvorate-cli filter ", ""},
        {{"help", "export-gpx"}, 0, "usage: kelvorate-cli export-gpx PROJECT.Mag DIR\n", ""},
        {{"help"}, 0, "usage: kelvorate-cli COMMAND", ""},
        {{"--help"}, 0, "usage: kelvorate-cli COMMAND", ""},
        {{"help", "frobnicate"}, 2, "", "unknown command \"frobnicate\""},
        {{"frobnicate", "--help"}, 2, "", "unknown command \"frobnicate\""},
        {{"filter", "p.Mag", "--cutof", "0.5"},
         2,
         "",
         "kelvorate-cli filter: unknown option --cutof"},
        {{"info", "p.Mag", "--jsn"}, 2, "", "kelvorate-cli info: unknown option --jsn"},
        {{}, 2, "", "usage: kelvorate-cli COMMAND"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& w : c.words) line += w + " ";
        const UsageRun r = RunWords(c.words);
        EXPECT_EQ(r.Status, c.status) << line << "\n" << r.Err;
        EXPECT_EQ(r.Out.rfind(c.out, 0), 0u) << line << "\n" << r.Out;
        if (*c.out == '\0') {
            EXPECT_EQ(r.Out, "") << line;
        }
        if (*c.err == '\0') {
            EXPECT_EQ(r.Err, "") << line;
        } else {
            EXPECT_NE(r.Err.find(c.err), std::string::npos) << line << "\n" << r.Err;
        }
    }
    // One command's help names only that command.
    const UsageRun one = RunWords({"help", "export-gpx"});
    EXPECT_EQ(one.Out.find("export-csv"), std::string::npos) << one.Out;
}

}  // namespace
}  // namespace kv
