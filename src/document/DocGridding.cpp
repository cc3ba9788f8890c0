// Grid transforms of images and raster files.
#include <chrono>
#include <cstdio>

#include "document/GridProducts.h"
#include "document/KelvorateDoc.h"
#include "export/GisExport.h"
#include "processing/BackgroundField.h"
#include "processing/FieldDirection.h"

namespace kv {

namespace {

double Today() {
    const auto now = std::chrono::system_clock::now();
    return DecimalYear(
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

double GridDate(const GeoRaster& raster, double given) {
    if (given > 0) return given;
    const auto item = raster.Metadata.find(kSurveyDateItem);
    if (item != raster.Metadata.end()) {
        double year = 0.0;
        if (std::sscanf(item->second.c_str(), "%lf", &year) == 1 && year > 0) return year;
    }
    return Today();
}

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
    char note[200];
    std::snprintf(note, sizeof note,
                  "Field direction: inclination %.2f, declination %.2f degrees (World Magnetic "
                  "Model at %.5f, %.5f, %.2f)",
                  d.InclinationDeg, d.DeclinationDeg, raster.CentreLatitude, raster.CentreLongitude,
                  year);
    request.Note = note;
    return {};
}

}  // namespace

std::string ApplyTransform(GeoRaster& raster, TransformRequest& request,
                           const std::string& coefficientDir, const ProgressFn& progress) {
    if (request.Params.Op == TransformOp::ReduceToPole && !request.DirectionGiven)
        if (std::string error = ModelDirection(raster, request, coefficientDir); !error.empty())
            return error;
    GridData out;
    if (std::string error = TransformGrid(raster.Grid, request.Params, out, progress);
        !error.empty())
        return error;
    raster.Grid = std::move(out);
    const std::string title = TransformTitle(request.Params);
    raster.Unit = TransformUnit(request.Params);
    raster.Description = title;
    raster.Metadata.erase("PLOT_TYPE");  // a product of its own, not one of the four images
    raster.Metadata["TITLE"] = title;
    raster.Metadata["TIFFTAG_IMAGEDESCRIPTION"] = title;
    raster.Metadata["UNIT"] = raster.Unit;
    raster.Metadata["TRANSFORM"] = TransformOpName(request.Params.Op);
    return {};
}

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
    if ((image->Grid.empty() || image->NeedsRegrid) &&
        !PrepareImage(plotType, SubProgress(progress, 0.0, 0.5)))
        return {"The survey has no lines to grid."};
    GeoRaster raster;
    if (std::string error = ImageGeoRaster(*image, plotType, raster); !error.empty())
        return {error};
    if (!Survey.Acquisitions.empty())
        raster.Metadata[kSurveyDateItem] =
            std::to_string(AcquisitionModelDate(Survey.Acquisitions.front()));
    const std::string error =
        ApplyTransform(raster, request, ProgramDirectory(), SubProgress(progress, 0.5, 1.0));
    if (!error.empty()) return {error};
    result = std::move(raster);
    return {};
}

std::vector<std::string> CKelvorateDoc::ExportRaster(const GeoRaster& raster,
                                                     const std::string& path,
                                                     const ProgressFn& progress) {
    const std::string error = WriteGeoRaster(path, raster, progress);
    if (error.empty()) return {};
    return {error};
}

}  // namespace kv
