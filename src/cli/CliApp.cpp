// Dispatch of kelvorate-cli: subcommand table, usage text, --version and --help, and the
// mapping of failures to exit statuses (1 for errors, 2 for bad usage).
#include <algorithm>
#include <exception>
#include <new>

#include "cli/CliCommands.h"

namespace kv {

namespace {

// One subcommand: the word that selects it, the synopsis printed after "kelvorate-cli ", and the
// function that runs it on the words after the name.
struct Command {
    const char* Name;
    const char* Synopsis;
    int (*Run)(const Words&, CliIo&);
};

// UsageText lists the commands in this order. A synopsis that runs over several lines carries its
// own newlines and indentation.
const Command kCommands[] = {
    {"simulate",
     "simulate DIR [--seed N] [--lines N] [--line-length M] [--line-spacing M] [--rate HZ]\n"
     "           [--date YYYY-MM-DD] [--lat DEG] [--lon DEG] [--line-offsets [--line-drift "
     "NT_PER_KM]]",
     CmdSimulate},
    {"import", "import PROJECT.Mag LOG.csv...        (creates the project when missing)",
     CmdImport},
    {"base", "base PROJECT.Mag FILE... [--use-backup]", CmdBase},
    {"heading-cal", "heading-cal PROJECT.Mag LOG.csv", CmdHeadingCal},
    {"filter", "filter PROJECT.Mag [--cutoff HZ | --no-filter] [--background on|off]", CmdFilter},
    {"basecorr", "basecorr PROJECT.Mag --mode none|raw|flt [--offset NT]", CmdBaseCorr},
    {"autolines",
     "autolines PROJECT.Mag [--method azimuth|space|both] [--azimuth-diff DEG]\n"
     "           [--min-space M] [--min-length M]",
     CmdAutoLines},
    {"level", "level PROJECT.Mag [--source raw|flt|base] [--auto [--remove-median]]", CmdLevel},
    {"crossovers", "crossovers PROJECT.Mag OUT.csv [--source raw|flt|base] [--tracks TRACKS.csv]",
     CmdCrossovers},
    {"tielevel", "tielevel PROJECT.Mag [--mode c|d|t] [--source raw|flt|base] [--json]",
     CmdTieLevel},
    {"delete-lines", "delete-lines PROJECT.Mag --acq N | --all", CmdDeleteLines},
    {"qc",
     "qc PROJECT.Mag [--json] [--csv OUT.csv] [--disable [--current]] [--threshold-4th NT]\n"
     "           [--threshold-diurnal-15s NT] [--threshold-diurnal-60s NT] [--threshold-spacing "
     "PCT]\n"
     "           [--threshold-height M] [--height-length M] [--speed-min MPS] [--speed-max MPS]",
     CmdQc},
    {"records", "records PROJECT.Mag --enable-all | --disable-all | --delete-disabled", CmdRecords},
    {"split", "split PROJECT.Mag --parts N [--delete-original] | --gap MINUTES [--current]",
     CmdSplit},
    {"combine", "combine PROJECT.Mag", CmdCombine},
    {"delete-acq", "delete-acq PROJECT.Mag", CmdDeleteAcq},
    {"export-csv", "export-csv PROJECT.Mag OUT.csv", CmdExportCsv},
    {"export-acq-csv", "export-acq-csv PROJECT.Mag DIR", CmdExportAcqCsv},
    {"export-gpx", "export-gpx PROJECT.Mag DIR", CmdExportGpx},
    {"export-xyz", "export-xyz PROJECT.Mag OUT.xyz [--spacing M]", CmdExportXyz},
    {"image",
     "image PROJECT.Mag [--plot 4|8|9|10] [--resolution 64|128|256|512] [--power 1..10]\n"
     "           [--resample M] [--levels MIN MAX] [--reverse-colors] [--default-colors]\n"
     "           [--upward M] [--downward M] [--method idw|mincurv] [--tension 0..1]",
     CmdImage},
    {"export-grid", "export-grid PROJECT.Mag OUT.grd|OUT.csv|OUT.tif [--plot 4|8|9|10]",
     CmdExportGrid},
    {"export-gpkg", "export-gpkg PROJECT.Mag OUT.gpkg", CmdExportGpkg},
    {"render",
     "render PROJECT.Mag OUT.png|OUT.jpg|OUT.bmp [--plot 0..10] [--size WxH] [--page N] [--hide]\n"
     "           [--fourth-difference]",
     CmdRender},
    {"export-kml", "export-kml PROJECT.Mag OUT.kml [--plot 4|8|9|10] [--size WxH]", CmdExportKml},
    {"info", "info PROJECT.Mag [--json]", CmdInfo},
    {"grid",
     "grid PROJECT.Mag OUT.tif|OUT.grd|OUT.csv [--method idw|mincurv] [--tension T] [--cell M]\n"
     "           [--plot 4|8|9|10]",
     CmdGrid},
    {"transform",
     "transform IN.tif|PROJECT.Mag OUT.tif [--plot 4|8|9|10] --op upward --height M |\n"
     "           vd [--order N] | dx | dy |\n"
     "           rtp [--inclination DEG --declination DEG] [--date YYYY-MM-DD] | tga | tilt |\n"
     "           microlevel [--direction DEG] [--cutoff M] [--along M]",
     CmdTransform},
    {"compensate",
     "compensate PROJECT.Mag [--terms 3|9|16|18] [--band LO,HI] [--lambda X|auto] [--fit-only]\n"
     "           [--current] [--json]",
     CmdCompensate},
};

// This is a linear, exact and case-sensitive match. If a name appeared twice the first entry would
// win, and an unknown name gives null.
const Command* FindCommand(const std::string& name) {
    for (const Command& c : kCommands)
        if (name == c.Name) return &c;
    return nullptr;
}

// Help words count both as the first word and anywhere among a command's arguments.
bool IsHelpWord(const std::string& word) {
    return word == "--help" || word == "-h";
}

std::string CommandUsage(const Command& c) {
    return std::string("usage: kelvorate-cli ") + c.Synopsis + "\n";
}

int CommandHelp(const Command& c, CliIo& io) {
    io.Out << CommandUsage(c) << "\n" << CommonOptionsText();
    return kExitOk;
}

// An unknown name prints the whole usage on the error stream and returns the bad-usage status.
int UnknownCommand(const std::string& name, CliIo& io) {
    io.Err << "kelvorate-cli: unknown command \"" << name << "\"\n\n" << UsageText();
    return kExitUsage;
}

// "help" alone lists every command; "help COMMAND" gives that command's usage.
int Help(const Words& words, CliIo& io) {
    // This branch also serves "--help" or "-h" as the first word, which RunCli passes in as an
    // empty list.
    if (words.size() < 2) {
        io.Out << UsageText();
        return kExitOk;
    }
    const Command* command = FindCommand(words[1]);
    // Words after the second are ignored. "help help" reaches UnknownCommand, because "help" is
    // not in the table.
    return command ? CommandHelp(*command, io) : UnknownCommand(words[1], io);
}

}  // namespace

std::string VersionText() {
    // The version text comes from the KELVORATE_VERSION macro, which the build has to define.
    return std::string("Kelvorate ") + KELVORATE_VERSION;
}

std::string CommonOptionsText() {
    return "The processing commands (filter, basecorr, autolines, level, records) take\n"
           "  --acq N     make acquisition N (0-based) current first\n"
           "  --current   work on the current acquisition only (default: all acquisitions)\n"
           "and every command that opens a project takes --acq N. Options left out take the "
           "values\n"
           "the program's dialogs open with. Errors exit with status 1, bad usage with status 2.\n"
           "A command waits for another one working on the same project (up to 120 s, or the\n"
           "seconds in KELVORATE_LOCK_WAIT) and never overwrites its change.\n";
}

std::string UsageText() {
    std::string text =
        "usage: kelvorate-cli COMMAND ARGS...\n"
        "       kelvorate-cli help COMMAND | COMMAND --help | --version\n\n"
        "commands:\n";
    for (const Command& c : kCommands) text += std::string("  kelvorate-cli ") + c.Synopsis + "\n";
    return text + "\n" + CommonOptionsText();
}

int RunCli(const Words& words, CliIo& io) {
    // A bare invocation is bad usage: the usage goes to the error stream and the status is
    // kExitUsage.
    if (words.empty()) {
        io.Err << UsageText();
        return kExitUsage;
    }
    // --version and the help words are only special as the first word. In "info a.Mag --version",
    // the info command receives "--version" as an argument.
    if (words[0] == "--version") {
        io.Out << VersionText() << "\n";
        return kExitOk;
    }
    // Any words after a leading help word are ignored and the full list is printed.
    if (IsHelpWord(words[0])) return Help({}, io);
    if (words[0] == "help") return Help(words, io);
    const Command* command = FindCommand(words[0]);
    if (!command) return UnknownCommand(words[0], io);
    const Words rest(words.begin() + 1, words.end());
    // A help word anywhere after the command wins, so "import a.Mag --help" prints import's usage
    // without running it, even if the other arguments are wrong.
    if (std::any_of(rest.begin(), rest.end(), IsHelpWord)) return CommandHelp(*command, io);
    // Commands fail by throwing. CliFailure carries its own exit status. bad_alloc is caught
    // before std::exception because it derives from it, and only then is "out of memory" printed.
    try {
        return command->Run(rest, io);
    } catch (const CliFailure& failure) {
        io.Err << "kelvorate-cli " << command->Name << ": " << failure.Message << "\n";
        // Only usage failures reprint the command's synopsis. Any other CliFailure status is
        // returned unchanged as the exit code.
        if (failure.Status == kExitUsage) io.Err << CommandUsage(*command);
        return failure.Status;
    } catch (const std::bad_alloc&) {
        io.Err << "kelvorate-cli " << command->Name << ": out of memory\n";
        return kExitFailure;
    } catch (const std::exception& e) {
        io.Err << "kelvorate-cli " << command->Name << ": " << e.what() << "\n";
        return kExitFailure;
    }
}

}  // namespace kv
