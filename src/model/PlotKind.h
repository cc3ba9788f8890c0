// The plots the view can show, by the integer stored as the survey's PlotType, and which of the
// document's four images an image plot shows.
#pragma once

namespace kv {

enum PlotKind : int {
    kCurrentAcqMap = 0,
    kTimeSeriesPlot = 1,
    kSurveyMap = 2,
    kFieldProfile = 3,
    kFieldImage = 4,
    kGradientProfile = 5,
    kUpwardProfile = 6,
    kDownwardProfile = 7,
    kGradientImage = 8,
    kUpwardImage = 9,
    kDownwardImage = 10,
};

constexpr bool IsProfilePlotType(int t) {
    return t == kFieldProfile || t == kGradientProfile || t == kUpwardProfile ||
           t == kDownwardProfile;
}

constexpr bool IsImagePlotType(int t) {
    return t == kFieldImage || t == kGradientImage || t == kUpwardImage || t == kDownwardImage;
}

// Index into the document's four images of an image plot type: total field 0, vertical gradient
// 1, upward continuation 2, downward continuation 3; -1 for the other plot types.
constexpr int ImageIndexOfPlotType(int t) {
    switch (t) {
        case kFieldImage:
            return 0;
        case kGradientImage:
            return 1;
        case kUpwardImage:
            return 2;
        case kDownwardImage:
            return 3;
        default:
            return -1;
    }
}

}  // namespace kv
