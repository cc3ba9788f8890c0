// The single document: owns the survey, the four images and the display state, and carries out
// every command with explicit parameters. It never shows anything: commands return the message
// texts to show and tell the observer when views must redraw or the toolbar lists be refreshed.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/SafeFile.h"
#include "document/DocCompensation.h"
#include "document/DocState.h"
#include "imaging/MagImage.h"
#include "model/MagSurvey.h"
#include "model/ProjectExtras.h"
#include "model/ProjectFile.h"
#include "processing/QualityControl.h"
#include "processing/TieLevelling.h"

namespace kv {

struct GeoRaster;
struct TransformRequest;
struct GridProductParams;
struct MinCurvReport;

// What a command changed, so that a front end repaints and refreshes only what it must.
enum DocChange : unsigned {
    kChangeData = 1u << 0,       // readings, lines or values of an acquisition
    kChangeAcqList = 1u << 1,    // the acquisition list or the current acquisition
    kChangeDisplay = 1u << 2,    // plot type, zoom, pans, edit modes, Hide, profile page
    kChangeSelection = 1u << 3,  // the advanced-edit band
    kChangeImageGrid = 1u << 4,  // an image's grid or colours
};

// Open and Close replace everything the views show.
inline constexpr unsigned kChangeAll =
    kChangeData | kChangeAcqList | kChangeDisplay | kChangeSelection | kChangeImageGrid;

// Save's refusal when the survey has no acquisition: no file is written.
inline constexpr const char* kNothingToSave =
    "There is nothing to save: the survey holds no acquisition.";

class DocObserver {
public:
    virtual ~DocObserver() = default;
    virtual void RedrawAllViews() {}
    virtual void RefreshToolbarLists() {}
    // Finer notice of what changed (a combination of DocChange bits); called besides the two above.
    virtual void DocumentChanged(unsigned /*changes*/) {}
    // The modified flag turned on or off.
    virtual void ModifiedChanged(bool /*modified*/) {}
};

// What the toolbar's plot-type and acquisition lists show after a refresh. Without acquisitions
// the lists are left as they are (Update false).
struct ToolbarLists {
    bool Update = false;
    int PlotTypeIndex = 0;              // entry to select in the plot-type list
    std::vector<std::string> AcqNames;  // acquisition names in list order
    int CurrentAcq = -1;                // entry to select in the acquisition list
};

class CKelvorateDoc {
public:
    std::array<CMagImage, 4>
        Images;  // 0 field (plot 4), 1 gradient (8), 2 upward (9), 3 downward (10)
    CMagSurvey Survey;
    // State the ".Mag" layout has no place for, saved beside the project (ProjectExtrasPath).
    ProjectExtras Extras;
    MapViewState MapView;
    ProfileState Profile;
    double UpwardHeight = 10.0;   // m
    double DownwardHeight = 4.0;  // m
    bool Hide = false;
    bool DataPointEdit = false;
    bool AdvancedEdit = false;
    bool ManualLineLeveling = false;
    bool FourthDifferenceShown = false;  // the time series' extra channel
    bool ResetByBaseFlag = false;
    bool ResetByAutoLineFlag = false;
    bool MapOption = false;
    int EditMode = 0;

    void SetObserver(DocObserver* observer) { observer_ = observer; }
    void NotifyRedraw() {
        if (observer_) observer_->RedrawAllViews();
    }
    void NotifyToolbar() {
        if (observer_) observer_->RefreshToolbarLists();
    }

    bool HasAcquisitions() const { return !Survey.Acquisitions.empty(); }

    // ---- modified state: set by every command that changes data or a stored setting; cleared
    // by Open, Save and Close ----
    bool IsModified() const { return modified_; }
    void SetModified(bool modified);
    // Marks the document modified and tells the observer what changed.
    void MarkChanged(unsigned changes);

    // ---- navigation and edit-mode commands: each returns whether a redraw is due ----
    bool Previous();                  // 32786, Left arrow
    bool Next();                      // 32787, Right arrow
    bool SwitchView();                // 32790, Escape
    bool ZoomIn();                    // 32792, "+"
    bool ZoomOut();                   // 32853, "-"
    bool MoveUp();                    // 32855, Up arrow
    bool MoveDown();                  // 32856, Down arrow
    bool Home();                      // 32857, Home
    bool ToggleHide();                // 32789, M
    bool ToggleDataPointEdit();       // 32785, E
    bool ToggleAdvancedEdit();        // 32793, L
    bool ToggleManualLineLeveling();  // 1
    // The fourth difference of the total field as an extra channel of the time series.
    bool ToggleFourthDifference();
    // Empties the advanced-edit band and its segment data, zeroes the click positions and puts
    // the band width back to 10 m.
    void ClearSelection();

