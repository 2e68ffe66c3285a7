// A job record's info file: section "PRINTJOB" of an ini-format UTF-16 file,
// written whole, read whole, or one key at a time.
#include <algorithm>
#include <cstdio>

#include "Control/jobs/pages/InfoFileValues.h"
#include "Control/jobs/pages/PageList.h"
#include "Control/queue/PrintJob.h"
#include "common/base/Utf16.h"

namespace klv {

namespace {

constexpr char16_t kSection[] = u"PRINTJOB";
constexpr uint32_t kBusyPollMs = 1;  // a second writer of the whole file looks again this often
// Another program (a scanner, an indexer, a backup) may hold the info file
// open for a moment, and the system then refuses to replace it: a background
// save tries again for about a second before it gives up.
constexpr uint32_t kReplaceAttempts = 20;
constexpr uint32_t kReplaceRetryMs = 50;
constexpr uint32_t kNumPens = kPenCountPerJob;
// The pen words in the order the info file lists them: air assist, colour
// index, mode, power, rate, speed, Z, command byte, normal and special mode.
constexpr uint32_t PenParam::*kPenKeyOrder[] = {
    &PenParam::airAssist,  &PenParam::colorIndex,  &PenParam::mode, &PenParam::power,
    &PenParam::rate,       &PenParam::speed,       &PenParam::z,    &PenParam::commandByte,
    &PenParam::modeNormal, &PenParam::modeSpecial,
};
constexpr int kPenWords = sizeof kPenKeyOrder / sizeof kPenKeyOrder[0];
static_assert(kPenWords * sizeof(uint32_t) == sizeof(PenParam));

std::u16string Decimal(int32_t value) { return WidenAscii(std::to_string(value)); }

std::u16string Unsigned(const uint32_t* values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        text += std::to_string(values[i]);
    }
    return WidenAscii(text);
}

// "%u" values separated by blanks, as many as parse from the start (up to
// count); a negative number wraps as "%u" makes it.
int ParseUnsigned(std::u16string_view text, uint32_t* values, int count) {
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
        bool negative = false;
        if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
        const size_t digits = at;
        uint32_t value = 0;
        for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
            value = value * 10 + static_cast<uint32_t>(text[at] - u'0');
        if (at == digits) return i;
        values[i] = negative ? 0u - value : value;
    }
    return count;
}

std::u16string PairText(const JobPoint& p) {
    const int32_t values[2] = {p.x, p.y};
    return FormatIntegers(values, 2);
}

std::u16string RectText(const JobRect& r) {
    const int32_t values[4] = {r.left, r.top, r.right, r.bottom};
    return FormatIntegers(values, 4);
}

JobPoint ReadPair(ProfileSection& section, std::u16string_view key) {
    int32_t values[2];
    ParseIntegers(section.ReadText(key, kInfoTextCapacity), values, 2);
    return {values[0], values[1]};
}

JobRect ReadRect(ProfileSection& section, std::u16string_view key) {
    int32_t values[4];
    ParseIntegers(section.ReadText(key, kInfoTextCapacity), values, 4);
    return {values[0], values[1], values[2], values[3]};
}

std::u16string PenKey(uint32_t pen) { return u"PenParam" + WidenAscii(std::to_string(pen)); }

std::u16string PenText(const PenParam& pen) {
    uint32_t words[kPenWords];
    for (int i = 0; i < kPenWords; ++i) words[i] = pen.*kPenKeyOrder[i];
    return Unsigned(words, kPenWords);
}

// Missing words read as 0 (the pen starts zeroed).
PenParam ParsePen(std::u16string_view text) {
    PenParam pen{};
    uint32_t words[kPenWords] = {};
    ParseUnsigned(text, words, kPenWords);
    for (int i = 0; i < kPenWords; ++i) pen.*kPenKeyOrder[i] = words[i];
    return pen;
}

bool AllZero(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

}  // namespace

void PrintJob::TakeBusy() {
    for (;;) {
        {
            ScopedLock hold(*lock_);
            if (locked_.busy == 0) {
                locked_.busy = 1;
                return;
            }
        }
        host_->platform->Sleep(kBusyPollMs);
    }
}

void PrintJob::ReleaseBusy() { lock_->LockedWrite(locked_.busy, 0); }

void PrintJob::WriteInfoFile(const std::u16string& file) {
    if (host_ == nullptr) return;
    TakeBusy();
    WriteWholeFile(file);
    ReleaseBusy();
}

