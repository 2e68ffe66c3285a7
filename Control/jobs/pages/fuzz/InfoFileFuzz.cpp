// Fuzz target of a job's info file as the job queue reads it back: any bytes
// as the file's ini text (UTF-16 with its byte-order mark, or one byte per
// character), its "PRINTJOB" section read into a page list. The list never
// holds more pages than the file describes, and what is saved from it reads
// back the same.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "common/fuzz/IniText.h"
#include "Control/jobs/pages/JobPage.h"
#include "Control/jobs/pages/PageList.h"
#include "Control/jobs/pages/ProfileSection.h"

namespace {

constexpr char16_t kSection[] = u"PRINTJOB";
constexpr int32_t kPagesLookedUp = 4;

// The leading decimal integer of a value, as the profile functions read it.
int32_t LeadingInteger(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > INT32_MAX) value = INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// The file's section, read through the ini text; writes go to a map.
class Section final : public klv::ProfileSection {
public:
    explicit Section(const klv::fuzz::IniText* text) : text_(text) {}
    bool WriteText(std::u16string_view key, std::u16string_view value) override {
        written_[std::u16string(key)] = std::u16string(value);
        return true;
    }
    std::u16string ReadText(std::u16string_view key, size_t capacity) override {
        std::u16string value;
        if (!Find(key, value) || capacity == 0) return {};
        return value.substr(0, capacity - 1);
    }
    int32_t ReadInt(std::u16string_view key, int32_t defaultValue) override {
        std::u16string value;
        return Find(key, value) ? LeadingInteger(value) : defaultValue;
    }

private:
    bool Find(std::u16string_view key, std::u16string& value) const {
        if (text_ != nullptr) return text_->Find(kSection, key, value);
        const auto it = written_.find(std::u16string(key));
        if (it == written_.end()) return false;
        value = it->second;
        return true;
    }
    const klv::fuzz::IniText* text_;  // null: read back what was written
    std::map<std::u16string, std::u16string> written_;
};

int Nodes(const klv::JobPage* first) {
    int n = 0;
    for (const klv::JobPage* page = first; page != nullptr; page = page->GetNext()) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const klv::fuzz::IniText text = klv::fuzz::IniText::FromBytes(data, size);
    Section file(&text);

    int32_t pageCount = 0;
    klv::LoadPageList(nullptr, file, pageCount);  // the counts alone
    pageCount = 0;
    const auto first = std::make_unique<klv::JobPage>(1);
    klv::LoadPageList(first.get(), file, pageCount);
    const int nodes = Nodes(first.get());
    // Every page after the first takes at least a line of the file.
    if (nodes > 1 && static_cast<size_t>(nodes) > size) std::abort();
    if (pageCount > 1 && pageCount != nodes + 1) std::abort();
    for (int32_t page = 0; page <= kPagesLookedUp; ++page) {
        uint64_t offset = 0;
        klv::GetPageOffsetInList(first.get(), page, offset);
    }

    if (pageCount <= 1) return 0;
    Section saved(nullptr);
    klv::SavePageList(first.get(), saved);
    int32_t savedCount = 0;
    const auto again = std::make_unique<klv::JobPage>(1);
    klv::LoadPageList(again.get(), saved, savedCount);
    if (savedCount != pageCount || Nodes(again.get()) != nodes) std::abort();
    for (const klv::JobPage *a = first.get(), *b = again.get(); a != nullptr;
         a = a->GetNext(), b = b->GetNext()) {
        if (a->GetOffset() != b->GetOffset() || a->GetTimer() != b->GetTimer()) std::abort();
    }
    return 0;
}
