#pragma once
// The FTP server a test runs beside (harness/ftp/with-ftp-server): where it
// listens, what it stores and logs, and how it is told to answer.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace klv::test {

class TestFtpServer {
public:
    // false when the test was not started beside a server.
    static bool Running() { return Env("KLV_FTP_ADDRESS") != L"" && Env("KLV_FTP_FOLDER") != L""; }
    // Whether the network ids ZRV07 (this server) and ZRV13 (nobody) resolve.
    static bool NamesResolve() { return Env("KLV_FTP_NAMES") == L"1"; }
    static std::wstring Address() { return Env("KLV_FTP_ADDRESS"); }
    // Which server it is ("pyftpdlib", "vsftpd"), for a failure's message.
    static std::string Kind() {
        const char* kind = std::getenv("KLV_FTP_SERVER");
        return kind ? kind : "pyftpdlib";
    }
    // An address whose port 21 refuses every connection.
    static std::wstring UnreachableAddress() { return Env("KLV_FTP_SPARE"); }

    // The stored file's path in this process's terms.
    static std::wstring RootFile(const std::wstring& name) { return Folder() + L"\\root\\" + name; }
    static bool Has(const std::wstring& name) {
        return GetFileAttributesW(RootFile(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    static std::string Read(const std::wstring& name) { return ReadAll(RootFile(name)); }
    static void Store(const std::wstring& name, const std::string& bytes) {
        std::ofstream(Narrow(RootFile(name)), std::ios::binary) << bytes;
    }
    // A name the server has but will neither send nor store over: a folder.
    // Every server answers 550 to its download and refuses a store there,
    // also when it runs as root (to whom a file's mode 000 is no bar).
    static void StoreUnreadable(const std::wstring& name) {
        CreateDirectoryW(RootFile(name).c_str(), nullptr);
    }

    // Empties the server's folder and log and makes it a plain server again.
    static void Reset() {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((Folder() + L"\\root\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileW(RootFile(name).c_str());
                else if (name != L"." && name != L"..")
                    RemoveDirectoryW(RootFile(name).c_str());  // StoreUnreadable's, always empty
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        DeleteFileW((Folder() + L"\\log").c_str());
        SetMode("");
    }
    // See ftp_server.py: "", "busy", "refuse-stor", "stor-full", "probe-busy", "probe-drop".
    static void SetMode(const char* mode) { std::ofstream(Narrow(Folder() + L"\\mode")) << mode << "\n"; }

    // The sessions and commands the server saw, one a line ("SESSION", "STOR NEWFILE2.TMP").
    static std::vector<std::string> Log() {
        std::vector<std::string> lines;
        std::istringstream in(ReadAll(Folder() + L"\\log"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    static int Count(const std::string& prefix) {
        int n = 0;
        for (const std::string& line : Log()) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

private:
    static std::wstring Env(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::wstring(value, value + strlen(value)) : std::wstring();
    }
    static std::wstring Folder() {
        std::wstring folder = Env("KLV_FTP_FOLDER");
        for (wchar_t& c : folder)
            if (c == L'/') c = L'\\';
        return folder;
    }
    static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
    static std::string ReadAll(const std::wstring& path) {
        std::ifstream in(Narrow(path), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
};

}  // namespace klv::test
