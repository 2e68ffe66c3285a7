#pragma once
// The test side of the engine harness: what the driver wrote to the spooler,
// scripted failures and the state of the surfaces the driver made.
#include <windows.h>
#include <winddi.h>

#include <cstddef>
#include <cstdint>

#ifdef KLV_ENGINE_HARNESS_BUILD
#define KLV_ENGINE_API extern "C" __declspec(dllexport)
#else
#define KLV_ENGINE_API extern "C" __declspec(dllimport)
#endif

// Forgets everything: spooled bytes, scripts, document name.
KLV_ENGINE_API void KlvEngineReset();

// Bytes the driver has written with WritePrinter, and the number of writes.
KLV_ENGINE_API const uint8_t* KlvEngineSpooledBytes();
KLV_ENGINE_API size_t KlvEngineSpooledSize();
KLV_ENGINE_API int KlvEngineWriteCount();

// Also hands every write to `sink` (null stops it), as the spooler passes a
// job's bytes on to its port; a write fails when the sink refuses it.
typedef BOOL (*KlvEngineWriteSink)(void* context, const void* data, DWORD size);
KLV_ENGINE_API void KlvEngineSetWriteSink(KlvEngineWriteSink sink, void* context);

// From now on every WritePrinter fails.
KLV_ENGINE_API void KlvEngineFailWrites(BOOL fail);
// EngCheckAbort answers TRUE from its check number `check` on (0 = the first; -1 never).
KLV_ENGINE_API void KlvEngineAbortAtCheck(int check);
// The document name GetJobW reports for every job.
KLV_ENGINE_API void KlvEngineSetDocument(const wchar_t* name);

// The engine's device handle for a driver device record.
KLV_ENGINE_API HDEV KlvEngineCreateDevice();
KLV_ENGINE_API void KlvEngineBindDevice(HDEV hdev, DHPDEV dhpdev);
KLV_ENGINE_API void KlvEngineDeleteDevice(HDEV hdev);

// Surfaces and palettes the driver made and has not deleted.
KLV_ENGINE_API int KlvEngineLiveSurfaces();
KLV_ENGINE_API int KlvEngineLivePalettes();
// How the driver set up a surface: banding mark and drawing hooks.
KLV_ENGINE_API BOOL KlvEngineIsBandingSurface(HSURF surface);
KLV_ENGINE_API FLONG KlvEngineSurfaceHooks(HSURF surface);
// Calls the driver made that an engine refuses (a locked surface deleted, an
// unknown handle); 0 for a well-behaved driver.
KLV_ENGINE_API int KlvEngineMisuseCount();
