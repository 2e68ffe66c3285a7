/*
 * Runs the engraver program as a child process and talks with it in lines over two pipes. Start
 * hands the child its pipe ends and takes its first line as the greeting; Ask then writes a
 * command and reads one line, so answers belong to commands by their order alone. ReadLine keeps
 * bytes beyond the line in pending_ for the next call.
 */
#include "harness/e2e/EngraverProcess.h"

namespace klv::e2e {
namespace {

// The engraver program ends this long after its input ended, at the most,
// ms: pulling it out waits for the control panel to let go of it.
constexpr DWORD kEndMs = 30000;
constexpr DWORD kPollMs = 10;
constexpr DWORD kFirstLineMs = 20000;

}  // namespace

bool EngraverProcess::Start(const std::wstring& program, const std::wstring& arguments, std::string& error) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    UniqueHandle childInput, childOutput;
    if (!CreatePipe(childInput.Put(), input_.Put(), &inherit, 0) ||
        !CreatePipe(output_.Put(), childOutput.Put(), &inherit, 0))
        return error = "cannot make the engraver program's pipes", false;
    // The pipes were made with all four ends inheritable, but our two must stay out of the child.
    // If it held the write end of its own input, closing input_ in Close would not reach it as the
    // end of input.
    SetHandleInformation(input_.Get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_.Get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput.Get();
    startup.hStdOutput = childOutput.Get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring line = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, hence the modifiable buffer of a local
    // string.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started))
        return error = "cannot start " + std::string(program.begin(), program.end()), false;
    process_.Reset(started.hProcess);
    CloseHandle(started.hThread);
    std::string first;
    if (!ReadLine(first, kFirstLineMs)) return error = "the engraver program did not start serving", false;
    if (first.rfind("klvsim: serving", 0) != 0) return error = "the engraver program said: " + first, false;
    greeting_ = first;
    return true;
}

bool EngraverProcess::ReadLine(std::string& line, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            pending_.erase(0, end + 1);
            return true;
        }
        DWORD available = 0;
        // ReadFile on an empty pipe would block past any time limit, so the loop looks first and
        // reads no more than is there. After Start the child holds the write end, so its ending
        // makes this call fail once the pipe is drained.
        if (!PeekNamedPipe(output_.Get(), nullptr, 0, nullptr, &available, nullptr)) return false;
        if (available > 0) {
            char buffer[4096];
            DWORD got = 0;
            if (!ReadFile(output_.Get(), buffer, available < sizeof buffer ? available : sizeof buffer, &got,
                          nullptr))
                return false;
            pending_.append(buffer, got);
            continue;
        }
        // The unsigned difference holds when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(kPollMs);
    }
}

bool EngraverProcess::Ask(const std::string& command, std::string& answer, DWORD timeoutMs) {
    if (!input_) return false;
    const std::string line = command + "\n";
    DWORD written = 0;
    if (!WriteFile(input_.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
        written != line.size())
        return false;
    return ReadLine(answer, timeoutMs);
}

bool EngraverProcess::Close() {
    // Also the way out for a second call, such as the destructor's after an explicit Close.
    if (!process_) return false;
    input_.Reset();  // its input ends: it pulls itself out and ends
    // Stays 1 when the child has to be terminated, so that case returns false.
    DWORD code = 1;
    if (WaitForSingleObject(process_.Get(), kEndMs) != WAIT_OBJECT_0)
        TerminateProcess(process_.Get(), 1);
    else
        GetExitCodeProcess(process_.Get(), &code);
    process_.Reset();
    output_.Reset();
    return code == 0;
}

}  // namespace klv::e2e
