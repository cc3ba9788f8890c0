// "Low Pass Filter and Background Field Removal": the cutoff, the background-field switch and
// "Disable Filtering", which takes the cutoff box out of use.
#pragma once

#include "app/dialogs/DialogParts.h"

class QCheckBox;

namespace kv {

class CLowPassFltDlg : public CFieldDialog {
    Q_OBJECT

public:
    CLowPassFltDlg(const LowPassFilterModel& model, QWidget* parent);
    const LowPassFilterModel& Model() const { return model_; }

private:
    void FollowDisableFiltering();

    LowPassFilterModel model_;
    QLineEdit* cutoff_ = nullptr;
    QCheckBox* disable_ = nullptr;
};

}  // namespace kv
