/*
 * A singly linked queue: chunks join at the tail and leave at the head, and each pop overwrites
 * the one spare.
 */
#include "Control/jobs/processor/VectorChunks.h"

#include <new>
#include <utility>

namespace klv {

bool ChunkList::Append(VectorChunk&& chunk) {
    Node* node = new (std::nothrow) Node{std::move(chunk), nullptr};
    if (node == nullptr) return false;
    if (tail_ != nullptr)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++count_;
    return true;
}

void ChunkList::PopHead() {
    if (head_ == nullptr) return;
    Node* node = head_;
    head_ = node->next;
    // Otherwise the next Append would link through a freed node.
    if (head_ == nullptr) tail_ = nullptr;
    --count_;
    spare_ = std::move(node->chunk);
    delete node;
}

VectorChunk ChunkList::TakeSpare() {
    VectorChunk taken = std::move(spare_);
    // The move empties the arrays but only copies count, so this zeroes it.
    spare_ = VectorChunk{};
    return taken;
}

void ChunkList::Clear() {
    while (head_ != nullptr) PopHead();
}

}  // namespace klv
