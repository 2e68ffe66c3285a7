#pragma once
// Rejections of the motion planning code are reported as short messages to the
// debugger; tests install a sink to see them.
namespace klv {

using MotionDebugSink = void (*)(const char* message);

// Installs a sink (null restores the default: the debugger output on Windows,
// nothing elsewhere). Returns the previous sink.
MotionDebugSink set_motion_debug_sink(MotionDebugSink sink);

void motion_debug_message(const char* message);

} // namespace klv
