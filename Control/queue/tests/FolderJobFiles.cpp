/*
 * Implements the queue's file and platform operations over a real folder, so that tests can run
 * queue code without the registry or the profile functions. Paths arrive in UTF-16 with
 * backslashes and pass through Native before they reach the disk. An opened section loads its
 * whole ini file, changes it in memory and writes it back when destroyed, so written values reach
 * the disk only once the section is closed. Public switches and hooks let a test make chosen
 * operations fail, and counters and lists record what was done.
 */
#include "Control/queue/tests/FolderJobFiles.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "common/base/Utf16.h"

namespace klv::test {

namespace fs = std::filesystem;

namespace {

std::u16string FromUtf8(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        uint32_t c = static_cast<uint8_t>(text[i]);
        // The lead byte gives the number of continuation bytes, and the mask 0x3F >> extra strips
        // its length bits. Malformed input is not rejected: a stray continuation byte is kept as a
        // character, and a sequence cut off by the end of the text yields the bits gathered so
        // far.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra > 0) c &= 0x3F >> extra;
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i)
            c = c << 6 | (static_cast<uint8_t>(text[i]) & 0x3F);
        // Characters beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
        // giving 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// One ini file: "[section]" lines and "key=value" lines, in file order.
class IniFile {
public:
    // A file that cannot be opened gives no lines, so it reads as an empty ini file.
    explicit IniFile(const std::string& path) : path_(fs::u8path(path)) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) lines_.push_back(FromUtf8(line));
    }
    bool Find(std::u16string_view section, std::u16string_view key, std::u16string& value) const {
        bool inSection = false;
        for (const auto& line : lines_) {
            if (!line.empty() && line[0] == u'[') {
                inSection = line == u"[" + std::u16string(section) + u"]";
                continue;
            }
            // Names are compared exactly, case included. Requiring '=' right after the key keeps a
            // search for "Job" from matching "JobName=1", and the size test keeps that index in
            // range.
            if (inSection && line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
                line[key.size()] == u'=') {
                value = line.substr(key.size() + 1);
                return true;
            }
        }
        return false;
    }
    void Set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
        const std::u16string header = u"[" + std::u16string(section) + u"]";
        const std::u16string entry = std::u16string(key) + u"=" + std::u16string(value);
        size_t at = 0;
        for (; at < lines_.size() && lines_[at] != header; ++at) {
        }
        if (at == lines_.size()) {
            lines_.push_back(header);
            lines_.push_back(entry);
            return;
        }
        // Replaces the key in place, or else inserts it before the next header. With the lines
        // [A], x=1, [B], setting y in A stops at index 2 and puts y between x=1 and [B].
        size_t end = at + 1;
        for (; end < lines_.size() && !(lines_[end].size() > 0 && lines_[end][0] == u'['); ++end) {
            if (lines_[end].size() > key.size() && lines_[end].compare(0, key.size(), key) == 0 &&
                lines_[end][key.size()] == u'=') {
                lines_[end] = entry;
                return;
            }
        }
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), entry);
    }
    bool Save() const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        for (const auto& line : lines_) out << ToUtf8(line) << '\n';
        return static_cast<bool>(out);
    }

private:
    fs::path path_;
    std::vector<std::u16string> lines_;
};

// The file is read when the section opens and written back when it closes,
// as one whole file: tests keep one section open at a time per file.
class FolderSection final : public ProfileSection {
public:
    FolderSection(FolderJobFiles& files, std::u16string path, std::u16string section)
        : files_(files)
        , path_(std::move(path))
        , section_(std::move(section))
        , file_(Native(path_)) {}
    ~FolderSection() override {
        // A section that was only read leaves the file untouched.
        if (!dirty_) return;
        ScopedLock hold(files_.fileLock);
        file_.Save();
    }

