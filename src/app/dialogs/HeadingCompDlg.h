// "Heading Compensation": the term set, the pass band of the fit, the ridge parameter (chosen by
// cross-validation or typed), the acquisitions to compensate and "Fit only".
#pragma once

#include "app/dialogs/DialogParts.h"
#include "document/CompensationModels.h"

class QCheckBox;

namespace kv {

class CHeadingCompDlg : public CFieldDialog {
    Q_OBJECT

public:
    CHeadingCompDlg(const HeadingCompensationModel& model, QWidget* parent);
    const HeadingCompensationModel& Model() const { return model_; }

protected:
    bool OnOk() override;

private:
    void FollowAutoLambda();

    HeadingCompensationModel model_;
    QLineEdit* lambda_ = nullptr;
    QCheckBox* autoLambda_ = nullptr;
};

// Opens the dialog, compensates through the progress runner and shows the report, or the
// refusal as a message (the document then unchanged). True when acquisitions were compensated.
bool RunHeadingCompensationDialog(CKelvorateDoc& doc, QWidget* parent);
// Takes the last heading compensation back, or says why it cannot. True when it was undone.
bool RunUndoHeadingCompensation(CKelvorateDoc& doc, QWidget* parent);

}  // namespace kv
