/*
 * Moves a settings block to and from an engraver settings file named by its path. Both directions
 * first open the file with CreateFileW, so that a path that cannot be opened gives 0 before any
 * key is handled. They then close it and pass a ProfileSetupFile to the core reader or writer.
 * That core calls back through FileHost for language words and for the question about another
 * model's file.
 */
#include "settingsui/win/SettingsFileDialogs.h"

#include <cwchar>
#include <string>

#include "Control/localisation/ProcessLocalisation.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/MessageBox.h"
#include "common/settings/win/ProfileSetupFile.h"
#include "settingsui/core/FileLanguages.h"
#include "settingsui/core/MessageText.h"
#include "settingsui/core/PrinterSettingsFile.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv::zrvgui {
namespace {

constexpr int kMessageChars = 512;
constexpr int kCaptionChars = 64;

class FileHost final : public SettingsFileHost {
public:
    explicit FileHost(HWND owner) : owner_(owner), languages_(ProcessLocalisation()) {}
    std::u16string LanguageWord(uint32_t index) override { return languages_.WordOf(index); }
    int32_t LanguageIndexOfWord(std::u16string_view word) override { return languages_.IndexOfWord(word); }
    bool ConfirmOtherModel(std::u16string_view fileSection, std::u16string_view section) override {
        wchar_t format[kMessageChars];
        wchar_t caption[kCaptionChars];
        LoadFrameworkString(IDS_ZG_MISMATCH, format, kMessageChars);
        LoadFrameworkString(IDS_ZG_MISMATCH_CAPTION, caption, kCaptionChars);
        // wchar_t and char16_t are both 16 bits wide on Windows, so the casts here and below
        // change only the type.
        const std::u16string text =
            FillMessage(reinterpret_cast<const char16_t*>(format), {fileSection, section});
        return ShowMessageBox(owner_, reinterpret_cast<const wchar_t*>(text.c_str()), caption,
                              MB_ICONWARNING | MB_YESNO) == IDYES;
    }

private:
    HWND owner_;
    FileLanguages languages_;
};

}  // namespace

int WriteEngraverSettingsFile(const wchar_t* path, const PrinterSettings& block) {
    // CREATE_ALWAYS empties an existing file, so its old content is gone even when a later key
    // fails and the result is 0.
    const HANDLE file =
        ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    ::CloseHandle(file);
    ProfileSetupFile setup(path);
    FileHost host(nullptr);
    return WritePrinterSettingsFile(setup, block, host) ? 1 : 0;
}

int ReadEngraverSettingsFile(HWND owner, const wchar_t* path, PrinterSettings& block) {
    // OPEN_EXISTING creates nothing: a missing file gives 0 and leaves the block untouched.
    const HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    ::CloseHandle(file);
    const ProfileSetupFile setup(path);
    FileHost host(owner);
    return ReadPrinterSettingsFile(setup, block, host) ? 1 : 0;
}

}  // namespace klv::zrvgui
