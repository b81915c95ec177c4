#pragma once
// The process allocator: the system allocator with an emergency reserve. One
// 32 MiB block is held untouched while memory is fine; when the system allocator
// returns nothing, the cold path lets the block go and asks once more, so that a
// single failed allocation in a squeeze is survived. The rest of the memory
// system watches the counters to learn that an allocation failed.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace pennon_memory::alloc_reserve {

inline constexpr std::uint64_t FULL_BYTES = 32u << 20;
inline constexpr std::uint64_t CUSHION_LARGE_BYTES = 8u << 20;
inline constexpr std::uint64_t CUSHION_SMALL_BYTES = 4u << 20;

// Size tags kept in the low two bits of the slot word.
inline constexpr unsigned TAG_FULL = 0;
inline constexpr unsigned TAG_CUSHION_LARGE = 1;
inline constexpr unsigned TAG_CUSHION_SMALL = 2;

std::uint64_t tag_bytes(unsigned tag) noexcept;

// What a failed request was, so that the cold path can ask again the same way.
struct Request {
    enum class Op : unsigned char { Alloc, AllocZeroed, Realloc };
    Op op = Op::Alloc;
    std::size_t size = 0;
    std::size_t align = 1;
    void* old_block = nullptr;  // Realloc only
    std::size_t old_size = 0;   // Realloc only
};

struct Reserve {
    // Tagged pointer: 0 = nothing held; else block address | size tag.
    std::atomic<std::uint64_t> slot{0};
    // Allocations that reached the cold path (once per retry, whatever came of it).
    std::atomic<std::uint32_t> failures{0};
    // Times a held block was let go in the cold path.
    std::atomic<std::uint32_t> releases{0};
    // Size tag of the block most recently let go; a stale read only changes which
    // cushion size is tried first.
    std::atomic<unsigned char> last_released_size{0};

    std::uint64_t held_bytes() const noexcept;

    // The cold path: a system allocation returned null. Lets the held block go,
    // asks again, and takes a block back when even that fails.
    [[gnu::cold, gnu::noinline]] void* retry(const Request& request) noexcept;
};

// The one process-wide reserve.
extern constinit Reserve PROCESS;

// Control of the reserve for code that doesn't know the allocator's type.
class Arm {
public:
    // Makes the full 32 MiB block held; true when it is held afterwards.
    virtual bool arm() noexcept = 0;
    // True when the full block (not a cushion) is held.
    virtual bool armed() const noexcept = 0;
    // Bytes of the held block, 0 when none.
    virtual std::uint64_t held() const noexcept = 0;
    // Takes a small cushion when nothing is held; true when it took one.
    virtual bool arm_cushion() noexcept = 0;

protected:
    constexpr Arm() = default;
    ~Arm() = default;
};

// Requests above this alignment always fail.
inline constexpr std::size_t MAX_ALIGN = std::size_t{1} << 31;

// The system call of the fast path, shared with the cold path's retry.
void* system_attempt(const Request& request) noexcept;

// A failed system allocation: counts it and hands it to the reserve.
[[gnu::cold, gnu::noinline]] void* failed(const Request& request) noexcept;

class ReserveAlloc final : public Arm {
public:
    constexpr explicit ReserveAlloc(Reserve& reserve) : reserve_(&reserve) {}

    // The fast paths: the system allocator and one test.
    [[gnu::always_inline]] inline void* alloc(std::size_t size, std::size_t align) noexcept {
        void* p;
        if (align <= 16 && align <= size) [[likely]] {
            p = std::malloc(size);
        } else {
            return alloc_aligned(Request{Request::Op::Alloc, size, align});
        }
        if (p == nullptr) [[unlikely]]
            return failed(Request{Request::Op::Alloc, size, align});
        return p;
    }

    [[gnu::always_inline]] inline void* alloc_zeroed(std::size_t size, std::size_t align) noexcept {
        void* p;
        if (align <= 16 && align <= size) [[likely]] {
            p = std::calloc(size, 1);
        } else {
            return alloc_aligned(Request{Request::Op::AllocZeroed, size, align});
        }
        if (p == nullptr) [[unlikely]]
            return failed(Request{Request::Op::AllocZeroed, size, align});
        return p;
    }

    // Resizes a block from this allocator. On failure the old block is untouched.
    void* realloc(void* block, std::size_t old_size, std::size_t align, std::size_t new_size) noexcept;

    [[gnu::always_inline]] static inline void dealloc(void* block) noexcept { std::free(block); }

    bool arm() noexcept override;
    bool armed() const noexcept override;
    std::uint64_t held() const noexcept override;
    bool arm_cushion() noexcept override;

    Reserve& reserve() const noexcept { return *reserve_; }

private:
    static void* alloc_aligned(const Request& request) noexcept;
    Reserve* reserve_;
};

// The process's allocator.
extern constinit ReserveAlloc GLOBAL;

// Desktop start-up: registers the process's Arm (once; later calls do nothing)
// and arms it, saying whether the reserve could be had.
void install(Arm& arm);

// The installed Arm, or null before install.
Arm* installed() noexcept;

// Whether this build replaces the global operator new/delete (it doesn't under
// the sanitizers, which bring their own).
bool replaces_global_new() noexcept;

}  // namespace pennon_memory::alloc_reserve

namespace pennon_memory::c_alloc {
// Allocator hooks for the C libraries we call, so that their allocations reach
// the reserve too. Signatures match zlib's alloc_func/free_func and libpng's
// png_malloc_ptr/png_free_ptr.
void* zlib_alloc(void* opaque, unsigned items, unsigned size) noexcept;
void zlib_free(void* opaque, void* block) noexcept;
}  // namespace pennon_memory::c_alloc

struct png_struct_def;
namespace pennon_memory::c_alloc {
void* png_alloc(png_struct_def* png, std::size_t size) noexcept;
void png_free(png_struct_def* png, void* block) noexcept;
}  // namespace pennon_memory::c_alloc
