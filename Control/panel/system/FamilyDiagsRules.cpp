/*
 * Turns the engraver's status bytes into what the family diagnostics pages show: string ids, marks
 * and short texts, with no window code. The summary functions take the connection state and answer
 * with a default view or id 0 while disconnected, so a status kept from an earlier session is not
 * shown as current. ZrvDetailRows has no such check and describes the status it is given. Each
 * result depends on the arguments alone; the one thing to keep in step is the order of ZrvDevice
 * and the tables indexed by it.
 */
#include "Control/panel/system/FamilyDiagsRules.h"

#include <string>

#include "Control/panel/system/DiagsRules.h"
#include "Control/panel/system/SystemRules.h"

namespace klv {
namespace {

// Bits of the status bytes the family pages read.
constexpr uint8_t kAlarmLowAir = 1u << 2, kAlarmKeySwitch = 1u << 3, kAlarmTop = 1u << 5,
                  kAlarmFront = 1u << 6, kAlarmRear = 1u << 7;
// The cone and backsweep bits sit in the fault byte but are no faults: ZrvDetailRows shows the
// part as installed while its bit is set.
constexpr uint8_t kFaultDoorA = 1u << 0, kFaultDoorB = 1u << 1, kFaultNo48V = 1u << 5, kFaultCone = 1u << 6,
                  kFaultBacksweep = 1u << 7;
constexpr uint8_t kSensorInFocus = 1u << 1, kSensorUpper = 1u << 2, kSensorLower = 1u << 3,
                  kSensorYLimit = 1u << 4, kSensorXLimit = 1u << 5, kSensorLeftLow = 1u << 6,
                  kSensorRightLow = 1u << 7;
constexpr uint8_t kMiscCompressorOn = 1u << 0, kMiscStopBit = 1u << 1;

// Detail labels and values.
constexpr uint32_t kStrVersion = 2309, kStrStatus = 2310, kStrConePsi = 2418, kStrOpticsPsi = 2419,
                   kStrUpperLimit = 2315, kStrLowerLimit = 2316, kStrYLimit = 2317, kStrXLimit = 2320,
                   kStrOnSensor = 2347, kStrOffSensor = 2348, kStrDeflection = 2311, kStrSteps = 2349,
                   kStrInputPin = 2389, kStrOutputPin = 2390, kStrGround = 2391, kStrCone = 2312,
                   kStrBacksweep = 2313, kStrAutofocus = 2314, kStrInstalled = 2344, kStrNotInstalled = 2343,
                   kStrInFocus = 2345, kStrNotInFocus = 2346, kStrLensSize = 2065, kStrKeySwitch = 2321,
                   kStrLeft = 2369, kStrRight = 2370, kStrLowFlow = 2371;

// Decimal digits are ASCII, so copying them one by one into UTF-16 is enough.
std::u16string Number(uint32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// With a mask of several bits this is true when at least one of them is set; ZrvInterlock and the
// exhaust entry of ZrvDevicePresent count on that.
bool Has(uint32_t flags, uint32_t bit) { return (flags & bit) != 0; }

DetailRow Row(uint32_t labelId, uint32_t valueId, const char16_t* tail = u":") {
    DetailRow row;
    row.labelId = labelId;
    row.labelTail = tail;
    row.valueId = valueId;
    return row;
}

// Value id 0 stands for no string resource; the row carries its value as text instead.
DetailRow TextRow(uint32_t labelId, std::u16string value) {
    DetailRow row = Row(labelId, 0);
    row.valueText = std::move(value);
    return row;
}

DetailRow VersionRow(uint8_t version) { return TextRow(kStrVersion, VersionText(version)); }

// A pin of the automation port: "on" while its (active-low) bit is clear.
DetailRow PinRow(uint32_t labelId, int pin, uint8_t bits, uint8_t bit) {
    // With bits 0b101, pin 2 (bit 0b010) is clear and reads "on", while pins 1 and 3 read "off".
    // The pin number goes into the label's tail, as in " 2:".
    return Row(labelId, Has(bits, bit) ? kStrOff : kStrOn,
               (u" " + Number(static_cast<uint32_t>(pin)) + u":").c_str());
}

// Ground has no bit in the status, so its value is a fixed "0" and its label carries no pin
// number.
DetailRow GroundRow() {
    DetailRow row = Row(kStrGround, 0, u" :");
    row.valueText = u"0";
    return row;
}

}  // namespace

bool HasLeftExhaustSensor(int32_t family, uint16_t presence) {
    // In other families the left exhaust bit is ignored, even when set.
    return family == kZrvFamily && Has(presence, kDevLeftExhaust);
}

bool HasExhaustSensor(int32_t family, uint16_t presence) {
    return Has(presence, kDevRightExhaust) || HasLeftExhaustSensor(family, presence);
}

// A laser that is absent, or a lost connection, leaves the whole row at its defaults. The version
// is a whole number here: 15 gives "v 15", where VersionText would give "v 1.5".
LaserRowView LaserRow(bool connected, bool present, bool fault, uint32_t watts, uint32_t version) {
    LaserRowView view;
    if (!connected || !present) return view;
    view.mark = fault ? Mark::kNo : Mark::kYes;
    view.power = Number(watts) + u" W";
    view.version = u"v " + Number(version);
    view.labelEnabled = true;
    return view;
}

AirRowsView BrxAirRows(bool connected, const DisplayStatus& status) {
    AirRowsView view;
    if (!connected) return view;
    const bool air = Has(status.presenceFlags, kDevAirAssist);
    const bool compressor = Has(status.presenceFlags, kDevCompressor);
    const bool no48V = Has(status.faultFlags, kFaultNo48V);
    const bool lowAir = Has(status.alarmFlags, kAlarmLowAir);
    if (air) {
        view.airVersion = VersionText(status.airAssistVersion);
        // Missing 48 V outranks low air, so with both set the low air is not reported. Low air
        // alone changes the state text but keeps the yes mark.
        view.airState = no48V ? kStrNo48V : lowAir ? kStrLow : 0;
        view.airMark = no48V ? Mark::kNo : Mark::kYes;
    }
    if (compressor) {
        view.compressorVersion = VersionText(status.compressorVersion);
        view.compressorState = no48V ? kStrFault : Has(status.miscFlags, kMiscCompressorOn) ? kStrOn : 0;
        view.compressorMark = no48V ? Mark::kNo : Mark::kYes;
    } else {
        // Without a built-in compressor the air is taken to come from an external supply. Its
        // state is "on" unless the low air alarm is set, which leaves it blank.
        view.externalMark = Mark::kYes;
        view.externalState = lowAir ? 0 : kStrOn;
    }
    view.airLabel = air;
    view.compressorLabel = compressor;
    view.externalLabel = !compressor;
    return view;
}

// Differs from BrxAirRows: there are no air assist fields, a 48 V fault changes the compressor's
// state text but not its yes mark, and the external supply gets a mark without a state.
AirRowsView CompressorRows(bool connected, const DisplayStatus& status) {
    AirRowsView view;
    if (!connected) return view;
    const bool compressor = Has(status.presenceFlags, kDevCompressor);
    if (compressor) {
        view.compressorVersion = VersionText(status.compressorVersion);
        view.compressorState = Has(status.faultFlags, kFaultNo48V)        ? kStrFault
                               : Has(status.miscFlags, kMiscCompressorOn) ? kStrOn
                                                                          : 0;
        view.compressorMark = Mark::kYes;
    } else {
        view.externalMark = Mark::kYes;
    }
    view.compressorLabel = compressor;
    view.externalLabel = !compressor;
    return view;
}

BrxDoorsView BrxDoors(bool connected, uint8_t alarms) {
    BrxDoorsView view;
    if (!connected) return view;
    const bool top = Has(alarms, kAlarmTop), front = Has(alarms, kAlarmFront), rear = Has(alarms, kAlarmRear);
    // At most one door is shown open, in the order front, top, rear. With all three bits set
    // (0xE0) the front alone is open; with top and rear (0xA0) it is the top. A door shown closed
    // may therefore still have its alarm bit set.
    view.top = top && !front ? kStrOpen : kStrClosed;
    view.front = front ? kStrOpen : kStrClosed;
    view.rear = rear && !top && !front ? kStrOpen : kStrClosed;
    return view;
}

uint32_t TbrInterlock(bool connected, uint8_t alarms) {
    // 0 means nothing to show, which callers must keep apart from the id for closed.
    if (!connected) return 0;
    return Has(alarms, kAlarmTop) ? kStrOpen : kStrClosed;
}

uint32_t ZrvInterlock(bool connected, uint8_t alarms, uint8_t faults) {
    if (!connected) return 0;
    // One interlock sums up five bits from two bytes: any single one of them shows it open.
    const bool open =
        Has(alarms, kAlarmTop | kAlarmFront | kAlarmRear) || Has(faults, kFaultDoorA | kFaultDoorB);
    return open ? kStrOpen : kStrClosed;
}

uint32_t ZrvDeviceNameId(ZrvDevice device) {
    // Indexed by the enum's value, so the entries must follow the order of ZrvDevice. An entry
    // left out at the end would compile and yield 0, and a value of kZrvDevices or more reads past
    // the table.
    static constexpr uint32_t kNames[kZrvDevices] = {2304, 2307, 2306, 2303, 2302, 2308,
                                                     2089, 2091, 2300, 2294, 2305};
    return kNames[static_cast<size_t>(device)];
}

bool ZrvDevicePresent(ZrvDevice device, uint16_t presence) {
    // Same order as the name table. Two devices share the carriage bit, so they appear and vanish
    // together, and the exhaust counts as present with either side's sensor.
    static constexpr uint16_t kBits[kZrvDevices] = {kDevKeypad,
                                                    kDevCarriage,
                                                    kDevCarriage,
                                                    kDevYHome,
                                                    kDevZHome,
                                                    kDevClass4,
                                                    kDevAirAssist,
                                                    kDevCompressor,
                                                    kDevTwinbeam,
                                                    kDevAutoPort,
                                                    kDevLeftExhaust | kDevRightExhaust};
    return Has(presence, kBits[static_cast<size_t>(device)]);
}

// The rows come out in the order they are pushed. Presence is not tested except for the two
// exhaust sides, so an absent device would get rows built from whatever its status fields hold;
// ZrvDevicePresent answers that question beforehand.
std::vector<DetailRow> ZrvDetailRows(ZrvDevice device, const DisplayStatus& s, const DetailFacts& facts) {
    std::vector<DetailRow> rows;
    auto sensorRow = [&](uint32_t label, uint8_t bit) {
        rows.push_back(Row(label, Has(s.sensorFlags, bit) ? kStrOnSensor : kStrOffSensor));
    };
    switch (device) {
    case ZrvDevice::kKeypad: rows.push_back(VersionRow(s.keypadVersion)); break;
    case ZrvDevice::kAirAssist:
        rows.push_back(VersionRow(s.airAssistVersion));
        // As in BrxAirRows, missing 48 V hides low air; here the normal state is spelled out as OK
        // rather than left blank.
        rows.push_back(Row(kStrStatus, Has(s.faultFlags, kFaultNo48V)    ? kStrNo48V
                                       : Has(s.alarmFlags, kAlarmLowAir) ? kStrLow
                                                                         : kStrOk));
        rows.push_back(TextRow(kStrConePsi, Number(s.conePsi)));
        rows.push_back(TextRow(kStrOpticsPsi, Number(s.opticsPsi)));
        break;
    case ZrvDevice::kCompressor: rows.push_back(VersionRow(s.compressorVersion)); break;
    case ZrvDevice::kZHome:
        rows.push_back(VersionRow(s.zHomeVersion));
        sensorRow(kStrUpperLimit, kSensorUpper);
        sensorRow(kStrLowerLimit, kSensorLower);
        break;
    case ZrvDevice::kYHome:
        rows.push_back(VersionRow(s.yHomeVersion));
        sensorRow(kStrYLimit, kSensorYLimit);
        break;
    case ZrvDevice::kXHome:
        // There is no version of its own for this device; it shows the carriage's, as the carriage
        // case does.
        rows.push_back(VersionRow(s.carriageVersion));
        sensorRow(kStrXLimit, kSensorXLimit);
        break;
    case ZrvDevice::kTwinbeam:
        rows.push_back(VersionRow(s.twinbeamVersion));
        if (facts.jobRunning) {
            DetailRow deflection = Row(kStrDeflection, kStrSteps, u"");
            // This row uses both value parts: the number with a trailing space, then the unit from
            // the string id. 12 gives "12 " followed by the steps string.
            deflection.valueText = Number(static_cast<uint16_t>(s.twinbeamDeflection)) + u" ";
            rows.push_back(deflection);
        }
        break;
    case ZrvDevice::kAutoPort:
        rows.push_back(VersionRow(s.autoPortVersion));
        // Pins 1 to 3 are bits 0 to 2. Pin 4 is ground and takes no bit, hence the ground row that
        // follows.
        for (int pin = 1; pin <= 3; ++pin)
            rows.push_back(PinRow(kStrInputPin, pin, s.autoInputs, static_cast<uint8_t>(1u << (pin - 1))));
        rows.push_back(GroundRow());
        // Past the ground pin the bits lag by one more: pin 5 is bit 3 (5 - 2) and pin 7 is bit 5.
        // The second ground row stands in the place of pin 8.
        for (int pin = 5; pin <= 7; ++pin)
            rows.push_back(PinRow(kStrInputPin, pin, s.autoInputs, static_cast<uint8_t>(1u << (pin - 2))));
        rows.push_back(GroundRow());
        // Outputs have their own byte, where pin 3 is bit 0 and pin 4 is bit 1.
        rows.push_back(PinRow(kStrOutputPin, 3, s.autoOutputs, 1u << 0));
        rows.push_back(PinRow(kStrOutputPin, 4, s.autoOutputs, 1u << 1));
        break;
    case ZrvDevice::kCarriage:
        rows.push_back(VersionRow(s.carriageVersion));
        rows.push_back(Row(kStrCone, Has(s.faultFlags, kFaultCone) ? kStrInstalled : kStrNotInstalled));
        rows.push_back(
            Row(kStrBacksweep, Has(s.faultFlags, kFaultBacksweep) ? kStrInstalled : kStrNotInstalled));
        rows.push_back(Row(kStrAutofocus, Has(s.sensorFlags, kSensorInFocus) ? kStrInFocus : kStrNotInFocus));
        // The lens comes from the caller's facts, not from the status, as does the choice of
        // metric naming.
        rows.push_back(TextRow(kStrLensSize, LensName(facts.lensType, facts.metric)));
        break;
    case ZrvDevice::kClass4:
        rows.push_back(VersionRow(s.class4Version));
        // Unlike the port's pins, this bit is active high: set means on.
        rows.push_back(Row(kStrKeySwitch, Has(s.alarmFlags, kAlarmKeySwitch) ? kStrOn : kStrOff));
        break;
    case ZrvDevice::kExhaust: {
        const bool left = Has(s.presenceFlags, kDevLeftExhaust),
                   right = Has(s.presenceFlags, kDevRightExhaust);
        // Version rows do not say which side they belong to, so left has to stay before right.
        // With both sensors there are four rows, two versions and then two flows; with one there
        // are two, and with none the list is empty.
        if (left) rows.push_back(VersionRow(s.leftExhaustVersion));
        if (right) rows.push_back(VersionRow(s.rightExhaustVersion));
        if (left) rows.push_back(Row(kStrLeft, Has(s.sensorFlags, kSensorLeftLow) ? kStrLowFlow : kStrOk));
        if (right) rows.push_back(Row(kStrRight, Has(s.sensorFlags, kSensorRightLow) ? kStrLowFlow : kStrOk));
        break;
    }
    }
    return rows;
}

std::u16string HomingText(const DisplayStatus& status) {
    // The ternary turns the masked bit into 0 or 1; the raw mask value would read 2. The line
    // breaks make this a three-line text.
    return u"stopBit = " + Number(Has(status.miscFlags, kMiscStopBit) ? 1 : 0) + u"\nxHome = " +
           Number(status.xHome) + u"\nyHome = " + Number(status.yHome);
}

}  // namespace klv
