#pragma once
// Buffers whose sizes come from movie data (pixels, decoded images, inflated tag
// data): they ask memory admission first for large sizes, allocate without
// aborting, and answer none on refusal, size overflow or allocation failure.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace pennon_memory::admission {

// The block cut to `size` bytes, moved or in place; none when that fails.
void* shrink_block(void* block, std::size_t size) noexcept;

// One owned block of trivially copyable elements: a length within a fixed
// capacity. Exceeding the capacity is a bug (panic).
template <class T>
class Buffer {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 16);

public:
    Buffer() = default;
    Buffer(Buffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    Buffer& operator=(Buffer&& other) noexcept {
        if (this != &other) {
            release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { release(); }

    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }
    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }
    std::span<T> span() noexcept { return {data_, size_}; }
    std::span<const T> span() const noexcept { return {data_, size_}; }

    void push_back(const T& value) {
        if (size_ == capacity_) over_capacity();
        data_[size_++] = value;
    }
    // Grows or shrinks within the capacity; new elements are `fill`.
    void resize(std::size_t size, const T& fill = T{}) {
        if (size > capacity_) over_capacity();
        for (std::size_t i = size_; i < size; ++i) data_[i] = fill;
        size_ = size;
    }
    void clear() noexcept { size_ = 0; }
    // The capacity cut to the length (the block kept when that fails).
    void shrink_to_fit() noexcept {
        if (data_ == nullptr || size_ == capacity_ || size_ == 0) return;
        if (void* p = shrink_block(data_, size_ * sizeof(T))) {
            data_ = static_cast<T*>(p);
            capacity_ = size_;
        }
    }
    // Takes in elements already written through data() past the length
    // (streaming decoders), within the capacity.
    void extend_written(std::size_t n) {
        if (n > capacity_ - size_) over_capacity();
        size_ += n;
    }

    // Takes over a block from the process allocator (used by the constructors).
    static Buffer adopt(void* block, std::size_t size, std::size_t capacity) noexcept {
        Buffer b;
        b.data_ = static_cast<T*>(block);
        b.size_ = size;
        b.capacity_ = capacity;
        return b;
    }

private:
    void release() noexcept;
    [[noreturn]] static void over_capacity();
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

void free_block(void* block) noexcept;
[[noreturn]] void buffer_over_capacity();

template <class T>
void Buffer<T>::release() noexcept {
    if (data_ != nullptr) free_block(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

template <class T>
void Buffer<T>::over_capacity() {
    buffer_over_capacity();
}

// A 4-byte pixel.
struct Pixel {
    std::uint8_t r, g, b, a;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};
static_assert(sizeof(Pixel) == 4);

// Per thread, off by default: while on, the constructors don't ask admission and
// count the bytes as held instead (bitmap data brought back from the GPU).
bool admit_all() noexcept;

// Turns admit-all on for this thread for its lifetime, then restores it.
class AdmitAllScope {
public:
    AdmitAllScope() noexcept;
    ~AdmitAllScope();
    AdmitAllScope(const AdmitAllScope&) = delete;
    AdmitAllScope& operator=(const AdmitAllScope&) = delete;

private:
    bool previous_;
};

// `count` pixels of capacity, length 0.
std::optional<Buffer<Pixel>> try_with_capacity(std::size_t count);
// `count` bytes of capacity, length 0; `what` names them in a refusal.
std::optional<Buffer<std::uint8_t>> try_with_capacity_bytes(std::size_t count, std::string_view what);
// `count` pixels for a decoder whose working set is `working_bytes`.
std::optional<Buffer<Pixel>> try_with_capacity_working(std::size_t count, std::uint64_t working_bytes);
// `size` zero bytes, full length.
std::optional<Buffer<std::uint8_t>> try_zeroed(std::size_t size);

// A caller's report of a refused bitmap (at debug).
void note_refused(std::string_view what, std::uint32_t width, std::uint32_t height);

}  // namespace pennon_memory::admission

namespace pennon_memory::alloc_admission {
// A zeroed buffer through the reserve's cold path, without asking admission;
// none when the size is past the largest signed value or memory can't be had.
std::optional<admission::Buffer<std::uint8_t>> alloc_zeroed_bytes(std::size_t size);
// `size` bytes of capacity, length 0, for a caller that asked admission
// itself; none past the largest signed value or when memory can't be had.
std::optional<admission::Buffer<std::uint8_t>> alloc_bytes(std::size_t size);
}  // namespace pennon_memory::alloc_admission
