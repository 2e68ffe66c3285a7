#pragma once
// The page's vector path cache (KLVPath): thin strokes of the vector pens,
// collected in the vector band as path records of up to 32 points in engraver
// coordinates (1/16 mil). Record 0 is never used; `cPaths` names the open
// record, so an empty cache has `cPaths` 1. A path longer than one record
// continues in the records after it, each marked as linked to its
// predecessor; a record with its linked successors is a path group.
#include <cstdint>

#include "driver/render/Pdev.h"
#include "common/base/StorageLayout.h"

namespace klv {

constexpr int32_t kPathRecordPoints = 32;
// The open record may go up to here; a full cache refuses further paths.
constexpr int32_t kLastPathRecord = static_cast<int32_t>(kPathRecords) - 1;
constexpr int32_t kFirstPen = 1;
constexpr int32_t kLastPen = 8;

struct PathRecord {
    int32_t iPenIndex;          // pen 1..8
    int32_t bLinkWithPrevious;  // 1: continues the path of the record before it
    int32_t bPartialStopOnly;   // 1: the optimiser cut the path here; the legacy stream keeps the pen down
    int32_t iPathCount;         // points in this record, 0..32
    int32_t X[kPathRecordPoints];
    int32_t Y[kPathRecordPoints];
};
KLV_ASSERT_SIZE(PathRecord, kPathRecordInts * 4);
KLV_ASSERT_OFFSET(PathRecord, X, 16);
KLV_ASSERT_OFFSET(PathRecord, Y, 144);

// Empties the cache (every record zeroed) at the start of a vector band.
void ClearPathCache(PDEV& pdev);

// Closes the open record when it holds points and opens the next; 0 when
// the cache is full (the refusal is remembered for the vector band's end).
int NewPath(PDEV& pdev);
// Stores a point in the open record, continuing in a linked record when the
// open one is full; 0 when no record is left for it.
int AppendPathVertex(PDEV& pdev, int32_t pen, int32_t x, int32_t y);
// As AppendPathVertex, but a point that starts where the previous path of
// the pen ended continues that path, and a change of pen inside a path
// starts a new path from the last point.
int AddPathVertex(PDEV& pdev, int32_t pen, int32_t x, int32_t y);
// Reopens the previous record when the empty open record would start at its
// end in the same pen; 1 when it did.
int ResumePreviousPath(PDEV& pdev, int32_t pen, int32_t x, int32_t y);
// Ends the open path, back at its first point when it is not there yet; 0
// when there is no path to close.
int ClosePath(PDEV& pdev, int32_t pen);

// The first record after `index` that starts a group (or `cPaths`).
int32_t NextPathGroup(const PDEV& pdev, int32_t index);
// The points of the group that starts at `index`, over its linked records.
int32_t GroupPointCount(const PDEV& pdev, int32_t index);

inline PathRecord& PathAt(PDEV& pdev, int32_t index) { return pdev.pKLVPath[index]; }
inline const PathRecord& PathAt(const PDEV& pdev, int32_t index) { return pdev.pKLVPath[index]; }

}  // namespace klv
