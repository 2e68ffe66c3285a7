// Runs the stand-in engraver until its input ends, e.g.
//   klvsim [pipe prefix]
//   klvsim --prefix klvsim --product-id 00c5 --model 38 --speed 8 --no-rotary --homed --field-width 36000
//          --announce ZRVPANEL
// With --announce it is plugged in as a USB device: found through the
// registry, announced to the windows of that class, and pulled out again at
// the end of its input or on "remove". With --speed its moves take their
// dwells on a clock that many times faster than real time; without, all at
// once. It takes the commands of simulator/program/ConsoleCommands.h on its
// input, one a line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "simulator/program/ConsoleCommands.h"
#include "simulator/program/PluggedEngraver.h"

namespace {

constexpr size_t kLineCapacity = 4096;

bool Arguments(int argc, wchar_t** argv, klv::sim::PlugOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == L"--no-rotary") {
            options.rotaryFixture = false;
        } else if (arg == L"--homed") {
            options.homed = true;
        } else if (arg == L"--prefix" && hasValue) {
            options.device.prefix = argv[++i];
        } else if (arg == L"--product-id" && hasValue) {
            options.device.productId = argv[++i];
        } else if (arg == L"--instance" && hasValue) {
            options.device.instanceId = argv[++i];
        } else if (arg == L"--model" && hasValue) {
            options.modelCode = static_cast<int32_t>(std::wcstol(argv[++i], nullptr, 10));
        } else if (arg == L"--field-width" && hasValue) {
            options.fieldWidthMils = static_cast<int32_t>(std::wcstol(argv[++i], nullptr, 10));
        } else if (arg == L"--speed" && hasValue) {
            options.speed = std::wcstod(argv[++i], nullptr);
            if (!(options.speed > 0)) return false;
        } else if (arg == L"--announce" && hasValue) {
            options.watchers.push_back(argv[++i]);
        } else if (i == 1 && arg.rfind(L"--", 0) != 0) {
            options.device.prefix = arg;  // the older form: the pipe prefix alone
        } else {
            return false;
        }
    }
    return true;
}

std::string Trimmed(const char* line) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    klv::sim::PlugOptions options;
    if (!Arguments(argc, argv, options)) {
        std::fwprintf(
            stderr,
            L"usage: klvsim [--prefix name] [--product-id hex4] [--instance id] [--model code] "
            L"[--speed factor] [--no-rotary] [--homed --field-width mils] [--announce window-class]...\n");
        return 2;
    }
    klv::sim::PluggedEngraver engraver;
    std::string error;
    if (!engraver.Plug(options, error)) {
        std::fwprintf(stderr, L"klvsim: cannot serve \\\\.\\pipe\\%ls: %hs\n", options.device.prefix.c_str(),
                      error.c_str());
        return 1;
    }
    std::wprintf(L"klvsim: serving \\\\.\\pipe\\%ls; %d windows told of its arrival; end input to stop\n",
                 options.device.prefix.c_str(), engraver.ArrivalAnswers());
    std::fflush(stdout);
    char line[kLineCapacity];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const std::string command = Trimmed(line);
        if (command.empty()) continue;
        std::printf("%s\n", klv::sim::RunConsoleCommand(engraver, command).c_str());
        std::fflush(stdout);
    }
    engraver.Unplug();
    return 0;
}
