#pragma once
// Making, validating and releasing the device record, apart from the engine:
// the engine entries wrap these with the platform's surfaces and palettes.
#include <cstdint>

namespace klv {

struct PDEV;
struct EngraverDevMode;
class DriverHost;

// A zero-filled record with its tags, or none when memory runs out.
PDEV* AllocatePdev(const DriverHost& host, void* printer);
// Zero-fills and frees the record (not its buffers).
void ReleasePdev(PDEV* pdev);

// The record's tags are intact.
bool IsPdevTagged(const PDEV* pdev);

// Forces the settings of the job into the combinations the print mode allows.
void ValidatePDEV(EngraverDevMode& dm);

// The per-job start values: page count, writer state, scan direction, artwork bounds.
void ResetJobState(PDEV& pdev);

// The job's buffers; 1, or 0 with none of them left allocated.
int AllocateAllDynamicDriverMem(PDEV& pdev);
// Flushes and frees the spool buffer and frees every other buffer.
void FreeDynamicBuffers(PDEV& pdev);

// Carries the job from the record being replaced into its successor; the
// open job log moves with it (the old record no longer holds it).
void CarryJobState(PDEV& from, PDEV& to);

}  // namespace klv
