// What every dialog of the program opens with, which values it accepts and what its OK does, as
// plain functions of the document. The desktop dialogs and kelvorate-cli both call these, so the
// two front ends cannot drift apart. An Open function returns nothing when the command's
// preconditions are missing (the dialog is then not shown at all).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "document/DialogRanges.h"
#include "document/GridProducts.h"
#include "document/KelvorateDoc.h"
#include "processing/AutoLines.h"
#include "processing/BaseCorrection.h"
#include "processing/LineEdit.h"

namespace kv {

// Radio index of "Apply to".
constexpr int kApplyToCurrent = 0;
constexpr int kApplyToAll = 1;

// ---- "Acquisition Split": the current acquisition cut into N parts ----
struct SplitPartsModel {
    int Parts = 4;                // no range check: N <= 0 cancels the split
    bool DeleteOriginal = false;  // "Delete Oroginal Acquisition After Splittinh"
};
std::optional<SplitPartsModel> OpenSplitParts(const CKelvorateDoc& doc);
// False when nothing was split (no current acquisition, or N <= 0).
bool ApplySplitParts(CKelvorateDoc& doc, const SplitPartsModel& model);

// ---- "Split Acauisition ": the time-gap threshold ----
struct SplitGapModel {
    int Minutes = 60;
    int ApplyTo = kApplyToAll;
};
std::optional<SplitGapModel> OpenSplitGap(const CKelvorateDoc& doc);
// Stores the minutes and splits; returns the messages to show (nothing split, say).
std::vector<std::string> ApplySplitGap(CKelvorateDoc& doc, const SplitGapModel& model);

// ---- "Low Pass Filter and Background Field Removal" ----
struct LowPassFilterModel {
    double CutoffHz = 0.2;
    int ApplyTo = kApplyToAll;
    bool BackgroundRemoval = false;
    bool DisableFiltering = false;  // when set, the cutoff box is disabled and Mag is copied
};
std::optional<LowPassFilterModel> OpenLowPassFilter(const CKelvorateDoc& doc);
// Whether the cutoff box takes input for the state of "Disable Filtering".
inline bool CutoffEnabled(bool disableFiltering) {
    return !disableFiltering;
}
// Returns the messages to show (the background toggle's failure).
std::vector<std::string> ApplyLowPassFilter(CKelvorateDoc& doc, const LowPassFilterModel& model,
                                            const std::string& coefficientDir);

// ---- "Base Correction" ----
// Choice 0 "Not Corrected", 1 "Corr. by Raw Data", 2 "Corr. by Flt. Data".
std::optional<BaseCorrectionSettings> OpenBaseCorrection(const CKelvorateDoc& doc);
void ApplyBaseCorrectionModel(CKelvorateDoc& doc, const BaseCorrectionSettings& model);

// ---- "Auto Line Generation" ----
std::optional<AutoLineSettings> OpenAutoLine(const CKelvorateDoc& doc);
void ApplyAutoLineModel(CKelvorateDoc& doc, const AutoLineSettings& model);

// ---- "Level Correction" ----
struct LevelCorrectionModel {
    int Source = 1;  // 0 "Corr. by Raw Data", 1 "Corr. by Flt. Data", 2 "Corr. By Base Corr. Data"
    int ApplyTo = kApplyToAll;
};
std::optional<LevelCorrectionModel> OpenLevelCorrection(const CKelvorateDoc& doc);
void ApplyLevelCorrectionModel(CKelvorateDoc& doc, const LevelCorrectionModel& model);

// ---- "Profile Display Settings" ----
struct ProfileDisplayModel {
    int LinesPerPage = 4;
    double ResampleSpace = 2.0;   // m
    double UpwardHeight = 10.0;   // m, continuation of plot types 6 and 9
    double DownwardHeight = 4.0;  // m, continuation of plot types 7 and 10
};
std::optional<ProfileDisplayModel> OpenProfileDisplay(const CKelvorateDoc& doc);
// A changed page size is capped at the number of lines and turns back to the first page.
void ApplyProfileDisplay(CKelvorateDoc& doc, const ProfileDisplayModel& model);

// ---- "Image Display Setting" and its "Set Color Range" ----
inline constexpr std::array<int, 4> kImageResolutions{64, 128, 256, 512};
// Radio index of an offered resolution, -1 for any other value.
int OfferedResolutionIndex(int resolution);
using ImageDisplayModel = CKelvorateDoc::ImageSettings;
// Opens on the current plot type's image. An image not gridded yet takes the profiles'
// resampling distance (which gridding would give it), so the dialog never opens on a value its
// own range check refuses.
std::optional<ImageDisplayModel> OpenImageDisplay(const CKelvorateDoc& doc);
void ApplyImageDisplay(CKelvorateDoc& doc, const ImageDisplayModel& model);

// The range dialog ("Set Color Range" or "Batch Set Leveling Value"): two values, exchanged
// when given the wrong way round.
struct ColorRangeModel {
    double Min = 0.0;
    double Max = 0.0;
};
ColorRangeModel OpenColorRange(const ImageDisplayModel& image);
// Equally spaced levels; returns the refusal message (levels untouched) for equal values.
std::string ApplyColorRange(ImageDisplayModel& image, const ColorRangeModel& range);

// ---- "Grid Transforms" ----
struct GridTransformsModel {
    // 0 upward continuation, 1 vertical derivative, 2 derivative east, 3 derivative north,
    // 4 reduction to the pole, 5 total gradient amplitude, 6 tilt derivative, 7 micro-levelling
    int Operation = 0;
    double HeightM = 10.0;         // upward continuation
    int Order = 1;                 // vertical derivative
    bool DirectionGiven = false;   // reduction to the pole: else the World Magnetic Model's
    double InclinationDeg = 60.0;  // positive downward
    double DeclinationDeg = 0.0;   // clockwise from north
    // Micro-levelling: the survey lines' direction (clockwise from north) and the stripes' band;
    // the survey's line pattern gives the initial values.
    double LineAzimuthDeg = 0.0;
    double CutoffM = 100.0;       // across the lines: shorter is stripe
    double AlongCutoffM = 500.0;  // along the lines: longer is stripe
};
std::optional<GridTransformsModel> OpenGridTransforms(const CKelvorateDoc& doc);
TransformRequest GridTransformRequest(const GridTransformsModel& model);

// ---- "Line Definition" ----
struct LineDefinitionModel {
    std::vector<std::string> ComboItems;  // acquisition names, then "All Acquisitions"
    int Choice = 0;                       // the current acquisition
    bool RemoveMedian = false;
};
std::optional<LineDefinitionModel> OpenLineDefinition(const CKelvorateDoc& doc);
// Survey indices of the lines the table shows for a combo choice (the last item: every line).
std::vector<int> DisplayedLines(const CKelvorateDoc& doc, int choice);
// Table columns: 0 row number, then the eight data columns of LineTableRows.
constexpr int kLineTableColumns = 9;
constexpr int kLineIdColumn = 2;
constexpr int kLevelCorrectionColumn = 5;
constexpr int kLineTableEmptyRows = 8;
inline bool LineTableCellEditable(int column) {
    return column == kLineIdColumn || column == kLevelCorrectionColumn;
}
// An edit of table row `row` (>= 1) in an editable column; applied only when the row's "Acq. ID"
// cell is not empty. True when the survey changed.
bool ApplyLineTableEdit(CKelvorateDoc& doc, const std::vector<int>& displayed, int row, int column,
                        const std::string& text);
// Whether "Delete" may ask its question for the selected rows: not the header row, not beyond
// the displayed lines.
bool LineRowsDeletable(const std::vector<int>& displayed, int firstRow, int lastRow);
bool DeleteLineRows(CKelvorateDoc& doc, const std::vector<int>& displayed, int firstRow,
                    int lastRow);
// "Auto. Calc. Level Corr. Value" and "Remove Median".
void AutoLevelLines(CKelvorateDoc& doc, bool removeMedian);
// "Batch Change Leveling..." is offered only without median removal.
inline bool BatchLevelingEnabled(bool removeMedian) {
    return !removeMedian;
}
ColorRangeModel OpenBatchLeveling(const CKelvorateDoc& doc, const std::vector<int>& displayed);
// The "(+)" value is Max, the "(-)" value Min. False (nothing changed) unless (+) > (-).
bool ApplyBatchLevelingModel(CKelvorateDoc& doc, const std::vector<int>& displayed,
                             const ColorRangeModel& values);
void CloseLineDefinition(CKelvorateDoc& doc, int choice);

}  // namespace kv
