/*
 * Implements the shared dialog base and its layout helpers. OK runs through accept(), which first
 * has the field exchange save, then calls the subclass's OnOk, and closes only when both succeed.
 * The helpers create widgets parented to the dialog and give them fixed object names.
 */
#include "app/dialogs/DialogParts.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

namespace {
constexpr int kNumberEditChars = 21;  // a signed value of 17 significant digits
}

CFieldDialog::CFieldDialog(QWidget* parent, const QString& caption) : QDialog(parent) {
    setWindowTitle(caption);
    // The dialog shows no resize grip in its corner.
    setSizeGripEnabled(false);
}

void CFieldDialog::accept() {
    // A failed save returns before OnOk, so OnOk only ever runs after every field has saved.
    if (!fields_.Save()) return;
    if (!OnOk()) return;
    QDialog::accept();
}

QDialogButtonBox* CFieldDialog::OkCancelButtons(const QString& okText) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    if (!okText.isEmpty()) buttons->button(QDialogButtonBox::Ok)->setText(okText);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    // Connected to CFieldDialog::accept, so OK passes through the save and OnOk checks instead of
    // closing at once.
    connect(buttons, &QDialogButtonBox::accepted, this, &CFieldDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFieldDialog::reject);
    return buttons;
}

QGroupBox* RadioGroup(QWidget* parent, const QString& title, const QStringList& labels,
                      QButtonGroup** group, const QString& objectName) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(objectName);
    auto* layout = new QVBoxLayout(box);
    *group = new QButtonGroup(box);
    for (int i = 0; i < labels.size(); ++i) {
        auto* radio = new QRadioButton(labels[i], box);
        (*group)->addButton(radio, i);
        layout->addWidget(radio);
    }
    return box;
}

QGroupBox* ApplyToGroup(QWidget* parent, QButtonGroup** group) {
    return RadioGroup(parent, QObject::tr("Apply to"),
                      {QObject::tr("Current Acquisition"), QObject::tr("All Acquisitions")}, group,
                      QStringLiteral("applyTo"));
}

QPushButton* CommandButton(QWidget* parent, const QString& text, const QString& objectName) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // In a dialog, Qt makes a focused push button the default when auto-default is on; turning it
    // off keeps Enter from pressing this button.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* NumberEdit(QWidget* parent, const QString& objectName) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    const QFontMetrics metrics(edit->font());
    // For example, with a '0' that is 7 pixels wide, the field is at least 147 pixels wide.
    edit->setMinimumWidth(metrics.horizontalAdvance(QLatin1Char('0')) * kNumberEditChars);
    return edit;
}

}  // namespace kv
