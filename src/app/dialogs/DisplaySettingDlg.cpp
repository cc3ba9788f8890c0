/*
 * Builds a form of four number fields over a private copy of a profile display model. Each field
 * is bound to one model member with its allowed range, the bound values are loaded into the fields
 * at construction, and Model() hands back the copy as edited.
 */
#include "app/dialogs/DisplaySettingDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kv {

CDisplaySettingDlg::CDisplaySettingDlg(const ProfileDisplayModel& model, QWidget* parent)
    : CFieldDialog(parent, tr("Profile Display Settings")), model_(model) {
    auto* linesPerPage = NumberEdit(this, QStringLiteral("linesPerPage"));
    auto* resample = NumberEdit(this, QStringLiteral("resampleSpace"));
    auto* upward = NumberEdit(this, QStringLiteral("upwardHeight"));
    auto* downward = NumberEdit(this, QStringLiteral("downwardHeight"));
    auto* form = new QFormLayout;
    form->addRow(tr("Line Per Page:"), linesPerPage);
    form->addRow(tr("Resample Space:"), resample);
    form->addRow(tr("Upward Continuation Height (m):"), upward);
    form->addRow(tr("Downward Continuation Height (m):"), downward);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons());

    // Lines per page is bound as an integer and the other three as reals; both continuation
    // heights share one range.
    fields_.BindInt(linesPerPage, &model_.LinesPerPage, kLinesPerPageRange);
    fields_.BindReal(resample, &model_.ResampleSpace, kProfileResampleRangeM);
    fields_.BindReal(upward, &model_.UpwardHeight, kContinuationHeightRangeM);
    fields_.BindReal(downward, &model_.DownwardHeight, kContinuationHeightRangeM);
    fields_.Load();
}

}  // namespace kv
