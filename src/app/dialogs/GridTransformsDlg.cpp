/*
 * Shows a wavenumber-domain transform of the document's image for the plot type that was current
 * when the dialog opened. The operation and its parameters are bound to a copy of the model. Apply
 * stores the fields, runs the transform through the progress runner, keeps the raster and builds a
 * picture of it, which the preview paints through a reference to that picture. Export writes the
 * last raster to a path from the supplied callback and is enabled only after the first successful
 * Apply. UpdateFields keeps only the chosen operation's parameters editable.
 */
#include "app/dialogs/GridTransformsDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/framework/MessageBoxes.h"
#include "app/framework/ProgressRunner.h"
#include "view/ImageDraw.h"

namespace kv {

namespace {

// Minimum size of the preview; the preview also takes any extra space in the right column.
constexpr int kPreviewWidth = 680;   // px: the framed image with its colour bar and labels
constexpr int kPreviewHeight = 560;  // px
// The note label has no text until Apply, so it keeps room for two lines from the start and the
// layout does not change height when the first note arrives.
constexpr int kNoteLines = 2;        // the field direction and where the model gave it
// Positions in the operation list of the operations that own parameter fields; operations 2, 3, 5
// and 6 use none of the fields.
constexpr int kUpward = 0, kVerticalDerivative = 1, kReduceToPole = 4, kMicroLevel = 7;

// The transformed image drawn like an image plot: framed, with colour bar and title.
class TransformPreview : public QWidget {
public:
    // Holds a reference to the dialog's picture rather than a copy, so each repaint shows whatever
    // the last Apply stored there.
    TransformPreview(CMagImage& image, QWidget* parent) : QWidget(parent), image_(image) {
        setObjectName(QStringLiteral("transformPreview"));
        setMinimumSize(kPreviewWidth, kPreviewHeight);
        // paintEvent fills the whole rect white itself, so no automatic background is needed.
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // The grid is empty before the first successful Apply, so a prompt takes the image's
        // place.
        if (image_.Grid.empty()) {
            painter.drawText(rect(), Qt::AlignCenter, tr("Choose an operation and press Apply."));
            return;
        }
        DrawFramedImage(painter, image_, rect());
    }

private:
    CMagImage& image_;
};

}  // namespace

// plotType_ is read only once, here; later changes to the survey's plot type do not reach this
// dialog.
CGridTransformsDlg::CGridTransformsDlg(CKelvorateDoc& doc, const GridTransformsModel& model,
                                       std::function<QString()> askSavePath, QWidget* parent)
    : CFieldDialog(parent, tr("Grid Transforms")),
      doc_(doc),
      plotType_(doc.Survey.PlotType),
      model_(model),
      askSavePath_(std::move(askSavePath)) {
    QGroupBox* operationBox = RadioGroup(
        this, tr("Operation"),
        {tr("Upward Continuation"), tr("Vertical Derivative"), tr("Derivative East (dx)"),
         tr("Derivative North (dy)"), tr("Reduction to the Pole"), tr("Total Gradient Amplitude"),
         tr("Tilt Derivative"), tr("Micro-Levelling")},
        &operation_, QStringLiteral("operation"));
    auto* height = NumberEdit(this, QStringLiteral("height"));
    auto* order = NumberEdit(this, QStringLiteral("order"));
    auto* given =
        new QCheckBox(tr("Field direction given (else the World Magnetic Model's)"), this);
    given->setObjectName(QStringLiteral("directionGiven"));
    auto* inclination = NumberEdit(this, QStringLiteral("inclination"));
    auto* declination = NumberEdit(this, QStringLiteral("declination"));
    auto* lineAzimuth = NumberEdit(this, QStringLiteral("lineAzimuth"));
    auto* cutoff = NumberEdit(this, QStringLiteral("cutoff"));
    auto* alongCutoff = NumberEdit(this, QStringLiteral("alongCutoff"));
    // The member pointers keep only the fields that UpdateFields enables and disables.
    lineAzimuth_ = lineAzimuth;
    cutoff_ = cutoff;
    alongCutoff_ = alongCutoff;
    height_ = height;
    order_ = order;
    given_ = given;
    inclination_ = inclination;
    declination_ = declination;
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->addRow(tr("Height (m):"), height);
    form->addRow(tr("Order:"), order);
    form->addRow(given);
    form->addRow(tr("Inclination (deg):"), inclination);
    form->addRow(tr("Declination (deg):"), declination);
    form->addRow(tr("Line direction (deg):"), lineAzimuth);
    form->addRow(tr("Cutoff across lines (m):"), cutoff);
    form->addRow(tr("Cutoff along lines (m):"), alongCutoff);

    auto* apply = CommandButton(this, tr("Apply"), QStringLiteral("apply"));
    export_ = CommandButton(this, tr("Export GeoTIFF..."), QStringLiteral("exportGeoTiff"));
    // There is nothing to export until ApplyTransform has stored a result.
    export_->setEnabled(false);
    connect(apply, &QPushButton::clicked, this, [this] { ApplyTransform(); });
    connect(export_, &QPushButton::clicked, this, &CGridTransformsDlg::ExportResult);
    // Choosing an operation or toggling the direction box re-evaluates which fields can be edited.
    connect(operation_, &QButtonGroup::idClicked, this, [this] { UpdateFields(); });
    connect(given, &QCheckBox::toggled, this, [this] { UpdateFields(); });

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("note"));
    note_->setWordWrap(true);
    note_->setMinimumHeight(kNoteLines * note_->fontMetrics().lineSpacing());
    // shown_ is still empty at this point, so the preview starts with its prompt.
    preview_ = new TransformPreview(shown_, this);

