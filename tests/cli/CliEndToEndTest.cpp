// End-to-end runs of the built kelvorate-cli on a small simulated survey: the whole road from
// import to the products, checked the way a user would check them, plus the failures a script
// must be able to rely on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "document/KelvorateDoc.h"

namespace {

namespace fs = std::filesystem;

#ifndef KELVORATE_CLI
// When the build does not define a path, the name is resolved through the shell's PATH, because
// Cli runs it with popen.
#define KELVORATE_CLI "kelvorate-cli"
#endif

constexpr double kAzimuthToleranceDeg = 2.0;  // geodesic vs plane azimuth and end trimming

// Status stays at -1 when popen fails or the process does not exit normally.
struct CliRun {
    int Status = -1;
    std::string Out, Err;
};

// Wraps a word in single quotes for the shell, with each embedded quote written as '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s'.
std::string Quote(const std::string& word) {
    std::string q(1, '\'');
    for (char c : word) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    q += '\'';
    return q;
}

// A shell command of a tool and one quoted file, output discarded; true when it succeeds.
bool ToolAccepts(const char* tool, const fs::path& file) {
    // The tool string goes in unquoted, so it can carry its own options, such as "xmllint
    // --noout".
    std::string command = tool;
    command += ' ';
    command += Quote(file.string());
    command += " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Asks the shell's command -v whether the tool can be found; the result decides whether a check
// uses the outside tool or is skipped.
bool HasTool(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// One simulated survey is processed once for the whole suite; tests read the info snapshots taken
// along the way, and any test that changes a project works on a copy of survey.Mag.
class CliEndToEnd : public ::testing::Test {
protected:
    static inline fs::path dir_;
    // JSON from info --json, taken after each stage of SetUpTestSuite; surveyOnlyBefore_ comes
    // from the second project, after autolines and before level --auto.
    static inline QJsonObject manifest_, imported_, based_, filtered_, lined_, surveyOnly_,
        surveyOnlyBefore_;
    // A QCoreApplication exists for as long as the suite runs, so Qt classes such as QImageReader
    // can be used in the tests.
    static inline std::unique_ptr<QCoreApplication> app_;

    // Runs the built CLI through the shell: standard output arrives through the pipe, and standard
    // error goes to stderr.txt in the suite folder and is read back once the process has ended.
    static CliRun Cli(const std::vector<std::string>& words) {
        std::string command = Quote(KELVORATE_CLI);
        for (const std::string& w : words) {
            command += ' ';
            command += Quote(w);
        }
        // Every run writes over the same stderr.txt, so runs must follow one another, and the file
        // itself stays in the folder.
        const fs::path errPath = dir_ / "stderr.txt";
        command += " 2>";
        command += Quote(errPath.string());
        CliRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return run;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.Out.append(buf, n);
        const int raw = ::pclose(pipe);
        // A process ended by a signal gets status -1, so it never passes as success.
        run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.Err = ReadAll(errPath);
        return run;
    }

    // Runs a command that must succeed.
    static void Ok(const std::vector<std::string>& words) {
        const CliRun r = Cli(words);
        ASSERT_EQ(r.Status, 0) << words[0] << ": " << r.Err;
    }

    // If the output is not JSON, the result is an empty object and the lookups that follow give
    // defaults.
    static QJsonObject Info(const std::string& project) {
        const CliRun r = Cli({"info", project, "--json"});
        EXPECT_EQ(r.Status, 0) << r.Err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).object();
    }

    static std::string P(const std::string& name) { return (dir_ / name).string(); }

    static void SetUpTestSuite() {
        // argc and argv are static because QCoreApplication keeps referring to them for as long as
        // it exists.
        static int argc = 1;
        static char name[] = "test_cli";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
        // One folder per process, so two suites running at once do not clear each other's files.
        dir_ = fs::temp_directory_path() / ("kv_cli_e2e_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The order is the processing chain: simulate, import, base, background filter, base
        // correction, automatic lines, then levelling from the base.
        Ok({"simulate", P("sim"), "--lines", "4", "--line-length", "120", "--seed", "4"});
        manifest_ = QJsonDocument::fromJson(
                        QByteArray::fromStdString(ReadAll(dir_ / "sim/simulation.json")))
                        .object();
        const std::string project = P("survey.Mag");
        Ok({"import", project, P("sim/Flight1.csv"), P("sim/Flight2.csv"), P("sim/Flight3.csv")});
        imported_ = Info(project);
        Ok({"base", project, P("sim/Base_T314.txt")});
        based_ = Info(project);
        Ok({"filter", project, "--background", "on"});
        filtered_ = Info(project);
        Ok({"basecorr", project, "--mode", "flt"});
        Ok({"autolines", project});
        Ok({"level", project, "--source", "base"});
        lined_ = Info(project);

        // The survey lines alone (no tie lines) for the levelling check.
        const std::string lines = P("lines.Mag");
        // A second project with only Flight1 and Flight2, without Flight3.
        Ok({"import", lines, P("sim/Flight1.csv"), P("sim/Flight2.csv")});
        Ok({"filter", lines, "--background", "on"});
        Ok({"autolines", lines});
        surveyOnlyBefore_ = Info(lines);
        Ok({"level", lines, "--auto"});
        surveyOnly_ = Info(lines);
    }

    // The files are removed before the application object is released.
    static void TearDownTestSuite() {
        fs::remove_all(dir_);
        app_.reset();
    }

    static QJsonArray Acqs(const QJsonObject& info) { return info["Acquisitions"].toArray(); }
};

TEST_F(CliEndToEnd, ImportFindsTheLayoutsAndRecordCounts) {
    const QJsonArray acqs = Acqs(imported_);
    const QJsonArray flights = manifest_["Flights"].toArray();
    ASSERT_EQ(acqs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject acq = acqs[i].toObject();
        const QJsonObject flight = flights[i].toObject();
        EXPECT_EQ(acq["Name"].toString(), QString("Flight%1").arg(i + 1));
        EXPECT_EQ(acq["CsvFormat"].toInt(), flight["CsvFormat"].toInt());
        EXPECT_EQ(acq["Records"].toInt(), flight["Rows"].toInt());
        // Disabled records are counted as all records minus the enabled ones.
        EXPECT_EQ(acq["Records"].toInt() - acq["EnabledRecords"].toInt(),
                  flight["DisabledRows"].toInt());
        EXPECT_DOUBLE_EQ(acq["SampleRate"].toDouble(), 10.0);
        EXPECT_FALSE(acq["FirstTime"].toString().isEmpty());
    }
}

TEST_F(CliEndToEnd, BaseValuesAreAttachedFromEveryKindOfBaseFile) {
    for (const QJsonValue& acq : Acqs(based_)) {
        EXPECT_TRUE(acq.toObject()["HasBase"].toBool());
        EXPECT_EQ(acq.toObject()["BaseMode"].toInt(), 1);
    }
    for (const char* file : {"sim/Base_T209.stn", "sim/Base_Bexora.csv"}) {
        const std::string copy = P("kind.Mag");
        // Each base file starts again from a fresh copy of the processed project.
        fs::copy_file(P("survey.Mag"), copy, fs::copy_options::overwrite_existing);
        Ok({"base", copy, P(file), "--use-backup"});
        for (const QJsonValue& acq : Acqs(Info(copy)))
            EXPECT_TRUE(acq.toObject()["HasBase"].toBool()) << file;
    }
}

TEST_F(CliEndToEnd, RemovingTheBackgroundBringsTheFieldNearZero) {
    EXPECT_FALSE(based_["Survey"].toObject()["BackgroundRemoved"].toBool());
    EXPECT_TRUE(filtered_["Survey"].toObject()["BackgroundRemoved"].toBool());
    for (int i = 0; i < 3; ++i) {
        const double before = Acqs(based_)[i].toObject()["MeanMag"].toDouble();
        const double after = Acqs(filtered_)[i].toObject()["MeanMag"].toDouble();
        EXPECT_GT(before, 40000.0);
        // Left: the targets' anomaly, the diurnal variation and the heading error, tens of nT.
        EXPECT_LT(std::fabs(after), 60.0);
    }
}

TEST_F(CliEndToEnd, AutomaticLinesFindTheFlownLines) {
    const QJsonArray lines = lined_["Lines"].toArray();
    const QJsonArray flights = manifest_["Flights"].toArray();
    int flown = 0;
    for (const QJsonValue& f : flights)
        for (const QJsonValue& leg : f.toObject()["Legs"].toArray())
            flown += leg.toObject()["Kind"].toString() != "turn";
    // Every leg that is not a turn has to give exactly one automatic line.
    EXPECT_EQ(lines.size(), flown);
    for (const QJsonValue& v : lines) {
        const QJsonObject line = v.toObject();
        const int acq = line["AcqIndex"].toInt();
        ASSERT_GE(acq, 0);
        ASSERT_LT(acq, flights.size());
        double best = 360.0, length = 0.0;
        for (const QJsonValue& leg : flights[acq].toObject()["Legs"].toArray()) {
            if (leg.toObject()["Kind"].toString() == "turn") continue;
            // Adding 540 and taking the result modulo 360, then subtracting 180, wraps the
            // difference into [-180, 180): azimuths of 359 and 1 give fabs(fmod(898, 360) - 180) =
            // 2.
            double d = std::fabs(
                std::fmod(line["Azimuth"].toDouble() - leg.toObject()["Azimuth"].toDouble() + 540.0,
                          360.0) -
                180.0);
            // The leg nearest in azimuth gives the length that the line is checked against.
            if (d < best) {
                best = d;
                length = leg.toObject()["Length"].toDouble();
            }
        }
        EXPECT_LT(best, kAzimuthToleranceDeg) << line["Name"].toString().toStdString();
        EXPECT_NEAR(line["Length"].toDouble(), length, 5.0);
    }
}

// Mean absolute difference of neighbouring lines' medians, optionally levelled.
double NeighbourDisagreement(const QJsonObject& info, bool levelled) {
    // Walks the lines in their listed order, so 'neighbouring' means adjacent in that list:
    // medians 10, 14 and 11 give (4 + 3) / 2 = 3.5; with fewer than two lines the result is 0.
    const QJsonArray lines = info["Lines"].toArray();
    double sum = 0.0;
    for (int i = 1; i < lines.size(); ++i) {
        const QJsonObject a = lines[i - 1].toObject(), b = lines[i].toObject();
        const double ma =
            a["MedianMag"].toDouble() + (levelled ? a["LevelCorrection"].toDouble() : 0);
        const double mb =
            b["MedianMag"].toDouble() + (levelled ? b["LevelCorrection"].toDouble() : 0);
        sum += std::fabs(ma - mb);
    }
    return lines.size() > 1 ? sum / (lines.size() - 1) : 0.0;
}

TEST_F(CliEndToEnd, LevellingMakesNeighbouringLinesAgreeBetter) {
    ASSERT_EQ(surveyOnly_["Lines"].toArray().size(), 4);
    // Only the four lines of the second project are used, so Flight3's lines play no part in the
    // comparison.
    const double before = NeighbourDisagreement(surveyOnly_, false);
    const double after = NeighbourDisagreement(surveyOnly_, true);
    EXPECT_LT(after, before);
    // Running the automatic levelling again reproduces what the line generation computed.
    EXPECT_NEAR(NeighbourDisagreement(surveyOnlyBefore_, true), after, 1e-3);
}

// Writes every export and render format, then checks each file with an outside tool when one is
// installed and with Qt otherwise.
TEST_F(CliEndToEnd, EveryProductExistsAndIsReadableByAnIndependentTool) {
    const std::string project = P("survey.Mag");
    Ok({"export-csv", project, P("out/series.csv")});
    Ok({"export-acq-csv", project, P("out/acq")});
    Ok({"export-gpx", project, P("out/gpx")});
    Ok({"export-xyz", project, P("out/lines.xyz")});
    Ok({"export-grid", project, P("out/field.grd")});
    Ok({"export-grid", project, P("out/gradient.csv"), "--plot", "8"});
    Ok({"export-grid", project, P("out/field.tif")});
    Ok({"export-gpkg", project, P("out/survey.gpkg")});
    Ok({"export-kml", project, P("out/field.kml"), "--size", "640x480"});
    for (int plot = 0; plot <= 10; ++plot)
        Ok({"render", project, P("out/plot" + std::to_string(plot) + ".png"), "--plot",
            std::to_string(plot), "--size", "400x300"});
    Ok({"render", project, P("out/map.jpg"), "--plot", "0", "--size", "320x200"});
    Ok({"render", project, P("out/map.bmp"), "--plot", "2", "--size", "320x200"});

    const std::string series = ReadAll(dir_ / "out/series.csv");
    ASSERT_FALSE(series.empty());
    // The series CSV has to start with the Counter column, use CRLF line endings and hold more
    // than 1000 lines.
    EXPECT_EQ(series.compare(0, 8, "Counter,"), 0);
    EXPECT_NE(series.find("\r\n"), std::string::npos);
    EXPECT_GT(std::count(series.begin(), series.end(), '\n'), 1000);
    for (const char* f : {"out/acq/Flight1.csv", "out/acq/Flight2.csv", "out/acq/Flight3.csv"})
        EXPECT_GT(fs::file_size(dir_ / f), 1000u) << f;
    EXPECT_GT(fs::file_size(dir_ / "out/lines.xyz"), 100u);
    EXPECT_GT(fs::file_size(dir_ / "out/gradient.csv"), 100u);

    // XML: the GPX files and the KML are well-formed, and the GPX files are valid GPX 1.1.
    std::vector<fs::path> xml = {dir_ / "out/field.kml"};
    for (const auto& e : fs::directory_iterator(dir_ / "out/gpx")) xml.push_back(e.path());
    // One KML file plus three files from the GPX folder.
    EXPECT_EQ(xml.size(), 4u);
    // KELVORATE_TEST_DATA has to be a string literal set by the build, because it is joined to the
    // path at compile time.
    const std::string gpxSchema =
        "xmllint --noout --schema " + Quote(KELVORATE_TEST_DATA "/gpx/gpx-1.1.xsd");
    for (const fs::path& f : xml) {
        if (HasTool("xmllint")) {
            EXPECT_TRUE(ToolAccepts("xmllint --noout", f)) << f;
            if (f.extension() == ".gpx") {
                EXPECT_TRUE(ToolAccepts(gpxSchema.c_str(), f)) << f;
            }
        } else {
            // Without xmllint only well-formedness is checked; the GPX schema check is skipped.
            QXmlStreamReader reader(QByteArray::fromStdString(ReadAll(f)));
            while (!reader.atEnd()) reader.readNext();
            EXPECT_FALSE(reader.hasError()) << f;
        }
    }
    // The grid opens in GDAL.
    if (HasTool("gdalinfo")) {
        EXPECT_TRUE(ToolAccepts("gdalinfo", dir_ / "out/field.grd"));
        EXPECT_TRUE(ToolAccepts("gdalinfo", dir_ / "out/field.tif"));
        EXPECT_TRUE(ToolAccepts("ogrinfo -so -al", dir_ / "out/survey.gpkg"));
    }
    EXPECT_TRUE(fs::exists(dir_ / "out/field.prj"));
    // The pictures decode with the requested sizes.
    for (int plot = 0; plot <= 10; ++plot) {
        QImageReader reader(QString::fromStdString(P("out/plot" + std::to_string(plot) + ".png")));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << plot << ": " << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(400, 300));
    }
    // field.png is not named by any command above, so it has to be written by one of the exports.
    for (const char* f : {"out/map.jpg", "out/map.bmp", "out/field.png"}) {
        QImageReader reader(QString::fromStdString(P(f)));
        EXPECT_FALSE(reader.read().isNull()) << f << ": " << reader.errorString().toStdString();
    }
}

TEST_F(CliEndToEnd, FailuresGiveAClearMessageAndStatus) {
    {
        // A file that is not a project, a CSV with unfamiliar headers, and a project cut to half
        // its bytes.
        std::ofstream(P("garbage.Mag"), std::ios::binary) << "this is not a project file\x01\x02";
        std::ofstream(P("wrong.csv")) << "Time,Field,Lat\n1,2,3\n";
        const std::string whole = ReadAll(dir_ / "survey.Mag");
        std::ofstream(P("truncated.Mag"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    }
    struct Case {
        std::vector<std::string> words;
        int status;
        const char* message;
    };
    const std::string project = P("survey.Mag");
    // In this table, status 2 is for words that are refused before any file is read, and status 1
    // is for faults found in the project or input files, such as --acq 7 on a project with three
    // acquisitions.
    const Case cases[] = {
        {{}, 2, "usage"},
        {{"frobnicate", project}, 2, "unknown command"},
        {{"filter", project, "--cutof", "0.5"}, 2, "unknown option --cutof"},
        {{"filter", project, "--cutoff", "fast"}, 2, "--cutoff expects a number"},
        {{"filter", project, "--cutoff", "0.5", "--no-filter"}, 2, "exclude"},
        {{"basecorr", project, "--mode", "sideways"}, 2, "--mode expects none|raw|flt"},
        {{"records", project}, 2, "one of"},
        {{"simulate", P("sim2"), "--seed", "-3"}, 2, "--seed expects"},
        {{"simulate", P("sim2"), "--date", "2025-02-30"}, 2, "not a calendar date"},
        {{"simulate", P("sim2"), "--lines", "1"}, 2, "--lines must be"},
        {{"render", project, P("x.gif")}, 2, ".png, .jpg or .bmp"},
        {{"info", P("missing.Mag")}, 1, "does not exist"},
        {{"info", P("garbage.Mag")}, 1, "cannot read project"},
        {{"info", P("truncated.Mag")}, 1, "cannot read project"},
        {{"import", P("new.Mag"), P("no-such-log.csv")}, 1, "Cannot open file:"},
        {{"import", P("new.Mag"), P("wrong.csv")}, 1, "Wrong CSV Format"},
        {{"base", project, P("wrong.csv")}, 1, "Not valid Bexora or Ferrostand base data!"},
        {{"filter", project, "--acq", "7"}, 1, "--acq 7"},
        {{"export-gpkg", project, P("sim")}, 1, "(not a regular file)"},  // a folder is in the way
    };
    for (const Case& c : cases) {
        std::string line;
        // The command is rebuilt as one line only for the failure message.
        for (const std::string& w : c.words) line += w + " ";
        const CliRun r = Cli(c.words);
        EXPECT_EQ(r.Status, c.status) << line << "\n" << r.Err;
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << line << "\n" << r.Err;
    }
    EXPECT_FALSE(fs::exists(P("new.Mag"))) << "a failed import must not leave a project behind";
}

TEST_F(CliEndToEnd, TheProjectIsNeverLeftHalfWritten) {
    const std::string project = P("guard.Mag");
    fs::copy_file(P("survey.Mag"), project, fs::copy_options::overwrite_existing);
    const std::string before = ReadAll(project);
    std::set<std::string> namesBefore;
    // stderr.txt from earlier runs is already in the folder, so the two listings compare what the
    // commands below leave behind.
    for (const auto& e : fs::directory_iterator(dir_)) namesBefore.insert(e.path().filename());
    // Failures before and during the command leave the file exactly as it was.
    EXPECT_NE(Cli({"filter", project, "--background", "maybe"}).Status, 0);
    EXPECT_NE(Cli({"autolines", project, "--acq", "-1"}).Status, 0);
    // wrong.csv exists only if the failure test ran before this one; either way the base command
    // fails.
    EXPECT_NE(Cli({"base", project, P("wrong.csv")}).Status, 0);
    EXPECT_EQ(ReadAll(project), before);
    // A successful command rewrites the whole file, which opens again; nothing is left beside it.
    Ok({"records", project, "--disable-all", "--current"});
    EXPECT_EQ(Cli({"info", project}).Status, 0);
    std::set<std::string> namesAfter;
    for (const auto& e : fs::directory_iterator(dir_)) namesAfter.insert(e.path().filename());
    // Equal names mean that no temporary or backup file remains beside the project.
    EXPECT_EQ(namesAfter, namesBefore);
}

}  // namespace

namespace {

TEST_F(CliEndToEnd, ImageSettingsSurviveLaterCommands) {
    const std::string project = P("image.Mag");
    fs::copy_file(P("survey.Mag"), project, fs::copy_options::overwrite_existing);
    // The image settings are saved, then another command saves the project again, and image has to
    // report them unchanged.
    Ok({"image", project, "--plot", "8", "--resolution", "128", "--power", "3", "--levels", "-20",
        "40"});
    Ok({"level", project, "--source", "flt"});  // any command that saves the project
    const CliRun r = Cli({"image", project, "--plot", "8"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("128 x 128 nodes, power 3"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("from -20 to 40"), std::string::npos) << r.Out;
    // This resolution is refused with status 2.
    const CliRun bad = Cli({"image", project, "--resolution", "100"});
    EXPECT_EQ(bad.Status, 2);
}

}  // namespace

namespace {

// Adds up one integer field over all acquisitions in an info report.
int TotalRecords(const QJsonObject& info, const char* member) {
    int total = 0;
    for (const QJsonValue& acq : info["Acquisitions"].toArray())
        total += acq.toObject()[member].toInt();
    return total;
}

TEST_F(CliEndToEnd, ReshapingAndRecordCommandsChangeWhatTheySay) {
    const std::string project = P("reshape.Mag");
    fs::copy_file(P("survey.Mag"), project, fs::copy_options::overwrite_existing);
    const QJsonObject start = Info(project);
    const int records = TotalRecords(start, "Records");

    Ok({"split", project, "--acq", "0", "--parts", "3"});
    QJsonObject info = Info(project);
    // Three acquisitions plus three parts of the first make six, and the first part, Flight1_1,
    // follows right after the original at index 1.
    EXPECT_EQ(info["Acquisitions"].toArray().size(), 6);
    EXPECT_EQ(info["Acquisitions"].toArray()[1].toObject()["Name"].toString(), "Flight1_1");

    Ok({"combine", project});
    info = Info(project);
    ASSERT_EQ(info["Acquisitions"].toArray().size(), 1);
    // The original stays beside its three parts, whose two inner split points belong to both
    // neighbouring parts.
    const int first = start["Acquisitions"].toArray()[0].toObject()["Records"].toInt();
    // For example, with 3000 records in all and 1000 in Flight1, the parts hold 1002 and the
    // combined total is 4002.
    EXPECT_EQ(TotalRecords(info, "Records"), records + first + 2);
    EXPECT_TRUE(info["Lines"].toArray().isEmpty());

    // The combined flights come apart again at the pauses between them, as the desktop's
    // "Split Acquisition By Time Gap..." cuts them.
    const std::string gaps = P("gaps.Mag");
    fs::copy_file(project, gaps, fs::copy_options::overwrite_existing);
    // A gap of 0 is refused, and so is --gap together with --parts.
    EXPECT_EQ(Cli({"split", gaps, "--gap", "0"}).Status, 2);
    EXPECT_EQ(Cli({"split", gaps, "--gap", "5", "--parts", "2"}).Status, 2);
    Ok({"split", gaps, "--gap", "1", "--current"});
    // The desktop document opens the combined project and cuts it at the same gap, and its
    // acquisition count has to match what the CLI produced in gaps.Mag.
    kv::CKelvorateDoc desktop;
    ASSERT_EQ(desktop.Open(project), "");
    EXPECT_TRUE(desktop.SplitAtTimeGaps(1, false).empty());
    const QJsonArray parts = Info(gaps)["Acquisitions"].toArray();
    ASSERT_EQ(parts.size(), static_cast<qsizetype>(desktop.Survey.Acquisitions.size()));
    EXPECT_GE(parts.size(), start["Acquisitions"].toArray().size()) << "the flights come apart";
    EXPECT_EQ(parts[0].toObject()["Name"].toString(), "Flight1_1");
    // Cutting at the gaps repeats no record, unlike --parts.
    EXPECT_EQ(TotalRecords(Info(gaps), "Records"), TotalRecords(info, "Records"));

    Ok({"records", project, "--disable-all"});
    EXPECT_EQ(TotalRecords(Info(project), "EnabledRecords"), 0);
    Ok({"records", project, "--enable-all", "--current"});
    // After --enable-all with --current, every record in the project has to be enabled.
    EXPECT_EQ(TotalRecords(Info(project), "EnabledRecords"),
              TotalRecords(Info(project), "Records"));

    Ok({"heading-cal", project, P("sim/Flight3.csv")});
    // The heading-calibration record count has to match the simulator's row count for the third
    // flight.
    EXPECT_EQ(Info(project)["Survey"].toObject()["HeadingCalRecords"].toInt(),
              manifest_["Flights"].toArray()[2].toObject()["Rows"].toInt());

    // Deleting the last acquisition leaves an empty project that still opens.
    Ok({"delete-acq", project});
    info = Info(project);
    EXPECT_TRUE(info["Acquisitions"].toArray().isEmpty());
    // Automatic lines fail with status 1 on a project that has no acquisitions.
    EXPECT_EQ(Cli({"autolines", project}).Status, 1);
}

}  // namespace

// Every profile page and both Hide states can be drawn without the desktop.
TEST_F(CliEndToEnd, RenderDrawsChosenProfilePagesAndHidesDisabledReadings) {
    const std::string project = P("render.Mag");
    fs::copy_file(P("survey.Mag"), project, fs::copy_options::overwrite_existing);
    const int lines = Info(project)["Lines"].toArray().size();
    // More than four lines means at least two pages of profiles.
    ASSERT_GT(lines, 4);  // more than one page of four lines
    Ok({"render", project, P("out/page1.png"), "--plot", "3", "--page", "1", "--size", "400x300"});
    Ok({"render", project, P("out/page2.png"), "--plot", "3", "--page", "2", "--size", "400x300"});
    EXPECT_NE(ReadAll(dir_ / "out/page1.png"), ReadAll(dir_ / "out/page2.png"));
    // A page number past the last one is refused with status 2, and so is --page with plot 0.
    const CliRun beyond = Cli({"render", project, P("out/page9.png"), "--plot", "3", "--page",
                               std::to_string(lines + 1)});
    EXPECT_EQ(beyond.Status, 2);
    EXPECT_EQ(Cli({"render", project, P("out/x.png"), "--plot", "0", "--page", "1"}).Status, 2);

    // With every reading disabled the map shows grey squares, and none of them with --hide (a
    // project without lines, whose yellow segments would cover the readings).
    const std::string flight = P("render-flight.Mag");
    Ok({"import", flight, P("sim/Flight1.csv")});
    Ok({"records", flight, "--disable-all"});
    Ok({"render", flight, P("out/shown.png"), "--plot", "0", "--size", "400x300"});
    Ok({"render", flight, P("out/hidden.png"), "--plot", "0", "--size", "400x300", "--hide"});
    const QImage shown(QString::fromStdString(P("out/shown.png")));
    const QImage hidden(QString::fromStdString(P("out/hidden.png")));
    ASSERT_FALSE(shown.isNull());
    ASSERT_EQ(shown.size(), hidden.size());
    // Counts pixels that are exactly RGB 192, 192, 192.
    const auto grey = [](const QImage& picture) {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y) == QColor(192, 192, 192)) ++count;
        return count;
    };
    EXPECT_GT(grey(shown), 1000);
    EXPECT_LT(grey(hidden), 50);  // antialiased text may hit the grey by chance
}
