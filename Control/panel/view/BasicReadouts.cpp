/*
 * Compares the given position with last_, the one from the previous connected call, and returns
 * the differences as a plan.
 */
#include "Control/panel/view/BasicReadouts.h"

namespace klv {

ReadoutPlan BasicReadouts::Update(const ViewHeadPosition& position, bool connected) {
    ReadoutPlan plan;
    if (!connected) {
        plan.labels = ReadoutPlan::Labels::kHide;
        plan.empty = true;
        // last_ keeps its old value here: with this mark false, the next connected call writes all
        // four values even for an unmoved head.
        labelsShown_ = false;
        return plan;
    }
    const int32_t now[kReadoutValues] = {position.x, position.y, position.z, position.r};
    const int32_t before[kReadoutValues] = {last_.x, last_.y, last_.z, last_.r};
    const bool all = !labelsShown_;
    if (all) plan.labels = ReadoutPlan::Labels::kShow;
    for (int i = 0; i < kReadoutValues; ++i) {
        plan.value[i] = now[i];
        plan.write[i] = all || now[i] != before[i];
    }
    labelsShown_ = true;
    last_ = position;
    return plan;
}

}  // namespace klv
