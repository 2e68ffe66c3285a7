/*
 * Answers one console line with one line of text, built from what the simulator has recorded.
 * RunConsoleCommand matches the line against its commands in turn, and the helpers above it
 * condense the simulator's lists into counts, idle times or a burn record. Nothing is kept between
 * calls: each answer is worked out afresh from the whole history, so its cost grows with the
 * length of the run. Only the key commands and "remove" insist that the engraver is plugged in;
 * the queries do not.
 */
#include "simulator/program/ConsoleCommands.h"

#include <cstdio>
#include <map>

#include "Control/link/ByteOrder.h"
#include "Control/link/CommandSet.h"
#include "simulator/program/BurnRecord.h"

namespace klv::sim {
namespace {

// The front panel's key messages (status report message code, no value).
constexpr uint8_t kStartKey = '6';
constexpr uint8_t kPauseKey = '0';

std::wstring Wide(const std::string& text) {
    // The first call only measures. The length is passed explicitly, so no terminator is counted
    // or written, and empty text gives an empty string.
    const int chars =
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), wide.data(), chars);
    return wide;
}

// What the link has sent: every command, the halts and the positioning
// commands among them, and whether it ended its connect sequence (with the
// idle command).
struct Sent {
    size_t commands = 0;
    size_t halts = 0;
    size_t positionings = 0;
    bool connected = false;
};

// Commands() also lists refused commands, so these counts say what was sent, not what was carried
// out. Once the idle command has been seen, connected stays true for the rest of the history.
Sent CommandsSent(EngraverSimulator& engraver) {
    Sent sent;
    for (const SimCommand& c : engraver.Commands()) {
        ++sent.commands;
        if (c.opcode == kCmdHalt) ++sent.halts;
        if (c.opcode == kCmdBeforePositioning) ++sent.positionings;
        if (c.opcode == kCmdIdle) sent.connected = true;
    }
    return sent;
}

// Dark moves count in the totals but add no burn. Three moves with dwells 100, 200 and 300, of
// which only the second is lit, followed by a closing packet, give movePackets 3, dwellUnits 600
// and one burn. Dwell and pulse are big-endian in the packet and are converted here.
BurnRecord RecordOf(EngraverSimulator& engraver) {
    BurnRecord record;
    for (const SimMove& m : engraver.Moves()) {
        if (m.closing) continue;
        ++record.movePackets;
        record.dwellUnits += GetBe16(m.packet.dwell);
        if (m.laserOn) record.burns.push_back({m.x, m.y, GetBe32(m.packet.pulse1), GetBe16(m.packet.dwell)});
    }
    return record;
}

std::string Milliseconds(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms);
    return text;
}

// "<opcode>,<opcode>,...", or "-" for none.
std::string Opcodes(const std::vector<uint8_t>& opcodes) {
    std::string text;
    for (const uint8_t opcode : opcodes) {
        if (!text.empty()) text += ',';
        // std::to_string promotes the byte to int and writes digits; appending the byte itself
        // would add a character.
        text += std::to_string(opcode);
    }
    return text.empty() ? "-" : text;
}

// " idle=<ms> idles=<count> longest=<ms> after=<opcode> then=<opcode,...>":
// the engraver's clock.
std::string IdleFields(EngraverSimulator& engraver) {
    // This local copy must outlive `longest`, which points into it.
    const std::vector<IdlePeriod> idles = engraver.IdlePeriods();
    double total = 0;
    const IdlePeriod* longest = nullptr;
    for (const IdlePeriod& idle : idles) {
        total += idle.ms;
        // The strict comparison keeps the earliest of equally long periods.
        if (longest == nullptr || idle.ms > longest->ms) longest = &idle;
    }
    std::string fields = " idle=" + Milliseconds(total) + " idles=" + std::to_string(idles.size());
    // With no idle period the fields end at "idles=0", so whoever parses the report must not count
    // on the last three. Periods of 5 and 12 ms give "idle=17.0 idles=2 longest=12.0" and the
    // commands of the second.
    if (longest == nullptr) return fields;
    return fields + " longest=" + Milliseconds(longest->ms) +
           " after=" + std::to_string(longest->afterCommand) + " then=" + Opcodes(longest->commands);
}

}  // namespace

