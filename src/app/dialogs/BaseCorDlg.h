// "Base Correction": which field the diurnal correction starts from, and the survey-wide offset.
#pragma once

#include "app/dialogs/DialogParts.h"

namespace kv {

class CBaseCorDlg : public CFieldDialog {
    Q_OBJECT

public:
    CBaseCorDlg(const BaseCorrectionSettings& model, QWidget* parent);
    BaseCorrectionSettings Model() const;

private:
    BaseCorrectionSettings model_;
    int applyTo_ = kApplyToAll;
};

}  // namespace kv
