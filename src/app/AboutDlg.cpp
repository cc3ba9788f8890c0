#include "app/AboutDlg.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ToolIcons.h"
#include "app/framework/MessageBoxes.h"

namespace kv {

QString OpenQuickStartGuide(const QString& folder, const std::function<bool(const QUrl&)>& open) {
    const QString path = QDir(folder).filePath(kQuickStartGuide);
    // A missing file, or a folder at that path, stops here before the opener is called, so the
    // opener is only ever asked to open an existing file.
    if (!QFileInfo(path).isFile())
        return QStringLiteral("Please check File ") + kQuickStartGuide + QStringLiteral(" exists!");
    // The desktop's viewer for PDF files gets the file as a URL, so folders with blanks or
    // other special characters in their names reach it intact.
    if (!open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
        return QStringLiteral(
            "Failed to start Acrobat Reader, Please check Acrobat Reader is installed!");
    return {};
}

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent),
      GuideFolder(QCoreApplication::applicationDirPath()),
      OpenUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("About Kelvorate"));
    auto* icon = new QLabel(this);
    icon->setPixmap(ApplicationIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(
        QStringLiteral("<p><b>Kelvorate, Version %1</b></p>"
                       "<p>Post-processing of airborne total-field magnetometer surveys:<br>"
                       "import, filtering, base and level correction, survey lines,<br>"
                       "maps, profiles, gridded images and exports.</p>"
                       "<p>Copyright &copy; 2026 The Kelvorate developers</p>")
            .arg(QStringLiteral(KELVORATE_VERSION)),
        this);
    text->setTextFormat(Qt::RichText);
    auto* quickStart = new QPushButton(QStringLiteral("Quick Start"), this);
    quickStart->setObjectName(QStringLiteral("QuickStartButton"));
    // Without auto-default the button does not take over Enter when it gets focus, so pressing
    // Enter does not open the guide just because the button is focused.
    quickStart->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->addButton(quickStart, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(quickStart, &QPushButton::clicked, this, &CAboutDlg::QuickStart);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // With a fixed size constraint the dialog takes the layout's size hint and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CAboutDlg::QuickStart() {
    const QString message = OpenQuickStartGuide(GuideFolder, OpenUrl);
    if (!message.isEmpty()) ShowMessage(this, message);
}

}  // namespace kv
