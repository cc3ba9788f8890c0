// Message boxes of the program: texts under the application's title with an OK button, and the
// Yes/No question.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace kv {

// The application title every message box carries.
inline const QString kAppTitle = QStringLiteral("Kelvorate");

// One box per text, in order; empty texts are skipped. Texts are UTF-8.
void ShowMessages(QWidget* parent, const std::vector<std::string>& texts);
void ShowMessage(QWidget* parent, const QString& text);

// A Yes/No question; defaultYes chooses the default button. True for Yes.
bool AskYesNo(QWidget* parent, const QString& text, bool defaultYes);

}  // namespace kv
