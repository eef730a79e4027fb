#pragma once
// The kinds of modeless window that the main frame owns, one slot each (CCommandHost::OwnedWindow).
// A command that opens such a window names its slot; a new kind of window adds its slot here.
enum EOwnedWnd : int {
    kNoOwnedWnd = 0,
    kCurveFit = 1, kAnalyseClick, kMeasureFromFile, kEventGraph, kEvent3D, kTimeConstLog, kEventDWT,
    kEventValAtTime, kEventHist, kEventRhythmHelper, kStimRespRaster, kEventHillAnalysis, kEventSpectrum,
    kEventThreshold, kEventOsc, kPatternRecognition, kMultiTracePatternRecognition, kSpikeDetectThresh,
    kDrawStack, kArrayView, kCycleView, kEventEditSingle, kEventChanProps, kEventFreqFilter,
    kEventTimeFilter, kEventValueFilter, kFreeForm3D, kCurveFitGen, kGeneralHist,
    kDetectEventLatencyPhaseGroups, kRobustFitGen, kInterpolateGen, kMovingLineChart, kEqnTest,
    kSpikeDetectPk2Pk, kNTrodePCA, kEventBurstDetect, kEventRhythmDetect, kEventOutlierDetect,
    kOwnedWndCount = kEventOutlierDetect
};
