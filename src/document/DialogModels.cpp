// Dialog models: initial values, accepted ranges and the effect of OK of every dialog.
#include "document/DialogModels.h"

#include <algorithm>
#include <cmath>

#include "imaging/ColorTable.h"
#include "processing/QualityControl.h"
#include "processing/SurveyLines.h"

namespace kv {

namespace {
// Always appended as the last combo item, so its index equals the number of acquisitions, which is
// the value DisplayedLines tests for.
constexpr const char* kAllAcquisitionsItem = "All Acquisitions";
}

// ---- acquisition reshaping ----

std::optional<SplitPartsModel> OpenSplitParts(const CKelvorateDoc& doc) {
    if (!doc.Survey.Current()) return std::nullopt;
    return SplitPartsModel{};
}

bool ApplySplitParts(CKelvorateDoc& doc, const SplitPartsModel& model) {
    // A part count of zero or less returns false without calling the document.
    if (model.Parts <= 0 || !doc.Survey.Current()) return false;
    doc.SplitCurrentAcquisition(model.Parts, model.DeleteOriginal);
    return true;
}

std::optional<SplitGapModel> OpenSplitGap(const CKelvorateDoc& doc) {
    if (!doc.CanSplitByTimeGap()) return std::nullopt;
    // Opens on the survey's stored gap minutes instead of the struct's default of 60, and always
    // with "Apply to" set to all.
    return SplitGapModel{doc.Survey.SplitGapMinutes, kApplyToAll};
}

std::vector<std::string> ApplySplitGap(CKelvorateDoc& doc, const SplitGapModel& model) {
    // Minutes outside kSplitGapRange return an empty message list without touching the document;
    // for example, 0 or 50000 are refused.
    if (!kSplitGapRange.Contains(model.Minutes)) return {};
    return doc.SplitAtTimeGaps(model.Minutes, model.ApplyTo == kApplyToAll);
}

// ---- processing ----

std::optional<LowPassFilterModel> OpenLowPassFilter(const CKelvorateDoc& doc) {
    if (!doc.HasAcquisitions()) return std::nullopt;
    // Only the cutoff and background state come from the survey; "Apply to" and "Disable
    // Filtering" keep their struct defaults (all, off).
    LowPassFilterModel m;
    m.CutoffHz = doc.Survey.CutoffFrequency;
    m.BackgroundRemoval = doc.Survey.BackgroundRemoved;
    return m;
}

std::vector<std::string> ApplyLowPassFilter(CKelvorateDoc& doc, const LowPassFilterModel& model,
                                            const std::string& coefficientDir) {
    // Any ApplyTo value other than kApplyToAll is passed as "current only".
    return doc.ApplyFilterCommand(model.CutoffHz, model.ApplyTo == kApplyToAll,
                                  model.DisableFiltering, model.BackgroundRemoval, coefficientDir);
}

std::optional<BaseCorrectionSettings> OpenBaseCorrection(const CKelvorateDoc& doc) {
    if (!doc.HasAcquisitions()) return std::nullopt;
    return BaseCorrectionDefaults(doc.Survey);
}

void ApplyBaseCorrectionModel(CKelvorateDoc& doc, const BaseCorrectionSettings& model) {
    doc.BaseCorrectionCommand(model.Choice, model.OffsetNt, model.ApplyToAll);
}

std::optional<AutoLineSettings> OpenAutoLine(const CKelvorateDoc& doc) {
    const CMagAcq* current = doc.Survey.Current();
    if (!current) return std::nullopt;
    return AutoLineDefaults(*current);
}

void ApplyAutoLineModel(CKelvorateDoc& doc, const AutoLineSettings& model) {
    doc.AutoLineCommand(model.Method, model.AzimuthDiffDeg, model.MinReadSpaceM,
                        model.MinLineLengthM, model.ApplyToAll);
}

std::optional<LevelCorrectionModel> OpenLevelCorrection(const CKelvorateDoc& doc) {
    const CMagAcq* current = doc.Survey.Current();
    if (!current) return std::nullopt;
    // Opens on the current acquisition's own level source, not the struct default of 1.
    return LevelCorrectionModel{current->LevelSource, kApplyToAll};
}

void ApplyLevelCorrectionModel(CKelvorateDoc& doc, const LevelCorrectionModel& model) {
    doc.LevelCorrectionCommand(model.Source, false, false, model.ApplyTo == kApplyToAll);
}

// ---- display settings ----

std::optional<ProfileDisplayModel> OpenProfileDisplay(const CKelvorateDoc& doc) {
    if (!doc.CanProfileSettings()) return std::nullopt;
    return ProfileDisplayModel{doc.Profile.LinesPerPage, doc.Profile.ResampleSpace,
                               doc.UpwardHeight, doc.DownwardHeight};
}

void ApplyProfileDisplay(CKelvorateDoc& doc, const ProfileDisplayModel& model) {
    ProfileState& profile = doc.Profile;
    // Only a changed page size is capped and resets the page. An unchanged value keeps the page
    // index even if the number of lines has dropped since.
    if (model.LinesPerPage != profile.LinesPerPage) {
        // A page never holds more panels than there are lines; without lines the entered value
        // stays, since a page of no panels would leave the profile without pages.
        const int lines = static_cast<int>(doc.Survey.Lines.size());
        // For example, with 3 lines an entry of 5 becomes 3; with no lines, 5 stays 5.
        profile.LinesPerPage = lines > 0 ? std::min(model.LinesPerPage, lines) : model.LinesPerPage;
        profile.PageIndex = 0;
    }
    profile.ResampleSpace = model.ResampleSpace;
    doc.SetContinuationHeights(model.UpwardHeight, model.DownwardHeight);
    // Marks the project modified, flags a display change and asks for a redraw, so the new values
    // are both saved and shown.
    doc.SetModified(true);  // the values are saved with the project
    doc.MarkChanged(kChangeDisplay);
    doc.NotifyRedraw();
}

int OfferedResolutionIndex(int resolution) {
    const auto it = std::find(kImageResolutions.begin(), kImageResolutions.end(), resolution);
    // Position in kImageResolutions: 256 gives 2, and 100 gives -1.
    return it == kImageResolutions.end() ? -1 : static_cast<int>(it - kImageResolutions.begin());
}

std::optional<ImageDisplayModel> OpenImageDisplay(const CKelvorateDoc& doc) {
    if (!doc.CanImageSettings()) return std::nullopt;
    ImageDisplayModel m = doc.CurrentImageSettings();
    // The test is <= 0, so a zero or a negative spacing is both replaced.
    if (m.ResampleSpace <= 0.0) m.ResampleSpace = doc.Profile.ResampleSpace;
    return m;
}

void ApplyImageDisplay(CKelvorateDoc& doc, const ImageDisplayModel& model) {
    doc.ApplyImageSettings(model);
}

ColorRangeModel OpenColorRange(const ImageDisplayModel& image) {
    // The range dialog opens on the lowest and highest of the image's current levels.
    const LevelRange extent = LevelExtent(image.Levels);
    return {extent.Min, extent.Max};
}

std::string ApplyColorRange(ImageDisplayModel& image, const ColorRangeModel& range) {
    // Changes only the dialog's copy of the image settings (OpenImageDisplay returns a copy). The
    // new levels reach the document only when ApplyImageDisplay runs.
    return CKelvorateDoc::SetImageColorRange(image, range.Min, range.Max);
}

// ---- line definition ----

std::optional<LineDefinitionModel> OpenLineDefinition(const CKelvorateDoc& doc) {
    if (!doc.HasAcquisitions()) return std::nullopt;
    LineDefinitionModel m;
    // Combo items follow the survey's acquisition order, so item i is acquisition i, and Choice
    // starts at the current acquisition's index.
    for (const CMagAcq& acq : doc.Survey.Acquisitions) m.ComboItems.push_back(acq.Name);
    m.ComboItems.emplace_back(kAllAcquisitionsItem);
    m.Choice = doc.Survey.CurrentAcq;
    m.RemoveMedian = doc.Survey.RemoveMedian;
    return m;
}

std::vector<int> DisplayedLines(const CKelvorateDoc& doc, int choice) {
    // With 3 acquisitions, choice 3 is "All Acquisitions", and 5 survey lines give {0,1,2,3,4}.
    // Any other choice asks LinesOfAcquisition.
    if (choice == static_cast<int>(doc.Survey.Acquisitions.size())) {
        std::vector<int> all(doc.Survey.Lines.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
        return all;
    }
    return LinesOfAcquisition(doc.Survey, choice);
}

bool ApplyLineTableEdit(CKelvorateDoc& doc, const std::vector<int>& displayed, int row, int column,
                        const std::string& text) {
    // Rows are 1-based because row 0 is the header; displayed[row - 1] is the survey line edited.
    if (row < 1 || row > static_cast<int>(displayed.size())) return false;
    // Builds the table row for that single line and looks at its first data cell, so a row whose
    // cell is empty refuses the edit before anything is set.
    const std::vector<int> one{displayed[static_cast<std::size_t>(row - 1)]};
    const std::vector<LineTableRow> cells = LineTableRows(doc.Survey, one);
    if (cells.empty() || cells.front()[0].empty()) return false;
    bool changed = false;
    // A column other than these two leaves changed false, and the edit is ignored.
    if (column == kLineIdColumn)
        changed = SetDisplayedLineName(doc.Survey, displayed, row, text);
    else if (column == kLevelCorrectionColumn)
        changed = SetDisplayedLineCorrection(doc.Survey, displayed, row, text);
    // Only a real change marks the data changed; unlike a deletion, no redraw is asked for here.
    if (changed) doc.MarkChanged(kChangeData);
    return changed;
}

bool LineRowsDeletable(const std::vector<int>& displayed, int firstRow, int lastRow) {
    // The selection may run either way: rows 5 to 2 are checked as 2 to 5. Row 0 (the header) and
    // rows past the last displayed line are refused.
    if (firstRow > lastRow) std::swap(firstRow, lastRow);
    return firstRow >= 1 && lastRow <= static_cast<int>(displayed.size());
}

bool DeleteLineRows(CKelvorateDoc& doc, const std::vector<int>& displayed, int firstRow,
                    int lastRow) {
    // When the deletion fails, the document is neither marked changed nor redrawn.
    if (!DeleteDisplayedRows(doc.Survey, displayed, firstRow, lastRow)) return false;
    doc.MarkChanged(kChangeData);
    doc.NotifyRedraw();
    return true;
}

void AutoLevelLines(CKelvorateDoc& doc, bool removeMedian) {
    doc.AutoLevelCommand(removeMedian);
    doc.MarkChanged(kChangeData);
}

ColorRangeModel OpenBatchLeveling(const CKelvorateDoc& doc, const std::vector<int>& displayed) {
    // The proposal's negative value fills Min and its positive value fills Max, which matches the
    // "(-)" and "(+)" boxes.
    const BatchLevelingValues v = BatchLevelingProposal(doc.Survey, displayed);
    return {v.Negative, v.Positive};
}

bool ApplyBatchLevelingModel(CKelvorateDoc& doc, const std::vector<int>& displayed,
                             const ColorRangeModel& values) {
    // Passes Max before Min, that is "(+)" then "(-)"; when the call refuses, nothing is marked.
    if (!ApplyBatchLeveling(doc.Survey, displayed, values.Max, values.Min)) return false;
    doc.MarkChanged(kChangeData);
    doc.NotifyRedraw();
    return true;
}

void CloseLineDefinition(CKelvorateDoc& doc, int choice) {
    // Hands the final combo choice to the document when the dialog closes.
    doc.LineDefinitionClosed(choice);
}

// ---- grid transforms ----

std::optional<GridTransformsModel> OpenGridTransforms(const CKelvorateDoc& doc) {
    if (!doc.CanGridTransforms()) return std::nullopt;
    GridTransformsModel model;
    const LinePattern lines = SurveyLinePattern(doc.Survey);
    // The model takes the computed azimuth and cutoffs only when CompleteDecorrugation returns
    // empty text; otherwise the struct defaults (0 deg, 100 m, 500 m) stay.
    DecorrugationParams d{std::nan(""), 0.0, 0.0};
    if (CompleteDecorrugation(d, &lines).empty()) {
        model.LineAzimuthDeg = d.LineAzimuthDeg;
        model.CutoffM = d.CutoffM;
        model.AlongCutoffM = d.AlongCutoffM;
    }
    return model;
}

TransformRequest GridTransformRequest(const GridTransformsModel& model) {
    TransformRequest request;
    TransformParams& p = request.Params;
    // Clamps an out-of-range radio index: -1 becomes the first operation, and 12 becomes
    // MicroLevel, the highest one accepted.
    p.Op = static_cast<TransformOp>(
        std::clamp(model.Operation, 0, static_cast<int>(TransformOp::MicroLevel)));
    p.Height = model.HeightM;
    p.Order = model.Order;
    request.DirectionGiven = model.DirectionGiven;
    // Inclination and declination are copied only when the direction is given; otherwise
    // TransformParams keeps its own values.
    if (model.DirectionGiven) {
        p.FieldInclination = model.InclinationDeg;
        p.FieldDeclination = model.DeclinationDeg;
    }
    // The micro-levelling band is copied whatever the operation is.
    p.Decorrugation = {model.LineAzimuthDeg, model.CutoffM, model.AlongCutoffM};
    return request;
}

}  // namespace kv
