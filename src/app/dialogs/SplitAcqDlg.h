// "Split Acauisition ": the time gap, in minutes, above which an acquisition counts as split.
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
