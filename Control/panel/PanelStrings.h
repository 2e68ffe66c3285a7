#pragma once
// The string ids (English block) the control panel's application shows.
#include <cstdint>

namespace klv {

enum PanelString : uint32_t {
    kStrEngravingFile = 2067,  // "Engraving File:  " + number and name
    kStrPaused = 2069,
    kStrReceiving = 2070,  // "Receiving a print file..."
    kStrReceived = 2071,   // "Received file:  " + name
    kStrNotConnected = 2073,
    kStrDisconnecting = 2074,
    kStrDisconnected = 2075,
    kStrConnecting = 2076,
    kStrConnected = 2077,
    kStrNoResponse = 2078,  // "No response from Engraver."
    kStrHoming = 2079,
    kStrManualMotion = 2080,
    kStrInitializing = 2081,
    kStrLowBattery = 2098,
    kStrOverTemperature = 2099,
    kStrIdle = 2114,
    kStrTopDoor = 2119,
    kStrLeftDoor = 2120,
    kStrRightDoor = 2121,
    kStrTopLaserFailed = 2122,
    kStrBottomLaserFailed = 2123,
    kStrRearDoor = 2130,
    kStrFrontDoor = 2131,
    kStrHomeZCaption = 2132,
    kStrHomeZQuestion = 2133,
    kStrAlignment = 2136,
    kStrModelChangedText = 2200,
    kStrModelChangedCaption = 2201,
    kStrLaserFault = 2219,
    kStrEstimating = 2228,
    kStrJobAborted = 2244,
    kStrRequiresHighSpeed = 2285,
    kStrInitErrorCaption = 2287,
    kStrInitErrorText = 2288,
    kStrTrayTip = 2298,
    kStrAutofocusCaption = 2350,
    kStrAutofocusTooTall = 2351,
    kStrAutofocusTooShort = 2352,
    kStrAutofocusTooTallTable = 2357,
    kStrProcessingFile = 2394,
    // The arrival's own messages.
    kStrArrivalCaption = 2900,   // "Print Job Not Received"
    kStrArrivalKept = 2901,      // "... could not be added to the queue ... kept as:" + path
    kStrArrivalNoFolder = 2902,  // "... the shared data folder cannot be read ..."
    kStrArrivalNotKept = 2903,   // "... could not be added to the queue and could not be kept ..."
    // A resume the panel refuses, as the status text.
    kStrResumeWhileGoingHome = 2906,  // "Resume refused: the head is still on its way home."
    kStrResumeBeforeStopped = 2907,   // "Resume refused: the engraver has not stopped yet."
    // A start the panel refuses, as the status text.
    kStrStartWhileGoingHome = 2908,  // "Start refused: the head is still on its way home."
    kStrStartBeforeStopped = 2909,   // "Start refused: the engraver has not stopped yet."
    kStrStartWhileBusy = 2910,       // "Start refused: the engraver is busy."
    // A go-to the panel refuses (a job runs, or the engraver moves or homes), as the status text.
    kStrMoveWhileBusy = 2911,  // "Move refused: the engraver is busy."
};

}  // namespace klv