    // ---- the toolbar's two lists ----
    ToolbarLists ToolbarListContents() const;
    // Plot-type list selection changed: stores PlotType; true when the effective plot type
    // (the stored one with acquisitions, -1 without) changed, so the window must repaint.
    bool SelectPlotType(int index);
    // Acquisition list selection accepted: an index in range becomes CurrentAcq. The window
    // repaints in every case.
    bool SelectAcquisition(int index);

    // ---- core: Close, Open, Save, records, acquisitions (model commands) ----
    std::string PathName;  // file of the last successful Open or Save; empty when untitled

    // 32888: empties the survey (heading-calibration readings stay), resets the survey settings
    // and the images' grids, forgets the path. Does nothing without acquisitions.
    void Close();
    // 57600 New: the same emptying as Close, whatever the survey holds, so that later imports
    // start a survey of their own.
    void NewDocument();
    // 57601: reads a ".Mag" file and its sidecar; on failure (of either) the document stays
    // exactly as it was. Error text. The progress receives the fraction read and may cancel (the
    // document then stays too).
    std::string Open(const std::string& path, const ProgressFn& progress = {});
    // 57603 / 57604: writes a ".Mag" file, then its sidecar (removed when Extras is empty); the
    // previous files survive a failure or a cancel through the progress. Error text.
    std::string Save(const std::string& path, const ProgressFn& progress = {});
    // True when the file at PathName is no longer the one this document last opened or saved
    // (another program replaced, changed or removed it): saving over it would lose that change,
    // so the caller asks first.
    bool FileChangedOnDisk() const;

    // Open and Save under the project lock that every Kelvorate program takes (the command-line
    // tool holds it for a whole command, around its own Open and Save), so that no other program
    // reads or replaces the project half-way. The wait for another holder reports through the
    // progress, whose cancel ends it (kLockWaitCancelled).
    std::string OpenLocked(const std::string& path, const ProgressFn& progress = {});
    struct SaveOutcome {
        std::string Error;           // empty when saved (or not saved because ChangedOnDisk)
        bool ChangedOnDisk = false;  // nothing saved: another program changed the file
        FileIdentity Found;          // that file's state; pass it back to replace it after all
    };
    // Saves unless the file at `path` changed since this document opened or saved it (checked
    // under the lock, so that no other program's save comes between the check and the write);
    // `replaceable` is the changed state the user agreed to replace. After writing, checks that
    // the file at `path` is still the one written; when it is not, the document stays modified
    // and the error says so.
    SaveOutcome SaveLocked(const std::string& path, const ProgressFn& progress = {},
                           const std::optional<FileIdentity>& replaceable = {});

    // 32830 / 32831 (enabled = true), 32879 / 32880 (false); no undo entry.
    void EnableAllRecords(bool enabled, bool allAcquisitions);
    // 32839 / toolbar 5 and 32840 / toolbar 9, on the current acquisition.
    void UndoRecordEdit();
    void RedoRecordEdit();
    // 32821 (current) / 32823 (all): removes disabled records and the lines of changed
    // acquisitions.
    void DeleteDisabledRecords(bool allAcquisitions);

    // 32842: split the current acquisition into `parts` parts (the dialog's number and check box).
    void SplitCurrentAcquisition(int parts, bool deleteOriginal);
    // 32848: all acquisitions become one (named after the first, records in list order); the
    // lines go, since their record positions no longer hold.
    void CombineAllAcquisitions();
    // 32844: removes the current acquisition and every line; the first one left becomes current.
    void DeleteCurrentAcquisition();
    // 32901: stores the dialog's value; false (nothing stored) outside 1..43200 minutes.
    bool SetSplitGapMinutes(int minutes);
    // 32901 OK: stores the minutes, then cuts every acquisition (or the current one) at each
    // pause between readings longer than them; cut acquisitions are replaced by their parts
    // (Name_1, Name_2, ...) and lose their lines. Returns the message to show: none when
    // something was cut or the minutes were refused.
    std::vector<std::string> SplitAtTimeGaps(int minutes, bool allAcquisitions);
    // Whether splitting the current acquisition into `parts` parts would leave fewer than ten
    // readings in each: the user is asked first, as the parts cannot be undone.
    bool SplitLeavesTinyParts(int parts) const;
    // 32780: empties the acquisition list and the heading-calibration readings, with the lines
    // and image grids made from them.
    void ClearAcquisitions();

