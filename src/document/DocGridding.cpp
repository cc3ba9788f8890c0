// Grid transforms of images and raster files.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "document/GridProducts.h"
#include "document/KelvorateDoc.h"
#include "export/GisExport.h"
#include "imaging/ColorTable.h"
#include "imaging/ImageMinCurv.h"
#include "processing/BackgroundField.h"
#include "processing/FieldDirection.h"
#include "processing/QualityControl.h"

namespace kv {

namespace {

// Gives the current time as a decimal year, computed from the whole seconds since the system
// clock's epoch.
double Today() {
    const auto now = std::chrono::system_clock::now();
    return DecimalYear(
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

// Picks the date for the field model. A positive given date wins. Next comes the survey-date
// metadata, when its text starts with a positive number. Otherwise the current date is used.
double GridDate(const GeoRaster& raster, double given) {
    if (given > 0) return given;
    const auto item = raster.Metadata.find(kSurveyDateItem);
    if (item != raster.Metadata.end()) {
        double year = 0.0;
        if (std::sscanf(item->second.c_str(), "%lf", &year) == 1 && year > 0) return year;
    }
    return Today();
}

// Fills the request's inclination and declination from the main-field model at the raster's centre
// and date, and leaves a note saying where they came from. A raster without a geographic centre is
// refused, so the user must give both angles.
std::string ModelDirection(const GeoRaster& raster, TransformRequest& request,
                           const std::string& coefficientDir) {
    if (!raster.HasCentre)
        return "The grid has no geographic position: give the inclination and declination.";
    const double year = GridDate(raster, request.DecimalYear);
    FieldDirection d;
    if (std::string error = MainFieldDirection(coefficientDir, raster.CentreLatitude,
                                               raster.CentreLongitude, year, d);
        !error.empty())
        return error;
    request.Params.FieldInclination = d.InclinationDeg;
    request.Params.FieldDeclination = d.DeclinationDeg;
    // The formatting is bounded by the buffer size, so an overlong note is cut short rather than
    // overrunning the buffer.
    char note[200];
    std::snprintf(note, sizeof note,
                  "Field direction: inclination %.2f, declination %.2f degrees (World Magnetic "
                  "Model at %.5f, %.5f, %.2f)",
                  d.InclinationDeg, d.DeclinationDeg, raster.CentreLatitude, raster.CentreLongitude,
                  year);
    request.Note = note;
    return {};
}

// Writes the note of what micro-levelling removed: the RMS and the largest absolute change from
// the grid comparison, together with the filter settings used.
void DescribeDecorrugation(const GeoRaster& raster, TransformRequest& request) {
    const DecorrugationParams& d = request.Params.Decorrugation;
    // A leading space is added only when there is a unit, so the note reads like "0.5 nT", or just
    // "0.5" with no unit.
    const std::string unit = raster.Unit.empty() ? std::string() : " " + raster.Unit;
    char note[300];
    std::snprintf(note, sizeof note,
                  "Removed %.3f%s RMS, %.3f%s at most (lines at %.1f degrees; stripes shorter "
                  "than %g m across the lines and longer than %g m along them)",
                  request.Removed.Rms, unit.c_str(), request.Removed.MaxAbs, unit.c_str(),
                  d.LineAzimuthDeg, d.CutoffM, d.AlongCutoffM);
    request.Note = note;
}

}  // namespace

namespace {

// Values from the survey are rounded as a user would type them (0.1 degree, three significant
// digits), so the desktop's fields and the command line start from the same numbers.
double RoundedWavelength(double m) {
    // Rounds to three significant digits. For 1234, floor(log10) is 3 and the unit is 10, so the
    // result is 1230. For 45.67 the unit is 0.1, so the result is 45.7. The input must be positive
    // for the logarithm to give a finite unit.
    const double unit = std::pow(10.0, std::floor(std::log10(m)) - 2.0);
    return std::round(m / unit) * unit;
}

}  // namespace

std::string CompleteDecorrugation(DecorrugationParams& d, const LinePattern* lines) {
    // The line spacing counts only with at least two lines and a positive spacing.
    const bool spacing = lines && lines->Lines >= 2 && lines->SpacingM > 0;
    // NaN for the azimuth and zero for a cutoff mean the value was not given. The cross-line
    // cutoff is filled before the along-line one, because the along-line fallback is derived from
    // it.
    if (std::isnan(d.LineAzimuthDeg)) {
        if (!lines || lines->Lines < 1)
            return "Micro-levelling needs the direction of the survey lines.";
        // Rounds to a tenth of a degree: 37.46 becomes 374.6, then 375, then 37.5.
        d.LineAzimuthDeg = std::round(lines->AzimuthDeg * 10.0) / 10.0;
    }
    if (d.CutoffM == 0.0) {
        if (!spacing) return "Micro-levelling needs a cutoff wavelength across the lines.";
        d.CutoffM = RoundedWavelength(kDecorrugationCutoffSpacings * lines->SpacingM);
    }
    // Without a spacing, the along-line cutoff is scaled from the cross-line cutoff by the ratio
    // of the two constants. When that cutoff came from the spacing, this gives the same value, up
    // to rounding, as the branch that uses the spacing.
    if (d.AlongCutoffM == 0.0)
        d.AlongCutoffM = RoundedWavelength(
            spacing ? kDecorrugationAlongSpacings * lines->SpacingM
                    : d.CutoffM * (kDecorrugationAlongSpacings / kDecorrugationCutoffSpacings));
    return {};
}

// Transforms the raster in place. Reduction to the pole without a given direction takes the
// direction from the field model. Micro-levelling is checked without line information here, so it
// passes only when every setting is already known, either given by the user or filled from the
// survey beforehand.
std::string ApplyTransform(GeoRaster& raster, TransformRequest& request,
                           const std::string& coefficientDir, const ProgressFn& progress) {
    if (request.Params.Op == TransformOp::ReduceToPole && !request.DirectionGiven)
        if (std::string error = ModelDirection(raster, request, coefficientDir); !error.empty())
            return error;
    const bool microLevel = request.Params.Op == TransformOp::MicroLevel;
    if (microLevel)
        if (std::string error = CompleteDecorrugation(request.Params.Decorrugation, nullptr);
            !error.empty())
            return error;
    GridData out;
    if (std::string error = TransformGrid(raster.Grid, request.Params, out, progress);
        !error.empty())
        return error;
    if (microLevel) {
        // The comparison must run before the grid is replaced, because it measures the original
        // against the result.
        request.Removed = CompareGrids(raster.Grid, out);
        DescribeDecorrugation(raster, request);
        raster.Metadata["MICROLEVEL"] = request.Note;
    }
    // The raster changes only after the transform succeeds; any earlier error leaves it as it was.
    raster.Grid = std::move(out);
    const std::string title = TransformTitle(request.Params);
    // An empty unit from the transform keeps the raster's current unit.
    if (const std::string unit = TransformUnit(request.Params, raster.Unit); !unit.empty())
        raster.Unit = unit;
    raster.Description = title;
    raster.Metadata.erase("PLOT_TYPE");  // a product of its own, not one of the four images
    raster.Metadata["TITLE"] = title;
    raster.Metadata["TIFFTAG_IMAGEDESCRIPTION"] = title;
    raster.Metadata["UNIT"] = raster.Unit;
    raster.Metadata["TRANSFORM"] = TransformOpName(request.Params.Op);
    return {};
}

// Reading gives its error as it is. The transform uses 80% of the bar and writing the last 20%. A
// "cancelled" result is reported against the output file, and any other error is prefixed with the
// input path.
std::string TransformGridFile(const std::string& in, const std::string& out,
                              TransformRequest& request, const std::string& coefficientDir,
                              const ProgressFn& progress) {
    GeoRaster raster;
    if (std::string error = ReadGeoRaster(in, raster); !error.empty()) return error;
    const std::string error =
        ApplyTransform(raster, request, coefficientDir, SubProgress(progress, 0.0, 0.8));
    if (error == "cancelled") return ExportCancelledText(out);
    if (!error.empty()) return in + ": " + error;
    return WriteGeoRaster(out, raster, SubProgress(progress, 0.8, 1.0));
}

std::vector<std::string> CKelvorateDoc::TransformImage(int plotType, TransformRequest& request,
                                                       GeoRaster& result,
                                                       const ProgressFn& progress) {
    CMagImage* image = ImageOfPlotType(plotType);
    if (!image) return {"The plot is not an image."};
    // When needed, the image is gridded first, using the first half of the bar.
    if ((image->Grid.empty() || image->NeedsRegrid) &&
        !PrepareImage(plotType, SubProgress(progress, 0.0, 0.5)))
        return {"The survey has no lines to grid."};
    GeoRaster raster;
    if (std::string error = ImageGeoRaster(*image, plotType, raster); !error.empty())
        return {error};
    // The date of the first acquisition goes into the metadata, so a request without a date models
    // the field at the survey's date.
    if (!Survey.Acquisitions.empty())
        raster.Metadata[kSurveyDateItem] =
            std::to_string(AcquisitionModelDate(Survey.Acquisitions.front()));
    // The survey's line pattern fills any missing micro-levelling settings here, so the later
    // check in ApplyTransform finds nothing missing.
    if (request.Params.Op == TransformOp::MicroLevel) {
        const LinePattern lines = SurveyLinePattern(Survey);
        if (std::string error = CompleteDecorrugation(request.Params.Decorrugation, &lines);
            !error.empty())
            return {error};
    }
    const std::string error =
        ApplyTransform(raster, request, ProgramDirectory(), SubProgress(progress, 0.5, 1.0));
    if (!error.empty()) return {error};
    // The result is set only on success; on any error the caller's raster is left alone.
    result = std::move(raster);
    return {};
}

bool CKelvorateDoc::CanGridTransforms() const {
    return CanImageSettings() && !Survey.Lines.empty();
}

// Builds a display image from a transformed raster. The extent is copied from the image of the
// same plot type when it exists. The resolution is the grid's row count, and every node is treated
// as inside.
CMagImage CKelvorateDoc::TransformedImage(int plotType, const GeoRaster& raster) const {
    CMagImage shown;
    if (const int i = ImageIndexOfPlotType(plotType); i >= 0) {
        const CMagImage& source = Images[static_cast<std::size_t>(i)];
        shown.NorthMin = source.NorthMin;
        shown.NorthMax = source.NorthMax;
        shown.EastMin = source.EastMin;
        shown.EastMax = source.EastMax;
        shown.LatMin = source.LatMin;
        shown.LatMax = source.LatMax;
        shown.LonMin = source.LonMin;
        shown.LonMax = source.LonMax;
    }
    const GridData& grid = raster.Grid;
    shown.Resolution = grid.Rows;
    StoreGridInImage(shown, grid, [](int, int) { return true; });
    // This test is false for an empty grid or a NaN range, and then no colour table is made.
    if (shown.ValueMin <= shown.ValueMax) {
        ColorTable table = DefaultColorTable(shown.ValueMin, shown.ValueMax);
        shown.Colors = std::move(table.Colors);
        shown.Levels = std::move(table.Levels);
    }
    shown.Title = raster.Description;
    // The unit is padded with leading spaces, the form that TakeImageNotice strips off again.
    shown.Unit = "     (" + raster.Unit + ")";
    return shown;
}

std::vector<std::string> CKelvorateDoc::ExportRaster(const GeoRaster& raster,
                                                     const std::string& path,
                                                     const ProgressFn& progress) {
    if (std::string refused = RefuseOverwritingProject(path); !refused.empty()) return {refused};
    const std::string error = WriteGeoRaster(path, raster, progress);
    if (error.empty()) return {};
    return {error};
}

}  // namespace kv