    bool WriteText(std::u16string_view key, std::u16string_view value) override {
        // The hook runs before the change, so it sees the state without this key's new value.
        if (files_.beforeWrite) files_.beforeWrite(path_, key);
        file_.Set(section_, key, value);
        dirty_ = true;
        return true;
    }
    std::u16string ReadText(std::u16string_view key, size_t capacity) override {
        std::u16string value;
        // The capacity counts a terminating null, as with the profile functions: 10 returns at
        // most 9 characters. Zero is caught here because capacity - 1 would wrap around.
        if (capacity == 0 || !file_.Find(section_, key, value)) return {};
        return value.substr(0, capacity - 1);
    }
    int32_t ReadInt(std::u16string_view key, int32_t defaultValue) override {
        std::u16string value;
        if (!file_.Find(section_, key, value)) return defaultValue;
        // The default stands in only for a missing key; text that is not a number gives 0. Parsing
        // in 64 bits lets a stored 4294967295 come back as -1.
        return static_cast<int32_t>(std::strtoll(ToUtf8(value).c_str(), nullptr, 10));
    }

private:
    FolderJobFiles& files_;
    std::u16string path_;
    std::u16string section_;
    IniFile file_;
    bool dirty_ = false;
};

}  // namespace

std::string Native(const std::u16string& path) {
    std::u16string text = path;
#ifndef _WIN32
    for (char16_t& c : text)
        if (c == u'\\') c = u'/';
#endif
    return ToUtf8(text);
}

static fs::path PathOf(const std::u16string& path) { return fs::u8path(Native(path)); }

FolderJobFiles::FolderJobFiles(std::u16string queueFolder) : folder(std::move(queueFolder)) {}

bool FolderJobFiles::Exists(const std::u16string& path) {
    std::error_code error;
    // The error_code overload reports failure as false instead of throwing; a directory also
    // counts as absent.
    return fs::is_regular_file(PathOf(path), error);
}

bool FolderJobFiles::Delete(const std::u16string& path) {
    std::error_code error;
    return fs::remove(PathOf(path), error);
}

bool FolderJobFiles::Rename(const std::u16string& from, const std::u16string& to) {
    // A one-shot failure: the first rename whose target ends in failRenameTo is refused and clears
    // the setting, so a retry goes through.
    if (!failRenameTo.empty() && to.size() >= failRenameTo.size() &&
        to.compare(to.size() - failRenameTo.size(), failRenameTo.size(), failRenameTo) == 0) {
        failRenameTo.clear();
        return false;
    }
    std::error_code error;
    // fs::rename may overwrite its target, so the rule that an existing target fails has to be
    // checked beforehand.
    if (fs::exists(PathOf(to), error) || !fs::exists(PathOf(from), error)) return false;
    fs::rename(PathOf(from), PathOf(to), error);
    if (error) return false;
    // A path without a backslash is kept whole, since npos + 1 is 0. Only successful renames are
    // recorded, in order.
    auto name = [](const std::u16string& path) { return path.substr(path.find_last_of(u'\\') + 1); };
    renames.emplace_back(name(from), name(to));
    return true;
}

bool FolderJobFiles::Replace(const std::u16string& from, const std::u16string& to) {
    // Lets a test refuse a chosen replacement before anything moves.
    if (allowReplace && !allowReplace(from, to)) return false;
    std::error_code error;
    fs::rename(PathOf(from), PathOf(to), error);
    return !error;
}

bool FolderJobFiles::Copy(const std::u16string& from, const std::u16string& to) {
    std::ifstream in(PathOf(from), std::ios::binary);
    // Leaving before the target is opened keeps its old content when the source cannot be read.
    if (!in) return false;
    std::ofstream out(PathOf(to), std::ios::binary | std::ios::trunc);
    // The last short block makes read fail but still counts bytes: 5000 bytes go out as 4096 and
    // then 904.
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) out.write(buffer, in.gcount());
    return static_cast<bool>(out);
}

