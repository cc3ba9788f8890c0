// Pictures of every dialog on the document, for the screenshot script. Nothing is applied: each
// dialog is shown without a modal loop, grabbed and closed again.
#include "app/dialogs/DialogScreenshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <memory>

#include "app/dialogs/AcqSplitDlg.h"
#include "app/dialogs/AutoLineDlg.h"
#include "app/dialogs/BaseCorDlg.h"
#include "app/dialogs/DisplaySettingDlg.h"
#include "app/dialogs/GridTransformsDlg.h"
#include "app/dialogs/HeadingCompDlg.h"
#include "app/dialogs/HeadingCompReportDlg.h"
#include "app/dialogs/ImgDisplayDlg.h"
#include "app/dialogs/LevelCorDlg.h"
#include "app/dialogs/LineDefineDlg.h"
#include "app/dialogs/LineEditSelDlg.h"
#include "app/dialogs/LowPassFltDlg.h"
#include "app/dialogs/QcReportDlg.h"
#include "app/dialogs/SetImgClrLvlDlg.h"
#include "app/dialogs/SplitAcqDlg.h"
#include "app/dialogs/TieLevelDlg.h"
#include "common/Text.h"
#include "common/TimeStamp.h"
#include "processing/EditSelection.h"
#include "processing/SurveyLines.h"

namespace kv {

namespace {

// Takes ownership, so the dialog is deleted on return after it has been shown, painted, saved as
// dialog-<name>.png in outDir and closed.
void Grab(QDialog* dialog, const QString& outDir, const QString& name) {
    std::unique_ptr<QDialog> owned(dialog);
    dialog->show();
    // Lets the shown dialog lay itself out and paint before grab() copies it.
    QApplication::processEvents();
    dialog->grab().save(QDir(outDir).filePath(QStringLiteral("dialog-%1.png").arg(name)));
    dialog->close();
}

double Seconds(const CMagRecord& r) {
    // Time in seconds with the milliseconds as a fraction: 100 s and 250 ms give 100.25.
    return static_cast<double>(r.TimeSeconds) + r.Milliseconds / 1000.0;
}

// An example selection for the line edit selection dialog: the records of the current
// acquisition's first three lines, which the turns between them cut into three segments.
LineEditSelView ExampleSelection(const CKelvorateDoc& doc) {
    LineEditSelView view;
    view.WindowTitle = "Add Data To Line";
    view.DefaultButtonText = "Add Sel. To Line";
    view.AllButtonText = "Add All to Line";
    view.LineWidthM = doc.MapView.SelectionWidth;
    const CMagAcq* acq = doc.Survey.Current();
    // Without a current acquisition, the view keeps only its titles and width, with no rows.
    if (!acq) return view;
    SelectionSegment selection;
    selection.Acquisition = acq;
    const std::vector<int> lines = LinesOfAcquisition(doc.Survey, doc.Survey.CurrentAcq);
    // At most three lines are taken; each adds its records from StartIndex through EndIndex, both
    // ends included.
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) {
        const SurveyLine& line = doc.Survey.Lines[static_cast<std::size_t>(lines[i])];
        for (int r = line.StartIndex; r <= line.EndIndex; ++r) selection.Records.push_back(r);
    }
    // The statistics and SubSegments read below are the ones left in selection after this call.
    SplitSelection(selection, true);
    view.GapFactor = selection.GapFactor;
    view.MedianSpacingM = selection.MedianSpacing;
    view.MedianIntervalS = selection.MedianInterval;
    view.MedianAzimuthDeg = selection.MedianAzimuth;
    view.LengthM = selection.Length;
    view.TotalTimeS = SelectionDuration(selection);
    for (std::size_t i = 0; i < selection.SubSegments.size(); ++i) {
        const SelectionSegment& s = selection.SubSegments[i];
        const CMagRecord& first = acq->Records[static_cast<std::size_t>(s.Records.front())];
        const CMagRecord& last = acq->Records[static_cast<std::size_t>(s.Records.back())];
        // One row per sub-segment, numbered from 1. The duration is the last record's time minus
        // the first's, so 100.25 to 160.5 gives 60.250.
        view.Rows.push_back({FormatInt(static_cast<long long>(i) + 1), FormatFixed(s.Length, 1),
                             FormatTimeOfDay(first.TimeSeconds, first.Milliseconds),
                             FormatFixed(Seconds(last) - Seconds(first), 3),
                             FormatFixed(s.MedianAzimuth, 1),
                             FormatInt(static_cast<long long>(s.Records.size())),
                             FormatFixed(s.MedianSpacing, 3), FormatFixed(s.MedianInterval, 5)});
    }
    // Adding 1 puts Longest on the same 1-based numbering as the rows above.
    view.LongestRow = selection.Longest + 1;
    return view;
}

}  // namespace

