#pragma once
// Planned pieces of vector paths waiting to be streamed, oldest first. A chunk
// owns the per-step arrays of one plan; the job runner streams the head chunk
// and then moves on to the next one. The arrays of the last chunk let go are
// kept for the next plan, so that a plan writes into memory already faulted
// in rather than fetching fresh pages for every piece.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace klv {

struct VectorChunk {
    std::vector<int32_t> moveX;  // -1, 0, +1 per step
    std::vector<int32_t> moveY;
    std::vector<uint32_t> dwell;  // ns per step
    std::vector<int32_t> pulses;  // beam pulse value per step, ns
    std::vector<uint8_t> xPower;  // X motor power index per step
    std::vector<uint8_t> yPower;
    int32_t count = 0;  // steps
};

class ChunkList {
public:
    ChunkList() = default;
    ~ChunkList() { Clear(); }
    ChunkList(const ChunkList&) = delete;
    ChunkList& operator=(const ChunkList&) = delete;

    // Puts the chunk behind the last one; false (nothing kept) when no room
    // for it can be had.
    bool Append(VectorChunk&& chunk);
    VectorChunk* Head() { return head_ ? &head_->chunk : nullptr; }
    const VectorChunk* Head() const { return head_ ? &head_->chunk : nullptr; }
    bool HeadHasSuccessor() const { return head_ != nullptr && head_->next != nullptr; }
    void PopHead();
    void Clear();
    // The kept arrays of the last chunk let go (sizes arbitrary, capacity
    // kept); the list keeps none until the next chunk goes.
    VectorChunk TakeSpare();
    size_t Count() const { return count_; }
    bool Empty() const { return head_ == nullptr; }

private:
    struct Node {
        VectorChunk chunk;
        Node* next = nullptr;
    };
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    size_t count_ = 0;
    VectorChunk spare_;  // at most one chunk's arrays: the storage of one piece
};

}  // namespace klv
