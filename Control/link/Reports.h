#pragma once
// The engraver's reports read by the meanings of their bytes: the status
// report (with the device message it carries) and the connect report. Every
// number is little-endian; every flag is named in the sense the control
// panel uses it (a bit that is clear when a part is present reads as
// "present"). Portable: the machine session decodes with these, and the
// fuzz target of the reports runs them on any bytes.
#include <cstddef>
#include <cstdint>

#include "Control/link/Packets.h"

namespace klv {

// What the code byte of a device message is.
enum class DeviceMessageKind {
    None,     // code 0: no message
    Key,      // kFirstPanelKey..kLastPanelKey: a front-panel key
    Request,  // '0', '6', 'B'..'E', 'J'..'O', 'Q'..'W', 'Y': the front panel asks for something
    Ignored,  // '_'
    Unknown,  // any other code
};

// The codes of the front panel's keys.
constexpr uint8_t kFirstPanelKey = 16;
constexpr uint8_t kLastPanelKey = 40;

struct DeviceMessage {
    uint8_t code = 0;    // what the message is (DeviceMessageKind)
    uint16_t value = 0;  // what goes with it
    DeviceMessageKind Kind() const;
};

// The 16-bit status word, sent in both reports: what is fitted.
struct StatusWord {
    uint16_t raw = 0;                  // the word itself; its high byte also names the lens
    bool exhaustPresent = false;       // an exhaust the panel can switch
    bool airAssistInstalled = false;   // an air assist the panel can switch
    bool sideDoor2Fitted = false;      // side door 2 has a sensor
    bool densityFocusPresent = false;  // the engraver holds a density-focus table
    bool autoPortPresent = false;      // an automation port is fitted
    bool sideDoor1Fitted = false;      // side door 1 has a sensor
};

StatusWord ReadStatusWord(uint16_t word);

struct StatusReport {
    uint8_t replyCode = 0;       // the opcode answered, 0 for a plain report
    uint32_t replyValue = 0;     // or the steps executed since the counters were reset
    uint8_t replyBytes[4] = {};  // the reply value's bytes in wire order (the info bytes' reply)
    StatusWord word;
    // Status byte A.
    bool overTemperature = false;
    bool lowBattery = false;
    bool pressureOk = false;      // air flow or pressure good
    bool exhaustSensorA = false;  // available for airflow monitoring
    bool exhaustSensorB = false;  // available for airflow monitoring
    bool cuttingTable = false;    // present
    uint8_t doorByte = 0;         // the doors, read with the status word (DoorState)
    // Status byte B.
    bool motionIdle = false;     // no queued moves left
    bool statusB5 = false;       // shown by the display
    bool sideDoor1Open = false;  // counts only when its sensor is fitted
    bool sideDoor2Open = false;  // counts only when its sensor is fitted
    // Position counts.
    uint32_t posX = 0, posY = 0, posZ = 0, posR = 0;
    // Status byte C.
    bool zUpperLimit = false;     // the Z axis is at its upper switch
    bool zLowerLimit = false;     // the Z axis is at its lower switch
    bool tableProbe = false;      // the table probe touches
    bool rotaryAttached = false;  // a rotary is plugged in
    bool activated = false;       // the engraver's power state
    bool engravingTable = false;  // present
    DeviceMessage message;
    uint8_t autoInputs = 0;                   // the automation port's input byte
    bool displayFlags[2] = {};                // the display flags byte, bits 0 and 1
    uint8_t requestCode = 0;                  // what the engraver asks of the control panel, 0 nothing
    int32_t headX = 0, headY = 0, headZ = 0;  // head position counts
    uint8_t displayA = 0, displayB = 0;       // shown by the display as sent
    uint8_t sensor1 = 0, sensor2 = 0;         // raw sensor readings, shown as sent
};

StatusReport ReadStatusReport(const StatusPacket& packet);

// The two numbers the machine session reads again between its decodes, from
// the report as it lies in the buffer: the reply value (or the steps executed
// since the counters were reset) and the Z position count. Each is the same
// field ReadStatusReport gives.
uint32_t ReadReplyValue(const StatusPacket& packet);
uint32_t ReadZCount(const StatusPacket& packet);

struct ConnectInfo {
    // Flags byte.
    bool lowBattery = false;
    bool overTemperature = false;
    bool zMustHome = false;
    bool fullHoming = false;  // home X and Y with the full sequence
    bool metric = false;      // the panel shows millimetres
    bool skipHoming = false;  // skip homing at connect
    bool displayFlags[2] = {};
    uint8_t modelCode = 0;  // 0 while the engraver has none to report
    StatusWord word;        // as in the status report
    uint8_t infoByte1 = 0, infoByte2 = 0, infoByte4 = 0;
    uint8_t panelType = 0;  // which front panel is fitted
    // Shown by the display as sent.
    uint8_t displayA = 0, displayB = 0, displayC = 0, displayD = 0, displayE = 0, displayF = 0;
    uint8_t displayGK[5] = {};
    uint8_t displayL = 0, displayM = 0, displayN = 0, displayO = 0;
    uint32_t posX = 0, posY = 0, posZ = 0;       // position counts
    uint32_t rotaryYOffset = 0;                  // position counts
    uint32_t focalReference = 0;                 // the Z count of the focal plane
    int32_t machineTweak = 0;                    // the engraver's own adjustment, as sent
    int32_t autoFocusOffset = 0;                 // as sent; the session decides whether it takes it
    int32_t manualFocusX = 0, manualFocusY = 0;  // mils
    uint32_t infoWord = 0;                       // the engraver's info word, as sent
};

ConnectInfo ReadConnectReport(const ConnectReport& report);

}  // namespace klv
