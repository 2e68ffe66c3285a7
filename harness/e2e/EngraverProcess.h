#pragma once
// The stand-in engraver program klvsim.exe run beside the test as the
// engraver the user plugs in: started with its options, told what to do one
// line at a time, its one-line answers read back within a time limit.
#include <windows.h>

#include <string>

#include "common/base/win/UniqueHandle.h"

namespace klv::e2e {

class EngraverProcess {
public:
    EngraverProcess() = default;
    ~EngraverProcess() { Close(); }
    EngraverProcess(const EngraverProcess&) = delete;
    EngraverProcess& operator=(const EngraverProcess&) = delete;

    // Starts `program` with `arguments` and reads its first line (it serves
    // its pipes and has announced itself); false with `error` set.
    bool Start(const std::wstring& program, const std::wstring& arguments, std::string& error);
    // Sends one command; `answer` is its answer line. False when the
    // program does not answer within `timeoutMs` or has ended.
    bool Ask(const std::string& command, std::string& answer, DWORD timeoutMs);
    // Ends its input and waits (bounded) for it to end; true when it ended by itself with 0.
    bool Close();
    // Its first line: what it serves and how many windows it told of its arrival.
    const std::string& Greeting() const { return greeting_; }

private:
    bool ReadLine(std::string& line, DWORD timeoutMs);

    UniqueHandle process_;
    UniqueHandle input_;   // the program's standard input, our end
    UniqueHandle output_;  // the program's standard output, our end
    std::string pending_;  // read and not yet returned
    std::string greeting_;
};

}  // namespace klv::e2e
