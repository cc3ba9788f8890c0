/*
 * Dispatches layout and painting by the survey's plot type to the location map, time series,
 * profile or image drawers, in a layout pass, an optional gridding pass and a paint pass.
 * LayoutPlot records in PlotViews whether it laid out, and for which type and client. PaintPlot
 * draws only when that record matches the current type, so a paint must follow a layout of the
 * same type. Image plots need no layout and are gridded by GridImageIfStale, which DrawPlot runs
 * between the two passes.
 */
#include "view/PlotDraw.h"

#include "document/KelvorateDoc.h"
#include "view/ImageDraw.h"
#include "view/LocationMap.h"

namespace kv {

namespace {

LocationMapOptions MapOptions(const CKelvorateDoc& doc, bool wholeSurvey, bool bandAsOverlay) {
    LocationMapOptions o;
    o.Hide = doc.Hide;
    o.AdvancedEdit = doc.AdvancedEdit;
    o.EditMode = doc.EditMode;
    o.WholeSurvey = wholeSurvey;
    // The survey map always shows the survey's extent; the current-acquisition map shows it only
    // when MapOption is set.
    o.SurveyExtent = wholeSurvey || doc.MapOption;
    // The band is drawn into the map only when the widget does not overlay it itself. Layout
    // always passes true, so the band plays no part in the layout.
    if (!wholeSurvey && !bandAsOverlay && doc.MapView.HasBand()) {
        o.SelectionEast = doc.MapView.SelectionEast;
        o.SelectionNorth = doc.MapView.Selection;
    }
    return o;
}

bool LayoutProfile(CKelvorateDoc& doc, const QRect& client, PlotViews& views, int plotType) {
    ProfilePlot& p = views.Profile;
    if (doc.Survey.Lines.empty() ||
        !p.Build(doc.Survey, plotType, doc.Profile, doc.UpwardHeight, doc.DownwardHeight)) {
        // Clearing leaves no panels from an earlier layout for the mouse editing to read.
        p.Clear();
        return false;
    }
    p.BuildPage(doc.Profile, client);
    return true;
}

bool PaintImage(QPainter& painter, CKelvorateDoc& doc, const QRect& client, int plotType) {
    const int index = ImageIndexOfPlotType(plotType);
    // A stale image draws nothing here. Gridding is left to GridImageIfStale, so painting computes
    // no grid.
    if (index < 0 || ImageIsStale(doc)) return false;
    CMagImage& image = doc.Images[static_cast<std::size_t>(index)];
    // Not stale: this only sets the title for the plot type, it grids nothing.
    if (!image.Prepare(doc.Survey, plotType, doc.Profile.ResampleSpace, doc.UpwardHeight,
                       doc.DownwardHeight))
        return false;
    return image.BareImage ? DrawBareImage(painter, image, client)
                           : DrawFramedImage(painter, image, client);
}

}  // namespace

bool LayoutPlot(CKelvorateDoc& doc, const QRect& client, PlotViews& views) {
    // The flag is reset first, so a failed layout leaves LaidOut false while still recording the
    // type and client it was tried for.
    views.LaidOut = false;
    views.Client = client;
    views.LaidOutType = doc.Survey.PlotType;
    const CMagAcq* acq = doc.Survey.Current();
    if (acq == nullptr || acq->Records.empty() || client.width() <= 0 || client.height() <= 0)
        return false;
    const int type = doc.Survey.PlotType;
    bool ok = false;
    if (type == kCurrentAcqMap || type == kSurveyMap)
        ok = LayoutLocationMap(doc.Survey, doc.MapView, MapOptions(doc, type == kSurveyMap, true),
                               client, &views.LocalXY);
    else if (type == kTimeSeriesPlot) {
        ok = views.TimeSeries.Build(doc.Survey, doc.Hide, doc.FourthDifferenceShown);
        if (ok) views.TimeSeries.Layout(client);
    } else if (IsProfilePlotType(type))
        ok = LayoutProfile(doc, client, views, type);
    else if (IsImagePlotType(type))
        ok = true;
    views.LaidOut = ok;
    return ok;
}

bool ImageIsStale(const CKelvorateDoc& doc) {
    const int index = ImageIndexOfPlotType(doc.Survey.PlotType);
    // Without lines there is nothing to grid, so the image counts as not stale and PaintImage goes
    // straight on to Prepare.
    if (index < 0 || doc.Survey.Lines.empty()) return false;
    const CMagImage& image = doc.Images[static_cast<std::size_t>(index)];
    return image.NeedsRegrid || image.Grid.empty();
}

bool GridImageIfStale(CKelvorateDoc& doc, const ProgressFn& progress) {
    if (!ImageIsStale(doc)) return true;
    return doc.PrepareImage(doc.Survey.PlotType, progress);
}

bool PaintPlot(QPainter& painter, CKelvorateDoc& doc, const PlotViews& views) {
    const int type = doc.Survey.PlotType;
    // A failed layout, or a type changed since the last layout, draws nothing instead of painting
    // with another plot's state.
    if (!views.LaidOut || type != views.LaidOutType) return false;
    if (type == kCurrentAcqMap || type == kSurveyMap)
        return PaintLocationMap(painter, doc.Survey, doc.MapView,
                                MapOptions(doc, type == kSurveyMap, views.BandAsOverlay));
    if (type == kTimeSeriesPlot) {
        views.TimeSeries.Paint(painter, doc.Hide);
        return true;
    }
    if (IsProfilePlotType(type)) {
        views.Profile.Draw(painter, doc.Hide);
        return true;
    }
    if (IsImagePlotType(type)) return PaintImage(painter, doc, views.Client, type);
    return false;
}

bool DrawPlot(QPainter& painter, CKelvorateDoc& doc, const QRect& client, PlotViews& views) {
    if (!LayoutPlot(doc, client, views)) return false;
    // The result is ignored: if gridding fails, the image is still stale and PaintPlot draws
    // nothing for it.
    GridImageIfStale(doc);
    return PaintPlot(painter, doc, views);
}

}  // namespace kv
