// Command identifiers of the menus, the tool bar and the keys. The numbers are those the
// program's resources have always used, so that command routing, tests and help texts agree.
#pragma once

namespace kv::cmd {

enum Id : int {
    // tool bar
    kManualLineLeveling = 1,
    kAddLineAdvanced = 2,
    kShrinkSelection = 4,
    kUndoTool = 5,
    kRedoTool = 9,
    kDataPointEdit = 32785,
    kPrevious = 32786,
    kNext = 32787,
    kRefresh = 32788,
    kHide = 32789,
    kSwitchView = 32790,
    kZoomIn = 32792,
    kAdvancedEdit = 32793,
    kZoomOut = 32853,
    kMoveUp = 32855,
    kMoveDown = 32856,
    kHome = 32857,
    kDisableAdvanced = 32860,
    kEnableAdvanced = 32861,
    kExpandSelection = 32863,
    // the tool bar's two lists
    kPlotTypeList = 129,
    kAcquisitionList = 130,
    // file
    kFileNew = 57600,
    kFileOpen = 57601,
    kFileSave = 57603,
    kFileSaveAs = 57604,
    kFileMru1 = 57616,
    kAppExit = 57665,
    kClose = 32888,
    kImportCsv = 32772,
    kImportBase = 32778,
    kImportHeadingCal = 32779,
    kClearAcquisitions = 32780,
    kExportAcqCsv = 32774,
    kExportGpx = 32782,
    kExportTimeSeriesCsv = 32852,
    kExportXyz = 32884,
    kExportGrid = 32910,        // grids of the image plot types (Surfer, node CSV, GeoTIFF)
    kExportGeoPackage = 32911,  // readings, lines and tracks for GIS
    kExportBmp = 32892,
    kExportJpg = 32895,
    kExportKml = 32897,
    kExportPng = 32899,
    // processing
    kLowPassFilter = 32803,
    kBaseCorrection = 32805,
    kLevelCorrection = 32809,
    kEnableAllCurrent = 32830,
    kEnableAllAll = 32831,
    kDisableAllCurrent = 32879,
    kDisableAllAll = 32880,
    kRedoRecords = 32840,
    kUndoRecords = 32839,
    kDeleteDisabledCurrent = 32821,
    kDeleteDisabledAll = 32823,
    kAutoLine = 32807,
    kLineDefinition = 32801,
    kDeleteLineCurrent = 32835,
    kDeleteLineAll = 32836,
    kSplitByTimeGap = 32901,
    kSplitIntoParts = 32842,
    kCombineAcquisitions = 32848,
    kDeleteCurrentAcq = 32844,
    kResampleLines = 32882,  // never had a handler: not offered
    kTieLevel = 33120,
    kQualityControl = 33121,
    kFourthDifference = 33122,
    kHeadingCompensation = 33130,
    kUndoHeadingCompensation = 33131,
    // view
    kViewToolbar = 59392,
    kViewStatusBar = 59393,
    kProfileSettings = 32850,
    kImageSettings = 32886,
    kGridTransforms = 32940,  // transforms of the image shown, as a picture and a GeoTIFF
    kPlotType0 = 32920,       // the plot-type list's entries as menu items, 32920..32930
    // help
    kAppAbout = 57664,
};

}  // namespace kv::cmd
