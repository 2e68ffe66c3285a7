/*
 * Saves motion parameters through the machine's registry and loads them into a fresh structure, so
 * equal values must have passed through the store.
 */
#include <gtest/gtest.h>

#include "Control/motion/MotionParameters.h"
#include "Control/motion/MotionRegistry.h"

namespace klv {
namespace {

TEST(MachineMotionRegistry, SaveThenLoadThroughTheRegistry) {
    auto registry = make_machine_motion_registry();
    MotionParameters saved;
    set_default_motion_parameters(saved, 62);
    saved.DmaxZ = 7654321;
    saved.CPVZ = 2;
    saved.ExponentR = 1.125;
    save_motion_parameters(saved, *registry, 62);

    MotionParameters loaded;
    load_motion_parameters(loaded, *registry, 62);
    EXPECT_EQ(loaded.DmaxZ, 7654321);
    EXPECT_EQ(loaded.CPVZ, 2);
    EXPECT_DOUBLE_EQ(loaded.ExponentR, 1.125);

    // A value of the wrong size is not read past its end.
    double wide = 0;
    uint32_t narrow = 0;
    // These reads rely on the save above: DmaxZ and KSH exist under model 62's key, so the refusal
    // comes from the size asked for, while the last read fails for want of the key.
    EXPECT_FALSE(registry->ReadBinary(motion_parameters_key(62), u"DmaxZ", &wide, sizeof wide));
    EXPECT_FALSE(registry->ReadDword(motion_parameters_key(62), u"KSH", narrow));
    EXPECT_FALSE(registry->ReadDword(u"Software\\KLV\\NRQ\\NoSuchModel", u"DmaxZ", narrow));
}

}  // namespace
}  // namespace klv
