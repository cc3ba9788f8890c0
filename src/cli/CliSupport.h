// What every kelvorate-cli subcommand shares: argument parsing, failures with their exit status,
// loading and saving the project, the --acq / --current options and progress on a terminal.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/SafeFile.h"

namespace kv {

class CKelvorateDoc;

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Thrown inside the command-line front end only; RunCli turns it into a message and a status.
struct CliFailure {
    int Status = kExitFailure;
    std::string Message;
};
[[noreturn]] void FailUsage(const std::string& message);
[[noreturn]] void Fail(const std::string& message);

struct OptionSpec {
    std::string Name;  // "--cutoff"
    int Values = 0;    // number of values that follow it
};

// A subcommand's words after its name: positional arguments and options with their values.
class CliArgs {
public:
    // Parses words against the option specs; bad usage throws.
    CliArgs(const std::vector<std::string>& words, const std::vector<OptionSpec>& specs);

    const std::vector<std::string>& Positional() const { return positional_; }
    bool Has(const std::string& option) const { return options_.count(option) > 0; }
    // The option's values (empty when absent).
    const std::vector<std::string>& Values(const std::string& option) const;

    double Double(const std::string& option, double fallback) const;
    int Int(const std::string& option, int fallback) const;
    std::string Text(const std::string& option, const std::string& fallback) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::vector<std::string>> options_;
};

// What a dialog field accepts, and how a message names it ("cutoff frequency", "Hz").
struct ValueRange {
    double Min = 0.0;
    double Max = 0.0;
    const char* What = "";
    const char* Unit = "";
};
template <typename Range>
ValueRange Named(const Range& r, const char* what, const char* unit) {
    return {static_cast<double>(r.Min), static_cast<double>(r.Max), what, unit};
}

// The option's value when given (bad usage outside the range), else the value the project stores
// (a failure naming the stored value when it lies outside the range: the user gave no option).
double RangedDouble(const CliArgs& args, const std::string& option, double stored,
                    const ValueRange& range);
int RangedInt(const CliArgs& args, const std::string& option, int stored, const ValueRange& range);

// Locale-independent number reading of a whole word; bad usage (naming the option) otherwise.
double ParseDouble(const std::string& word, const std::string& what);
int ParseInt(const std::string& word, const std::string& what);

// Output streams and whether progress may be drawn (standard error is a terminal); the lock on
// the project the command works on, held until the command ends.
struct CliIo {
    std::ostream& Out;
    std::ostream& Err;
    bool Progress = false;
    FileLock ProjectLock;
};

// How long a command waits for another one working on the same project (seconds; the
// environment variable KELVORATE_LOCK_WAIT may set another), and when it says that it waits.
constexpr int kDefaultLockWaitS = 120;
constexpr auto kLockNoticeAfter = std::chrono::seconds(1);

// Locks and loads a project; with createIfMissing a missing file gives an empty document. The
// lock is kept in io until the command ends, so no other command changes the project between
// this load and the save.
void LoadProject(CKelvorateDoc& doc, const std::string& path, bool createIfMissing, CliIo& io);
// Saves atomically (the previous file survives any failure); with io, under a progress line.
void SaveProject(CKelvorateDoc& doc, const std::string& path, CliIo& io);
void SaveProject(CKelvorateDoc& doc, const std::string& path);
// --acq N: makes acquisition N current (0-based).
void SelectAcquisition(CKelvorateDoc& doc, const CliArgs& args);
// Fails when the project holds no acquisition (processing has nothing to work on).
void RequireAcquisitions(const CKelvorateDoc& doc, const std::string& path);
// Creates the folder an output file goes into, when missing.
void EnsureParentFolder(const std::string& file);
// Creates an output folder, when missing.
void EnsureFolder(const std::string& folder);
// Writes a report or table (lines of text) that a command produces besides its main result,
// never over the open project; fails with the writer's error.
void WriteReportFile(const CKelvorateDoc& doc, const std::string& path,
                     const std::vector<std::string>& lines);
// Prints the document's messages to standard error; true when there were any.
bool ReportMessages(const std::vector<std::string>& messages, CliIo& io);

// A progress callback drawing "label  NN%" on standard error when it is a terminal.
class ProgressLine {
public:
    ProgressLine(CliIo& io, std::string label);
    ~ProgressLine();
    bool Update(double fraction);
    std::function<bool(double)> Callback();

private:
    CliIo& io_;
    std::string label_;
    int lastPercent_ = -1;
};

}  // namespace kv
