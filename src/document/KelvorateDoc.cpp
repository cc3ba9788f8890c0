// Document core: Close, Open, Save, the file-stored settings and the enable rules.
#include "document/KelvorateDoc.h"

#include <algorithm>
#include <utility>

#include "model/LineDriftExtras.h"

namespace kv {

namespace {

// Survey-wide settings after Close.
constexpr double kCloseCutoffHz = 0.2;
constexpr double kCloseSurveySetting = 5.0;
constexpr int kCloseSplitGapMinutes = 60;

// Forgets every image's grid so that the next drawing grids the current survey again; colour
// settings stay.
void ForgetGrids(std::array<CMagImage, 4>& images) {
    for (CMagImage& image : images) image.Refresh();
}

}  // namespace

void CKelvorateDoc::Close() {
    if (!HasAcquisitions()) return;
    NewDocument();
}

void CKelvorateDoc::NewDocument() {
    Survey.Acquisitions.clear();
    Survey.Lines.clear();
    Extras.Clear();
    compensationUndo_.reset();
    Survey.CutoffFrequency = kCloseCutoffHz;
    Survey.BaseCorrectedOffset = 0.0;
    Survey.SurveySetting = kCloseSurveySetting;
    Survey.CurrentAcq = -1;
    Survey.PlotType = 0;
    Survey.BackgroundRemoved = false;
    Survey.RemoveMedian = false;
    Survey.RefLatitude = kUnsetReference;
    Survey.RefLongitude = kUnsetReference;
    Survey.SplitGapMinutes = kCloseSplitGapMinutes;
    ++Survey.PositionGeneration;
    ForgetGrids(Images);
    MapView.Selection.clear();
    PathName.clear();
    diskIdentity_ = {};
    // An emptied document has nothing to save.
    SetModified(false);
    if (observer_) observer_->DocumentChanged(kChangeAll);
    NotifyRedraw();
    // The toolbar may now drop the names of the removed acquisitions.
    NotifyToolbar();
}

std::string CKelvorateDoc::Open(const std::string& path, const ProgressFn& progress) {
    ProjectContents contents;
    const FileIdentity opened = IdentifyFile(path);  // before reading: a change meanwhile shows
    const std::string error = ReadProjectFile(path, contents, progress);
    if (!error.empty()) return error;
    // A sidecar that cannot be read stops the open: saving without it would lose its state.
    ProjectExtras extras;
    const std::string extrasError = ReadProjectExtras(path, extras);
    if (!extrasError.empty()) return extrasError;

    // A file without heading-calibration readings leaves the loaded ones in place.
    if (!contents.HeadingCalStored)
        contents.Survey.HeadingCalRecords = std::move(Survey.HeadingCalRecords);
    contents.Survey.PositionGeneration = Survey.PositionGeneration + 1;
    // Moving the list keeps its nodes, so the lines' acquisition references stay valid.
    Survey = std::move(contents.Survey);
    Extras = std::move(extras);
    compensationUndo_.reset();
    if (const std::string* drift = Extras.Find(kLineDriftSection))
        DecodeLineDrifts(*drift, Survey.Lines);
    ApplyFileSettings(contents.Settings);
    ForgetGrids(Images);
    MapView.Selection.clear();
    PathName = path;
    diskIdentity_ = opened;
    SetModified(false);
    if (observer_) observer_->DocumentChanged(kChangeAll);
    NotifyToolbar();
    NotifyRedraw();
    return {};
}

std::string CKelvorateDoc::Save(const std::string& path, const ProgressFn& progress) {
    // Reporting success without a file would let the caller forget unsaved work.
    if (!CanSave()) return kNothingToSave;
    FileIdentity written;
    std::string error = WriteProjectFile(path, Survey, FileSettings(), progress, &written);
    if (!error.empty()) return error;
    Extras.Set(kLineDriftSection, EncodeLineDrifts(Survey.Lines));
    error = WriteProjectExtras(path, Extras);
    if (!error.empty()) return error;
    PathName = path;
    // What was written, not what is there now: a program that replaced it meanwhile shows as a
    // change on disk.
    diskIdentity_ = written;
    if (IdentifyFile(path) != written)
        return path +
               " was replaced by another program right after it was saved; save again to "
               "keep your changes.";
    SetModified(false);
    return {};
}

bool CKelvorateDoc::FileChangedOnDisk() const {
    return !PathName.empty() && IdentifyFile(PathName) != diskIdentity_;
}

namespace {

// Whether an image's colour block is written: a gridded image gives its row count, as always. An
// image not gridded since the project was opened still carries the settings and colour table the
// user chose; it claims its resolution as its row count so that saving does not silently drop
// them (readers only ask whether the count is zero).
int StoredPresenceCount(const CMagImage& image) {
    if (image.GridRowCount() > 0) return image.GridRowCount();
    const CMagImage defaults;
    const bool customised = !image.Levels.empty() || image.Resolution != defaults.Resolution ||
                            image.IdwPower != defaults.IdwPower ||
                            image.ResampleSpace != defaults.ResampleSpace;
    return customised ? std::max(image.Resolution, 1) : 0;
}

}  // namespace

ProjectDocSettings CKelvorateDoc::FileSettings() const {
    ProjectDocSettings s;
    s.DataPointEdit = DataPointEdit;
    s.Hide = Hide;
    s.ResetByBaseFlag = ResetByBaseFlag;
    s.ResetByAutoLineFlag = ResetByAutoLineFlag;
    s.MapOption = MapOption;
    s.AdvancedEdit = AdvancedEdit;
    s.ManualLineLeveling = ManualLineLeveling;
    s.LinesPerPage = Profile.LinesPerPage;
    s.ProfileResampleSpace = Profile.ResampleSpace;
    s.UpwardHeight = UpwardHeight;
    s.DownwardHeight = DownwardHeight;
    for (std::size_t i = 0; i < Images.size(); ++i) {
        const CMagImage& image = Images[i];
        ImageColorBlock& block = s.Images[i];
        block.PresenceCount = StoredPresenceCount(image);
        block.Resolution = image.Resolution;
        block.IdwPower = image.IdwPower;
        block.ResampleSpace = image.ResampleSpace;
        block.Levels = image.Levels;
        block.Colors = image.Colors;
    }
    return s;
}

void CKelvorateDoc::ApplyFileSettings(const ProjectDocSettings& s) {
    DataPointEdit = s.DataPointEdit;
    Hide = s.Hide;
    ResetByBaseFlag = s.ResetByBaseFlag;
    ResetByAutoLineFlag = s.ResetByAutoLineFlag;
    MapOption = s.MapOption;
    AdvancedEdit = s.AdvancedEdit;
    ManualLineLeveling = s.ManualLineLeveling;
    Profile.LinesPerPage = s.LinesPerPage;
    Profile.ResampleSpace = s.ProfileResampleSpace;
    UpwardHeight = s.UpwardHeight;
    DownwardHeight = s.DownwardHeight;
    for (std::size_t i = 0; i < Images.size(); ++i) {
        const ImageColorBlock& block = s.Images[i];
        CMagImage& image = Images[i];
        // No colour block stored: the image starts from the defaults, not from whatever the
        // project open before this one chose.
        if (block.PresenceCount == 0) {
            const CMagImage defaults;
            image.Resolution = defaults.Resolution;
            image.IdwPower = defaults.IdwPower;
            image.ResampleSpace = defaults.ResampleSpace;
            image.Levels.clear();
            image.Colors.clear();
            continue;
        }
        image.Resolution = block.Resolution;
        image.IdwPower = block.IdwPower;
        image.ResampleSpace = block.ResampleSpace;
        image.Levels.assign(block.Levels.begin(), block.Levels.end());
        image.Colors.assign(block.Colors.begin(), block.Colors.end());
        image.Colors.resize(image.Levels.size());
    }
}

bool CKelvorateDoc::CanProfileSettings() const {
    return HasAcquisitions() && IsProfilePlotType(Survey.PlotType);
}

bool CKelvorateDoc::CanImageSettings() const {
    return HasAcquisitions() && IsImagePlotType(Survey.PlotType);
}

bool CKelvorateDoc::CanAdvancedEdit() const {
    return HasAcquisitions() && Survey.PlotType == 0;
}

bool CKelvorateDoc::CanUndoRedoTools() const {
    const CMagAcq* acq = Survey.Current();
    return acq && !acq->UndoList.empty();
}

bool CKelvorateDoc::CanAdvancedEnableDisable() const {
    return CanAdvancedLineTools() && (EditMode == kEditDisable || EditMode == kEditEnable);
}

bool CKelvorateDoc::CanAdvancedLineTools() const {
    return AdvancedEdit && HasAcquisitions() && Survey.PlotType == 0 && !MapView.Selection.empty();
}

}  // namespace kv
