// "Grid Transforms": a wavenumber-domain transform of the image shown (upward continuation,
// vertical and horizontal derivatives, reduction to the pole, total gradient amplitude, tilt,
// micro-levelling with the amount it removed), drawn with the program's colour table and
// exported as GeoTIFF. The result is a picture and a file only: the project keeps its four
// images.
#pragma once

#include <functional>

#include "app/dialogs/DialogParts.h"
#include "document/DialogModels.h"
#include "export/GeoRaster.h"
#include "imaging/MagImage.h"

class QLabel;
class QPushButton;

namespace kv {

class CGridTransformsDlg : public CFieldDialog {
    Q_OBJECT

public:
    // askSavePath: the save dialog for the GeoTIFF (empty when cancelled).
    CGridTransformsDlg(CKelvorateDoc& doc, const GridTransformsModel& model,
                       std::function<QString()> askSavePath, QWidget* parent);
    const GridTransformsModel& Model() const { return model_; }
    // The last result and its picture; empty before the first "Apply".
    const GeoRaster& Result() const { return result_; }
    const CMagImage& Shown() const { return shown_; }

    // "Apply": reads the fields and transforms the image; false when a field or the transform
    // was refused (the message shown) or cancelled.
    bool ApplyTransform();
    // "Export GeoTIFF...": writes the last result to a chosen file.
    void ExportResult();

private:
    void UpdateFields();

    CKelvorateDoc& doc_;
    int plotType_ = 0;
    GridTransformsModel model_;
    std::function<QString()> askSavePath_;
    GeoRaster result_;
    CMagImage shown_;
    bool hasResult_ = false;
    QWidget* preview_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* export_ = nullptr;
    QWidget* height_ = nullptr;
    QWidget* order_ = nullptr;
    QWidget* given_ = nullptr;
    QWidget* inclination_ = nullptr;
    QWidget* declination_ = nullptr;
    QWidget* lineAzimuth_ = nullptr;
    QWidget* cutoff_ = nullptr;
    QWidget* alongCutoff_ = nullptr;
    QButtonGroup* operation_ = nullptr;
};

}  // namespace kv
