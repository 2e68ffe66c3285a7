#pragma once
// Inside the harness: the DIB section behind a bitmap surface, for the
// drawing routines.
#include <windows.h>
#include <winddi.h>

HBITMAP HarnessSurfaceDib(HSURF surface);
