// What the dialogs share: a modal dialog whose OK runs the field exchange first, and the
// building blocks they are laid out from (radio groups, "Apply to", number fields).
#pragma once

#include <QDialog>
#include <QStringList>

#include "app/framework/FieldExchange.h"

class QBoxLayout;
class QButtonGroup;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kv {

class CFieldDialog : public QDialog {
    Q_OBJECT

public:
    CFieldDialog(QWidget* parent, const QString& caption);

    void accept() override;

protected:
    // Runs after every field was read and accepted; false keeps the dialog open.
    virtual bool OnOk() { return true; }
    // OK and Cancel under the dialog; an empty text keeps "OK".
    QDialogButtonBox* OkCancelButtons(const QString& okText = {});

    FieldExchange fields_{this};
};

// A titled group of radio buttons with ids 0, 1, ... in the order given.
QGroupBox* RadioGroup(QWidget* parent, const QString& title, const QStringList& labels,
                      QButtonGroup** group, const QString& objectName);
// The "Apply to" pair "Current Acquisition" (0) / "All Acquisitions" (1).
QGroupBox* ApplyToGroup(QWidget* parent, QButtonGroup** group);
// A push button that never acts as the dialog's default button.
QPushButton* CommandButton(QWidget* parent, const QString& text, const QString& objectName);
// An edit field for a number, wide enough for a dozen digits whatever the font.
QLineEdit* NumberEdit(QWidget* parent, const QString& objectName);

}  // namespace kv
