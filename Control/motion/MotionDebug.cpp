#include "MotionDebug.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace klv {
namespace {

void default_sink(const char* message)
{
#ifdef _WIN32
    OutputDebugStringA(message);
#else
    (void)message;
#endif
}

MotionDebugSink gSink = default_sink;

} // namespace

MotionDebugSink set_motion_debug_sink(MotionDebugSink sink)
{
    MotionDebugSink previous = gSink;
    gSink = sink ? sink : default_sink;
    return previous;
}

void motion_debug_message(const char* message)
{
    gSink(message);
}

} // namespace klv