bool PrintJob::WriteWholeFile(const std::u16string& file) {
    if (!host_->files->CreateUnicodeFile(file)) return false;
    auto section = host_->files->OpenSection(file, kSection);
    if (!section) return false;
    WriteAllKeys(*section);
    return true;
}

void PrintJob::WriteAllKeys(ProfileSection& s) {
    const Values& v = values_;
    s.WriteText(u"PrintFile", printFile_);
    s.WriteText(u"JobName", jobName_);
    s.WriteText(u"ColorInverted", Decimal(v.colorInverted));
    s.WriteText(u"Dither", Decimal(v.dither));
    s.WriteText(u"DualHead", Decimal(v.dualHead));
    s.WriteText(u"Enhanced", Decimal(v.enhanced));
    s.WriteText(u"EnhanceContrast", Decimal(v.enhanceContrast));
    s.WriteText(u"EnhanceDefinition", Decimal(v.enhanceDefinition));
    s.WriteText(u"EnhanceDensity", Decimal(v.enhanceDensity));
    s.WriteText(u"ExhaustFactor", Decimal(v.exhaustFactor));
    s.WriteText(u"FieldHeight", Decimal(v.fieldHeight));
    s.WriteText(u"FieldWidth", Decimal(v.fieldWidth));
    s.WriteText(u"FirstColorIndex", Decimal(GetFirstColorIndex()));
    s.WriteText(u"FixtureHeight", Decimal(v.fixtureHeight));
    s.WriteText(u"Fixture", Decimal(v.fixture));
    s.WriteText(u"FromMaterial", Decimal(v.fromMaterial));
    s.WriteText(u"ImageDensity", Decimal(v.imageDensity));
    s.WriteText(u"MachineID", Decimal(v.machineId));
    s.WriteText(u"MaterialCode", Decimal(GetMaterialCode()));
    s.WriteText(u"MaterialThickness", Decimal(v.materialThickness));
    s.WriteText(u"MaxSpeed", Decimal(v.maxSpeed));
    s.WriteText(u"MaxZMils", Decimal(v.maxZMils));
    s.WriteText(u"MechTweak", Decimal(v.mechTweak));
    s.WriteText(u"MinSpeed", Decimal(v.minSpeed));
    s.WriteText(u"NumPens", Decimal(kNumPens));
    s.WriteText(u"PageMirrored", Decimal(v.pageMirrored));
    s.WriteText(u"Permanent", Decimal(v.permanent));
    s.WriteText(u"PrintDir", Decimal(v.printDir));
    s.WriteText(u"PrintMode", Decimal(v.printMode));
    s.WriteText(u"RastMarkingAdj", Decimal(GetAdjustment(JobAdjustment::RastMarking)));
    s.WriteText(u"RotaryCircumf", Decimal(v.rotaryCircumf));
    s.WriteText(u"RotaryFactor", Decimal(v.rotaryFactor));
    s.WriteText(u"StepsPerInchX", Decimal(v.stepsPerInchX));
    s.WriteText(u"StepsPerInchY", Decimal(v.stepsPerInchY));
    s.WriteText(u"StepsPerPixelX", Decimal(v.stepsPerPixelX));
    s.WriteText(u"StepsPerPixelY", Decimal(v.stepsPerPixelY));
    s.WriteText(u"Twinbeam", Decimal(v.twinbeam));
    s.WriteText(u"Texturize", Decimal(v.texturize));
    s.WriteText(u"UseZPos", Decimal(v.useZPos));
    s.WriteText(u"VectCuttingAdj", Decimal(GetAdjustment(JobAdjustment::VectCutting)));
    s.WriteText(u"VectMarkingAdj", Decimal(GetAdjustment(JobAdjustment::VectMarking)));
    s.WriteText(u"VectOpt", Decimal(v.vectOpt));
    s.WriteText(u"VectorXScale", Decimal(v.vectorXScale));
    s.WriteText(u"VectorYScale", Decimal(v.vectorYScale));
    if (!AllZero(&shoulder_, sizeof shoulder_)) s.WriteStruct(u"Shoulder", &shoulder_, sizeof shoulder_);
    s.WriteText(u"PowerTable3D", Unsigned(powerTable3D_, kPowerTable3DValues));
    s.WriteText(u"EstimatdTime", Decimal(v.estimatedTime));
    s.WriteText(u"rcZoom", RectText(zoomRect_));
    s.WriteText(u"rcZoomOptimal", RectText(optimalZoomRect_));
    s.WriteText(u"Timer", Decimal(lock_->LockedRead(locked_.timer)));
    s.WriteText(u"Relocation", PairText(relocation_));
    // The pens as the job holds them: the material adjustment is stored
    // beside them and applied when a pen is used, never twice.
    for (uint32_t pen = 0; pen < kPenCountPerJob; ++pen) {
        PenParam param{};
        GetPenParamRaw(pen, param);
        s.WriteText(PenKey(pen), PenText(param));
    }
    if (pages_ != nullptr) {
        ScopedLock hold(*lock_);  // the page timers are locked values
        SavePageList(pages_, s);
    }
}

