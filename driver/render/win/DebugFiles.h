#pragma once
// The files of the debug outputs in the root of drive C. A file is opened only
// when it is new or is one the driver wrote before (a bitmap dump, or its job
// log, known by their form), is an ordinary file with no other name (no
// link, no junction, no second hard link), and the checks are made on the
// handle that is then written, so nothing is swapped in between.
#include <windows.h>

#include "driver/render/DriverHost.h"

namespace klv {

// The open file, or null.
HANDLE OpenDebugFile(const wchar_t* path, DebugFileKind kind);
bool WriteDebugFile(HANDLE file, const void* data, DWORD size);

// Deletes the bitmap dumps of an earlier job ("C:\PREVIEW_*.BMP",
// "C:\PRN8DATA_*.BMP") that are the driver's own.
void DeleteOwnBandDumps();

// Draws a 24-bit band (top line first) on the active window, stretched to
// the screen's width, in the halftone mode.
void ShowPreviewBand(const uint8_t* bits, int32_t width, int32_t lines, int32_t stride);

}  // namespace klv
