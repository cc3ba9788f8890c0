// The main window's file handling: the save question before work is lost, New versus Close,
// the recent-file list, dropped and command-line projects, and the quick-start guide.
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

#include "MainFrameTestSupport.h"
#include "app/AboutDlg.h"
#include "app/KelvorateApp.h"
#include "app/MagBar.h"
#include "app/RecentFiles.h"
#include "app/view/KelvorateView.h"

namespace kv {
namespace {

class MainFrameFiles : public test::MainFrameFixture {
protected:
    // A project of our own to change and save.
    QString CopyOfSurvey(const char* name) {
        // QFile::copy does not overwrite, so tests that reuse a name remove the copy before the
        // next round, or it would keep the earlier, changed file.
        const QString path = Path(name);
        QFile::copy(test::SimulatedSurvey().Project, path);
        return path;
    }
};

TEST_F(MainFrameFiles, TitleNamesTheProjectAndMarksUnsavedChanges) {
    // The [*] placeholder is shown or hidden by the window's modified flag; with no project the
    // name is Untitled.
    EXPECT_EQ(frame_.windowTitle(), QStringLiteral("Untitled[*] - Kelvorate"));
    const QString path = CopyOfSurvey("a.Mag");
    ASSERT_TRUE(frame_.OpenProject(path));
    EXPECT_EQ(frame_.windowTitle(), QStringLiteral("a.Mag[*] - Kelvorate"));
    EXPECT_FALSE(frame_.isWindowModified());
    // Marking the document modified is enough to mark the window, with no call on the frame.
    doc_.SetModified(true);
    EXPECT_TRUE(frame_.isWindowModified());
    ASSERT_TRUE(frame_.FileSave());
    EXPECT_FALSE(frame_.isWindowModified());
}

TEST_F(MainFrameFiles, SaveQuestionSaveDiscardAndCancel) {
    const struct {
        QMessageBox::StandardButton Answer;
        bool Closed;  // the survey was emptied
        bool FileWritten;
    } cases[] = {
        {QMessageBox::Save, true, true},
        {QMessageBox::Discard, true, false},
        {QMessageBox::Cancel, false, false},
    };
    // Each round starts from a fresh copy, answers the question its own way, then reads the file
    // back to see what reached the disk.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        const QString path = CopyOfSurvey("question.Mag");
        ASSERT_TRUE(frame_.OpenProject(path));
        doc_.Survey.PlotType = 2;  // a change only the saved file can show
        doc_.SetModified(true);
        auto seen = test::AnswerNextBox(c.Answer);
        frame_.RunCommand(32888);  // Close
        EXPECT_TRUE(seen->Shown);
        EXPECT_EQ(seen->Title, QStringLiteral("Kelvorate"));
        EXPECT_EQ(seen->Text, QStringLiteral("Save changes to question.Mag?"));
        EXPECT_EQ(seen->Buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // Save and Discard both let Close go on and empty the survey; Cancel keeps it.
        EXPECT_EQ(doc_.HasAcquisitions(), !c.Closed);
        CKelvorateDoc reread;
        // Open reports success with an empty string; the reread file shows PlotType 2 only if Save
        // wrote it.
        ASSERT_EQ(reread.Open(path.toStdString()), "");
        EXPECT_EQ(reread.Survey.PlotType == 2, c.FileWritten);
        if (!c.Closed) {
            EXPECT_TRUE(frame_.isWindowModified());
        }
        // Clearing the flag lets the second Close run without a question, so the next round starts
        // from an empty window.
        doc_.SetModified(false);
        frame_.RunCommand(32888);
        QFile::remove(path);
    }
}

TEST_F(MainFrameFiles, EveryWayOfReplacingTheDocumentAsksFirst) {
    const QString path = CopyOfSurvey("ask.Mag");
    const QString other = CopyOfSurvey("other.Mag");
    // Each action replaces the document in a different way, and each must ask before doing so.
    const std::function<void()> actions[] = {
        [&] { frame_.RunCommand(57600); },  // New
        [&] {
            dialogs_.OpenAnswer = {other};
            frame_.RunCommand(57601);
        },
        [&] { frame_.OpenProject(other); },  // a recent file or a dropped one
        [&] { frame_.close(); },
    };
    // Every round reopens the same project and marks it modified, so each action meets unsaved
    // work; Cancel must leave PathName unchanged, and close() must leave the window open.
    for (const auto& action : actions) {
        ASSERT_TRUE(frame_.OpenProject(path));
        doc_.SetModified(true);
        auto seen = test::AnswerNextBox(QMessageBox::Cancel);
        action();
        EXPECT_TRUE(seen->Shown);
        EXPECT_EQ(doc_.PathName, path.toStdString());  // cancelled: nothing replaced
        doc_.SetModified(false);
    }
}

TEST_F(MainFrameFiles, FailedSaveStopsTheAction) {
    ASSERT_TRUE(frame_.OpenProject(CopyOfSurvey("s.Mag")));
    // A path inside a folder that does not exist makes the save fail.
    doc_.PathName = Path("missing-folder/s.Mag").toStdString();
    doc_.SetModified(true);
    auto answer = test::AnswerNextBox(QMessageBox::Save);
    auto error = std::make_shared<test::BoxSeen>();
    // The error box only appears after the save question has been answered, so its answer is armed
    // from a timer that fires while the command is still running; error is replaced through the
    // captured reference.
    QTimer::singleShot(300, [&error] { error = test::AnswerNextBox(QMessageBox::Ok); });
    frame_.RunCommand(32888);
    test::Settle();
    EXPECT_TRUE(answer->Shown);
    // A failed save stops Close: the survey stays and is still marked unsaved.
    EXPECT_TRUE(doc_.HasAcquisitions());  // not closed
    EXPECT_TRUE(frame_.isWindowModified());
}

TEST_F(MainFrameFiles, SavingOverAFileChangedByAnotherProgramAsksFirst) {
    const QString path = CopyOfSurvey("shared.Mag");
    ASSERT_TRUE(frame_.OpenProject(path));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("x");  // another program wrote meanwhile
    }
    // theirs holds the file as the other program left it.
    const QByteArray theirs = test::ReadBytes(path);
    auto seen = test::AnswerNextBox(QMessageBox::No);
    // Answering No refuses the overwrite: FileSave returns false and the bytes are untouched.
    EXPECT_FALSE(frame_.FileSave());
    EXPECT_TRUE(seen->Shown);
    EXPECT_TRUE(seen->Text.startsWith(QStringLiteral("shared.Mag has been changed by another")));
    EXPECT_EQ(seen->Default, QMessageBox::No);
    EXPECT_EQ(test::ReadBytes(path), theirs);
    // Answering Yes overwrites their change.
    seen = test::AnswerNextBox(QMessageBox::Yes);
    EXPECT_TRUE(frame_.FileSave());
    EXPECT_NE(test::ReadBytes(path), theirs);
    // Our own save is not a change by another program.
    seen = test::AnswerNextBox(QMessageBox::Yes);
    EXPECT_TRUE(frame_.FileSave());
    test::Settle();
    EXPECT_FALSE(seen->Shown);
}

TEST_F(MainFrameFiles, NewAndCloseBothEmptyTheSurveyAndKeepTheHeadingReadings) {
    // Both commands take the same checks, one round each.
    for (const int command : {57600, 32888}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(frame_.OpenProject(CopyOfSurvey("keep.Mag")));
        // Three heading readings are set here; they must still be there after the survey is
        // emptied.
        doc_.Survey.HeadingCalRecords.resize(3);
        frame_.RunCommand(command);
        EXPECT_TRUE(doc_.PathName.empty());
        EXPECT_EQ(frame_.windowTitle(), QStringLiteral("Untitled[*] - Kelvorate"));
        EXPECT_FALSE(doc_.HasAcquisitions());
        EXPECT_EQ(doc_.Survey.HeadingCalRecords.size(), 3u);
        EXPECT_EQ(frame_.Bar().AcquisitionList()->count(), 0);
        // With nothing open, the command at this id is disabled.
        EXPECT_FALSE(frame_.Action(32888)->isEnabled());
        // Removed so the next round's copy of keep.Mag succeeds.
        QFile::remove(Path("keep.Mag"));
    }
}

// A command-line run that read the project just before Ctrl+S holds its lock: the save waits for
// it, then finds its change and asks instead of replacing it.
TEST_F(MainFrameFiles, SaveWaitsForACommandHoldingTheProjectAndKeepsItsChange) {
    const QString path = CopyOfSurvey("locked.Mag");
    ASSERT_TRUE(frame_.OpenProject(path));
    // 0.33 is the window's unsaved change; the timer below writes 0.44 to the file.
    doc_.Survey.CutoffFrequency = 0.33;
    doc_.SetModified(true);
    auto cli = std::make_shared<FileLock>();
    // The lock is taken at once and held through cli; Acquire reports success with an empty
    // string.
    ASSERT_EQ(FileLock::Acquire(path.toStdString(), std::chrono::milliseconds(0),
                                std::chrono::milliseconds(0), {}, *cli),
              "");
    // The timer does the command's load, change and save and then releases the lock, while
    // FileSave in the main window is waiting for it.
    QTimer::singleShot(300, [cli, path] {
        CKelvorateDoc other;  // the command's own load, change and save
        ASSERT_EQ(other.Open(path.toStdString()), "");
        other.Survey.CutoffFrequency = 0.44;
        ASSERT_EQ(other.Save(path.toStdString()), "");
        cli->Release();
    });
    auto seen = test::AnswerNextBox(QMessageBox::No);
    // Once the lock is free the save finds the file changed and asks; No keeps 0.44 on disk and
    // the window still unsaved.
    EXPECT_FALSE(frame_.FileSave());
    EXPECT_TRUE(seen->Shown);
    EXPECT_TRUE(seen->Text.contains(QStringLiteral("changed by another program")));
    ProjectContents onDisk;
    ASSERT_EQ(ReadProjectFile(path.toStdString(), onDisk), "");
    EXPECT_EQ(onDisk.Survey.CutoffFrequency, 0.44);
    EXPECT_TRUE(frame_.isWindowModified());
}

TEST_F(MainFrameFiles, RecentFilesAfterOpenAndSave) {
    const QString a = CopyOfSurvey("a.Mag");
    ASSERT_TRUE(frame_.OpenProject(a));
    // The list is newest first.
    EXPECT_EQ(frame_.RecentFiles().Files(), QStringList({a}));
    const QString b = Path("b.Mag");
    dialogs_.SaveAnswer = b;
    frame_.RunCommand(57604);
    // Saving under a new name puts b in front of a.
    EXPECT_EQ(frame_.RecentFiles().Files(), QStringList({b, a}));
    for (const char* name : {"c.Mag", "d.Mag", "e.Mag"}) {
        ASSERT_TRUE(frame_.SaveProject(Path(name)));
    }
    // After three more saves a has dropped off the end, and the list keeps four entries.
    EXPECT_EQ(frame_.RecentFiles().Files(),
              QStringList({Path("e.Mag"), Path("d.Mag"), Path("c.Mag"), b}));
    // The menu shows them numbered, newest first; the list outlives the window.
    QStringList items;
    for (QAction* action : frame_.RecentMenuHost()->actions())
        if (action->text().startsWith('&') && action->text()[1].isDigit()) items << action->text();
    EXPECT_EQ(items, QStringList({"&1 e.Mag", "&2 d.Mag", "&3 c.Mag", "&4 b.Mag"}));
    // A new CRecentFiles reads the same list, so the list is kept outside the frame.
    CRecentFiles reread;
    EXPECT_EQ(reread.Files(), frame_.RecentFiles().Files());
    // Two projects of one name are shown with their folders.
    QDir(dir_.path()).mkdir(QStringLiteral("other"));
    // The second e.Mag goes first, and both e.Mag entries show full paths, while d.Mag keeps its
    // bare name.
    ASSERT_TRUE(frame_.SaveProject(Path("other/e.Mag")));
    const QList<QAction*> actions = frame_.RecentMenuHost()->actions();
    const auto shown = [&](const QString& text) {
        return std::any_of(actions.begin(), actions.end(),
                           [&](QAction* a) { return a->text() == text; });
    };
    EXPECT_TRUE(shown(QStringLiteral("&1 ") + Path("other/e.Mag")));
    EXPECT_TRUE(shown(QStringLiteral("&2 ") + Path("e.Mag")));
    EXPECT_TRUE(shown(QStringLiteral("&3 d.Mag")));
}

TEST_F(MainFrameFiles, MissingRecentFileShowsTheMessageAndLeavesTheMenu) {
    const QString a = CopyOfSurvey("a.Mag");
    const QString gone = CopyOfSurvey("gone.Mag");
    // gone is opened first so it becomes the second entry, behind a; it is deleted afterwards.
    ASSERT_TRUE(frame_.OpenProject(gone));
    ASSERT_TRUE(frame_.OpenProject(a));
    QFile::remove(gone);
    const QStringList before = frame_.RecentFiles().Files();
    const std::size_t acqs = doc_.Survey.Acquisitions.size();
    QAction* entry = nullptr;
    for (QAction* action : frame_.RecentMenuHost()->actions())
        if (action->text() == QStringLiteral("&2 gone.Mag")) entry = action;
    ASSERT_NE(entry, nullptr);
    auto seen = test::AnswerNextBox(QMessageBox::Ok);
    // Triggering the entry for the deleted file brings up a message that names it.
    entry->trigger();
    EXPECT_TRUE(seen->Shown);
    EXPECT_TRUE(seen->Text.contains(QStringLiteral("gone.Mag"))) << seen->Text.toStdString();
    // Only the missing file leaves the list; the others keep their order.
    QStringList after = before;
    after.removeAll(gone);
    EXPECT_EQ(frame_.RecentFiles().Files(), after);
    for (QAction* action : frame_.RecentMenuHost()->actions())
        EXPECT_FALSE(action->text().endsWith(QStringLiteral("gone.Mag")));
    // The open project and its acquisitions are unchanged.
    EXPECT_EQ(doc_.PathName, a.toStdString());
    EXPECT_EQ(doc_.Survey.Acquisitions.size(), acqs);
}

TEST_F(MainFrameFiles, DroppedProjectIsOpenedOtherFilesAreRefused) {
    const QString path = CopyOfSurvey("dropped.Mag");
    const struct {
        QString File;
        bool Accepted;
    } cases[] = {{Path("notes.txt"), false}, {path, true}};
    for (const auto& c : cases) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(c.File)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame_, &enter);
        EXPECT_EQ(enter.isAccepted(), c.Accepted);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame_, &drop);
    }
    EXPECT_EQ(doc_.PathName, path.toStdString());
    EXPECT_TRUE(doc_.HasAcquisitions());
}