void PrintJob::ReadInfoFile(const std::u16string& file) {
    if (host_ == nullptr) return;
    auto section = host_->files->OpenSection(file, kSection);
    if (!section) return;
    ReadAllKeys(*section);
    values_.savedTimer = GetTimer();
    UpdateMachineField();
    ReadPages(*section);
    UpdateSpoolFileTime();
}

void PrintJob::ReadAllKeys(ProfileSection& s) {
    Values& v = values_;
    auto integer = [&s](const char16_t* key) { return s.ReadInt(key, 0); };
    printFile_ = s.ReadText(u"PrintFile", kInfoTextCapacity);
    jobName_ = s.ReadText(u"JobName", kInfoTextCapacity);
    v.colorInverted = integer(u"ColorInverted");
    displayedAxes_ = ReadPair(s, u"DisplayedAxes");
    SetDither(integer(u"Dither"));
    v.dualHead = integer(u"DualHead");
    v.enhanced = integer(u"Enhanced");
    v.enhanceContrast = integer(u"EnhanceContrast");
    v.enhanceDefinition = integer(u"EnhanceDefinition");
    v.enhanceDensity = integer(u"EnhanceDensity");
    v.exhaustFactor = integer(u"ExhaustFactor");
    v.fieldHeight = integer(u"FieldHeight");
    v.fieldWidth = integer(u"FieldWidth");
    SetFirstColorIndex(integer(u"FirstColorIndex"));
    SetFixture(integer(u"Fixture"));
    v.fixtureHeight = integer(u"FixtureHeight");
    v.fromMaterial = integer(u"FromMaterial");
    v.imageDensity = integer(u"ImageDensity");
    v.machineId = integer(u"MachineID");
    SetMaterialCode(integer(u"MaterialCode"));
    v.materialThickness = integer(u"MaterialThickness");
    v.maxSpeed = integer(u"MaxSpeed");
    v.maxZMils = integer(u"MaxZMils");
    SetMechTweak(integer(u"MechTweak"));
    v.minSpeed = integer(u"MinSpeed");
    v.pageMirrored = integer(u"PageMirrored");
    v.permanent = integer(u"Permanent");
    uint32_t table[kPowerTable3DValues] = {};
    if (ParseUnsigned(s.ReadText(u"PowerTable3D", kInfoTextCapacity), table, kPowerTable3DValues) !=
        kPowerTable3DValues)
        std::fill(std::begin(table), std::end(table), 0u);
    SetPowerTable3D(table);
    SetPrintMode(integer(u"PrintMode"));
    SetPrintDir(integer(u"PrintDir"));
    // The adjustments obey the setter's limits whatever the file says: a
    // value below -1000 would otherwise turn a pen's power negative.
    SetAdjustment(JobAdjustment::RastMarking, integer(u"RastMarkingAdj"));
    v.rotaryCircumf = integer(u"RotaryCircumf");
    v.rotaryFactor = integer(u"RotaryFactor");
    ShoulderSettings shoulder{};
    if (!s.ReadStruct(u"Shoulder", &shoulder, sizeof shoulder)) shoulder = {};
    shoulder_ = shoulder;
    SetStepsPerInchX(integer(u"StepsPerInchX"));
    SetStepsPerInchY(integer(u"StepsPerInchY"));
    SetStepsPerPixelX(integer(u"StepsPerPixelX"));
    SetStepsPerPixelY(integer(u"StepsPerPixelY"));
    v.twinbeam = integer(u"Twinbeam");
    v.texturize = integer(u"Texturize");
    v.useZPos = integer(u"UseZPos");
    SetAdjustment(JobAdjustment::VectCutting, integer(u"VectCuttingAdj"));
    SetAdjustment(JobAdjustment::VectMarking, integer(u"VectMarkingAdj"));
    SetVectOpt(integer(u"VectOpt"));
    SetVectorXScale(integer(u"VectorXScale"));
    SetVectorYScale(integer(u"VectorYScale"));
    v.estimatedTime = integer(u"EstimatdTime");
    zoomRect_ = ReadRect(s, u"rcZoom");
    optimalZoomRect_ = ReadRect(s, u"rcZoomOptimal");
    lock_->LockedWrite(locked_.timer, integer(u"Timer"));
    relocation_ = ReadPair(s, u"Relocation");
    for (uint32_t pen = 0; pen < kPenCountPerJob; ++pen)
        SetPenParam(pen, ParsePen(s.ReadText(PenKey(pen), kInfoTextCapacity)));
}

