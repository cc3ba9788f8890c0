// kelvorate-cli: the batch front end of Kelvorate. The drawing commands need a Qt GUI application
// object; it runs on the offscreen platform unless the environment chooses another.
#include <unistd.h>

#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "cli/CliCommands.h"

namespace {

// Qt's complaint that XDG_RUNTIME_DIR is unset (usual in batch jobs) says nothing to the user.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || message.contains(QLatin1String("XDG_RUNTIME_DIR"))) return;
    std::cerr << message.toLocal8Bit().constData() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietMessages);
    std::vector<std::string> words(argv + 1, argv + argc);
    std::unique_ptr<QGuiApplication> app;
    if (!words.empty() && (words[0] == "render" || words[0] == "export-kml")) {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    kv::CliIo io{std::cout, std::cerr, isatty(STDERR_FILENO) == 1, {}};
    const int status = kv::RunCli(words, io);
    std::cout.flush();
    return status;
}
