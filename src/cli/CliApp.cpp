// Dispatch of kelvorate-cli: subcommand table, usage text and the mapping of failures to exit
// statuses (1 for errors, 2 for bad usage).
#include <exception>
#include <new>

#include "cli/CliCommands.h"

namespace kv {

namespace {

struct Command {
    const char* Name;
    const char* Synopsis;
    int (*Run)(const Words&, CliIo&);
};

const Command kCommands[] = {
    {"simulate",
     "simulate DIR [--seed N] [--lines N] [--line-length M] [--line-spacing M] [--rate HZ]\n"
     "           [--date YYYY-MM-DD] [--lat DEG] [--lon DEG]",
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
    {"records", "records PROJECT.Mag --enable-all | --disable-all | --delete-disabled", CmdRecords},
    {"split", "split PROJECT.Mag --parts N [--delete-original]", CmdSplit},
    {"combine", "combine PROJECT.Mag", CmdCombine},
    {"delete-acq", "delete-acq PROJECT.Mag", CmdDeleteAcq},
    {"export-csv", "export-csv PROJECT.Mag OUT.csv", CmdExportCsv},
    {"export-acq-csv", "export-acq-csv PROJECT.Mag DIR", CmdExportAcqCsv},
    {"export-gpx", "export-gpx PROJECT.Mag DIR", CmdExportGpx},
    {"export-xyz", "export-xyz PROJECT.Mag OUT.xyz [--spacing M]", CmdExportXyz},
    {"image",
     "image PROJECT.Mag [--plot 4|8|9|10] [--resolution 64|128|256|512] [--power 1..10]\n"
     "           [--resample M] [--levels MIN MAX] [--reverse-colors] [--default-colors]",
     CmdImage},
    {"export-grid", "export-grid PROJECT.Mag OUT.grd|OUT.csv|OUT.tif [--plot 4|8|9|10]",
     CmdExportGrid},
    {"export-gpkg", "export-gpkg PROJECT.Mag OUT.gpkg", CmdExportGpkg},
    {"render",
     "render PROJECT.Mag OUT.png|OUT.jpg|OUT.bmp [--plot 0..10] [--size WxH] [--page N] [--hide]",
     CmdRender},
    {"export-kml", "export-kml PROJECT.Mag OUT.kml [--plot 4|8|9|10] [--size WxH]", CmdExportKml},
    {"info", "info PROJECT.Mag [--json]", CmdInfo},
};

}  // namespace

std::string UsageText() {
    std::string text = "usage: kelvorate-cli COMMAND ARGS...\n\ncommands:\n";
    for (const Command& c : kCommands) text += std::string("  kelvorate-cli ") + c.Synopsis + "\n";
    text +=
        "\nThe processing commands (filter, basecorr, autolines, level, records) take\n"
        "  --acq N     make acquisition N (0-based) current first\n"
        "  --current   work on the current acquisition only (default: all acquisitions)\n"
        "and every command that opens a project takes --acq N. Options left out take the values\n"
        "the program's dialogs open with. Errors exit with status 1, bad usage with status 2.\n"
        "A command waits for another one working on the same project (up to 120 s, or the\n"
        "seconds in KELVORATE_LOCK_WAIT) and never overwrites its change.\n";
    return text;
}

int RunCli(const Words& words, CliIo& io) {
    if (words.empty()) {
        io.Err << UsageText();
        return kExitUsage;
    }
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        io.Out << UsageText();
        return kExitOk;
    }
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (words[0] == c.Name) command = &c;
    if (!command) {
        io.Err << "kelvorate-cli: unknown command \"" << words[0] << "\"\n\n" << UsageText();
        return kExitUsage;
    }
    const Words rest(words.begin() + 1, words.end());
    try {
        return command->Run(rest, io);
    } catch (const CliFailure& failure) {
        io.Err << "kelvorate-cli " << command->Name << ": " << failure.Message << "\n";
        if (failure.Status == kExitUsage)
            io.Err << "usage: kelvorate-cli " << command->Synopsis << "\n";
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