void PrintJob::ReadPages(ProfileSection& s) {
    delete pages_;
    pages_ = nullptr;
    int32_t pageCount = s.ReadInt(u"PageCount", 0);
    if (pageCount <= 1) {
        // One page (a count below 0 says no more); without a list the
        // current page can only be page 0.
        values_.pageCount = pageCount < 0 ? 0 : pageCount;
        values_.currentPage = 0;
        return;
    }
    auto* first = new (std::nothrow) JobPage(1);
    if (first == nullptr) {
        values_.pageCount = 1;
        values_.currentPage = 0;
        return;
    }
    int32_t currentPage = 0;
    {
        ScopedLock hold(*lock_);  // the page timers are locked values
        currentPage = LoadPageList(first, s, pageCount);
        pages_ = first;
    }
    // The count and the current page are only as good as the list that
    // could be read: both stay within it.
    int32_t nodes = 0;
    for (const JobPage* page = pages_; page != nullptr; page = page->GetNext()) ++nodes;
    values_.pageCount = nodes + 1;
    values_.currentPage = currentPage >= 0 && currentPage < values_.pageCount ? currentPage : 0;
}

std::u16string PrintJob::CurrentPageKey(std::u16string_view key, bool& skip) const {
    skip = false;
    if (values_.currentPage == 0 || pages_ == nullptr) return std::u16string(key);
    skip = FindPage(pages_, values_.currentPage) == nullptr;
    return PageKey(key, values_.currentPage);
}

void PrintJob::SavePageKey(const std::u16string& file, std::u16string_view key, const std::u16string& value) {
    if (host_ == nullptr) return;
    bool skip = false;
    const std::u16string pageKey = CurrentPageKey(key, skip);
    if (skip) return;
    WriteSingleKey(file, pageKey, value);
}

void PrintJob::WriteSingleKey(const std::u16string& file, const std::u16string& key,
                              const std::u16string& value) {
    {
        // Noted before the write: a save that puts its copy in place after
        // this point carries the value, one that did so before has ended.
        ScopedLock hold(*lock_);
        if (savesRunning_ > 0) {
            auto noted = std::find_if(keysDuringSave_.begin(), keysDuringSave_.end(),
                                      [&key](const auto& entry) { return entry.first == key; });
            if (noted != keysDuringSave_.end())
                noted->second = value;
            else
                keysDuringSave_.emplace_back(key, value);
        }
    }
    if (auto section = host_->files->OpenSection(file, kSection)) section->WriteText(key, value);
}

void PrintJob::WriteKeysNotedDuringSave(const std::u16string& copy) {
    if (keysDuringSave_.empty()) return;
    // The section is closed (and the copy complete) before the copy moves.
    if (auto section = host_->files->OpenSection(copy, kSection))
        for (const auto& [key, value] : keysDuringSave_) section->WriteText(key, value);
}

void PrintJob::SaveTimer(const std::u16string& file) {
    const int32_t timer = GetTimer();
    SavePageKey(file, u"Timer", Decimal(timer));
    // Only the plain form (page 0) is the timer the panel counts down from.
    if (values_.currentPage == 0 || pages_ == nullptr) values_.savedTimer = timer;
}

void PrintJob::SaveZoomRect(const std::u16string& file) {
    SavePageKey(file, u"rcZoom", RectText(GetZoomRect()));
}

void PrintJob::SaveOptimalZoomRect(const std::u16string& file) {
    SavePageKey(file, u"rcZoomOptimal", RectText(GetOptimalZoomRect()));
}

void PrintJob::SaveRelocation(const std::u16string& file) {
    SavePageKey(file, u"Relocation", PairText(GetRelocation()));
}

