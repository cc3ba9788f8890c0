// Two values in one small dialog. As "Set Color Range" it spreads the colour levels of an image
// evenly between a minimum and a maximum; as "Batch Set Leveling Value" it gives the corrections
// of the line definition's lines flown one way and the other.
#pragma once

#include "app/dialogs/DialogParts.h"

namespace kv {

class CSetImgClrLvlDlg : public CFieldDialog {
    Q_OBJECT

public:
    // Colour levels of `image`, which OK changes.
    CSetImgClrLvlDlg(ImageDisplayModel& image, QWidget* parent);
    // Leveling values: Max is "(+) Leveling:", Min "(-) Leveling:".
    CSetImgClrLvlDlg(const ColorRangeModel& leveling, QWidget* parent);

    const ColorRangeModel& Model() const { return model_; }

protected:
    bool OnOk() override;

private:
    void Build(const QString& firstLabel, const QString& secondLabel, double* first,
               double* second);

    ColorRangeModel model_;
    ImageDisplayModel* image_ = nullptr;
};

}  // namespace kv
