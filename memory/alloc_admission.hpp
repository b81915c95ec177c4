#pragma once
// Memory admission: before a large allocation (a bitmap's pixels, a decode's
// buffers, a loaded SWF body, a cache texture, a frame buffer, scratch) the code
// asks admits_weighed whether it may go ahead. The answer weighs memory in use
// against the ceiling, with a higher hard line for data the movie can't do
// without, a shed of caches when that would make room, and a limited last resort
// while the refusal window is on. Refusals are logged with the whole reckoning.
#include <cstdint>
#include <string_view>

namespace pennon_memory::alloc_admission {

// What a weighed allocation is for.
enum class Kind : std::uint8_t {
    Needed = 0,       // data the movie can't go without
    Cache = 1,        // the renderers' empty cache textures
    Frame = 2,        // the renderers' frame textures
    Accelerator = 3,  // memory that only speeds drawing up
    Working = 4,      // working buffers of an operation
    Scratch = 5,      // the CPU renderer's scratch
};
std::string_view kind_name(Kind kind) noexcept;

// Per thread: don't apply the unseen-GPU guess to this thread's requests (the GPU
// backend's own asks).
inline thread_local bool NO_GUESS = false;

inline constexpr std::uint64_t NEVER = ~std::uint64_t{0};

// Bytes the last-resort treatment lets through in one 2 s gap, the request that
// opens the gap included.
inline constexpr std::uint64_t GAP_ALLOWANCE = (std::uint64_t{64} << 20) - 1;

// May an allocation of `bytes` for `what` go ahead? Without a ceiling, true for
// any request up to memory_ceiling::default_limit().
// A false answer is already logged; the caller doesn't allocate and takes its
// own fallback. A true answer for Needed, Cache and Accelerator counts the bytes
// as pending until memory readings have seen them.
bool admits_weighed(std::uint64_t bytes, Kind kind, std::string_view what);

// A loaded SWF body: under 1 MiB always; larger ones are weighed as Needed.
bool admits_swf_body(std::uint64_t bytes);

// Bytes admitted but not yet in a reading, plus band scratch in flight; 0 without
// a ceiling.
std::uint64_t pending_now();

// An allocation of 1 MiB or more made without asking: count it as pending.
void note_held(std::uint64_t bytes);

// Admitted bytes freed again before a reading could see them (a buffer that
// grew and was dropped within one call): taken off the pending count.
void note_freed(std::uint64_t bytes);

// An allocation failed or the emergency reserve was spent: counts it, has the
// refusal window look, runs the shed hook and answers the bytes it freed.
std::uint64_t note_alloc_failed();

// A failure was noted less than 2 s ago.
bool failed_lately();

// Sheds caches at most once per reading; answers the bytes freed.
std::uint64_t shed_once(Kind kind);

// Milliseconds since the memory system's start instant.
std::uint64_t now_ms();

// The figures the rest of the program sets (the ceiling publisher and the
// renderers' cache ledgers): the hard line's basis (ceiling + half of it) and
// what the refusable caches could give up, bytes. Any thread.
void set_hard_basis(std::uint64_t bytes) noexcept;
void set_sheddable(std::uint64_t bytes) noexcept;
// Admissions decided on a guessed unseen-GPU term, and the most bytes one went
// past the family's line. Any thread.
std::uint64_t guess_admits() noexcept;
std::uint64_t guess_most_past() noexcept;
// A new memory reading was published: counts it (0 before the first).
void note_publish() noexcept;
// The publications counted so far.
std::uint64_t publishes() noexcept;

// Band scratch in flight, bytes: raised while work holds admitted scratch, read
// by pending_now(). Lowering stops at 0. Any thread.
void add_in_flight(std::uint64_t bytes) noexcept;
void drop_in_flight(std::uint64_t bytes) noexcept;
std::uint64_t in_flight() noexcept;

}  // namespace pennon_memory::alloc_admission

namespace pennon_memory::alloc_admission::testing {
// Forgets every pending byte, shed, gap, rate limit and one-time line.
void reset();
// Puts the count of publications where a test needs it.
void set_publishes(std::uint64_t count) noexcept;
}  // namespace pennon_memory::alloc_admission::testing
