#pragma once
// Where the vector passes (optimiser, linearizer) take their working memory
// from. Running out fails the pass and leaves the path cache as it was; tests
// hand in a source that runs out on purpose.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace klv {

class WorkMemory {
public:
    virtual ~WorkMemory() = default;
    // Null when the memory is not there.
    virtual void* Allocate(size_t bytes) = 0;
    virtual void Release(void* block) = 0;
};

// The process heap.
WorkMemory& HeapWorkMemory();

// An array of plain values from a WorkMemory, released with it.
template <typename T>
class WorkArray {
    static_assert(std::is_trivially_copyable_v<T>, "work arrays hold plain values");

public:
    WorkArray() = default;
    ~WorkArray() { Reset(); }
    WorkArray(const WorkArray&) = delete;
    WorkArray& operator=(const WorkArray&) = delete;
    WorkArray(WorkArray&& other) noexcept { *this = static_cast<WorkArray&&>(other); }
    WorkArray& operator=(WorkArray&& other) noexcept {
        if (this != &other) {
            Reset();
            memory_ = other.memory_;
            data_ = other.data_;
            size_ = other.size_;
            other.memory_ = nullptr;
            other.data_ = nullptr;
            other.size_ = 0;
        }
        return *this;
    }

    // `count` zeroed values; false (and empty) when the memory is not there.
    bool Allocate(WorkMemory& memory, size_t count) {
        Reset();
        if (count == 0) return true;
        if (count > SIZE_MAX / sizeof(T)) return false;
        void* block = memory.Allocate(count * sizeof(T));
        if (!block) return false;
        std::memset(block, 0, count * sizeof(T));
        memory_ = &memory;
        data_ = static_cast<T*>(block);
        size_ = count;
        return true;
    }
    void Reset() {
        if (data_) memory_->Release(data_);
        memory_ = nullptr;
        data_ = nullptr;
        size_ = 0;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

private:
    WorkMemory* memory_ = nullptr;
    T* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace klv