    // The file-stored part of the display settings and image colour blocks, both ways.
    ProjectDocSettings FileSettings() const;
    void ApplyFileSettings(const ProjectDocSettings& settings);

    // Enable and check rules of the command table.
    bool CanSave() const { return HasAcquisitions(); }             // 57603, 57604
    bool CanClose() const { return HasAcquisitions(); }            // 32888
    bool CanExportCsv() const { return HasAcquisitions(); }        // 32852
    bool CanExportXyz() const { return !Survey.Lines.empty(); }    // 32884
    bool CanSplitByTimeGap() const { return HasAcquisitions(); }   // 32901
    bool CanUseToolbarLists() const { return HasAcquisitions(); }  // 129, 130
    bool CanNavigate() const { return HasAcquisitions(); }         // 32786, 32787, 32788, 32790
    bool CanProfileSettings() const;                               // 32850
    bool CanImageSettings() const;                                 // 32886
    bool CanAdvancedEdit() const;                                  // 32793 (checked: AdvancedEdit)
    bool CanUndoRedoTools() const;                                 // toolbar 5 and 9
    bool CanAdvancedEnableDisable() const;                         // 32860, 32861
    bool CanAdvancedLineTools() const;                             // 2, 32863, 4

    // ---- import commands ----
    // Warnings of the last import command, each naming its file: rows that were read but not
    // used, a log whose name the survey already holds. Shown with the command's result (one
    // message box); unlike the returned messages they do not make the command fail.
    std::vector<std::string> ImportWarnings;
    // "Import csv File...": each log becomes an acquisition (same name, ignoring case: not added
    // again); returns one message per failed file. Redraws and refreshes the toolbar. An empty
    // list (a cancelled dialog) changes nothing, here and in ImportBaseFiles.
    // The progress hears the share of files read; a cancel leaves the document as it was.
    std::vector<std::string> ImportCsvFiles(const std::vector<std::string>& paths,
                                            const ProgressFn& progress = {});
    // "Import Base File...": askUseBackup is asked (Yes = true) for every file whose backup list
    // is as long as its reading list; null means No. Returns the messages to show.
    std::vector<std::string> ImportBaseFiles(const std::vector<std::string>& paths,
                                             const std::function<bool()>& askUseBackup,
                                             const ProgressFn& progress = {});
    // "Import Heading Cal File...": empties HeadingCalRecords, then reads `path` into it (an empty
    // path is a cancelled dialog). Returns the message to show, if any.
    std::vector<std::string> ImportHeadingCal(const std::string& path);
    // "Low Pass Filter and Background Field Removal..." after OK: backgroundRemoval is the check
    // box state (the field is toggled when it differs from BackgroundRemoved; the coefficient
    // files are looked up in coefficientDir); disableFiltering copies Mag to FltMag. Does nothing
    // without acquisitions. Returns the toggle's error, if any. A cancel through the progress
    // leaves the document as it was.
    std::vector<std::string> ApplyFilterCommand(double cutoffHz, bool applyToAll,
                                                bool disableFiltering, bool backgroundRemoval,
                                                const std::string& coefficientDir,
                                                const ProgressFn& progress = {});

    // ---- processing commands ----
    // "Base Correction...": choice 0 "Not Corrected", 1 "Corr. by Raw Data", 2 "Corr. by Flt.
    // Data"; offset in nT (survey-wide). Does nothing without acquisitions.
    void BaseCorrectionCommand(int choice, double offsetNt, bool applyToAll);
    // "Auto Line Generation...": parameters stored into the current acquisition only; all lines
    // of the survey are replaced; Hide is switched off and the toolbar refreshed.
    // A cancel through the progress leaves the document as it was.
    void AutoLineCommand(int method, double azimuthDiffDeg, double minReadSpaceM,
                         double minLineLengthM, bool applyToAll, const ProgressFn& progress = {});
    // "Level Correction...": source 0 raw, 1 filtered, 2 base-corrected. With computeAuto the
    // automatic corrections of all lines are recomputed afterwards (removeMedian as given).
    void LevelCorrectionCommand(int source, bool computeAuto, bool removeMedian, bool applyToAll);
    // "Auto. Calc. Level Corr. Value" / "Remove Median" of the line definition dialog.
    void AutoLevelCommand(bool removeMedian);
    // "Delete Line" > "Current Acquisition" (false) or "All Acquisition" (true).
    void DeleteLineCommand(bool allAcquisitions);
    // Closing "Line Definition...": comboChoice is an acquisition index, or the number of
    // acquisitions for "All Acquisitions"; a single acquisition becomes the current one.
    void LineDefinitionClosed(int comboChoice);

