// The subcommands of kelvorate-cli. Each takes the words after its name and returns the exit
// status; failures are thrown as CliFailure and reported by RunCli.
#pragma once

#include <string>
#include <vector>

#include "cli/CliSupport.h"

namespace kv {

using Words = std::vector<std::string>;

int CmdSimulate(const Words& words, CliIo& io);
int CmdImport(const Words& words, CliIo& io);
int CmdBase(const Words& words, CliIo& io);
int CmdHeadingCal(const Words& words, CliIo& io);
int CmdFilter(const Words& words, CliIo& io);
int CmdBaseCorr(const Words& words, CliIo& io);
int CmdAutoLines(const Words& words, CliIo& io);
int CmdLevel(const Words& words, CliIo& io);
int CmdRecords(const Words& words, CliIo& io);
int CmdSplit(const Words& words, CliIo& io);
int CmdCombine(const Words& words, CliIo& io);
int CmdDeleteAcq(const Words& words, CliIo& io);
int CmdExportCsv(const Words& words, CliIo& io);
int CmdExportAcqCsv(const Words& words, CliIo& io);
int CmdExportGpx(const Words& words, CliIo& io);
int CmdExportXyz(const Words& words, CliIo& io);
int CmdImage(const Words& words, CliIo& io);
int CmdExportGrid(const Words& words, CliIo& io);
int CmdExportGpkg(const Words& words, CliIo& io);
int CmdRender(const Words& words, CliIo& io);
int CmdExportKml(const Words& words, CliIo& io);
int CmdInfo(const Words& words, CliIo& io);
int CmdCrossovers(const Words& words, CliIo& io);
int CmdTieLevel(const Words& words, CliIo& io);
int CmdTransform(const Words& words, CliIo& io);
int CmdGrid(const Words& words, CliIo& io);
int CmdQc(const Words& words, CliIo& io);
int CmdDeleteLines(const Words& words, CliIo& io);
int CmdCompensate(const Words& words, CliIo& io);

// Runs one command line (words after the program name). Prints errors on io.Err.
int RunCli(const Words& words, CliIo& io);
// The usage text listing every subcommand.
std::string UsageText();
// What the options every project command shares do, and the exit statuses.
std::string CommonOptionsText();
// "Kelvorate" and the version of this build.
std::string VersionText();

}  // namespace kv
