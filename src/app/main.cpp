#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/KelvorateApp.h"
#include "app/MainFrame.h"
#include "app/view/KelvorateView.h"

namespace {

// For the start-up timing: quits once the view has painted for the first time and prints how
// long that took since main began.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(const QElapsedTimer& clock) : clock_(clock) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, qApp, [this] {
                std::printf("first paint after %lld ms\n",
                            static_cast<long long>(clock_.elapsed()));
                std::fflush(stdout);
                qApp->quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& clock_;
    bool done_ = false;
};

// --version and --help only print: they need no display, so a terminal without one (a remote
// shell, a packaging script) gets its answer instead of a failed platform plugin.
void PrintOnlyWithoutDisplay(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--version" || word == "-v" || word == "--help" || word == "-h") {
            if (std::getenv("QT_QPA_PLATFORM") == nullptr)
                setenv("QT_QPA_PLATFORM", "offscreen", 1);
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    PrintOnlyWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    kv::CKelvorateApp::SetIdentity();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Magnetometer survey editor"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("project"),
                                 QStringLiteral("A .Mag project to open."));
    QCommandLineOption quitAfterPaint(QStringLiteral("quit-after-paint"));
    quitAfterPaint.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(quitAfterPaint);
    parser.process(app);

    kv::CKelvorateApp kelvorate;
    FirstPaintWatch watch(clock);
    if (!kelvorate.InitInstance(parser.positionalArguments())) return 1;
    if (parser.isSet(quitAfterPaint)) {
        std::printf("window shown after %lld ms\n", static_cast<long long>(clock.elapsed()));
        kelvorate.MainFrame().View().installEventFilter(&watch);
    }
    return app.exec();
}
