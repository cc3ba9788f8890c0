// "Profile Display Settings": lines per page and the resampling distance of the profiles.
#pragma once

#include "app/dialogs/DialogParts.h"

namespace kv {

class CDisplaySettingDlg : public CFieldDialog {
    Q_OBJECT

public:
    CDisplaySettingDlg(const ProfileDisplayModel& model, QWidget* parent);
    const ProfileDisplayModel& Model() const { return model_; }

private:
    ProfileDisplayModel model_;
};

}  // namespace kv