std::string RunConsoleCommand(PluggedEngraver& plugged, const std::string& line) {
    EngraverSimulator& engraver = plugged.Engraver();
    if (line == "key start" || line == "key pause") {
        if (!plugged.Plugged()) return "error the engraver is not plugged in";
        engraver.SendDeviceMessage(line == "key start" ? kStartKey : kPauseKey, 0);
        return "ok key";
    }
    if (line == "report") {
        // Each field comes from a call of its own while the engraver may still be running, so the
        // fields need not describe one instant. `connected` also needs the engraver plugged in,
        // because the command history alone would still say 1 after a removal.
        const Sent sent = CommandsSent(engraver);
        return "report connected=" + std::to_string(plugged.Plugged() && sent.connected ? 1 : 0) +
               " started=" + std::to_string(engraver.Started() ? 1 : 0) +
               " queued=" + std::to_string(engraver.QueuedMoves()) +
               " steps=" + std::to_string(engraver.ExecutedSteps()) +
               " laser=" + std::to_string(engraver.LaserEvents().size()) +
               " halts=" + std::to_string(sent.halts) + " commands=" + std::to_string(sent.commands) +
               " reports=" + std::to_string(engraver.Capture().size()) +
               " positionings=" + std::to_string(sent.positionings) +
               " refused=" + std::to_string(engraver.Refusals().size()) + IdleFields(engraver);
    }
    if (line == "idles") {
        // Grouped by the command after which the queue ran dry, each with
        // what the link sent during the longest of them.
        struct Group {
            size_t times = 0;
            double ms = 0;
            IdlePeriod longest;
        };
        // The map lists the groups in opcode order. Two periods after 215, of 4 and 9 ms, come out
        // as "[215 2 13.0 longest 9.0 then ...]".
        std::map<uint8_t, Group> byCommand;
        for (const IdlePeriod& idle : engraver.IdlePeriods()) {
            Group& group = byCommand[idle.afterCommand];
            ++group.times;
            group.ms += idle.ms;
            if (idle.ms > group.longest.ms) group.longest = idle;
        }
        std::string answer = "idles";
        for (const auto& [opcode, group] : byCommand)
            answer += " [" + std::to_string(opcode) + " " + std::to_string(group.times) + " " +
                      Milliseconds(group.ms) + " longest " + Milliseconds(group.longest.ms) + " then " +
                      Opcodes(group.longest.commands) + "]";
        return answer;
    }
    if (line == "head") {
        int32_t counts[4] = {};
        engraver.HeadPosition(counts);
        return "ok head x=" + std::to_string(counts[0]) + " y=" + std::to_string(counts[1]) +
               " z=" + std::to_string(counts[2]) + " r=" + std::to_string(counts[3]);
    }
    if (line == "refusals") {
        std::string answer = "refusals";
        // Refused move data has no command, so it shows with opcode 0.
        for (const SimRefusal& r : engraver.Refusals())
            answer += " [" + std::to_string(r.command.opcode) + " " + r.reason + "]";
        return answer;
    }
    // Everything after the first space is the path, inner spaces included, taken as UTF-8. A bare
    // "burns" does not match and ends as an unknown command.
    if (line.rfind("burns ", 0) == 0) {
        const BurnRecord record = RecordOf(engraver);
        if (!WriteBurnRecord(Wide(line.substr(6)), record)) return "error cannot write " + line.substr(6);
        return "ok burns " + std::to_string(record.burns.size()) + " of " +
               std::to_string(record.movePackets) + " move packets";
    }
    if (line == "remove") {
        if (!plugged.Plugged()) return "error the engraver is not plugged in";
        // Unplug does the removal and returns the number printed; a second "remove" gets the error
        // above.
        return "ok removed, " + std::to_string(plugged.Unplug()) + " windows told";
    }
    return "error unknown command: " + line;
}

}  // namespace klv::sim
