#include "view/PlotDraw.h"

#include "document/KelvorateDoc.h"
#include "view/ImageDraw.h"
#include "view/LocationMap.h"

namespace kv {

namespace {

bool DrawMap(QPainter& painter, CKelvorateDoc& doc, const QRect& client, PlotViews& views,
             bool wholeSurvey) {
    LocationMapOptions o;
    o.Hide = doc.Hide;
    o.AdvancedEdit = doc.AdvancedEdit;
    o.EditMode = doc.EditMode;
    o.WholeSurvey = wholeSurvey;
    o.SurveyExtent = wholeSurvey || doc.MapOption;
    if (!wholeSurvey) {
        o.SelectionEast = views.SelectionEast;
        o.SelectionNorth = views.SelectionNorth;
    }
    return DrawLocationMap(painter, doc.Survey, doc.MapView, o, client, &views.LocalXY);
}

bool DrawProfile(QPainter& painter, CKelvorateDoc& doc, const QRect& client, PlotViews& views,
                 int plotType) {
    ProfilePlot& p = views.Profile;
    if (doc.Survey.Lines.empty() ||
        !p.Build(doc.Survey, plotType, doc.Profile, doc.UpwardHeight, doc.DownwardHeight)) {
        p.Clear();
        return false;
    }
    p.BuildPage(doc.Profile, client);
    p.Draw(painter, doc.Hide);
    return true;
}

bool DrawImage(QPainter& painter, CKelvorateDoc& doc, const QRect& client, int plotType) {
    const int index = ImageIndexOfPlotType(plotType);
    if (index < 0) return false;
    CMagImage& image = doc.Images[static_cast<std::size_t>(index)];
    if (!image.Prepare(doc.Survey, plotType, doc.Profile.ResampleSpace, doc.UpwardHeight,
                       doc.DownwardHeight))
        return false;
    return image.BareImage ? DrawBareImage(painter, image, client)
                           : DrawFramedImage(painter, image, client);
}

}  // namespace

bool DrawPlot(QPainter& painter, CKelvorateDoc& doc, const QRect& client, PlotViews& views) {
    const CMagAcq* acq = doc.Survey.Current();
    if (acq == nullptr || acq->Records.empty() || client.width() <= 0 || client.height() <= 0)
        return false;
    const int type = doc.Survey.PlotType;
    if (type == kCurrentAcqMap) return DrawMap(painter, doc, client, views, false);
    if (type == kSurveyMap) return DrawMap(painter, doc, client, views, true);
    if (type == kTimeSeriesPlot) {
        if (!views.TimeSeries.Build(doc.Survey, doc.Hide)) return false;
        views.TimeSeries.Draw(painter, client, doc.Hide);
        return true;
    }
    if (IsProfilePlotType(type)) return DrawProfile(painter, doc, client, views, type);
    if (IsImagePlotType(type)) return DrawImage(painter, doc, client, type);
    return false;
}

}  // namespace kv