TEST(MainFrameStartUp, ProjectNamedOnTheCommandLineIsOpened) {
    test::PrivateSettings settings;
    CKelvorateApp app;
    // InitInstance takes the command-line arguments, opens the named project and shows the window
    // with its two acquisitions listed.
    ASSERT_TRUE(app.InitInstance({test::SimulatedSurvey().Project}));
    EXPECT_EQ(app.Doc().PathName, test::SimulatedSurvey().Project.toStdString());
    EXPECT_TRUE(app.MainFrame().isVisible());
    EXPECT_EQ(app.MainFrame().Bar().AcquisitionList()->count(), 2);

    CKelvorateApp broken;
    auto seen = test::AnswerNextBox(QMessageBox::Ok);
    // A missing project makes InitInstance return false after showing a message.
    EXPECT_FALSE(broken.InitInstance({QStringLiteral("/nonexistent/x.Mag")}));
    EXPECT_TRUE(seen->Shown);
}

TEST(MainFrameQuickStart, GuideMissingViewerMissingAndOpened) {
    QTemporaryDir empty, withGuide;
    QFile guide(withGuide.filePath(kQuickStartGuide));
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.close();
    QUrl opened;
    // The factory returns a launcher that records the URL it is given and reports whether the
    // viewer started.
    const auto viewer = [&opened](bool starts) {
        return [&opened, starts](const QUrl& url) {
            opened = url;
            return starts;
        };
    };
    // With no guide the viewer is never called, so opened stays empty.
    EXPECT_EQ(OpenQuickStartGuide(empty.path(), viewer(true)),
              QStringLiteral("Please check File Kelvorate_Quickstart_Guide_A0.pdf exists!"));
    EXPECT_TRUE(opened.isEmpty());
    // When the guide exists but the viewer fails to start, a different message is returned.
    EXPECT_EQ(OpenQuickStartGuide(withGuide.path(), viewer(false)),
              QStringLiteral(
                  "Failed to start Acrobat Reader, Please check Acrobat Reader is installed!"));
    // On success the result is an empty string and the guide is opened by its absolute local path.
    EXPECT_EQ(OpenQuickStartGuide(withGuide.path(), viewer(true)), QString());
    EXPECT_EQ(opened, QUrl::fromLocalFile(QFileInfo(guide).absoluteFilePath()));
}

TEST(MainFrameQuickStart, AboutBoxButtonShowsTheMessageOverTheBox) {
    QTemporaryDir empty;
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Kelvorate"));
    // Pointing GuideFolder at an empty folder makes the button report the missing guide.
    about.GuideFolder = empty.path();
    about.show();
    auto seen = test::AnswerNextBox(QMessageBox::Ok);
    about.findChild<QPushButton*>(QStringLiteral("QuickStartButton"))->click();
    EXPECT_EQ(seen->Title, QStringLiteral("Kelvorate"));
    EXPECT_EQ(seen->Text,
              QStringLiteral("Please check File Kelvorate_Quickstart_Guide_A0.pdf exists!"));
}

}  // namespace
}  // namespace kv
