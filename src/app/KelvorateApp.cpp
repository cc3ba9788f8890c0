/*
 * Starts the program. SetIdentity names the organization, the application and the version for the
 * settings and the desktop. InitInstance then creates the main window over the single document,
 * opens at most one project from the list it is given and shows the window.
 */
#include "app/KelvorateApp.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "app/MainFrame.h"
#include "app/RecentFiles.h"

namespace kv {

CKelvorateApp::CKelvorateApp() = default;
CKelvorateApp::~CKelvorateApp() = default;

void CKelvorateApp::SetIdentity() {
    QCoreApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(kSettingsApplication));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVORATE_VERSION));
    // Lets the desktop match the window with kelvorate.desktop (icon, task bar grouping).
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvorate"));
}

bool CKelvorateApp::InitInstance(const QStringList& files) {
    frame_ = std::make_unique<CMainFrame>(doc_);
    // Only the first name is opened; if that fails, the window has been created but stays hidden
    // and the caller gets false.
    if (!files.isEmpty() && !frame_->OpenProject(files.front())) return false;
    frame_->show();
    return true;
}

}  // namespace kv
