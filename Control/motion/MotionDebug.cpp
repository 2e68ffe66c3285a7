/*
 * Sends motion messages to a replaceable sink and planner traces to standard output, and finds the
 * running program's folder. The two outputs are independent: switching traces off does not silence
 * messages, and another sink does not receive traces.
 */
#include "Control/motion/MotionDebug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace klv {
namespace {

void default_sink(const char* message) {
#ifdef _WIN32
    OutputDebugStringA(message);
#else
    (void)message;
#endif
}

MotionDebugSink gSink = default_sink;
std::atomic<bool> gTraces{true};

}  // namespace

// Null brings back the default sink. The previous one is returned so that a caller can restore it
// later.
MotionDebugSink set_motion_debug_sink(MotionDebugSink sink) {
    MotionDebugSink previous = gSink;
    gSink = sink ? sink : default_sink;
    return previous;
}

void motion_debug_message(const char* message) { gSink(message); }

void set_planner_traces(bool on) { gTraces = on; }

void planner_trace(const char* format, ...) {
    if (!gTraces) return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

// The result keeps its trailing separator, so a file name can be appended directly: /opt/app/panel
// gives /opt/app/. Failure gives an empty string.
std::string program_folder() {
    char path[1024] = {};
#ifdef _WIN32
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A length equal to the buffer size means the path was cut off.
    if (n == 0 || n >= sizeof path) return std::string();
    const char separator = '\\';
#else
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    path[n] = 0;
    const char separator = '/';
#endif
    std::string folder(path);
    const size_t cut = folder.find_last_of(separator);
    return cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
}

}  // namespace klv
