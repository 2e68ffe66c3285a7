#pragma once
// The crossing between the driver's settings record and the printer settings
// library's block: what the driver sends the library for a class-12 model
// and what it takes back after a commit. The two sides name a built-in
// shoulder profile by different string ids and list their languages in
// different orders, so both are mapped here, never copied across as numbers.
#include <cstdint>

#include "common/settings/DevModeHost.h"
#include "common/settings/EngraverDevMode.h"
#include "common/settings/PrinterSettings.h"

namespace klv {

// The block's ImageDensity code of the record's density row; 53 for no record.
uint32_t GetResolutionCode(const EngraverDevMode* record);

// The shoulder id as the other side names it: a built-in profile's driver id
// becomes the library's and back; any other id (a custom profile's 0) is
// kept.
int32_t LibraryShoulderId(int32_t driverId);
int32_t DriverShoulderId(int32_t libraryId);

// Fills the whole block (zeroed first) from the sheet's working record.
void FillPrinterSettings(const EngraverDevMode& record, PrinterSettings& block);

// Takes a committed block into the record. The dual-head switch looks the
// printer's model row up again, which needs the printer's driver name.
void CopyBackPrinterSettings(const PrinterSettings& block, const DevModeHost& host, PrinterHandle printer,
                             EngraverDevMode& record);

// The dual-head switch: when the flag differs from the record's, stores it
// and takes the model row for the new flag; turned off, the page's width
// becomes the single-head field's.
void SetDualHeadInstalled(const DevModeHost& host, PrinterHandle printer, EngraverDevMode& record,
                          bool installed);

}  // namespace klv
