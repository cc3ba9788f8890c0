// Shared helpers of the main-window tests: a small simulated survey made once by kelvorate-cli,
// private settings, file dialogs that hand in paths, and answers to message boxes.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/MainFrame.h"

#ifndef KELVORATE_CLI
#define KELVORATE_CLI "kelvorate-cli"
#endif

namespace kv::test {

// Runs kelvorate-cli; returns its standard output, fails the test on a non-zero status.
inline QByteArray RunCli(const QStringList& words) {
    QProcess cli;
    cli.start(QStringLiteral(KELVORATE_CLI), words);
    const bool finished = cli.waitForFinished(60000);
    EXPECT_TRUE(finished) << "kelvorate-cli " << words.join(' ').toStdString();
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    return cli.readAllStandardOutput();
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two short simulated flights and a project imported from them by kelvorate-cli, made once per
// test program.
struct Survey {
    QString Dir, Flight1, Flight2, Project;
};
inline const Survey& SimulatedSurvey() {
    static QTemporaryDir dir;
    static Survey survey = [] {
        Survey s;
        s.Dir = dir.path();
        RunCli({QStringLiteral("simulate"), s.Dir, QStringLiteral("--seed"), QStringLiteral("3"),
                QStringLiteral("--lines"), QStringLiteral("2"), QStringLiteral("--line-length"),
                QStringLiteral("100")});
        s.Flight1 = s.Dir + QStringLiteral("/Flight1.csv");
        s.Flight2 = s.Dir + QStringLiteral("/Flight2.csv");
        s.Project = s.Dir + QStringLiteral("/survey.Mag");
        RunCli({QStringLiteral("import"), s.Project, s.Flight1, s.Flight2});
        return s;
    }();
    return survey;
}

// The settings of one test live in a folder of their own and start empty.
class PrivateSettings {
public:
    PrivateSettings() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    }

private:
    QTemporaryDir dir_;
};

// What a message box showed and which button answered it. The answer stops being given when
// the test lets go of this record.
struct BoxSeen {
    bool Shown = false;
    QString Title, Text;
    QMessageBox::StandardButtons Buttons;
    QMessageBox::StandardButton Default = QMessageBox::NoButton;
    QPointer<QTimer> Timer;
    ~BoxSeen() { delete Timer.data(); }
};

// Answers the next message box that opens (within a few seconds) with `answer`.
inline std::shared_ptr<BoxSeen> AnswerNextBox(QMessageBox::StandardButton answer) {
    auto seen = std::make_shared<BoxSeen>();
    auto* timer = new QTimer(qApp);
    seen->Timer = timer;
    std::weak_ptr<BoxSeen> record = seen;
    QObject::connect(timer, &QTimer::timeout, [timer, record, answer, tries = 0]() mutable {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box && ++tries < 500) return;
        timer->stop();
        const std::shared_ptr<BoxSeen> seen = record.lock();
        if (!box || !seen) return;
        seen->Shown = true;
        seen->Title = box->windowTitle();
        seen->Text = box->text();
        seen->Buttons = box->standardButtons();
        seen->Default = box->standardButton(box->defaultButton());
        QAbstractButton* button = box->button(answer);
        if (button)
            button->click();
        else
            box->reject();
    });
    timer->start(10);
    return seen;
}

// File dialogs that hand out prepared answers and record what was asked.
struct ScriptedDialogs {
    QStringList OpenAnswer;
    QString SaveAnswer, FolderAnswer;
    QList<FileDialogSpec> Asked;
    QStringList FolderTitles;
    QStringList FolderStarts;

    void Install(CMainFrame& frame) {
        frame.FileDialogs().OpenFiles = [this](QWidget*, const FileDialogSpec& spec) {
            Asked << spec;
            return OpenAnswer;
        };
        frame.FileDialogs().SaveFile = [this](QWidget*, const FileDialogSpec& spec) {
            Asked << spec;
            return SaveAnswer;
        };
        frame.FileDialogs().ChooseFolder = [this](QWidget*, const QString& title,
                                                  const QString& start) {
            FolderTitles << title;
            FolderStarts << start;
            return FolderAnswer;
        };
    }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Count;
        return false;
    }
};

// A main window on its own document with private settings, a scratch folder and scripted file
// dialogs.
class MainFrameFixture : public ::testing::Test {
protected:
    PrivateSettings settings_;
    QTemporaryDir dir_;
    CKelvorateDoc doc_;
    CMainFrame frame_{doc_};
    ScriptedDialogs dialogs_;

    void SetUp() override { dialogs_.Install(frame_); }
    QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
};

// Lets pending updates and timers run.
inline void Settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

}  // namespace kv::test
