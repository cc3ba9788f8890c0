// "Acquisition Split": cuts the current acquisition into a number of consecutive parts.
#pragma once

#include "app/dialogs/DialogParts.h"

namespace kv {

class CAcqSplitDlg : public CFieldDialog {
    Q_OBJECT

public:
    CAcqSplitDlg(const SplitPartsModel& model, QWidget* parent);
    const SplitPartsModel& Model() const { return model_; }

private:
    SplitPartsModel model_;
};

}  // namespace kv
