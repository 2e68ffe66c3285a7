#pragma once
// Rejections of the motion planning code are reported as short messages to the
// debugger; tests install a sink to see them.
#include <string>

namespace klv {

using MotionDebugSink = void (*)(const char* message);

// Installs a sink (null restores the default: the debugger output on Windows,
// nothing elsewhere). Returns the previous sink.
MotionDebugSink set_motion_debug_sink(MotionDebugSink sink);

void motion_debug_message(const char* message);

}  // namespace klv

namespace klv {

// Traces of the planners on the standard output; on unless switched off
// (a benchmark switches them off).
void set_planner_traces(bool on);
void planner_trace(const char* format, ...);

// Folder of the running program, with its trailing separator; diagnostic
// files of the planners are written there.
std::string program_folder();

}  // namespace klv
