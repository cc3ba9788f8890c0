// kelvorate-cli: the batch front end of Kelvorate. The drawing commands need a Qt GUI application
// object; it runs on the offscreen platform unless the environment chooses another.
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

#include "cli/CliCommands.h"

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    std::unique_ptr<QGuiApplication> app;
    if (!words.empty() && (words[0] == "render" || words[0] == "export-kml")) {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    kv::CliIo io{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
    const int status = kv::RunCli(words, io);
    std::cout.flush();
    return status;
}
