// "Level Correction": which field of each acquisition the survey lines are levelled from.
#pragma once

#include "app/dialogs/DialogParts.h"

namespace kv {

class CLevelCorDlg : public CFieldDialog {
    Q_OBJECT

public:
    CLevelCorDlg(const LevelCorrectionModel& model, QWidget* parent);
    const LevelCorrectionModel& Model() const { return model_; }

private:
    LevelCorrectionModel model_;
};

}  // namespace kv
