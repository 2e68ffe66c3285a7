#pragma once
// The engraver's command opcodes, named by what they ask for.
#include <cstdint>

namespace klv {

enum CommandOpcode : uint8_t {
    kCmdReadParameter = 22,
    kCmdReadInfoBytes = 32,
    kCmdReadSerialNumber = 33,
    kCmdReadLensReference = 34,
    kCmdStartMoves = 129,
    kCmdBeforeFirstJob = 133,
    kCmdIdle = 134,
    kCmdFrontPanelRecord = 136,
    kCmdPenCommandByte = 137,
    kCmdRedDotOn = 141,
    kCmdRedDotOff = 142,
    kCmdHomeXY = 146,
    kCmdHomeZ = 147,
    kCmdWriteParameter = 151,
    kCmdAirAssistOn = 152,
    kCmdAirAssistOff = 153,
    kCmdAfterManualMove = 155,
    kCmdOutput1Active = 156,
    kCmdOutput1Inactive = 157,
    kCmdOutput2Active = 158,
    kCmdOutput2Inactive = 159,
    kCmdSetModelCode = 160,
    kCmdSetLensType = 161,
    kCmdMetricUnits = 166,
    kCmdStopExhaustMonitoring = 169,
    kCmdStartExhaustMonitoring = 170,
    kCmdAfterJobRun = 171,
    kCmdZAxisLimit = 172,
    kCmdDualHead = 173,
    kCmdZFocusPosition = 174,
    kCmdPanelLanguage = 175,
    kCmdHalt = 194,
    kCmdBeforePositioning = 202,
    kCmdActivate = 203,
    kCmdDeactivate = 204,
    kCmdStopMoveStream = 212,
    kCmdEndMoveStream = 214,
    kCmdStreamMode = 215,
    kCmdJobEndedState8 = 216,
    kCmdResetEeprom = 219,
    kCmdAfz1 = 221,
    kCmdAfz2 = 222,
    kCmdProgressCounter1 = 223,
    kCmdProgressCounter2 = 224,
    kCmdLensFocusValue = 226,
    kCmdTableFocusValue = 227,
    kCmdStreamModeOne = 228,
};

// The length byte of each command in its parameter form: the width of the
// value in parameter 1 (0 when it carries none). Two commands have a second
// form that their own wrappers send: a homing stage (146 with a 1-byte
// sub-code) and the serial number write (151 with 2). The front-panel record
// (136) travels in the data form, whose length byte is its data byte count.
constexpr uint8_t ParameterLength(CommandOpcode opcode) {
    switch (opcode) {
    case kCmdReadSerialNumber: return 2;
    case kCmdStartMoves:
    case kCmdPenCommandByte:
    case kCmdSetModelCode:
    case kCmdSetLensType:
    case kCmdZAxisLimit:
    case kCmdDualHead:
    case kCmdBeforePositioning:
    case kCmdStreamMode: return 1;
    case kCmdWriteParameter:
    case kCmdMetricUnits:
    case kCmdStartExhaustMonitoring:
    case kCmdZFocusPosition:
    case kCmdPanelLanguage:
    case kCmdLensFocusValue:
    case kCmdTableFocusValue: return 4;
    default: return 0;
    }
}
constexpr uint8_t kHomeStageLength = 1;          // 146 with a homing stage's sub-code
constexpr uint8_t kSerialNumberWriteLength = 2;  // 151 for parameter 180

// Device parameter numbers of the parameter read (22) and write (151).
constexpr uint32_t kParamFocusOffset = 64;     // Z counts
constexpr uint32_t kParamMachineTweak = 118;   // mils
constexpr uint32_t kParamManualFocusX = 122;   // mils
constexpr uint32_t kParamManualFocusY = 126;   // mils
constexpr uint32_t kParamFocalScale = 160;     // Z steps per mil x the scale
constexpr uint32_t kParamRotaryYOffset = 172;  // position counts
constexpr uint32_t kParamSerialNumber = 180;

}  // namespace klv
