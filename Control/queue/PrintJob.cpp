/*
 * Keeps one job's settings, pens and pages, and derives from them the machine field, the adjusted
 * pen values, thumbnail names and window coordinates. Page 0 lives in the record itself and later
 * pages in a linked list the record owns; the current page decides which of the two the per-page
 * getters and setters reach. Pens, the timer and the fields in locked_ are accessed under the lock
 * lent by the queue, while the other accessors here take no lock. SetPageList comes before any
 * page stepping, because it sets the page count and returns to page 0.
 */
#include "Control/queue/PrintJob.h"

#include <algorithm>

#include "Control/jobs/pages/InfoFileValues.h"
#include "common/framework/Numeric.h"
#include "common/base/Utf16.h"

namespace klv {

namespace {

constexpr int32_t kDefaultFieldWidthSteps = 24000;
constexpr int32_t kDefaultFieldHeightSteps = 12000;
constexpr double kMilsPerTenthMm = 0.254;  // rotary circumference (0.1 mm) to steps of a mil

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

namespace {

// The engraving field of a job made for each model, in steps; models not
// listed have the default field.
struct ModelField {
    int32_t machineId;
    int32_t widthSteps;
    int32_t heightSteps;
};
constexpr ModelField kModelFields[] = {
    {13, 12000, kDefaultFieldHeightSteps},
    {21, kDefaultFieldWidthSteps, 18000},
    {22, 12000, 18000},
    {23, 32000, 18000},
    {24, 16000, 18000},
    {25, 32000, 18000},
    {26, 16000, 18000},
    {38, 36000, 24000},
    {39, 18000, 24000},
    {40, 48000, 24000},
    {41, kDefaultFieldWidthSteps, 24000},
    {50, 16000, kDefaultFieldHeightSteps},
};

ModelField FieldOf(int32_t machineId) {
    for (const ModelField& field : kModelFields)
        if (field.machineId == machineId) return field;
    return {machineId, kDefaultFieldWidthSteps, kDefaultFieldHeightSteps};
}

}  // namespace

int32_t MachineFieldWidthFor(int32_t machineId) { return FieldOf(machineId).widthSteps; }

// The rotary case is decided before the model table, so the model does not matter there. A
// circumference of 1000 (100 mm) gives 1000 / 0.254 = 3937.007, cut to 3937 steps.
int32_t MachineFieldHeightFor(int32_t machineId, int32_t fixture, int32_t rotaryCircumference) {
    // On the rotary fixture the field is as long as the circumference.
    if (fixture == kFixtureRotary)
        return static_cast<int32_t>(static_cast<double>(static_cast<uint32_t>(rotaryCircumference)) /
                                    kMilsPerTenthMm);
    return FieldOf(machineId).heightSteps;
}

// Neither pointer is owned. The lock must outlive the record and is used without a null check,
// while a null host is allowed and only leaves the spool file time alone.
PrintJob::PrintJob(CriticalSection* lock, const QueueHost* host) : lock_(lock), host_(host) {}

PrintJob::~PrintJob() { delete pages_; }

// Settings with a store rule: a value outside its range leaves the field.
void PrintJob::SetDither(int32_t value) {
    if (InRange(value, 0, 2)) values_.dither = value;
}
void PrintJob::SetFixture(int32_t value) {
    if (InRange(value, 0, 2)) values_.fixture = value;
}
void PrintJob::SetMechTweak(int32_t value) {
    if (InRange(value, -kMechTweakLimit, kMechTweakLimit)) values_.mechTweak = value;
}
void PrintJob::SetPrintDir(int32_t value) {
    if (value == kPrintDirUp || value == kPrintDirDown) values_.printDir = value;
}
void PrintJob::SetPrintMode(int32_t value) {
    if (InRange(value, 0, 5)) values_.printMode = value;
}
void PrintJob::SetVectOpt(int32_t value) {
    if (InRange(value, 0, 3)) values_.vectOpt = value;
}
// For this and the three setters below only zero is refused, and the field then keeps its earlier
// value.
void PrintJob::SetStepsPerInchX(int32_t value) {
    if (value != 0) values_.stepsPerInchX = value;
}
void PrintJob::SetStepsPerInchY(int32_t value) {
    if (value != 0) values_.stepsPerInchY = value;
}
void PrintJob::SetStepsPerPixelX(int32_t value) {
    if (value != 0) values_.stepsPerPixelX = value;
}
void PrintJob::SetStepsPerPixelY(int32_t value) {
    if (value != 0) values_.stepsPerPixelY = value;
}
void PrintJob::SetVectorXScale(int32_t value) {
    if (InRange(value, kVectorScaleMin, kVectorScaleMax)) values_.vectorXScale = value;
}
void PrintJob::SetVectorYScale(int32_t value) {
    if (InRange(value, kVectorScaleMin, kVectorScaleMax)) values_.vectorYScale = value;
}

void PrintJob::SetPowerTable3D(const uint32_t (&values)[kPowerTable3DValues]) {
    std::copy(std::begin(values), std::end(values), powerTable3D_);
}

// Tells the caller whether anything changed: setting the same point again returns false.
bool PrintJob::SetDisplayedAxes(const JobPoint& axes) {
    if (axes.x == displayedAxes_.x && axes.y == displayedAxes_.y) return false;
    displayedAxes_ = axes;
    return true;
}

// The field is not recomputed by SetFixture, so call this again after the model, the fixture or
// the circumference changes.
void PrintJob::UpdateMachineField() {
    values_.machineFieldWidth = MachineFieldWidthFor(values_.machineId);
    values_.machineFieldHeight =
        MachineFieldHeightFor(values_.machineId, values_.fixture, values_.rotaryCircumf);
}

int32_t PrintJob::GetFirstColorIndex() const { return lock_->LockedRead(locked_.firstColorIndex); }
void PrintJob::SetFirstColorIndex(int32_t pen) { lock_->LockedWrite(locked_.firstColorIndex, pen); }
int32_t PrintJob::GetMaterialCode() const { return lock_->LockedRead(locked_.materialCode); }
void PrintJob::SetMaterialCode(int32_t code) { lock_->LockedWrite(locked_.materialCode, code); }
int32_t PrintJob::GetCurrentPen() const { return lock_->LockedRead(locked_.currentPen); }
void PrintJob::SetCurrentPen(int32_t pen) { lock_->LockedWrite(locked_.currentPen, pen); }

// Returns a reference to a guarded field without taking the lock; the callers pass it on to
// LockedRead or LockedWrite, which do the access.
int32_t& PrintJob::AdjustmentField(JobAdjustment which) {
    switch (which) {
    case JobAdjustment::VectCutting: return locked_.vectCuttingAdj;
    case JobAdjustment::VectMarking: return locked_.vectMarkingAdj;
    default: return locked_.rastMarkingAdj;
    }
}
const int32_t& PrintJob::AdjustmentField(JobAdjustment which) const {
    return const_cast<PrintJob*>(this)->AdjustmentField(which);
}

int32_t PrintJob::GetAdjustment(JobAdjustment which) const {
    return lock_->LockedRead(AdjustmentField(which));
}

// A value beyond the limit is stored as the limit, unlike the range-checked settings above, which
// ignore it.
void PrintJob::SetAdjustment(JobAdjustment which, int32_t value) {
    lock_->LockedWrite(AdjustmentField(which), std::clamp(value, -kAdjustmentLimit, kAdjustmentLimit));
}

// The whole pen is copied under one hold of the lock, so a SetPenParam on another thread cannot
// leave a mix of old and new words. For a pen number above 7 the output stays as it was.
void PrintJob::GetPenParamRaw(uint32_t n, PenParam& out) const {
    if (n >= kPenCountPerJob) return;
    ScopedLock hold(*lock_);
    out = pens_[n];
}

// The adjustment changes only the caller's copy. To edit and store a pen, start from
// GetPenParamRaw, or the adjustment would be written into the pen and applied again at the next
// read.
void PrintJob::GetPenParam(uint32_t n, PenParam& out) const {
    if (n >= kPenCountPerJob) return;
    GetPenParamRaw(n, out);
    ApplyAdjustment(out.power, out.speed, n);
}

// A pen is stored whole or not at all. Its Z is checked against the record's maxZMils at the time
// of the call, so set that limit first.
bool PrintJob::SetPenParam(uint32_t n, const PenParam& pen) {
    if (n >= kPenCountPerJob || !PenParamIsValid(pen, values_.maxZMils)) return false;
    ScopedLock hold(*lock_);
    pens_[n] = pen;
    return true;
}

// Power is scaled by 1 plus the adjustment in thousandths; pens other than 0, 1 and 4 get a factor
// of 1, and material code 0 skips the step. With a factor of 1.1, power 500 becomes 550 at
// unchanged speed. Power 1000 would become 1100, so it stays at 1000 and speed 550 drops to 550 /
// 1100 * 1000 = 500, which keeps the ratio of power to speed.
void PrintJob::ApplyAdjustment(uint32_t& power, uint32_t& speed, uint32_t pen) const {
    if (GetMaterialCode() == 0) return;
    int32_t adjustment = 0;
    switch (pen) {
    case 0: adjustment = GetAdjustment(JobAdjustment::RastMarking); break;  // black
    case 1: adjustment = GetAdjustment(JobAdjustment::VectCutting); break;  // red
    case 4: adjustment = GetAdjustment(JobAdjustment::VectMarking); break;  // blue
    default: break;
    }
    const double scaled = (adjustment / 1000.0 + 1) * static_cast<double>(power);
    if (scaled <= kPenScaleMax) {
        power = static_cast<uint32_t>(RoundToInt(scaled));
        return;
    }
    // Beyond full power the pen keeps full power and slows down instead.
    speed = static_cast<uint32_t>(RoundToInt(static_cast<double>(speed) / scaled * kPenScaleMax));
    power = kPenScaleMax;
}

// Takes ownership of the list and deletes the earlier one, unless the same head is passed again
// after nodes were added or removed. Page 0 has no node, so three nodes make a page count of 4 and
// a null list makes 1.
void PrintJob::SetPageList(JobPage* first) {
    if (first != pages_) delete pages_;
    pages_ = first;
    int32_t nodes = 0;
    for (const JobPage* page = first; page != nullptr; page = page->GetNext()) ++nodes;
    values_.pageCount = 1 + nodes;
    values_.currentPage = 0;
}

// The lower bound of 1 lets page 0 be chosen even while the page count is still 0.
void PrintJob::SetCurrentPage(int32_t page) {
    if (page >= 0 && page < std::max(values_.pageCount, 1)) values_.currentPage = page;
}

// Steps stop at both ends without wrapping: on page 2 of 3 pages, numbered from 0, kNextPage stays
// on 2 and returns false. The output page is set in either case.
bool PrintJob::StepPage(int32_t how, int32_t& page) {
    const int32_t before = values_.currentPage;
    if (values_.pageCount > 1) {
        switch (how) {
        case kFirstPage: values_.currentPage = 0; break;
        case kPreviousPage:
            if (values_.currentPage >= 1) --values_.currentPage;
            break;
        case kNextPage:
            if (values_.currentPage < values_.pageCount - 1) ++values_.currentPage;
            break;
        case kLastPage: values_.currentPage = values_.pageCount - 1; break;
        default: break;
        }
    }
    page = values_.currentPage;
    return page != before;
}

// A negative page means the current one. Without a page list both the result and the offset are 0.
uint64_t PrintJob::GetPageOffset(uint64_t& offset, int32_t page) const {
    if (page < 0) page = values_.currentPage;
    if (pages_ == nullptr) {
        offset = 0;
        return 0;
    }
    return GetPageOffsetInList(pages_, page, offset);
}

// The suffix follows the print file's full name, extension included: for "A.TMP", page 0 gives
// "A.TMP.BMP" and page 2 gives "A.TMP_2.BMP". JobQueue deletes and copies thumbnails by these
// names, so both sides must keep the same pattern.
std::u16string PrintJob::GetThumbnailName(int32_t page) const {
    if (page < 0) page = values_.currentPage;
    if (page == 0) return printFile_ + u".BMP";
    return printFile_ + u"_" + WidenAscii(std::to_string(page)) + u".BMP";
}

// The old state is tested before it is overwritten. If a run began on page 2 and the user has
// since moved to page 0, stopping leaves statePage at 2; any other change of state records the
// current page.
void PrintJob::SetState(int32_t state) {
    // Stopping a run keeps the page the run was on.
    if (!(values_.state == kJobActive && state == kJobStopped)) values_.statePage = values_.currentPage;
    values_.state = state;
}

// Null has two meanings, told apart by the flag: with missing false the value is in the record,
// with missing true the list has no such page. A job without a list uses the record whatever its
// current page.
JobPage* PrintJob::CurrentPageNode(bool& missing) const {
    missing = false;
    if (values_.currentPage == 0 || pages_ == nullptr) return nullptr;
    JobPage* node = FindPage(pages_, values_.currentPage);
    missing = node == nullptr;
    return node;
}

// The current page's value: page 0's lives in the record, a later page's in
// its node; a page missing from the list reads as zero and takes nothing.
template <typename T, typename Getter>
T PrintJob::PageValue(Getter get, const T& own) const {
    bool missing = false;
    if (JobPage* node = CurrentPageNode(missing)) return (node->*get)();
    return missing ? T{} : own;
}

template <typename T, typename Setter>
void PrintJob::StorePageValue(Setter set, T& own, const T& value) {
    bool missing = false;
    if (JobPage* node = CurrentPageNode(missing))
        (node->*set)(value);
    else if (!missing)
        own = value;
}

// The lock is held across the page lookup as well as the read, since the value may lie in locked_
// or in a node.
int32_t PrintJob::GetTimer() const {
    ScopedLock hold(*lock_);
    return PageValue(&JobPage::GetTimer, locked_.timer);
}

void PrintJob::SetTimer(int32_t milliseconds) {
    ScopedLock hold(*lock_);
    StorePageValue(&JobPage::SetTimer, locked_.timer, milliseconds);
}

int32_t PrintJob::GetEstimatedTime() const {
    return PageValue(&JobPage::GetEstimatedTime, values_.estimatedTime);
}
void PrintJob::SetEstimatedTime(int32_t value) {
    StorePageValue(&JobPage::SetEstimatedTime, values_.estimatedTime, value);
}
JobRect PrintJob::GetZoomRect() const { return PageValue(&JobPage::GetZoomRect, zoomRect_); }
void PrintJob::SetZoomRect(const JobRect& rect) { StorePageValue(&JobPage::SetZoomRect, zoomRect_, rect); }
JobRect PrintJob::GetOptimalZoomRect() const {
    return PageValue(&JobPage::GetOptimalZoomRect, optimalZoomRect_);
}
void PrintJob::SetOptimalZoomRect(const JobRect& rect) {
    StorePageValue(&JobPage::SetOptimalZoomRect, optimalZoomRect_, rect);
}
JobPoint PrintJob::GetRelocation() const { return PageValue(&JobPage::GetRelocation, relocation_); }
void PrintJob::SetRelocation(const JobPoint& relocation) {
    StorePageValue(&JobPage::SetRelocation, relocation_, relocation);
}

// Reads the time of the print file now set, so SetPrintFile must come first, as in
// JobQueue::AddJob. When the time cannot be read, the earlier one stays.
void PrintJob::UpdateSpoolFileTime() {
    if (host_ == nullptr) return;
    DateTime time{};
    if (host_->files->LastWriteTime(printFile_, time)) spoolFileTime_ = time;
}

// The horizontal steps per pixel are passed in at this call, so set them beforehand and call again
// after changing them.
int32_t PrintJob::SetDisplayTransform(const JobRect& plot, const JobRect& shown, const JobPoint& field) {
    return transform_.Set(plot, shown, field, values_.stepsPerPixelX);
}

// The fixture is looked up at each conversion, so a switch to or from rotary takes effect without
// setting the transform again.
JobPoint PrintJob::StepsToWindow(int32_t dx, int32_t dy) const {
    return transform_.StepsToWindow(dx, dy, values_.fixture == kFixtureRotary);
}

int32_t PrintJob::StepYToWindowY(int32_t y) const {
    return transform_.StepYToWindowY(y, values_.fixture == kFixtureRotary);
}

}  // namespace klv
