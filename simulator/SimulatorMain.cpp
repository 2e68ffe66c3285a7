// Runs the stand-in engraver until its input ends, e.g.
//   klvsim [pipe prefix]
#include <cstdio>
#include <string>

#include "simulator/EngraverSimulator.h"

int wmain(int argc, wchar_t** argv) {
    klv::SimulatorOptions options;
    if (argc > 1) options.prefix = argv[1];
    klv::EngraverSimulator simulator;
    if (!simulator.Start(options)) {
        std::fwprintf(stderr, L"klvsim: cannot serve \\\\.\\pipe\\%ls\n", options.prefix.c_str());
        return 1;
    }
    std::wprintf(L"klvsim: serving \\\\.\\pipe\\%ls; end input to stop\n", options.prefix.c_str());
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    simulator.Stop();
    return 0;
}
