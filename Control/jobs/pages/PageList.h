#pragma once
// The page list in a job's info file: every page value under its key
// followed by the page number ("Timer2", "PageOffset2", ...), then
// "PageCount" and "CurrentPage".
#include <cstdint>

#include "Control/jobs/pages/JobPage.h"
#include "Control/jobs/pages/ProfileSection.h"

namespace klv {

// Writes the keys of every node, "PageCount" = nodes + 1 and "CurrentPage" = 0.
void SavePageList(const JobPage* first, ProfileSection& section);

// Fills the list that starts at first (page 1) from the keys, appending
// nodes up to pageCount - 1. A pageCount of 0 is first read from
// "PageCount". Returns the file's "CurrentPage". The list ends early at a
// page the file holds no "PageOffset" for, or when a node cannot be
// allocated; pageCount then becomes the nodes read + 1, so that a count read
// from a damaged file never outgrows the file.
int32_t LoadPageList(JobPage* first, ProfileSection& section, int32_t& pageCount);

}  // namespace klv
