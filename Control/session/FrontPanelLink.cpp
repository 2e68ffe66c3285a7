/*
 * Turns the front panel's key codes into notification events and answers its request letters with
 * records about the job on show. letter_ holds the current record's letter, so BuildReply can send
 * that record afresh. Values typed at the panel wait in power_, speed_ and ppi_ until
 * ApplyPenChange writes them to the job. BuildStatusRecord reloads those members from the job, so
 * ApplyPenChange has to come first or the typed values are lost.
 */
#include "Control/session/FrontPanelLink.h"

#include <algorithm>
#include <cstring>

#include "Control/session/SessionState.h"

namespace klv {

namespace {

constexpr uint8_t kUnknownCharacter = '?';
constexpr uint32_t kMillisecondsPerSecond = 1000;
constexpr uint8_t kLastPen = 7;

// Notification events of the keys (their numbers in the notification set).
enum PanelKeyEvent : int32_t {
    // The order matters: PanelKeyFilter::OnMessage compares ranges of these numbers and takes
    // kKeyStepLeft to kKeyStepZDown, 5 to 10, as the step keys.
    kKeyStepLeft = 5,
    kKeyStepRight = 6,
    kKeyStepNorth = 7,
    kKeyStepSouth = 8,
    kKeyStepZUp = 9,
    kKeyStepZDown = 10,
    kKeyMoveLeft = 11,
    kKeyMoveRight = 12,
    kKeyMoveNorth = 13,
    kKeyMoveSouth = 14,
    kKeyMoveZUp = 15,
    kKeyMoveZDown = 16,
    kKeyMoveNorthLeft = 17,
    kKeyMoveNorthRight = 18,
    kKeyMoveSouthLeft = 19,
    kKeyMoveSouthRight = 20,
    kKeyHaltX = 21,
    kKeyHaltY = 22,
    kKeyHalt = 23,
};

bool IdleOrStopped(int32_t state) { return state == kStateIdle || state == kStateStopped; }

// Anything outside 0 to 7, such as -1 or 8, becomes pen 0.
uint8_t PenOrZero(int32_t pen) { return pen >= 0 && pen <= kLastPen ? static_cast<uint8_t>(pen) : 0; }

}  // namespace

// Gives one panel byte for each character. Codes 32 to 96 pass as they are and small letters
// become capitals ('b', 98, gives 66). From 160 on, only the codes in the switch and 228 to 239
// get through: 233 stays 233, while 201 becomes the question mark.
uint8_t PanelCharacter(char16_t c) {
    if (c > 255 || c < 32) return kUnknownCharacter;
    if (c <= 96) return static_cast<uint8_t>(c);
    if (c >= u'a' && c <= u'z') return static_cast<uint8_t>(c - u'a' + u'A');
    if (c < 160) return kUnknownCharacter;
    switch (c) {
    case 170:
    case 186:
    case 191:
    case 196:
    case 197:
    case 199:
    case 209:
    case 224:
    case 226:
    case 241:
    case 252: return static_cast<uint8_t>(c);
    case 243: return 237;  // the panel has no o acute: i acute's place
    case 248: return 250;  // nor o slash: u acute's place
    default: return c >= 228 && c <= 239 ? static_cast<uint8_t>(c) : kUnknownCharacter;
    }
}

int32_t PanelKeyToEvent(uint8_t code) {
    switch (code) {
    case 16: return kKeyMoveNorth;
    case 17: return kKeyMoveSouth;
    case 18: return kKeyMoveLeft;
    case 19: return kKeyMoveRight;
    case 20: return kKeyMoveNorthLeft;
    case 21: return kKeyMoveNorthRight;
    case 22: return kKeyMoveSouthLeft;
    case 23: return kKeyMoveSouthRight;
    case 24: return kKeyMoveZUp;
    case 25: return kKeyMoveZDown;
    case 28: return kKeyStepNorth;
    case 29: return kKeyStepSouth;
    case 30: return kKeyStepLeft;
    case 31: return kKeyStepRight;
    case 36: return kKeyStepZUp;
    case 37: return kKeyStepZDown;
    case 38: return kKeyHaltX;
    case 39: return kKeyHaltY;
    case 40: return kKeyHalt;
    default: return -1;
    }
}

// True does not promise an event: a repeated key also returns true, with action left at its
// defaults.
bool PanelKeyFilter::OnMessage(uint8_t code, uint16_t value, int32_t state, bool motionIdle,
                               PanelKeyAction& action) {
    action = PanelKeyAction{};
    if (code == 0 || code == '_' || !(IdleOrStopped(state) || state == kStateZMove)) return false;
    const int32_t key = PanelKeyToEvent(code);
    if (key == -1) return false;
    // During a Z move only the Z keys and the halts count.
    if (state == kStateZMove && key >= kKeyStepLeft && key <= kKeyMoveSouth) return true;
    // A repeated move or halt key gives one event until motion is idle or another key comes.
    // Holding left gives 11 once, as lastKey_ is then 11; a step key leaves -1, which matches no
    // key, so its next press counts.
    if (key != lastKey_ || motionIdle) {
        if (key == kKeyStepZUp || key == kKeyStepZDown) {
            action.setCoarseZ = true;
            action.coarseZ = value != 0;
        }
        action.event = key;
        // Each press of a step key is reported; a held move key only again
        // when the engraver has gone idle.
        lastKey_ = key >= kKeyStepLeft && key <= kKeyStepZDown ? -1 : key;
    }
    return true;
}

FrontPanelLink::FrontPanelLink(JobQueue& queue) : queue_(queue) {
    record_.letter = '@';
    record_.power = record_.speed = record_.ppi = kPanelInitialPenValue;
    std::fill(record_.name, record_.name + kPanelNameChars, static_cast<uint8_t>(' '));
}

// Takes no lock itself: the caller must hold the queue's lock for as long as it uses the job.
PrintJob* FrontPanelLink::DisplayedJob() {
    return queue_.IsProcessing() ? queue_.GetActiveJob() : queue_.GetSelectedJob();
}

uint32_t FrontPanelLink::DisplayedPosition() {
    ScopedLock hold(queue_.Lock());
    return queue_.IsProcessing() ? queue_.GetActiveIndex() : queue_.GetSelectedIndex();
}

void FrontPanelLink::BuildStatusRecord() {
    std::u16string name;
    {
        // The position, the count and the record are read together.
        ScopedLock hold(queue_.Lock());
        const bool running = queue_.IsProcessing();
        const uint32_t position = running ? queue_.GetActiveIndex() : queue_.GetSelectedIndex();
        PrintJob* job = DisplayedJob();
        const uint32_t count = queue_.GetCount();
        const int32_t elapsed = job->GetTimer();
        const int32_t last = job->GetSavedTimer();
        // While a job runs again, the panel counts down the time of its last run.
        const int32_t shown = elapsed < last ? last - elapsed : elapsed;
        jobCount_ = static_cast<int16_t>(count);
        jobsFromEnd_ = static_cast<int16_t>(count - position);
        // With a last run of 60000 ms, 20000 elapsed gives 40 seconds; at 70000 the last run is
        // passed and the panel shows 70, counting up.
        timeSeconds_ = static_cast<int16_t>(shown / static_cast<int32_t>(kMillisecondsPerSecond));
        penIndex_ = PenOrZero(job->GetCurrentPen());
        PenParam pen{};
        job->GetPenParam(penIndex_, pen);
        power_ = static_cast<uint16_t>(pen.power);
        speed_ = static_cast<uint16_t>(pen.speed);
        ppi_ = static_cast<uint16_t>(pen.rate);
        // Copied here so that the record can be filled after the lock is released.
        name = job->GetJobName();
    }
    record_.penIndex = penIndex_;
    record_.jobCount = static_cast<uint16_t>(jobCount_);
    record_.jobsFromEnd = static_cast<uint16_t>(jobsFromEnd_);
    record_.timeSeconds = static_cast<uint16_t>(timeSeconds_);
    record_.power = power_;
    record_.speed = speed_;
    record_.ppi = ppi_;
    SetJobName(name);
}

void FrontPanelLink::SetJobName(std::u16string_view name) {
    // A name of any length, one or none included, ends right after its own
    // characters: nothing of the previous name shows.
    const size_t length = std::min(name.size(), kPanelNameChars);
    for (size_t i = 0; i < length; ++i) record_.name[i] = PanelCharacter(name[i]);
    // At full length this writes to name[kPanelNameChars], so the array needs one byte more than
    // the characters.
    record_.name[length] = 0;
}

void FrontPanelLink::StepPen(int direction) {
    // The user interface may delete the shown job: it is looked up and used
    // under the queue's lock, which the deletion takes too.
    ScopedLock hold(queue_.Lock());
    PrintJob* job = DisplayedJob();
    uint8_t pen = PenOrZero(job->GetCurrentPen());
    // Steps wrap round: from 0 down to 7 and from 7 up to 0.
    if (direction < 0) pen = pen == 0 ? kLastPen : static_cast<uint8_t>(pen - 1);
    if (direction > 0) pen = pen == kLastPen ? 0 : static_cast<uint8_t>(pen + 1);
    penIndex_ = pen;
    record_.penIndex = pen;
    job->SetCurrentPen(pen);
    PenParam values{};
    job->GetPenParam(pen, values);
    record_.power = static_cast<uint16_t>(values.power);
    record_.speed = static_cast<uint16_t>(values.speed);
    record_.ppi = static_cast<uint16_t>(values.rate);
}

void FrontPanelLink::SetPen(uint8_t index) {
    ScopedLock hold(queue_.Lock());  // as in StepPen
    penIndex_ = index;
    DisplayedJob()->SetCurrentPen(index);
}

void FrontPanelLink::ApplyPenChange() {
    ScopedLock hold(queue_.Lock());  // as in StepPen
    PrintJob* job = DisplayedJob();
    job->SetCurrentPen(penIndex_);
    // The pen as the panel was shown it, material adjustment included.
    PenParam pen{};
    job->GetPenParam(penIndex_, pen);
    // A pen without changes is left alone, so the job keeps its material code. One edited value
    // writes all three, and whatever else GetPenParam filled in goes back as it was.
    if (pen.power != power_ || pen.speed != speed_ || pen.rate != ppi_) {
        pen.power = power_;
        pen.speed = speed_;
        pen.rate = ppi_;
        job->SetPenParam(penIndex_, pen);
        // Set by hand now: the job no longer follows its material.
        job->SetMaterialCode(0);
    }
}

size_t FrontPanelLink::CopyStatusRecord(uint8_t* out) {
    record_.letter = static_cast<uint8_t>(letter_);
    std::memcpy(out, &record_, kPanelStatusRecordBytes);
    return kPanelStatusRecordBytes;
}

size_t FrontPanelLink::ShortRecord(char letter, size_t bytes, uint8_t* out) {
    std::memset(out, 0, bytes);
    out[0] = static_cast<uint8_t>(letter);
    return bytes;
}

// Sends the current record again, with fresh job data for '@' and 'A'. After a 'B' record there is
// no matching case, so the result is 0 and out is not written.
size_t FrontPanelLink::BuildReply(uint8_t* out) {
    switch (letter_) {
    case '@':
    case 'A': BuildStatusRecord(); return CopyStatusRecord(out);
    case 'C':
    case 'D':
    case 'E': return ShortRecord(letter_, kPanelShortRecordBytes, out);
    default: return 0;
    }
}

// Returns the number of bytes written to out, 0 for no reply. changed can be true without a reply,
// as for 'U', so the caller must look at both.
size_t FrontPanelLink::HandleRequest(char request, uint16_t value, uint8_t* out, bool& changed,
                                     int32_t state) {
    changed = false;
    switch (request) {
    case 'B':
    case 'L': letter_ = 'B'; return ShortRecord('B', kPanelBRecordBytes, out);
    case 'C':
    case 'M': letter_ = 'C'; return ShortRecord('C', kPanelShortRecordBytes, out);
    case 'D': letter_ = 'D'; return ShortRecord('D', kPanelShortRecordBytes, out);
    case 'N':
        // A refusal returns before letter_ is set, so BuildReply goes on with the earlier record.
        if (!IdleOrStopped(state)) return 0;
        letter_ = 'D';
        return ShortRecord('D', kPanelShortRecordBytes, out);
    case 'E': letter_ = 'E'; return ShortRecord('E', kPanelShortRecordBytes, out);
    case 'O':
        if (state == kStateAutofocus) return 0;
        letter_ = 'E';
        return ShortRecord('E', kPanelShortRecordBytes, out);
    case 'J':
        if (state == kStateZMove) return 0;
        letter_ = '@';
        BuildStatusRecord();
        return CopyStatusRecord(out);
    case 'K':
        letter_ = 'A';
        BuildStatusRecord();
        return CopyStatusRecord(out);
    case 'Q':
    case 'R':
        // Set before the state is tested, unlike in 'N', 'O' and 'J': even a refused change of job
        // makes BuildReply send the status record next.
        letter_ = 'A';
        if (state == kStateJobRunning) return 0;
        if (request == 'Q')
            queue_.SelectPrevious();
        else
            queue_.SelectNext();
        BuildStatusRecord();
        changed = true;
        return CopyStatusRecord(out);
    case 'S':
    case 'T':
        letter_ = 'A';
        // StepPen fills the pen fields of record_ itself; the job count and time stay as last
        // built.
        StepPen(request == 'S' ? +1 : -1);
        changed = true;
        return CopyStatusRecord(out);
    case 'U':
        // Kept in power_ for ApplyPenChange and in record_ for the next copy; the job itself is
        // not touched yet. 'V' and 'W' work the same way.
        power_ = value;
        record_.power = value;
        changed = true;
        return 0;
    case 'V':
        speed_ = value;
        record_.speed = value;
        changed = true;
        return 0;
    case 'W':
        ppi_ = value;
        record_.ppi = value;
        changed = true;
        return 0;
    default: return 0;
    }
}

}  // namespace klv
