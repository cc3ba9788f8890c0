// Imports and exports through the main window's commands: the dialogs' answers reach the
// document, its questions and messages reach the user, and the files appear.
#include <QDir>

#include "MainFrameTestSupport.h"

namespace kv {
namespace {

class MainFrameData : public test::MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        ASSERT_TRUE(frame_.OpenProject(test::SimulatedSurvey().Project));
    }
};

TEST_F(MainFrameData, BaseImportAsksAboutTheBackupSensorWithNoAsDefault) {
    // OpenAnswer is a list of paths, which is what the faked open dialog hands back to the
    // command.
    dialogs_.OpenAnswer = {test::SimulatedSurvey().Dir + QStringLiteral("/Base_Bexora.csv")};
    // The answer is armed before the command runs because the question box appears during
    // RunCommand; seen then records what that box showed and how it was set up.
    auto seen = test::AnswerNextBox(QMessageBox::No);
    frame_.RunCommand(32778);
    EXPECT_TRUE(seen->Shown);
    EXPECT_EQ(seen->Title, QStringLiteral("Kelvorate"));
    EXPECT_EQ(seen->Text,
              QStringLiteral("Do you like use backup sensors data as base station data?"));
    EXPECT_EQ(seen->Buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(seen->Default, QMessageBox::No);
    // Answering No still imports the base file, so every acquisition has base data afterwards; the
    // failure output names the one that does not.
    for (const CMagAcq& acq : doc_.Survey.Acquisitions) EXPECT_TRUE(acq.HasBase) << acq.Name;
}

TEST_F(MainFrameData, FailedImportShowsTheDocumentsMessageAndKeepsTheSurvey) {
    const QString bad = dir_.filePath(QStringLiteral("Broken.csv"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a flight log\n");
    file.close();
    dialogs_.OpenAnswer = {bad};
    auto seen = test::AnswerNextBox(QMessageBox::Ok);
    frame_.RunCommand(32772);
    EXPECT_TRUE(seen->Shown);
    // The box carries the document's own message for the file.
    CKelvorateDoc probe;
    // A fresh document reads the same file, so the expected text comes from the document's own
    // wording rather than from a copy kept in the test; ImportCsvFiles returns one message for the
    // one bad file.
    const std::vector<std::string> expected = probe.ImportCsvFiles({bad.toStdString()});
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(seen->Text, QString::fromStdString(expected[0]));
    // The two acquisitions opened in SetUp are still there, so the failed import neither added nor
    // removed any.
    EXPECT_EQ(doc_.Survey.Acquisitions.size(), 2u);
}

TEST_F(MainFrameData, HeadingCalibrationImportAndItsCancel) {
    dialogs_.OpenAnswer = {test::SimulatedSurvey().Flight1};
    frame_.RunCommand(32779);
    const std::size_t readings = doc_.Survey.HeadingCalRecords.size();
    EXPECT_GT(readings, 0u);
    // The readings go to HeadingCalRecords, not to Acquisitions, which keep SetUp's two.
    EXPECT_EQ(doc_.Survey.Acquisitions.size(), 2u);
    // Cancelling the dialog loses nothing.
    dialogs_.OpenAnswer = {};
    frame_.RunCommand(32779);
    EXPECT_EQ(doc_.Survey.HeadingCalRecords.size(), readings);
}

TEST_F(MainFrameData, HeadingCalibrationImportTellsItsDroppedRows) {
    // The second reading's latitude cannot be a position: the row is dropped and the user told.
    QFile source(test::SimulatedSurvey().Flight1);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = source.readAll().split('\n');
    // Splitting on newlines leaves the header as lines[0], so lines[2] is the second reading.
    QList<QByteArray> fields = lines[2].split(',');
    fields[3] = "nan";
    lines[2] = fields.join(',');
    const QString bad = dir_.filePath(QStringLiteral("HeadingCal.csv"));
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(lines.join('\n'));
    out.close();
    dialogs_.OpenAnswer = {bad};
    auto seen = test::AnswerNextBox(QMessageBox::Ok);
    frame_.RunCommand(32779);
    // Exactly one warning for the one broken row; the box must quote it, and the other rows are
    // still imported.
    ASSERT_EQ(doc_.ImportWarnings.size(), 1u);
    EXPECT_TRUE(seen->Shown);
    EXPECT_TRUE(seen->Text.contains(QString::fromStdString(doc_.ImportWarnings[0])))
        << seen->Text.toStdString();
    EXPECT_GT(doc_.Survey.HeadingCalRecords.size(), 0u);
}

TEST_F(MainFrameData, FolderExportsWriteOneFilePerFlight) {
    const struct {
        int Id;
        const char* Suffix;
    } cases[] = {{32774, "csv"}, {32782, "gpx"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        const QString folder = dir_.filePath(QString::fromUtf8(c.Suffix));
        QDir().mkpath(folder);
        dialogs_.FolderAnswer = folder;
        frame_.RunCommand(c.Id);
        // A QDir built from a path sorts by name, so the list order is fixed: one file per flight,
        // named after it.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files),
                  QStringList({QStringLiteral("Flight1.") + c.Suffix,
                               QStringLiteral("Flight2.") + c.Suffix}));
    }
}

TEST_F(MainFrameData, TimeSeriesExportWritesTheChosenFile) {
    const QString path = dir_.filePath(QStringLiteral("series.csv"));
    dialogs_.SaveAnswer = path;
    frame_.RunCommand(32852);
    // Only a non-empty file is checked, not its contents.
    EXPECT_GT(QFileInfo(path).size(), 0);
}

}  // namespace
}  // namespace kv