    // ---- imaging and export commands ----
    // The image of an image plot type (4, 8, 9, 10), or nullptr for other plot types.
    CMagImage* ImageOfPlotType(int plotType);
    // Grids the image when needed (before each drawing of it) with Profile.ResampleSpace and the
    // continuation heights; false when nothing can be drawn or gridding was cancelled.
    bool PrepareImage(int plotType, const ProgressFn& progress = {});
    // The notice of the last gridding of the plot type's image, once: its colour table lay wholly
    // outside the new values and was replaced by the default one. Empty when there is none.
    std::string TakeImageNotice(int plotType);
    // Empties one image's grid and class image so that the next drawing grids again.
    void RefreshImage(int plotType);
    // Command "Refresh": the current plot type's image when it is one; always redraws.
    void RefreshImages();
    // What the "Image Display Setting" dialog hands back (colours 0x00RRGGBB).
    struct ImageSettings {
        std::vector<std::uint32_t> Colors;
        std::vector<double> Levels;
        int ResolutionIndex = 0;      // 0..3 for 64, 128, 256, 512
        int IdwPower = 2;             // 1..10
        double ResampleSpace = 2.0;   // m, 0.1..10000
        double UpwardHeight = 10.0;   // m, continuation height of plot types 6 and 9
        double DownwardHeight = 4.0;  // m, continuation height of plot types 7 and 10
        int MethodIndex = 0;          // 0 inverse distance, 1 minimum curvature
        double Tension = 0.25;        // minimum curvature, 0..1
    };
    // How an image plot type is gridded: inverse distance unless the project's sidecar says
    // otherwise (the ".Mag" image record has no place for it).
    struct ImageGridding {
        GridMethod Method = GridMethod::InverseDistance;
        double Tension = 0.25;
    };
    ImageGridding StoredGridding(int plotType) const;
    // Stores the continuation heights (m); the continued images are gridded again when one
    // changed. Returns whether one changed.
    bool SetContinuationHeights(double upwardM, double downwardM);
    // Settings as the dialog opens them for the current plot type's image.
    ImageSettings CurrentImageSettings() const;
    // OK of the dialog: stores colours and levels; a changed resolution, power, resampling
    // distance, method or tension marks the image for gridding. Redraws.
    void ApplyImageSettings(const ImageSettings& settings);
    // Dialog buttons on the settings being edited: "Default Table" for the image's value range,
    // "Reverse Color", and "Set Color Range" (returns the refusal message, empty when accepted).
    void DefaultImageColors(ImageSettings& settings) const;
    static void ReverseImageColors(ImageSettings& settings);
    static std::string SetImageColorRange(ImageSettings& settings, double minLevel,
                                          double maxLevel);

    // The refusal to show when an export's output path is the open project file (directly or
    // through a link) or no regular file; empty when the path may be written (CheckWriteTarget).
    std::string RefuseOverwritingProject(const std::string& path) const;
    // Exports to a chosen path or folder; each returns the message texts to show (empty: none).
    // The progress hears the share done; a cancel writes no further file. None of them writes
    // over the open project file.
    std::vector<std::string> ExportTimeSeriesCsv(const std::string& path,
                                                 const ProgressFn& progress = {});
    std::vector<std::string> ExportAcquisitionCsvFiles(const std::string& folder,
                                                       const ProgressFn& progress = {});
    std::vector<std::string> ExportGpx(const std::string& folder, const ProgressFn& progress = {});
    std::vector<std::string> ExportXyz(const std::string& path, double spacingM,
                                       const ProgressFn& progress = {});
    std::vector<std::string> ExportXyz(const std::string& path) {
        return ExportXyz(path, Profile.ResampleSpace);
    }
    // Grid of an image plot type as a Surfer ".grd" (or a node CSV when the path ends ".csv",
    // a GeoTIFF when it ends ".tif"), gridded first when it has no grid; the text grids get a
    // ".prj" beside them.
    std::vector<std::string> ExportGrid(int plotType, const std::string& path,
                                        const ProgressFn& progress = {});
    // KML ground overlay for the picture written beside kmlPath (see KmlPicturePath) of the
    // image of the plot type; the picture itself is drawn by the view.
    std::vector<std::string> WriteKmlDocument(int plotType, const std::string& kmlPath);

