// "Image Display Setting": the colour table of the image shown (colours and class levels) and
// its gridding settings (resolution, method, inverse-distance power or minimum-curvature tension,
// resampling distance).
#pragma once

#include "app/dialogs/DialogParts.h"

namespace kv {

class CVexGrid;

class CImgDisplayDlg : public CFieldDialog {
    Q_OBJECT

public:
    // `doc` supplies the image's value range for "Default Table".
    CImgDisplayDlg(const CKelvorateDoc& doc, const ImageDisplayModel& model, QWidget* parent);
    const ImageDisplayModel& Model() const { return model_; }
    CVexGrid* ColorGrid() const { return grid_; }

    void ReverseColor();
    void DefaultTable();
    void SetColorLevel();

private:
    void FillTable();
    void CellEdited(int row, int column, const QString& text);
    void CellDoubleClicked(int row, int column);

    const CKelvorateDoc& doc_;
    ImageDisplayModel model_;
    CVexGrid* grid_ = nullptr;
};

}  // namespace kv