void PrintJob::SaveEstimatedTime(const std::u16string& file) {
    SavePageKey(file, u"EstimatdTime", Decimal(GetEstimatedTime()));
}

void PrintJob::LoadEstimatedTime(const std::u16string& file) {
    if (host_ == nullptr) return;
    bool skip = false;
    const std::u16string key = CurrentPageKey(u"EstimatdTime", skip);
    if (skip) return;
    if (auto section = host_->files->OpenSection(file, kSection))
        SetEstimatedTime(section->ReadInt(key, GetEstimatedTime()));
}

void PrintJob::SavePermanent(const std::u16string& file) {
    if (host_ == nullptr) return;
    WriteSingleKey(file, u"Permanent", Decimal(values_.permanent));
}

void PrintJob::SaveDisplayedAxes(const std::u16string& file) {
    if (host_ == nullptr) return;
    WriteSingleKey(file, u"DisplayedAxes", PairText(displayedAxes_));
}

bool PrintJob::SaveInBackground(const std::u16string& folder, uint32_t index) {
    if (host_ == nullptr) return false;
    {
        ScopedLock hold(*lock_);
        folderText_ = folder;
        values_.queueIndex = static_cast<int32_t>(index);
        ++savesRunning_;
        if (saveTarget_ != nullptr) saveTarget_->SaveStarted();
    }
    if (host_->platform->StartThread(&PrintJob::SaveThread, this)) return true;
    JobSaveTarget* target = nullptr;
    {
        ScopedLock hold(*lock_);
        --savesRunning_;
        target = saveTarget_;
    }
    if (target != nullptr) target->SaveEnded(false);  // the caller hears of it
    return false;
}

void PrintJob::SaveThread(void* record) { static_cast<PrintJob*>(record)->RunBackgroundSave(); }

void PrintJob::RunBackgroundSave() {
    JobFiles& files = *host_->files;
    std::u16string folder;
    {
        ScopedLock hold(*lock_);
        folder = folderText_;
    }
    // The file is written under a name of its own first and only then, under
    // the lock, put in place: the queue may renumber its info files
    // meanwhile, and the record's position is the one it holds at the end.
    const std::u16string written = files.MakeUniqueFile(folder, u"~");
    Placement placement = Placement::Failed;
    if (!written.empty()) {
        TakeBusy();
        uint64_t copy = 0;
        {
            ScopedLock hold(*lock_);
            copy = ++copiesWritten_;
        }
        const bool complete = WriteWholeFile(written);
        ReleaseBusy();
        // A copy that could not be written would put an empty record in place.
        if (complete)
            placement = PlaceCopy(written, copy);
        else
            files.Delete(written);
    }

    bool freeRecord = false;
    JobSaveTarget* target = nullptr;
    {
        ScopedLock hold(*lock_);
        target = saveTarget_;
        --savesRunning_;
        if (savesRunning_ == 0) keysDuringSave_.clear();
        freeRecord = released_ && savesRunning_ == 0;
    }
    if (freeRecord) delete this;
    // Last: once the count is down the queue may be gone.
    if (target != nullptr) target->SaveEnded(placement == Placement::Failed);
}

PrintJob::Placement PrintJob::PlaceCopy(const std::u16string& written, uint64_t copy) {
    JobFiles& files = *host_->files;
    for (uint32_t attempt = 1;; ++attempt) {
        {
            ScopedLock hold(*lock_);
            // A later save already put its newer copy in place.
            if (copy < copyPlaced_) {
                files.Delete(written);
                return Placement::Superseded;
            }
            std::u16string infoFile;
            if (saveTarget_ != nullptr) {
                infoFile = saveTarget_->InfoFileOf(*this);
            } else {
                char name[32];
                std::snprintf(name, sizeof name, "\\~KLV%03u.DAT", static_cast<unsigned>(values_.queueIndex));
                infoFile = folderText_ + WidenAscii(name);
            }
            if (infoFile.empty()) {  // the record has left the list
                files.Delete(written);
                return Placement::Left;
            }
            WriteKeysNotedDuringSave(written);
            if (files.Replace(written, infoFile)) {
                copyPlaced_ = copy;
                return Placement::Placed;
            }
            if (attempt >= kReplaceAttempts) {
                files.Delete(written);
                return Placement::Failed;
            }
        }
        // Not under the lock: the queue and the views go on meanwhile.
        host_->platform->Sleep(kReplaceRetryMs);
    }
}

}  // namespace klv
