// "Auto Line Generation": the method and thresholds that cut flights into survey lines.
#pragma once

#include "app/dialogs/DialogParts.h"

namespace kv {

class CAutoLineDlg : public CFieldDialog {
    Q_OBJECT

public:
    CAutoLineDlg(const AutoLineSettings& model, QWidget* parent);
    AutoLineSettings Model() const;

private:
    AutoLineSettings model_;
    int applyTo_ = kApplyToAll;
};

}  // namespace kv
