#pragma once
// Test support: a fresh folder under the test's working folder, removed
// with its files.
#include <windows.h>

#include <string>

namespace klv::test {

class TestFolder {
public:
    explicit TestFolder(const wchar_t* name) {
        wchar_t here[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, here);
        path_ = std::wstring(here) + L"\\" + name;
        Remove(path_);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TestFolder() { Remove(path_); }
    const std::wstring& Path() const { return path_; }
    std::wstring File(const wchar_t* name) const { return path_ + L"\\" + name; }

private:
    static void Remove(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring full = folder + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    Remove(full);
                else
                    DeleteFileW(full.c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring path_;
};

}  // namespace klv::test
