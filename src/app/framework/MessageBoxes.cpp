/*
 * Shows modal message boxes titled kAppTitle: ShowMessages converts each non-empty UTF-8 text and
 * passes it to ShowMessage, and AskYesNo reports whether Yes was pressed.
 */
#include "app/framework/MessageBoxes.h"

#include <QMessageBox>

namespace kv {

void ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kAppTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

void ShowMessages(QWidget* parent, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        if (!text.empty()) ShowMessage(parent, QString::fromStdString(text));
    }
}

bool AskYesNo(QWidget* parent, const QString& text, bool defaultYes) {
    QMessageBox box(QMessageBox::Question, kAppTitle, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Any result other than Yes, including closing the box, returns false.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace kv
