// Drawing costs of the largest plots: the current-acquisition map and the time series of a
// million readings, and a framed 512 x 512 image.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "BenchMillionReadings.h"
#include "document/KelvorateDoc.h"
#include "imaging/ColorTable.h"
#include "view/ImageDraw.h"
#include "view/PlotDraw.h"

namespace {

using namespace kv;

using kv::bench::kLines;
using kv::bench::kPerLine;

CKelvorateDoc& MillionReadings() {
    // Filled in place: a document guards its own project path and is never moved.
    static CKelvorateDoc doc;
    static const bool filled = (kv::bench::FillMillionReadings(doc), true);
    (void)filled;
    return doc;
}

void DrawOnce(CKelvorateDoc& doc, PlotViews& views, QImage& img) {
    img.fill(Qt::white);
    QPainter painter(&img);
    DrawPlot(painter, doc, QRect(0, 0, img.width(), img.height()), views);
}

void BM_CurrentAcqMapCached(benchmark::State& state) {
    CKelvorateDoc& doc = MillionReadings();
    doc.Survey.PlotType = 0;
    PlotViews views;
    QImage img(1600, 1000, QImage::Format_RGB32);
    DrawOnce(doc, views, img);  // local coordinates computed once
    for (auto _ : state) DrawOnce(doc, views, img);
    state.SetItemsProcessed(state.iterations() * kLines * kPerLine);
}
BENCHMARK(BM_CurrentAcqMapCached)->Unit(benchmark::kMillisecond);

void BM_CurrentAcqMapUncached(benchmark::State& state) {
    CKelvorateDoc& doc = MillionReadings();
    doc.Survey.PlotType = 0;
    PlotViews views;
    QImage img(1600, 1000, QImage::Format_RGB32);
    // The local offsets as a saved project carries them: the first drawing of an opened
    // project confirms them.
    DrawOnce(doc, views, img);
    for (auto _ : state) {
        views.LocalXY.Invalidate();  // what every repaint cost without the cache
        DrawOnce(doc, views, img);
    }
}
BENCHMARK(BM_CurrentAcqMapUncached)->Unit(benchmark::kMillisecond)->Iterations(3);

// The yardstick of the first drawing: a plain QPainter loop drawing one point per reading at its
// pixel, with nothing cached and nothing skipped.
void PlainPointPerReading(const CMagAcq& acq, QImage& img) {
    double minLon = 1e9, maxLon = -1e9, minLat = 1e9, maxLat = -1e9;
    for (const CMagRecord& r : acq.Records) {
        minLon = std::min(minLon, r.Longitude), maxLon = std::max(maxLon, r.Longitude);
        minLat = std::min(minLat, r.Latitude), maxLat = std::max(maxLat, r.Latitude);
    }
    const double sx = 1500 / (maxLon - minLon), sy = 900 / (maxLat - minLat);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setPen(Qt::black);
    for (const CMagRecord& r : acq.Records)
        painter.drawPoint(
            QPointF(50 + (r.Longitude - minLon) * sx, 950 - (r.Latitude - minLat) * sy));
}

void BM_PlainQPainterPointPerReading(benchmark::State& state) {
    CKelvorateDoc& doc = MillionReadings();
    const CMagAcq& acq = doc.Survey.Acquisitions.front();
    QImage img(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) PlainPointPerReading(acq, img);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(acq.Records.size()));
}
BENCHMARK(BM_PlainQPainterPointPerReading)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first drawing beside the yardstick, taken in turns so that both see the machine alike: the
// ratio of the fastest of each is the figure to compare with its target.
void BM_FirstDrawingBesidePlainLoop(benchmark::State& state) {
    CKelvorateDoc& doc = MillionReadings();
    doc.Survey.PlotType = 0;
    PlotViews views;
    QImage img(1600, 1000, QImage::Format_RGB32);
    DrawOnce(doc, views, img);
    double first = 1e9, plain = 1e9;
    const auto seconds = [](auto since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    };
    for (auto _ : state) {
        views.LocalXY.Invalidate();
        auto t0 = std::chrono::steady_clock::now();
        DrawOnce(doc, views, img);
        first = std::min(first, seconds(t0));
        t0 = std::chrono::steady_clock::now();
        PlainPointPerReading(doc.Survey.Acquisitions.front(), img);
        plain = std::min(plain, seconds(t0));
    }
    state.counters["first_ms"] = first * 1e3;
    state.counters["plain_ms"] = plain * 1e3;
    state.counters["ratio"] = first / plain;
}
BENCHMARK(BM_FirstDrawingBesidePlainLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TimeSeries(benchmark::State& state) {
    CKelvorateDoc& doc = MillionReadings();
    doc.Survey.PlotType = 1;
    PlotViews views;
    QImage img(1600, 1000, QImage::Format_RGB32);
    DrawOnce(doc, views, img);  // series storage allocated once, as for every later repaint
    for (auto _ : state) DrawOnce(doc, views, img);
    state.SetItemsProcessed(state.iterations() * kLines * kPerLine);
}
BENCHMARK(BM_TimeSeries)->Unit(benchmark::kMillisecond);

void BM_FramedImage512(benchmark::State& state) {
    CMagImage image;
    constexpr int kRes = 512;
    image.Grid.assign(kRes, std::vector<float>(kRes));
    for (int r = 0; r < kRes; ++r)
        for (int c = 0; c < kRes; ++c)
            image.Grid[r][c] =
                (r - c) % 50 == 0 ? CMagImage::BlankValue : static_cast<float>((r + c) % 120);
    const ColorTable table = DefaultColorTable(0, 120);
    image.Colors = table.Colors;
    image.Levels = table.Levels;
    image.EastMax = 1000;
    image.NorthMax = 1000;
    image.Title = "Total Field";
    QImage img(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter painter(&img);
        DrawFramedImage(painter, image, QRect(0, 0, 1600, 1000));
    }
}
BENCHMARK(BM_FramedImage512)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // fonts need a GUI application, not a display
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
