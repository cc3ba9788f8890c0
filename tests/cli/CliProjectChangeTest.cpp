// A command never saves over a change another program made to the project after the command read
// it: such a program may not take the project lock (an older version, a copy by hand).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/CliSupport.h"
#include "document/KelvorateDoc.h"
#include "model/ProjectFile.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

CMagSurvey OneAcquisition(double cutoffHz) {
    CMagSurvey survey;
    CMagAcq& acq = survey.Acquisitions.emplace_back();
    acq.Records.resize(3);
    survey.CurrentAcq = 0;
    survey.CutoffFrequency = cutoffHz;
    return survey;
}

TEST(CliProjectChange, ASaveNeverReplacesAChangeMadeAfterTheRead) {
    const fs::path dir =
        fs::temp_directory_path() / ("kv_cli_change_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "p.Mag").string();
    ASSERT_EQ(WriteProjectFile(path, OneAcquisition(0.2), {}), "");
    std::ostringstream out, err;
    for (const bool existed : {true, false}) {
        const std::string project = existed ? path : (dir / "new.Mag").string();
        CKelvorateDoc doc;
        CliIo io{out, err, false, {}};
        LoadProject(doc, project, true, io);
        if (!existed) doc.Survey = OneAcquisition(0.2);
        io.ProjectLock.Release();  // the other program ignores the lock
        ASSERT_EQ(WriteProjectFile(project, OneAcquisition(0.4), {}), "");
        doc.Survey.CutoffFrequency = 0.1;
        try {
            SaveProject(doc, project);
            ADD_FAILURE() << "saved over the other program's change";
        } catch (const CliFailure& failure) {
            EXPECT_EQ(failure.Status, kExitFailure);
            EXPECT_NE(failure.Message.find("was changed by another program"), std::string::npos)
                << failure.Message;
        }
        ProjectContents contents;
        ASSERT_EQ(ReadProjectFile(project, contents), "");
        EXPECT_EQ(contents.Survey.CutoffFrequency, 0.4) << project;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kv
