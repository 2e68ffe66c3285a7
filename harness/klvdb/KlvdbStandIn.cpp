// Stands in for the materials program klvdb in tests: answers as its script
// beside it says, then ends. Like the real program it is started with no
// command line and in its own folder; it refuses anything else.
//
// The script, "klvdb-script.txt" beside the program, one instruction a line:
//   delay <ms>   wait this long before answering (to make runs overlap)
//   wait         wait until the file "klvdb-go" appears beside it (at most a minute)
//   none         end without writing a result
//   write        the lines after this one are the whole result file, as they
//                stand ("%RUN%" becomes the number of this run); the file
//                must be there already
// Every run appends "start <n>", then "end <n>" or "refused <why>", to
// "klvdb.log" beside the program.
#include <windows.h>

#include <string>

namespace {

constexpr DWORD kLongestWaitMs = 60000;
constexpr DWORD kPollMs = 50;

std::wstring Folder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return L"";
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

std::string ReadFile(const std::wstring& path, bool& found) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    found = file != INVALID_HANDLE_VALUE;
    if (!found) return {};
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// Only into a file that is there: the driver makes the result file before
// each run, and its folder lets no user but the system and the
// administrators make one.
bool WriteWhole(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

void Log(const std::wstring& folder, const std::string& line) {
    HANDLE file = CreateFileW((folder + L"\\klvdb.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

int Runs(const std::wstring& folder) {
    bool found = false;
    const std::string log = ReadFile(folder + L"\\klvdb.log", found);
    int runs = 0;
    for (size_t at = 0; (at = log.find("start ", at)) != std::string::npos; at += 6) ++runs;
    return runs;
}

// Where the driver reads the answer: the common application data folder's
// "KLVPL\klvdb.ini".
std::wstring ResultPath() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return L"";
    wchar_t folder[MAX_PATH] = {};
    DWORD size = sizeof(folder) - sizeof(wchar_t);
    const LONG read =
        RegQueryValueExW(key, L"Common AppData", nullptr, nullptr, reinterpret_cast<BYTE*>(folder), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS ? std::wstring(folder) + L"\\KLVPL\\klvdb.ini" : L"";
}

std::wstring Program() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    const std::wstring folder = Folder();
    const int run = Runs(folder) + 1;
    Log(folder, "start " + std::to_string(run));

    // Started with no command line: the system gives it the program's path alone.
    const std::wstring line = GetCommandLineW();
    const std::wstring program = Program();
    if (lstrcmpiW(line.c_str(), program.c_str()) != 0 &&
        lstrcmpiW(line.c_str(), (L"\"" + program + L"\"").c_str()) != 0) {
        Log(folder, "refused a command line");
        return 2;
    }
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    std::wstring here(current);
    if (!here.empty() && here.back() == L'\\') here.pop_back();
    if (lstrcmpiW(here.c_str(), folder.c_str()) != 0) {
        Log(folder, "refused another current folder");
        return 2;
    }

    bool found = false;
    std::string script = ReadFile(folder + L"\\klvdb-script.txt", found);
    if (!found) {
        Log(folder, "refused without a script");
        return 2;
    }
    for (size_t at = 0; at < script.size();) {
        size_t end = script.find('\n', at);
        if (end == std::string::npos) end = script.size();
        std::string instruction = script.substr(at, end - at);
        if (!instruction.empty() && instruction.back() == '\r') instruction.pop_back();
        at = end + 1;
        if (instruction.rfind("delay ", 0) == 0) {
            Sleep(static_cast<DWORD>(std::stoul(instruction.substr(6))));
        } else if (instruction == "wait") {
            for (DWORD waited = 0; waited < kLongestWaitMs; waited += kPollMs) {
                if (GetFileAttributesW((folder + L"\\klvdb-go").c_str()) != INVALID_FILE_ATTRIBUTES) break;
                Sleep(kPollMs);
            }
        } else if (instruction == "none") {
            break;
        } else if (instruction == "write") {
            std::string answer = at < script.size() ? script.substr(at) : std::string();
            for (size_t mark; (mark = answer.find("%RUN%")) != std::string::npos;)
                answer.replace(mark, 5, std::to_string(run));
            if (!WriteWhole(ResultPath(), answer)) {
                Log(folder, "refused: cannot write the result file");
                return 3;
            }
            break;
        }
    }
    Log(folder, "end " + std::to_string(run));
    return 0;
}
