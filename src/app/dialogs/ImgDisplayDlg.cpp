/*
 * Edits a copy of the image display settings: a colour table of class levels and colours, plus the
 * gridding options. Row 0 of the table is a header, and row i+1 shows class i with its number,
 * colour swatch and level. Level cells are edited in place and checked as reals; a double-click on
 * a colour cell opens a colour picker. The reverse, default and level buttons change model_ and
 * then rebuild the table from it, so model_ stays the source of the table's contents.
 */
#include "app/dialogs/ImgDisplayDlg.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/SetImgClrLvlDlg.h"
#include "app/framework/MessageBoxes.h"
#include "app/framework/VexGrid.h"
#include "common/Text.h"

namespace kv {

namespace {

// Column 0 holds the class number, column 1 the colour swatch and column 2 the level.
constexpr int kColorColumn = 1;
constexpr int kLevelColumn = 2;
constexpr int kNumberColumnWidth = 40;  // px
constexpr int kColorColumnWidth = 90;   // px
constexpr int kLevelDecimals = 5;
// Number of class rows the table shows without scrolling.
constexpr int kVisibleClasses = 12;

// Splits a 0xRRGGBB value into its channels: 0x336699 gives red 0x33, green 0x66 and blue 0x99.
// Bits above the low 24 are dropped.
QColor ToQColor(std::uint32_t rrggbb) {
    return QColor((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}
// The inverse of ToQColor; the alpha channel is not kept.
std::uint32_t FromQColor(const QColor& c) {
    return (static_cast<std::uint32_t>(c.red()) << 16) |
           (static_cast<std::uint32_t>(c.green()) << 8) | static_cast<std::uint32_t>(c.blue());
}

}  // namespace

CImgDisplayDlg::CImgDisplayDlg(const CKelvorateDoc& doc, const ImageDisplayModel& model,
                               QWidget* parent)
    : CFieldDialog(parent, tr("Image Display Setting")), doc_(doc), model_(model) {
    grid_ = new CVexGrid(this);
    grid_->setObjectName(QStringLiteral("colorTable"));
    // Only level cells open an editor; colours change only through the picker.
    grid_->SetBeginEditFilter([](int, int column) { return column == kLevelColumn; });
    connect(grid_, &CVexGrid::CellEdited, this, &CImgDisplayDlg::CellEdited);
    connect(grid_, &CVexGrid::CellDoubleClicked, this, &CImgDisplayDlg::CellDoubleClicked);
    auto* reverse = CommandButton(this, tr("Reverse Color"), QStringLiteral("reverseColor"));
    auto* defaults = CommandButton(this, tr("Default Table"), QStringLiteral("defaultTable"));
    auto* levels = CommandButton(this, tr("Set Color Level..."), QStringLiteral("setColorLevel"));
    connect(reverse, &QPushButton::clicked, this, &CImgDisplayDlg::ReverseColor);
    connect(defaults, &QPushButton::clicked, this, &CImgDisplayDlg::DefaultTable);
    connect(levels, &QPushButton::clicked, this, &CImgDisplayDlg::SetColorLevel);

    auto* tableBox = new QGroupBox(tr("Color Table"), this);
    auto* tableButtons = new QHBoxLayout;
    tableButtons->addWidget(reverse);
    tableButtons->addWidget(defaults);
    tableButtons->addWidget(levels);
    auto* tableLayout = new QVBoxLayout(tableBox);
    tableLayout->addWidget(grid_, 1);
    // Room for the twelve classes of the default table without scrolling.
    grid_->setMinimumHeight(grid_->verticalHeader()->defaultSectionSize() * (kVisibleClasses + 1) +
                            grid_->horizontalHeader()->sizeHint().height() +
                            2 * grid_->frameWidth());
    tableLayout->addLayout(tableButtons);

    QButtonGroup* resolution = nullptr;
    QGroupBox* resolutionBox = RadioGroup(
        this, tr("Grid Resolution"), {tr("64X64"), tr("128X128"), tr("256X256"), tr("512X512")},
        &resolution, QStringLiteral("resolution"));
    QButtonGroup* method = nullptr;
    QGroupBox* methodBox =
        RadioGroup(this, tr("Gridding Method"), {tr("Inverse Distance"), tr("Minimum Curvature")},
                   &method, QStringLiteral("gridMethod"));
    auto* tension = NumberEdit(this, QStringLiteral("tension"));
    auto* power = NumberEdit(this, QStringLiteral("idwPower"));
    auto* resample = NumberEdit(this, QStringLiteral("resampleSpace"));
    auto* upward = NumberEdit(this, QStringLiteral("upwardHeight"));
    auto* downward = NumberEdit(this, QStringLiteral("downwardHeight"));
    auto* gridForm = new QFormLayout;
    gridForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    gridForm->addRow(tr("Inverse Distance Power For Grid:"), power);
    gridForm->addRow(tr("Tension (0 to 1):"), tension);
    gridForm->addRow(tr("Resample Space for Image Display:"), resample);
    gridForm->addRow(tr("Upward Continuation Height (m):"), upward);
    gridForm->addRow(tr("Downward Continuation Height (m):"), downward);
    auto* right = new QVBoxLayout;
    right->addWidget(resolutionBox);
    right->addWidget(methodBox);
    right->addLayout(gridForm);
    right->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(tableBox, 1);
    top->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(OkCancelButtons());

    // Resolution and method are stored as the index of the chosen radio button.
    fields_.BindRadio(resolution, &model_.ResolutionIndex);
    fields_.BindRadio(method, &model_.MethodIndex);
    fields_.BindReal(tension, &model_.Tension, kTensionRange);
    fields_.BindInt(power, &model_.IdwPower, kIdwPowerRange);
    fields_.BindReal(resample, &model_.ResampleSpace, kImageResampleRangeM);
    fields_.BindReal(upward, &model_.UpwardHeight, kContinuationHeightRangeM);
    fields_.BindReal(downward, &model_.DownwardHeight, kContinuationHeightRangeM);
    fields_.Load();
    // The power serves inverse distance, the tension minimum curvature.
    const auto methodChosen = [power, tension](int id) {
        power->setEnabled(id == 0);
        tension->setEnabled(id == 1);
    };
    connect(method, &QButtonGroup::idClicked, this, methodChosen);
    // Applied once by hand for the loaded method, since no click has happened yet.
    methodChosen(model_.MethodIndex);
    FillTable();
}

// Rebuilds every row from model_. The row count comes from Levels plus the header row, so 12
// levels give 13 rows.
void CImgDisplayDlg::FillTable() {
    const int n = static_cast<int>(model_.Levels.size());
    grid_->SetGridSize(n + 1, 3);
    grid_->SetGridColumnWidth(0, kNumberColumnWidth);
    grid_->SetGridColumnWidth(kColorColumn, kColorColumnWidth);
    grid_->SetCellText(0, kColorColumn, QStringLiteral("    Color"));
    grid_->SetCellText(0, kLevelColumn, QStringLiteral("  Color Level..."));
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        grid_->SetCellText(i + 1, 0, QString::number(i + 1));
        // Colors may be shorter than Levels; rows past its end get no swatch.
        if (k < model_.Colors.size())
            grid_->SetCellBackground(i + 1, kColorColumn, ToQColor(model_.Colors[k]));
        grid_->SetCellText(i + 1, kLevelColumn,
                           QString::fromStdString(FormatFixed(model_.Levels[k], kLevelDecimals)));
    }
    grid_->resizeColumnToContents(kLevelColumn);
}

void CImgDisplayDlg::CellEdited(int row, int column, const QString& text) {
    // Ignores the header row, edits outside the level column and rows past the last class.
    if (column != kLevelColumn || row < 1 || row > static_cast<int>(model_.Levels.size())) return;
    const auto k = static_cast<std::size_t>(row - 1);
    // No range is passed, so any real that the field check accepts is stored.
    const QString refusal = FieldExchange::RealFieldMessage(text, std::nullopt);
    if (!refusal.isEmpty()) {
        // The cell must not show a level other than the one stored.
        grid_->SetCellText(row, kLevelColumn,
                           QString::fromStdString(FormatFixed(model_.Levels[k], kLevelDecimals)));
        ShowMessage(this, refusal);
        return;
    }
    // Reached only when the text was accepted above, so the parsed value is taken as present.
    model_.Levels[k] = *ParseFieldReal(text);
}

void CImgDisplayDlg::CellDoubleClicked(int row, int column) {
    // Double-clicking the level header opens the same range dialog as the button.
    if (row == 0 && column == kLevelColumn) {
        SetColorLevel();
        return;
    }
    if (column != kColorColumn || row < 1 || row > static_cast<int>(model_.Colors.size())) return;
    const auto k = static_cast<std::size_t>(row - 1);
    const QColor chosen = QColorDialog::getColor(ToQColor(model_.Colors[k]), this);
    // An invalid colour means the picker was cancelled, so the stored colour stays.
    if (!chosen.isValid()) return;
    model_.Colors[k] = FromQColor(chosen);
    grid_->SetCellBackground(row, kColorColumn, chosen);
}

void CImgDisplayDlg::ReverseColor() {
    // A static call: it rearranges the model without reading the document.
    CKelvorateDoc::ReverseImageColors(model_);
    FillTable();
}

void CImgDisplayDlg::DefaultTable() {
    // The default table depends on the document, so it goes through doc_.
    doc_.DefaultImageColors(model_);
    FillTable();
}

void CImgDisplayDlg::SetColorLevel() {
    CSetImgClrLvlDlg range(model_, this);
    // The table is redrawn from model_ only when the range dialog is accepted.
    if (range.exec() == QDialog::Accepted) FillTable();
}

}  // namespace kv