    auto* left = new QVBoxLayout;
    left->addWidget(operationBox);
    left->addLayout(form);
    left->addWidget(apply);
    left->addWidget(export_);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(preview_, 1);
    right->addWidget(note_);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("close"));
    // Closing rejects the dialog; there is no OK button, and the fields reach model_ through
    // Apply.
    connect(buttons, &QDialogButtonBox::rejected, this, &CGridTransformsDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    fields_.BindRadio(operation_, &model_.Operation);
    fields_.BindReal(height, &model_.HeightM, kTransformHeightRangeM);
    fields_.BindInt(order, &model_.Order, kDerivativeOrderRange);
    fields_.BindCheck(given, &model_.DirectionGiven);
    fields_.BindReal(inclination, &model_.InclinationDeg, kInclinationRangeDeg);
    fields_.BindReal(declination, &model_.DeclinationDeg, kDeclinationRangeDeg);
    fields_.BindReal(lineAzimuth, &model_.LineAzimuthDeg, kLineAzimuthRangeDeg);
    fields_.BindReal(cutoff, &model_.CutoffM, kStripeCutoffRangeM);
    fields_.BindReal(alongCutoff, &model_.AlongCutoffM, kStripeCutoffRangeM);
    fields_.Load();
    // Called after Load so that the enabled fields match the loaded operation and check box.
    UpdateFields();
}

// Only the fields of the chosen operation can be edited.
void CGridTransformsDlg::UpdateFields() {
    // Example: with reduction to the pole chosen (id 4) and "Field direction given" unchecked,
    // only the check box is enabled; checking it also enables inclination and declination. With id
    // 2, the east derivative, every field is disabled.
    const int op = operation_->checkedId();
    height_->setEnabled(op == kUpward);
    order_->setEnabled(op == kVerticalDerivative);
    given_->setEnabled(op == kReduceToPole);
    // given_ is stored as a QWidget*, so it is cast back to the check box it was created as.
    const bool direction = op == kReduceToPole && static_cast<QCheckBox*>(given_)->isChecked();
    inclination_->setEnabled(direction);
    declination_->setEnabled(direction);
    for (QWidget* w : {lineAzimuth_, cutoff_, alongCutoff_}) w->setEnabled(op == kMicroLevel);
}

bool CGridTransformsDlg::ApplyTransform() {
    // Stores the typed values into model_ first so the request reflects them; a refused field
    // stops the Apply here.
    if (!fields_.Save()) return false;
    TransformRequest request = GridTransformRequest(model_);
    GeoRaster raster;
    std::vector<std::string> messages;
    const bool ran = RunWithProgress(this, tr("Transforming the grid"), [&](const ProgressFn& p) {
        // messages collects the document's refusals; the raster is used only when the list comes
        // back empty.
        messages = doc_.TransformImage(plotType_, request, raster, p);
    });
    // A list of exactly one "cancelled" counts as a cancel and shows nothing. Like a run that did
    // not finish, it leaves the previous result and picture in place.
    if (!ran || messages == std::vector<std::string>{"cancelled"}) return false;
    if (!messages.empty()) {
        ShowMessages(this, messages);
        return false;
    }
    // result_ is replaced before shown_ is derived from it, so the picture matches the raster that
    // Export writes.
    result_ = std::move(raster);
    shown_ = doc_.TransformedImage(plotType_, result_);
    hasResult_ = true;
    note_->setText(QString::fromStdString(request.Note));
    export_->setEnabled(true);
    // The preview draws shown_ by reference, so asking for a repaint is enough.
    preview_->update();
    return true;
}

void CGridTransformsDlg::ExportResult() {
    // This guard covers direct calls as well as the button, which stays disabled until a result
    // exists.
    if (!hasResult_) return;
    const QString path = askSavePath_ ? askSavePath_() : QString();
    // An empty path means the save dialog was cancelled or no callback was given.
    if (path.isEmpty()) return;
    std::vector<std::string> messages;
    const bool ran = RunWithProgress(this, tr("Exporting the grid"), [&](const ProgressFn& p) {
        messages = doc_.ExportRaster(result_, path.toStdString(), p);
    });
    // Messages are shown only when the export ran to completion.
    if (ran) ShowMessages(this, messages);
}

}  // namespace kv
