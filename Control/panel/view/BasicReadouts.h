#pragma once
// The head position read-outs of Basic View, apart from their windows: what
// an update hides, shows and rewrites. Not connected hides the labels and
// empties the values; the first update after that shows the labels and
// writes all four values; later ones write only the values that changed.
#include <cstdint>

namespace klv {

struct ViewHeadPosition {
    int32_t x = 0, y = 0, z = 0;  // mils
    int32_t r = 0;                // rotary travel
};

enum ReadoutValue : int { kReadoutX = 0, kReadoutY, kReadoutZ, kReadoutR, kReadoutValues };

struct ReadoutPlan {
    enum class Labels { kKeep, kShow, kHide };
    Labels labels = Labels::kKeep;
    bool empty = false;                  // all four values are emptied
    bool write[kReadoutValues] = {};     // these are written from the position
    int32_t value[kReadoutValues] = {};  // mils
};

class BasicReadouts {
public:
    ReadoutPlan Update(const ViewHeadPosition& position, bool connected);
    bool LabelsShown() const { return labelsShown_; }
    // The window that shows them was made again: the next update writes all.
    void Forget() { labelsShown_ = false; }

private:
    bool labelsShown_ = false;
    ViewHeadPosition last_;
};

}  // namespace klv
