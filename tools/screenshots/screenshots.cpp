// kelvorate-screenshots PROJECT OUTDIR [TIES]: opens the project in the real main window (1280 x
// 800) and writes what a user sees as PNG files: main-<n>-<plot>.png for each entry of the
// plot-type list, the first-use pictures, about.png, and the pictures of the dialogs and of mouse
// editing; with a survey flown with tie lines, the levelling and quality-control windows on it.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QScreen>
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
const char* const kPlotNames[] = {"acquisition-map", "time-series",      "survey-map",
                                  "field-profile",   "field-image",      "gradient-profile",
                                  "upward-profile",  "downward-profile", "gradient-image",
                                  "upward-image",    "downward-image"};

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

// What a newcomer meets: the hint of the empty window, the open plot-type list, readings
// disabled over the lines, and an image gridded again after a base offset with its new table.
bool TakeFirstUseScreenshots(kv::CKelvorateDoc& doc, kv::CMainFrame& frame, const QString& outDir) {
    bool ok = true;
    {
        kv::CKelvorateDoc empty;
        kv::CMainFrame start(empty);
        start.resize(kWidth, kHeight);
        start.show();
        Settle();
        ok &= Save(start, QDir(outDir).filePath(QStringLiteral("start-hint.png")));
    }
    frame.activateWindow();
    Settle();

    QComboBox* plotTypes = frame.Bar().PlotTypeList();
    plotTypes->showPopup();
    Settle();
    // The drop-down is a window of its own: the screen shows both.
    const QPoint list = plotTypes->mapToGlobal(QPoint(0, 0));
    const QPixmap screen =
        frame.screen()->grabWindow(0, list.x() - 20, list.y() - 30, plotTypes->width() + 40, 400);
    const QString listPath = QDir(outDir).filePath(QStringLiteral("plot-type-list.png"));
    const bool listOk = screen.save(listPath);
    std::printf("%s %s\n", listOk ? "wrote" : "FAILED", qPrintable(listPath));
    ok &= listOk;
    plotTypes->hidePopup();
    Settle();

    frame.RunCommand(32879);  // Disable All Records > Current Acquisition
    Settle();
    ok &= Save(frame, QDir(outDir).filePath(QStringLiteral("disabled-over-lines.png")));
    frame.RunCommand(32830);  // Enable All Records > Current Acquisition
    Settle();

    emit plotTypes->activated(4);
    Settle();
    doc.BaseCorrectionCommand(2, 5000.0, true);  // a base offset the colour table does not span
    Settle();
    ok &= Save(frame, QDir(outDir).filePath(QStringLiteral("image-after-offset.png")));
    doc.BaseCorrectionCommand(2, 0.0, true);
    emit plotTypes->activated(0);
    Settle();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kv::CKelvorateApp::SetIdentity();
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: kelvorate-screenshots PROJECT.Mag OUTDIR [TIES.Mag]\n");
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
    const int named = static_cast<int>(sizeof kPlotNames / sizeof *kPlotNames);
    for (int type = 0; type < plotTypes->count() && type < named; ++type) {
        emit plotTypes->activated(type);  // as the user's choice in the list
        Settle();
        ok &= Save(frame, QDir(outDir).filePath(
                              QStringLiteral("main-%1-%2.png").arg(type).arg(kPlotNames[type])));
    }
    // The time series with the fourth difference as its extra channel.
    emit plotTypes->activated(1);
    frame.RunCommand(33122);
    Settle();
    ok &=
        Save(frame, QDir(outDir).filePath(QStringLiteral("main-1-time-series-4th-difference.png")));
    frame.RunCommand(33122);
    emit plotTypes->activated(0);
    Settle();
    ok &= TakeFirstUseScreenshots(kelvorate.Doc(), frame, outDir);

    kv::CAboutDlg about(&frame);
    about.show();
    Settle();
    ok &= Save(about, QDir(outDir).filePath(QStringLiteral("about.png")));
    about.close();

    kv::TakeDialogScreenshots(kelvorate.Doc(), &frame, outDir);
    kv::TakeViewScreenshots(kelvorate.Doc(), frame.View(), &frame, outDir);
    if (argc == 4) {
        // The levelling and the quality checks on a survey flown with tie lines.
        kv::CKelvorateDoc ties;
        const std::string error = ties.Open(argv[3]);
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        kv::TakeSurveyCheckScreenshots(ties, &frame, outDir);
    }
    return ok ? 0 : 1;
}
