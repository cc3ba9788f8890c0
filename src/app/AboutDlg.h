// The about box with the program's name and version and the Quick Start button, which opens the
// quick-start guide kept beside the program.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>
#include <functional>

namespace kv {

inline const QString kQuickStartGuide = QStringLiteral("Kelvorate_Quickstart_Guide_A0.pdf");

// Opens the guide in `folder` (the program's folder) with `open` (the desktop's viewer for the
// file). Returns the message to show, empty when the viewer was started.
QString OpenQuickStartGuide(const QString& folder, const std::function<bool(const QUrl&)>& open);

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Where the guide is looked for and how it is opened; tests replace them.
    QString GuideFolder;
    std::function<bool(const QUrl&)> OpenUrl;

    void QuickStart();
};

}  // namespace kv