void TakeDialogScreenshots(CKelvorateDoc& doc, QWidget* mainWindow, const QString& outDir) {
    // mkpath also creates any missing parent folders.
    QDir().mkpath(outDir);
    // value_or gives a default model when the command cannot open, so this dialog is grabbed in
    // any case.
    Grab(new CAcqSplitDlg(OpenSplitParts(doc).value_or(SplitPartsModel{}), mainWindow), outDir,
         QStringLiteral("AcqSplitDlg"));
    Grab(new CSplitAcqDlg(OpenSplitGap(doc).value_or(SplitGapModel{}), mainWindow), outDir,
         QStringLiteral("SplitAcqDlg"));
    Grab(new CLowPassFltDlg(OpenLowPassFilter(doc).value_or(LowPassFilterModel{}), mainWindow),
         outDir, QStringLiteral("LowPassFltDlg"));
    Grab(new CBaseCorDlg(OpenBaseCorrection(doc).value_or(BaseCorrectionSettings{}), mainWindow),
         outDir, QStringLiteral("BaseCorDlg"));
    Grab(new CAutoLineDlg(OpenAutoLine(doc).value_or(AutoLineSettings{}), mainWindow), outDir,
         QStringLiteral("AutoLineDlg"));
    Grab(new CLevelCorDlg(OpenLevelCorrection(doc).value_or(LevelCorrectionModel{}), mainWindow),
         outDir, QStringLiteral("LevelCorDlg"));
    // The line definition and batch levelling pictures need the model, so they are taken only when
    // it opens.
    if (const std::optional<LineDefinitionModel> lines = OpenLineDefinition(doc)) {
        Grab(new CLineDefineDlg(doc, *lines, mainWindow), outDir, QStringLiteral("LineDefineDlg"));
        const std::vector<int> shown = DisplayedLines(doc, lines->Choice);
        Grab(new CSetImgClrLvlDlg(OpenBatchLeveling(doc, shown), mainWindow), outDir,
             QStringLiteral("SetImgClrLvlDlg-leveling"));
    }
    Grab(new CLineEditSelDlg(ExampleSelection(doc), {}, mainWindow), outDir,
         QStringLiteral("LineEditSelDlg"));

    // The display settings open for the plot types they serve; the plot type is put back after.
    const int plotType = doc.Survey.PlotType;
    // Each display dialog is opened with PlotType set to the value given here: 3 for the profile
    // settings, and 4 for the image, colour level and grid dialogs.
    doc.Survey.PlotType = 3;
    Grab(
        new CDisplaySettingDlg(OpenProfileDisplay(doc).value_or(ProfileDisplayModel{}), mainWindow),
        outDir, QStringLiteral("DisplaySettingDlg"));
    doc.Survey.PlotType = 4;
    ImageDisplayModel image = OpenImageDisplay(doc).value_or(ImageDisplayModel{});
    // An empty level list is first filled with the document's default image colours, so the two
    // colour dialogs have levels to show.
    if (image.Levels.empty()) doc.DefaultImageColors(image);
    Grab(new CImgDisplayDlg(doc, image, mainWindow), outDir, QStringLiteral("ImgDisplayDlg"));
    Grab(new CSetImgClrLvlDlg(image, mainWindow), outDir, QStringLiteral("SetImgClrLvlDlg"));
    // The transforms as a user sees them after "Apply": the reduction to the pole with the
    // model's field direction, the tilt derivative, and micro-levelling with what it removed.
    if (const std::optional<GridTransformsModel> transforms = OpenGridTransforms(doc)) {
        // Each pass copies the model and sets only Operation, so all three pictures start from the
        // same settings.
        for (const auto& [operation, name] :
             {std::pair{4, QStringLiteral("GridTransformsDlg-rtp")},
              std::pair{6, QStringLiteral("GridTransformsDlg-tilt")},
              std::pair{7, QStringLiteral("GridTransformsDlg-microlevel")}}) {
            GridTransformsModel m = *transforms;
            m.Operation = operation;
            auto* dialog = new CGridTransformsDlg(doc, m, {}, mainWindow);
            // The dialog is shown before ApplyTransform; Grab then shows it again, saves it with
            // the result in place and deletes it.
            dialog->show();
            dialog->ApplyTransform();
            Grab(dialog, outDir, name);
        }
    }
    // The plot type is restored only here, after the image and grid pictures, which all ran with
    // plot type 4.
    doc.Survey.PlotType = plotType;

    // Heading compensation and the report of a fit only, which leaves the project as it is.
    HeadingCompensationModel compensation = OpenHeadingCompensation(doc);
    Grab(new CHeadingCompDlg(compensation, mainWindow), outDir, QStringLiteral("HeadingCompDlg"));
    // FitOnly is set after the dialog picture, so the dialog shows the settings as they were
    // opened.
    compensation.FitOnly = true;
    const CompensationOutcome fit = doc.CompensateCommand(CompensationRequestOf(compensation));
    // The report is grabbed only for a fit that returns no error.
    if (fit.Error.empty())
        Grab(new CHeadingCompReportDlg(
                 fit, CalibrationTrace(doc.Survey.HeadingCalRecords, fit.Report), mainWindow),
             outDir, QStringLiteral("HeadingCompReportDlg"));
}

void TakeSurveyCheckScreenshots(CKelvorateDoc& doc, QWidget* mainWindow, const QString& outDir) {
    QDir().mkpath(outDir);
    // Without a tie-level model, neither tie picture is taken.
    const std::optional<TieLevelModel> tie = OpenTieLevel(doc);
    if (tie) {
        Grab(new CTieLevelDlg(*tie, mainWindow), outDir, QStringLiteral("TieLevelDlg"));
        // The report dialog needs a result, so tie levelling is run with the model as opened. Its
        // report is grabbed only when Error is empty.
        const TieLevelResult result = ApplyTieLevel(doc, *tie);
        if (result.Error.empty())
            Grab(new CTieLevelReportDlg(doc, result, mainWindow), outDir,
                 QStringLiteral("TieLevelReportDlg"));
    }
    // The QC report is grabbed only when its model opens.
    if (const std::optional<QualityControlModel> qc = OpenQualityControl(doc))
        Grab(new CQcReportDlg(doc, *qc, mainWindow), outDir, QStringLiteral("QcReportDlg"));
}

}  // namespace kv
