// "Split Acauisition ": the time gap, in minutes, at which acquisitions are cut, and whether
// the current one or all of them.
#pragma once

#include "app/dialogs/DialogParts.h"

namespace kv {

class CSplitAcqDlg : public CFieldDialog {
    Q_OBJECT

public:
    CSplitAcqDlg(const SplitGapModel& model, QWidget* parent);
    const SplitGapModel& Model() const { return model_; }

private:
    SplitGapModel model_;
};

}  // namespace kv
