// The view widget with a million readings: a repaint when nothing changed (the cached picture),
// one mouse-move step of a rubber band and of a rubber line, rectangle edits of 100 000 and of
// 1 000 000 readings with their repaint, and the time series' first paint and repaints.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>

#include "BenchMillionReadings.h"
#include "app/view/KelvorateView.h"
#include "document/KelvorateDoc.h"
#include "view/MapGeometry.h"

namespace {

using namespace kv;

using kv::bench::kPerLine;
constexpr int kWidth = 1600, kHeight = 1000;

struct Bench {
    CKelvorateDoc Doc;
    std::unique_ptr<CKelvorateView> View;
    QImage Screen{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
    explicit Bench(int plotType) {
        kv::bench::FillMillionReadings(Doc);
        Doc.Survey.PlotType = plotType;
        View = std::make_unique<CKelvorateView>(Doc);
        View->resize(kWidth, kHeight);
        View->show();
        QApplication::processEvents();
        View->RedrawFromDocument();
        Paint();
    }
    // The widget's paint event onto a screen-sized surface: an offscreen window is never
    // exposed, so its own repaints would cost nothing.
    void Paint() { View->render(&Screen, QPoint(), QRegion(), QWidget::RenderFlags()); }
    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, View->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(View.get(), &e);
    }
};

// Held until the process ends: widgets must not outlive the application object at exit.
Bench& MapBench() {
    static Bench* b = new Bench(0);
    return *b;
}

void BM_MapRepaintUnchanged(benchmark::State& state) {
    Bench& b = MapBench();
    for (auto _ : state) b.Paint();
}
BENCHMARK(BM_MapRepaintUnchanged)->Unit(benchmark::kMillisecond);

void BM_MapRedrawFromDocument(benchmark::State& state) {
    Bench& b = MapBench();
    for (auto _ : state) {
        b.View->RedrawFromDocument();
        b.Paint();
    }
}
BENCHMARK(BM_MapRedrawFromDocument)->Unit(benchmark::kMillisecond);

// One move of the mouse during a drag, with the repaint it asks for.
void DragSteps(benchmark::State& state, bool band) {
    Bench& b = MapBench();
    b.Doc.DataPointEdit = !band;
    b.Doc.AdvancedEdit = band;
    b.Mouse(QEvent::MouseButtonPress, QPointF(400, 300), Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        const QPointF at(600 + step % 400, 400 + step % 300);
        ++step;
        b.Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        b.Paint();
    }
    b.View->CancelDrag();
    b.Doc.DataPointEdit = b.Doc.AdvancedEdit = false;
}
void BM_RubberBandStep(benchmark::State& state) {
    DragSteps(state, false);
}
void BM_RubberLineStep(benchmark::State& state) {
    DragSteps(state, true);
}
BENCHMARK(BM_RubberBandStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RubberLineStep)->Unit(benchmark::kMicrosecond);

// A rectangle over the first lines (state.range(0) readings, whole lines) disables them; the
// repaint is included, the re-enabling between runs is not.
void BM_RectangleEdit(benchmark::State& state) {
    Bench& b = MapBench();
    const std::size_t lines = std::clamp<std::size_t>(
        static_cast<std::size_t>(state.range(0)) / static_cast<std::size_t>(kPerLine), 1,
        kv::bench::kLines);
    b.Doc.DataPointEdit = true;
    CMagAcq& acq = *b.Doc.Survey.Current();
    const auto pixel = [&](std::size_t i) {
        return ReadingPixel(b.Doc.MapView, acq.Records[i].LocalX, acq.Records[i].LocalY);
    };
    const QPointF southWest = pixel(0) + QPointF(-4, 4);
    const QPointF northEast = pixel((lines - 1) * kPerLine) + QPointF(4, -2);
    const QPointF corner(pixel(kPerLine - 1).x() + 4, northEast.y());
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < lines * kPerLine; ++i) acq.Records[i].MagValid = true;
        b.View->RedrawFromDocument();
        b.Paint();
        state.ResumeTiming();
        b.Mouse(QEvent::MouseButtonPress, southWest, Qt::LeftButton, Qt::LeftButton);
        b.Mouse(QEvent::MouseMove, corner, Qt::NoButton, Qt::LeftButton);
        b.Mouse(QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton);
        b.Paint();
    }
    state.counters["changed"] = static_cast<double>(acq.UndoList.size());
    b.Doc.DataPointEdit = false;
}
BENCHMARK(BM_RectangleEdit)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

Bench& SeriesBench() {
    static Bench* b = new Bench(1);
    return *b;
}

void BM_TimeSeriesFirstPaint(benchmark::State& state) {
    Bench& b = SeriesBench();
    for (auto _ : state) {
        b.View->RedrawFromDocument();  // build and layout of the six channels
        b.Paint();
    }
}
BENCHMARK(BM_TimeSeriesFirstPaint)->Unit(benchmark::kMillisecond);

void BM_TimeSeriesRepaint(benchmark::State& state) {
    Bench& b = SeriesBench();
    for (auto _ : state) {
        b.View->InvalidatePicture();  // the panels drawn again from the built series
        b.Paint();
    }
}
BENCHMARK(BM_TimeSeriesRepaint)->Unit(benchmark::kMillisecond);

void BM_TimeSeriesRepaintUnchanged(benchmark::State& state) {
    Bench& b = SeriesBench();
    for (auto _ : state) b.Paint();
}
BENCHMARK(BM_TimeSeriesRepaintUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