    // GIS products (GDAL). A GeoTIFF of an image plot type's grid, in the survey's local plane
    // (gridded first when needed; ExportGrid takes this road for a ".tif" path), and a
    // GeoPackage of the readings, survey lines and flight tracks (nothing without acquisitions).
    // Progress 0..1; a cancel leaves no file and returns the cancel message.
    std::vector<std::string> ExportGeoTiff(int plotType, const std::string& path,
                                           const ProgressFn& progress = {});
    std::vector<std::string> ExportGeoPackage(const std::string& path,
                                              const ProgressFn& progress = {});

    // ---- survey quality control and tie-line levelling ----
    // Crossovers of the survey's lines on a CrossoverSource (kSourceOfAcquisition: each
    // acquisition's LevelSource); the table's Error names a line without the source.
    CrossoverTable Crossovers(int source, const ProgressFn& progress = {}) const;
    // The crossover table as CSV. Message texts (empty: none).
    std::vector<std::string> ExportCrossovers(const std::string& path, int source,
                                              const ProgressFn& progress = {});
    // "Tie-Line Leveling...": solves the model on the crossovers of the source and applies it to
    // the lines that cross others: the constant model sets their LevelCorrection (and clears a
    // drift); a drift model sets LevelCorrection to its correction at the middle of the line and
    // the line's drift about it, which the project keeps in its sidecar. Nothing changes on an
    // error.
    TieLevelResult TieLevelCommand(TieModel model, int source, const ProgressFn& progress = {});
    // Quality-control report of the survey with the given thresholds.
    QcReport QualityControl(const QcThresholds& thresholds) const;
    // Disables every enabled reading out of tolerance in any check, in every acquisition or in
    // the current one, as one undo batch per acquisition (Undo restores the current
    // acquisition's). Returns the readings disabled.
    long long DisableOutOfSpecReadings(const QcThresholds& thresholds, bool allAcquisitions = true);

    // Grid transforms (DocGridding.cpp): the image of a plot type (gridded first when needed)
    // transformed into a raster of its own, which is shown and exported but never stored in the
    // project; and that raster as a GeoTIFF.
    std::vector<std::string> TransformImage(int plotType, TransformRequest& request,
                                            GeoRaster& result, const ProgressFn& progress = {});
    std::vector<std::string> ExportRaster(const GeoRaster& raster, const std::string& path,
                                          const ProgressFn& progress = {});
    // "Grid Transforms...": an image plot type with lines to grid.
    bool CanGridTransforms() const;
    // A transformed raster of a plot type's image as an image to draw: the image's extents, the
    // raster's values and the default colour table for their range. Never one of the four images.
    CMagImage TransformedImage(int plotType, const GeoRaster& raster) const;
    // The grid of an image plot type by a chosen method, written like ExportGrid (".tif", ".grd"
    // or ".csv"); the image itself and the project are left as they are. report, when given,
    // receives what the minimum-curvature relaxation did.
    std::vector<std::string> ExportGridProduct(int plotType, const std::string& path,
                                               const GridProductParams& params,
                                               MinCurvReport* report = nullptr,
                                               const ProgressFn& progress = {});

    // ---- heading compensation (DocCompensation.cpp) ----
    // "Heading Compensation...": fits the Tolles-Lawson model on HeadingCalRecords and, unless
    // FitOnly, removes the modelled interference from the chosen acquisitions (then filters them
    // as an import does). Refuses acquisitions compensated before. Undoable once.
    CompensationOutcome CompensateCommand(const CompensationRequest& request,
                                          const ProgressFn& progress = {});
    // Names of the compensated acquisitions, in list order (from the project's sidecar).
    std::vector<std::string> CompensatedAcquisitions() const;
    // Undo of the last compensation: the project's data as before it. Error text when nothing can
    // be undone or the data changed since (the undo would lose that change).
    bool CanUndoCompensation() const { return compensationUndo_ != nullptr; }
    std::string UndoCompensation();

private:
    struct CompensationUndo;
    std::shared_ptr<CompensationUndo> compensationUndo_;
    DocObserver* observer_ = nullptr;
    bool modified_ = false;
    FileIdentity diskIdentity_;  // PathName's file as this document last opened or saved it
    // No write other than this document's own save replaces the project it has open.
    OpenProjectGuard projectGuard_{[this] { return ProjectFiles(); }};
    std::vector<std::string> ProjectFiles() const;
};

}  // namespace kv
