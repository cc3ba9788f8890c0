// The application object: the program's identity and settings, the one document and the main
// window, and the start-up that opens a project named on the command line.
#pragma once

#include <QStringList>
#include <memory>

#include "document/KelvorateDoc.h"

namespace kv {

class CMainFrame;

class CKelvorateApp {
public:
    CKelvorateApp();
    ~CKelvorateApp();

    // Names the program for the settings and the desktop (before any setting is read).
    static void SetIdentity();

    // Creates the main window, opens the project named in `files` (the command line's first
    // non-option word) and shows the window. False when the named project cannot be opened.
    bool InitInstance(const QStringList& files);

    CKelvorateDoc& Doc() { return doc_; }
    CMainFrame& MainFrame() { return *frame_; }

private:
    CKelvorateDoc doc_;
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace kv
