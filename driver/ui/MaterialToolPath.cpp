/*
 * Builds the materials program's path through HelpFilePath and tells the caller how large a buffer
 * that needs.
 */
#include "driver/ui/MaterialToolPath.h"

#include "driver/ui/LanguageBlocks.h"

namespace klv {
namespace {

// "\3\" between the directory and the name: the longest joint.
constexpr size_t kLongestJoint = 3;

}  // namespace

// sizeof counts the NUL, so the name takes 10 places; a directory of 20 characters needs 20 + 3 +
// 10 = 33.
size_t MaterialToolPathCapacity(std::u16string_view driverDirectory) {
    return driverDirectory.size() + kLongestJoint + (sizeof(kMaterialToolName) / sizeof(char16_t));
}

bool MaterialToolPath(std::u16string_view driverDirectory, bool inVersionFolder, char16_t* path,
                      size_t capacity) {
    return HelpFilePath(driverDirectory, kMaterialToolName, inVersionFolder, path, capacity);
}

// "C:\A\x.exe" gives 4, the length of "C:\A".
size_t FolderLength(std::u16string_view path) {
    const size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string_view::npos ? 0 : slash;
}

}  // namespace klv
