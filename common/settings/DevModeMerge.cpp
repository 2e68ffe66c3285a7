#include <cstring>

#include "common/base/Utf16.h"
#include "common/settings/DevModeSettings.h"

namespace klv {

int IsValidDevMode(const EngraverDevMode* record) {
    if (record == nullptr) return 0;
    const PublicDevMode& dm = record->dm;
    if (dm.dmSize != kPublicDevModeSize || dm.dmDriverExtra != kPrivateDevModeSize ||
        dm.dmSpecVersion != kDevModeSpecVersion || dm.dmDriverVersion != kDevModeDriverVersion ||
        record->Magic != kDevModeMagic)
        return 0;
    return FieldView(record->VersionStamp) == std::u16string_view(kDriverVersionStamp) ? 1 : 0;
}

int MergeDevMode(const DevModeHost& host, PrinterHandle printer, const EngraverDevMode* source,
                 EngraverDevMode* target) {
    if (printer == nullptr || target == nullptr) return 0;
    if (IsValidDevMode(source)) {
        if (source != target) std::memcpy(target, source, kPublicDevModeSize + kPrivateDevModeSize);
    } else {
        SetDefaultDevMode(host, printer, target);
    }
    if (target->SettingsFile[0] != u'\0') {
        // Copy the path first: loading writes into the record it came from.
        char16_t path[256];
        CopyToField(path, FieldView(target->SettingsFile));
        host.LoadDevModeFile(path, *target);
    }
    // The dirty flag marks one sheet's unsaved edits. A merged record is a
    // starting point (a new sheet's copy, a caller's output, a stored copy),
    // so it never carries it: a set flag handed on would make the next sheet
    // believe it had edits of its own.
    target->SettingsDirty = 0;
    return 1;
}

}  // namespace klv
