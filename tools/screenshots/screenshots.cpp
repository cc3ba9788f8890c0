// kelvorate-screenshots PROJECT OUTDIR: opens the project in the real main window (1280 x 800)
// and writes what a user sees as PNG files: main-<n>-<plot>.png for each entry of the plot-type
// list, about.png, and the pictures of the dialogs and of mouse editing.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/AboutDlg.h"
#include "app/KelvorateApp.h"
#include "app/MagBar.h"
#include "app/MainFrame.h"
#include "app/dialogs/DialogScreenshots.h"
#include "app/view/KelvorateView.h"
#include "app/view/ViewScreenshots.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
const char* const kPlotNames[] = {"acquisition-map", "time-series", "survey-map", "field-profile",
                                  "field-image"};

// Lets the window lay out and paint (images are gridded on their first paint).
void Settle() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

bool Save(QWidget& widget, const QString& path) {
    const bool ok = widget.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kv::CKelvorateApp::SetIdentity();
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvorate-screenshots PROJECT.Mag OUTDIR\n");
        return 2;
    }
    // The user's recent-file list is not touched.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outDir);

    kv::CKelvorateApp kelvorate;
    if (!kelvorate.InitInstance({QString::fromLocal8Bit(argv[1])})) return 1;
    kv::CMainFrame& frame = kelvorate.MainFrame();
    frame.resize(kWidth, kHeight);
    frame.activateWindow();
    if (!QTest::qWaitForWindowExposed(&frame)) return 1;
    Settle();

    bool ok = true;
    QComboBox* plotTypes = frame.Bar().PlotTypeList();
    for (int type = 0; type < plotTypes->count(); ++type) {
        emit plotTypes->activated(type);  // as the user's choice in the list
        Settle();
        ok &= Save(frame, QDir(outDir).filePath(
                              QStringLiteral("main-%1-%2.png").arg(type).arg(kPlotNames[type])));
    }
    emit plotTypes->activated(0);
    Settle();

    kv::CAboutDlg about(&frame);
    about.show();
    Settle();
    ok &= Save(about, QDir(outDir).filePath(QStringLiteral("about.png")));
    about.close();

    kv::TakeDialogScreenshots(kelvorate.Doc(), &frame, outDir);
    kv::TakeViewScreenshots(kelvorate.Doc(), frame.View(), &frame, outDir);
    return ok ? 0 : 1;
}
