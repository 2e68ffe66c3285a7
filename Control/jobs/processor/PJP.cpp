/*
 * Walks the records of a job through one mapped view and holds the settings, pens and offsets they
 * produce. MapJobFile puts the cursor on the first job byte; ParseHeader applies keyword records
 * until one ends the header, and ReadNextToken then continues from that same record. Both jump
 * over pass-through sections and share a memo for finding their ends. Calls such as SetHead and
 * FreeStepArrays wait for the worker first, so that planning state does not change under it.
 * Record offsets count from the first job byte, whereas ViewLength counts from the start of the
 * view.
 */
#include "Control/jobs/processor/PJP.h"

#include <cstring>
#include <utility>

#include "Control/motion/MotionDebug.h"
#include "Control/motion/VectorPathSplitter.h"
#include "common/jobstream/JobKeywords.h"
#include "common/jobstream/JobStreamReader.h"

namespace klv {
namespace {

// Records whose size lies outside this range end the header walk.
constexpr uint32_t kMinHeaderRecordSize = 16;
constexpr uint32_t kMaxHeaderRecordSize = 2048008;

}  // namespace

// A base pointer passed in stays the caller's: the window remains empty, so neither UnmapJobFile
// nor the destructor will unmap it.
PJP::PJP(std::string fileName_, const uint8_t* filebase_, uint32_t dataStart_)
    : fileName(std::move(fileName_))
    , filebase(filebase_)
    , dataStart(dataStart_)
    , boostFile(program_folder() + "Boost.txt")
    , planning(default_plan_context()) {}

PJP::~PJP() {
    motion_debug_message("\nPJP Destructor\n");
    // The worker writes the planning state; nothing is freed before it ended.
    WaitWorker();
    FreeStepArrays();
    FreePathList();
    FreeVectorState(true);
    // A view its owner left mapped goes with the reader rather than leak.
    if (window.view != nullptr) UnmapJobFile();
}

// Keeps the pointers themselves, so what they point to must stay valid while plans use it. Waiting
// first keeps a running plan from seeing them change halfway.
void PJP::UsePlanContext(MotionParameters* params, const RampTable* ramps) {
    WaitWorker();
    planning.params = params;
    planning.ramps = ramps;
}

void PJP::SetHead(int32_t x16, int32_t y16) {
    WaitWorker();
    headX16 = x16;
    headY16 = y16;
}

void PJP::SetPowerPercent(double value) {
    WaitWorker();
    pen.powerPrcntg = value;
}

void PJP::SetSpeedPercent(double value) {
    WaitWorker();
    pen.currentMaxSpeedPrcntg = value;
}

// The path at the head of the list decides; with no paths it is the default pen. The wait lets the
// worker finish with the list first.
int32_t PJP::CurrentPen() const {
    WaitWorker();
    return paths.head != nullptr ? paths.head->penColor : pen.defaultPen;
}

PenSettings PJP::CurrentPenSettings() const {
    const uint32_t n = static_cast<uint32_t>(CurrentPen());
    // A pen outside the table, including a negative one made huge by the cast, falls back to pen
    // 0.
    return pens[n < kPenCount ? n : 0];
}

void PJP::FreeStepArrays() {
    WaitWorker();
    steps = StepArrays{};
}

bool PJP::MapJobFile(uint64_t count, uint64_t offset) {
    // A second window replaces the first: each mapping is this reader's own.
    if (window.view != nullptr) UnmapJobFile();
    JobFileWindow mapped;
    // By now the earlier window is gone, so a failure here leaves the reader with no view at all.
    if (!MapJobWindow(fileName, count, offset, mapped)) return false;
    window = mapped;
    mapHandle = mapped.mapHandle;
    filebase = mapped.view;
    dataStart = mapped.dataStart;
    // Fits in int32 because a view is never longer than kMaxJobViewLength.
    dataEnd = static_cast<int32_t>(mapped.viewLength);
    fileSize = static_cast<uint32_t>(mapped.fileSize);
    cursor = filebase + dataStart;
    parseEnd = filebase + dataEnd;
    lastRecordOffset = 0;
    // Remembered search results refer to positions in the previous view and would mislead searches
    // in this one.
    passThroughMemo = {};
    return true;
}

// Clears the reader's pointers even when the system refuses to unmap, so nothing can read through
// a stale view. False also means that there was no window of its own to release.
bool PJP::UnmapJobFile() {
    if (window.view == nullptr) return false;
    const bool closed = UnmapJobWindow(window);
    mapHandle = nullptr;
    filebase = nullptr;
    cursor = nullptr;
    parseEnd = nullptr;
    dataStart = 0;
    // An end of -1 makes ViewLength report 0, which stops the parsing calls.
    dataEnd = -1;
    return closed;
}

// Includes the dataStart bytes in front of the job, so it serves as the limit for positions
// counted from filebase. MappedLength gives the job bytes alone.
size_t PJP::ViewLength() const {
    if (filebase == nullptr || dataEnd < 0 || static_cast<uint32_t>(dataEnd) < dataStart) return 0;
    return static_cast<size_t>(dataEnd);
}

// Starts again from the first job byte and stops in front of the record that ends the header,
// leaving the cursor there for ReadNextToken. A malformed or oddly sized record also just ends the
// walk; only an empty view returns false.
bool PJP::ParseHeader() {
    const size_t length = ViewLength();
    if (length == 0) return false;
    cursor = filebase + dataStart;
    parseEnd = filebase + length;
    settings.rotorCircumferenceGiven = false;
    while (cursor < parseEnd) {
        const size_t at = static_cast<size_t>(cursor - filebase);
        JobRecordHead head;
        if (ReadRecordAt(filebase, length, at, head) != RecordRead::Ok) break;
        // The lower limit also guarantees that the cursor moves forward with each record.
        if (head.size < kMinHeaderRecordSize || head.size > kMaxHeaderRecordSize) break;
        if (head.type == JobRecordPolyline || head.type == JobRecordEnd) break;
        if (head.type == JobRecordToken) {
            const char* text = reinterpret_cast<const char*>(cursor + sizeof(TokenRecordHead));
            const size_t span = head.size - sizeof(TokenRecordHead);
            size_t position = 0;
            const int index = FindKeywordAt(text, span, position);
            // Breaks before the cursor advances, so the pen colour or scan record is read again by
            // ReadNextToken.
            if (index >= 0 && ApplyKeyword(index, text + position, span - position)) break;
            size_t behind = 0;
            if (IsPassThroughStart(cursor, head.size) &&
                FindPassThroughEnd(filebase, length, at + head.size, behind, &passThroughMemo)) {
                // Continues behind the section, so its contents are not taken for keywords.
                cursor = filebase + behind;
                continue;
            }
        }
        cursor += head.size;
    }
    return true;
}

// Copies the next record into the buffer and classifies it. End, malformed and too-large results
// leave the cursor in place with a length of 0, so a caller can retry with a larger buffer.
int PJP::ReadNextToken(uint8_t* buffer, uint32_t bufferSize, uint32_t* recordLength) {
    if (recordLength != nullptr) *recordLength = 0;
    const size_t length = ViewLength();
    if (length == 0 || cursor == nullptr) return TokenEndOfData;
    const size_t at = static_cast<size_t>(cursor - filebase);
    JobRecordHead head;
    switch (ReadRecordAt(filebase, length, at, head)) {
    case RecordRead::End: return TokenEndOfData;
    case RecordRead::Malformed: return TokenMalformed;
    case RecordRead::Ok: break;
    }
    if (head.type == JobRecordEnd) return TokenEndOfData;
    if (buffer == nullptr || head.size > bufferSize) return TokenTooLarge;
    // The next record's head is known now: fetching it while this record is
    // copied hides a memory round trip per record.
    if (head.size < length - at) __builtin_prefetch(cursor + head.size);
    std::memcpy(buffer, cursor, head.size);
    // Relative to the first job byte, the form SeekRecord takes, so passing it back returns to
    // this record.
    lastRecordOffset = static_cast<int32_t>(at - dataStart);
    cursor += head.size;
    if (recordLength != nullptr) *recordLength = head.size;
    if (head.type == JobRecordPolyline) return TokenVector;
    if (head.type != JobRecordToken) return TokenOther;
    size_t behind = 0;
    if (IsPassThroughStart(buffer, head.size) &&
        FindPassThroughEnd(filebase, length, at + head.size, behind, &passThroughMemo)) {
        // Only the opening record is in the buffer; the rest of the section is skipped without
        // being copied.
        cursor = filebase + behind;
        return TokenOther;
    }
    switch (FindKeyword(reinterpret_cast<const char*>(buffer), head.size)) {
    case KwScan: return TokenScan;
    case KwPenColor: return TokenPenColor;
    default: return TokenOther;
    }
}

// Scans from the first job byte with a local position and memo, so the cursor and the state of a
// read in progress are not disturbed.
bool PJP::HasRasterLines() const {
    const size_t length = ViewLength();
    size_t at = dataStart;
    JobRecordHead head;
    PassThroughSearchMemo memo;
    // Each record is classified as the record loop classifies it.
    while (ReadRecordAt(filebase, length, at, head) == RecordRead::Ok && head.type != JobRecordEnd) {
        if (head.type == JobRecordToken &&
            FindKeyword(reinterpret_cast<const char*>(filebase + at), head.size) == KwScan)
            return true;
        size_t behind = 0;
        if (IsPassThroughStart(filebase + at, head.size) &&
            FindPassThroughEnd(filebase, length, at + head.size, behind, &memo)) {
            at = behind;
            continue;
        }
        at += head.size;
    }
    return false;
}

bool PJP::SeekRecord(int32_t offset) {
    const size_t length = ViewLength();
    // The 64-bit sum cannot wrap. An offset exactly at the end is accepted; whether a record
    // starts there is not checked.
    if (length == 0 || offset < 0 || dataStart + static_cast<uint64_t>(offset) > length) return false;
    cursor = filebase + dataStart + offset;
    return true;
}

bool PJP::StepBack(uint32_t n) {
    // Never moves in front of the first job byte.
    if (cursor == nullptr || n > static_cast<uint64_t>(CursorOffset())) return false;
    cursor -= n;
    return true;
}

int32_t PJP::CursorOffset() const {
    if (cursor == nullptr) return 0;
    return static_cast<int32_t>(cursor - filebase) - static_cast<int32_t>(dataStart);
}

uint32_t PJP::MappedLength() const {
    const int64_t length = int64_t{dataEnd} - dataStart;
    return length > 0 ? static_cast<uint32_t>(length) : 0;
}

void PJP::SetOffset(int32_t x, int32_t y) {
    // Stored in sixteenths, so 100 becomes 1600; unsigned arithmetic makes large values wrap
    // instead of overflowing.
    offsetX16 = static_cast<int32_t>(16u * static_cast<uint32_t>(x));
    offsetY16 = static_cast<int32_t>(16u * static_cast<uint32_t>(y));
}

uint32_t PJP::OffsetPoints(PolylinePoint* points, uint32_t count) const {
    if (points == nullptr || (offsetX16 == 0 && offsetY16 == 0)) return count;
    // Coordinates wrap like the 32-bit sums they are rather than overflow.
    for (uint32_t i = 0; i < count; ++i) {
        points[i].x =
            static_cast<int32_t>(static_cast<uint32_t>(points[i].x) + static_cast<uint32_t>(offsetX16));
        points[i].y =
            static_cast<int32_t>(static_cast<uint32_t>(points[i].y) + static_cast<uint32_t>(offsetY16));
    }
    return count;
}

bool PJP::SetPen(uint32_t n, const int32_t (&words)[kPenWords]) {
    // The table holds eight pens whatever count a stream announced.
    if (n >= penCount || n >= kPenCount) return false;
    std::memcpy(&pens[n], words, sizeof pens[n]);
    return true;
}

PenSettings PJP::GetPen(uint32_t n) const { return n < kPenCount ? pens[n] : PenSettings{}; }

// Updates the table and the active power together, whether or not n is the current pen; 455 per
// mille becomes 45.5 percent.
void PJP::SetPenPower(uint32_t n, uint32_t perMille) {
    if (n >= kPenCount) return;
    pens[n].Power = static_cast<int32_t>(perMille);
    pen.powerPrcntg = perMille / 10.0;
}

void PJP::SetPenSpeed(uint32_t n, uint32_t perMille) {
    if (n >= kPenCount) return;
    pens[n].Speed = perMille;
    pen.currentMaxSpeedPrcntg = perMille / 10.0;
}

void PJP::SetPenRate(uint32_t n, uint32_t ppi) {
    if (n >= kPenCount) return;
    pens[n].Rate = static_cast<int32_t>(ppi);
    pen.ppi = static_cast<int32_t>(ppi);
}

void PJP::SetPowerThreeDee(const int32_t (&values)[16]) {
    std::memcpy(powerThreeDee, values, sizeof powerThreeDee);
}

}  // namespace klv
