#pragma once
// The engraver's front panel as the control panel serves it: the panel asks
// with a request letter in a status report's device message and is answered
// with a record (command 136) showing the queue position, the run time, the
// current pen's power, speed and PPI and the job name; pens changed on the
// panel go back into the job record. Key messages become notification
// events. Portable: the machine session sends what this builds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Control/queue/JobQueue.h"

namespace klv {

// The records the panel is answered with.
constexpr size_t kPanelStatusRecordBytes = 28;  // '@' or 'A'
constexpr size_t kPanelBRecordBytes = 13;       // the letter and three zero words
constexpr size_t kPanelShortRecordBytes = 5;    // 'C', 'D', 'E': the letter and one zero word
constexpr size_t kPanelRecordCapacity = kPanelStatusRecordBytes;
constexpr size_t kPanelNameChars = 13;  // job name characters the display shows
constexpr uint16_t kPanelInitialPenValue = 1000;

// The 28-byte status record, as sent.
#pragma pack(push, 1)
struct PanelStatusRecord {
    uint8_t letter;                     // '@' or 'A'
    uint8_t penIndex;                   // 0..7
    uint16_t jobCount;                  // jobs in the queue
    uint16_t jobsFromEnd;               // jobs minus the displayed job's position
    uint16_t timeSeconds;               // run time left of the last run, or elapsed
    uint16_t power;                     // per mille
    uint16_t speed;                     // per mille
    uint16_t ppi;                       // pulses per inch
    uint8_t name[kPanelNameChars + 1];  // panel characters, zero after the name
};
#pragma pack(pop)
static_assert(sizeof(PanelStatusRecord) == kPanelStatusRecordBytes, "the panel's status record is 28 bytes");
static_assert(offsetof(PanelStatusRecord, name) == 14, "the job name starts at byte 14");

// A job name character as the panel's character set shows it.
uint8_t PanelCharacter(char16_t c);

// The notification event of a key message (codes 16..40), or -1.
int32_t PanelKeyToEvent(uint8_t code);

// What a key message asks the machine session to do.
struct PanelKeyAction {
    int32_t event = -1;       // notification to signal, -1 none
    bool setCoarseZ = false;  // the Z step keys carry the coarse step mode
    bool coarseZ = false;
};

// Key messages: a key is reported when it differs from the last one reported
// or while the engraver reports motion idle; step keys count every press.
class PanelKeyFilter {
public:
    // True when the message is a key (the session then serves no request
    // for it); `action` says what to signal.
    bool OnMessage(uint8_t code, uint16_t value, int32_t machineState, bool motionIdle,
                   PanelKeyAction& action);

private:
    int32_t lastKey_ = -1;
};

class FrontPanelLink {
public:
    explicit FrontPanelLink(JobQueue& queue);

    uint8_t panelType = 0;  // the front-panel type byte of the connect report
    char Letter() const { return letter_; }
    void SetLetter(char letter) { letter_ = letter; }
    uint8_t PenIndex() const { return penIndex_; }
    uint16_t Power() const { return power_; }
    uint16_t Speed() const { return speed_; }
    uint16_t Ppi() const { return ppi_; }
    const PanelStatusRecord& Record() const { return record_; }

    // The position of the job the panel shows: the queue's active job while
    // one runs, else the selected job.
    uint32_t DisplayedPosition();
    void BuildStatusRecord();
    void SetJobName(std::u16string_view name);
    void StepPen(int direction);
    void SetPen(uint8_t index);
    void ApplyPenChange();
    // The record for the current letter into out (kPanelRecordCapacity
    // bytes); the number of bytes to send, 0 for none.
    size_t BuildReply(uint8_t* out);
    // Serves a request letter: the bytes to send (0: nothing) and whether
    // the job's pen values changed.
    size_t HandleRequest(char request, uint16_t value, uint8_t* out, bool& changed, int32_t machineState);

private:
    // The job the panel shows; only with the queue's lock held, which keeps
    // the record from being deleted while it is used.
    PrintJob* DisplayedJob();
    size_t CopyStatusRecord(uint8_t* out);
    size_t ShortRecord(char letter, size_t bytes, uint8_t* out);

    JobQueue& queue_;
    char letter_ = '@';
    int16_t jobCount_ = 0;
    int16_t jobsFromEnd_ = 0;
    int16_t timeSeconds_ = 0;
    uint8_t penIndex_ = 0;
    // The values last set from the panel.
    uint16_t power_ = kPanelInitialPenValue;
    uint16_t speed_ = kPanelInitialPenValue;
    uint16_t ppi_ = kPanelInitialPenValue;
    PanelStatusRecord record_ = {};
};

}  // namespace klv