std::u16string FolderJobFiles::MakeUniqueFile(const std::u16string& where, std::u16string_view prefix) {
    // Shared by all instances, so successive calls try new names; names already on disk are
    // skipped, for at most 1000 attempts.
    static std::atomic<unsigned> next{1};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[16];
        std::snprintf(name, sizeof name, "%X.TMP", next++ & 0xFFFF);
        const std::u16string path = where + u"\\" + std::u16string(prefix) + WidenAscii(name);
        if (Exists(path)) continue;
        std::ofstream(PathOf(path), std::ios::binary);
        // The second test catches a file that could not be created, for instance in a missing
        // folder.
        return Exists(path) ? path : std::u16string();
    }
    return {};
}

bool FolderJobFiles::LastWriteTime(const std::u16string& path, DateTime& time) {
    if (!Exists(path)) return false;
    time = DateTime{2026, 3, 2, 10, 9, 8, 7, 0};  // one fixed time: tests compare records
    return true;
}

bool FolderJobFiles::CreateUnicodeFile(const std::u16string& path) {
    ScopedLock hold(fileLock);
    // Leaves the file empty, without a byte-order mark: IniFile keeps UTF-8 and would take a mark
    // as part of the first line, so that a header there would not match.
    std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out);
}

std::unique_ptr<ProfileSection> FolderJobFiles::OpenSection(const std::u16string& path,
                                                            std::u16string_view section) {
    return std::make_unique<FolderSection>(*this, path, std::u16string(section));
}

bool FolderJobFiles::NarrowName(const std::u16string& path, std::string& narrow) {
    narrow = Native(path);
    return true;
}

bool FolderJobFiles::ReadQueueSize(uint32_t& size) {
    if (!hasQueueSize) return false;
    size = storedQueueSize;
    return true;
}

void FolderJobFiles::WriteQueueSize(uint32_t size) {
    // After a write, reads succeed even if the test began with no stored size.
    hasQueueSize = true;
    storedQueueSize = size;
}

bool FolderJobFiles::QueueFolder(std::u16string& where) {
    if (!hasFolder) return false;
    where = folder;
    return true;
}

void FolderJobFiles::PrepareFolder(const std::u16string& where) {
    std::error_code error;
    fs::create_directories(PathOf(where), error);
    // Counts calls, whether or not the folder had to be created.
    ++foldersPrepared;
}

bool FolderJobFiles::StartThread(void (*body)(void*), void* context) {
    // Clearing threadsStart lets a test play the case where no thread can be started.
    if (!threadsStart) return false;
    auto thread = std::make_unique<Thread>([body, context] { body(context); });
    if (!thread->Started()) return false;
    ScopedLock hold(threadLock_);
    // The Thread object must outlive this call because body may still be running, so it is kept in
    // threads_, which threadLock_ guards.
    threads_.push_back(std::move(thread));
    return true;
}

void FolderJobFiles::Sleep(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::u16string FolderJobFiles::In(std::u16string_view name) const {
    return folder + u"\\" + std::u16string(name);
}

bool FolderJobFiles::Has(std::u16string_view name) { return Exists(In(name)); }

void FolderJobFiles::WriteBytes(std::u16string_view name, const std::string& bytes) {
    std::ofstream(PathOf(In(name)), std::ios::binary | std::ios::trunc) << bytes;
}

std::string FolderJobFiles::ReadBytes(std::u16string_view name) {
    std::ifstream in(PathOf(In(name)), std::ios::binary);
    std::ostringstream text;
    // A missing file gives an empty string, the same as an empty file.
    text << in.rdbuf();
    return text.str();
}

std::u16string FolderJobFiles::Key(std::u16string_view name, std::u16string_view key) {
    // Loads the file afresh, so changes held by a section still open are not seen. The temporary
    // section closes without writing, and values are cut at 4095 characters.
    return OpenSection(In(name), u"PRINTJOB")->ReadText(key, 4096);
}

}  // namespace klv::test
