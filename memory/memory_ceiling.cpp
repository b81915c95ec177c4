/*
 * Keeps the figures that memory decisions rest on: single numbers and flags in atomics, larger
 * records behind a mutex each. Records are copied whole, while separate atomics may stem from
 * different moments. It also reckons an estimate of GPU memory from a system reading and our own
 * count, and a fixed ceiling from the machine's RAM. For the ceiling, ram_figure picks the RAM
 * size, fixed_ceiling turns it into bytes, and default_limit keeps the result, which
 * ceiling_or_default answers while no limit is set.
 */
#include "memory/memory_ceiling.hpp"
#include "base/switches.hpp"
#include "memory/state_internal.hpp"

#include "memory/fixed_ceiling.hpp"

#include "memory/memory_log.hpp"
#include "memory/memory_time.hpp"
#include "memory/saturating.hpp"
#include "platform/memory.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>

namespace pennon_memory::memory_ceiling {

namespace {
constexpr const char* kMemoryCeilingLog = "pennon_render::memory_ceiling";

std::mutex NEEDED_UNSEEN_LOCK;
NeededUnseen NEEDED_UNSEEN_VALUE;

std::mutex GPU_READS_LOCK;
GpuReading GPU_READS;

std::mutex RECENT_LOCK;
std::array<GpuOurs, 3> RECENT;
}  // namespace

NeededUnseen needed_unseen() {
    std::lock_guard lock(NEEDED_UNSEEN_LOCK);
    return NEEDED_UNSEEN_VALUE;
}

void set_needed_unseen(NeededUnseen value) {
    std::lock_guard lock(NEEDED_UNSEEN_LOCK);
    NEEDED_UNSEEN_VALUE = value;
}

GpuReading gpu_reading() {
    std::lock_guard lock(GPU_READS_LOCK);
    return GPU_READS;
}

void set_gpu_reading(const GpuReading& reading) {
    std::lock_guard lock(GPU_READS_LOCK);
    GPU_READS = reading;
}

// The first check that fails gives the reason; a reading that passes them all is projected forward
// by what our own count has grown since. With a figure of 200 MiB taken at 100 MiB of ours, 150
// MiB now and a factor of 150 (percent), the estimate is 200 + 50 * 1.5 = 275 MiB.
GpuMeasure measure_gpu(const GpuReading& reading, pennon_platform::Instant now, std::uint64_t ours,
                       std::uint64_t factor, bool apart, std::uint64_t device_ram) {
    using namespace saturating;
    if (!apart) return Unusable{"the GPU's memory is in the system's figure"};
    if (!reading.taken_at) return Unusable{"no reading"};
    if (reading.not_growing) return Unusable{"the system's figure doesn't grow with our GPU memory"};
    if (reading.figure == 0) return Unusable{"the system said 0"};
    // A stamp later than now counts as fresh, and an age of exactly 60 s still passes.
    if (now > *reading.taken_at && now - *reading.taken_at > std::chrono::seconds(60))
        return Unusable{"the reading is old"};
    // Below 32 MiB of ours the two figures aren't compared, so a small count can't discard the
    // reading.
    if (reading.ours_at >= 32 * MIB && reading.figure < reading.ours_at)
        return Unusable{"the system said less than our own count"};
    if (device_ram != 0 && reading.figure > device_ram) return Unusable{"the system said more than the device's RAM"};
    std::uint64_t e = add(reading.figure, mul(sub(ours, reading.ours_at), factor) / 100);
    // The estimate never falls under 130 % of our own count: 195 MiB for 150 MiB of ours.
    e = std::max(e, mul(ours, 130) / 100);
    if (reading.ours_at < 32 * MIB) e = std::max(e, mul(ours, factor) / 100);
    std::optional<std::uint64_t> measured;
    // A percentage, never under 130: a figure of 200 MiB over a total of 160 MiB gives 125, raised
    // to 130. A total under 128 MiB yields no ratio.
    if (reading.total_valid && reading.total >= 128 * MIB)
        measured = std::max<std::uint64_t>(130, mul(reading.figure, 100) / reading.total);
    return Estimate{e, measured};
}

void set_gpu_ours(std::uint64_t bytes) {
    std::lock_guard lock(RECENT_LOCK);
    // The oldest slot is overwritten first, so each entry moves down before its place is reused;
    // index 0 is the latest.
    RECENT[2] = RECENT[1];
    RECENT[1] = RECENT[0];
    RECENT[0] = GpuOurs{memory_time::now(), bytes};
}

std::array<GpuOurs, 3> gpu_ours_recent() {
    std::lock_guard lock(RECENT_LOCK);
    return RECENT;
}

std::uint64_t default_limit() {
    std::uint64_t v = DEFAULT_LIMIT.load(std::memory_order_relaxed);
    // 0 means not worked out yet; fixed_ceiling never answers less than 768 MiB, so a real result
    // can't be mistaken for it. Threads racing here may each do the sum.
    if (v != 0) return v;
    // The test figure read here without the one-time line, which belongs to
    // the host's sizing.
    const char* test = pennon::read_switch("PENNON_TEST_RAM_MB");
    const auto figure = device_ram::ram_figure(pennon_platform::physical_memory(),
                                               test ? device_ram::parse_test_ram_mb(test) : std::nullopt);
    v = device_ram::fixed_ceiling(figure.r).bytes;
    DEFAULT_LIMIT.store(v, std::memory_order_relaxed);
    return v;
}

std::uint64_t limit() noexcept { return LIMIT.load(std::memory_order_relaxed); }

std::uint64_t ceiling_or_default() {
    const std::uint64_t set = limit();
    return set != 0 ? set : default_limit();
}
std::uint64_t used() noexcept { return USED.load(); }
std::uint8_t level() noexcept { return LEVEL.load(std::memory_order_relaxed); }
std::uint64_t unseen() noexcept { return UNSEEN.load(); }
bool gpu_in_used() noexcept { return GPU_IN_USED.load(); }
void set_limit(std::uint64_t bytes) noexcept { LIMIT.store(bytes); }
void set_used(std::uint64_t bytes) noexcept { USED.store(bytes); }
void set_unseen(std::uint64_t bytes) noexcept { UNSEEN.store(bytes); }
std::uint64_t drawing_work() noexcept { return DRAWING_WORK.load(); }
void set_drawing_work(std::uint64_t bytes) noexcept { DRAWING_WORK.store(bytes); }
bool drawing_measured() noexcept { return DRAWING_MEASURED.load(std::memory_order_relaxed); }
void set_drawing_measured(bool measured) noexcept { DRAWING_MEASURED.store(measured); }
// Read and cleared in one step, so two callers can't both get the same figure.
std::uint64_t take_drawing_began() noexcept { return DRAWING_BEGAN.exchange(0); }
void set_drawing_began(std::uint64_t bytes) noexcept { DRAWING_BEGAN.store(bytes); }
void set_gpu_in_used(bool in_used) noexcept { GPU_IN_USED.store(in_used); }
void set_moving_wall(bool moving) noexcept { MOVING_WALL.store(moving); }
void set_level(std::uint8_t level) noexcept { LEVEL.store(level); }
bool rising() noexcept { return RISING.load(std::memory_order_relaxed); }
bool physically_short() noexcept { return PHYSICALLY_SHORT.load(std::memory_order_relaxed); }
void set_rising(bool rising) noexcept { RISING.store(rising); }
void set_physically_short(bool short_now) noexcept { PHYSICALLY_SHORT.store(short_now); }
std::optional<std::uint64_t> file() noexcept {
    const std::uint64_t v = FILE.load(std::memory_order_relaxed);
    // All ones stands for no figure, which leaves 0 usable as a real one.
    if (v == ~std::uint64_t{0}) return std::nullopt;
    return v;
}
void set_file(std::optional<std::uint64_t> bytes) noexcept {
    // A real figure of all ones is lowered by one, or file() would read it as none.
    FILE.store(bytes ? std::min(*bytes, ~std::uint64_t{0} - 1) : ~std::uint64_t{0});
}

}  // namespace pennon_memory::memory_ceiling

namespace pennon_memory::memory_ceiling::device_ram {

namespace {
constexpr const char* kMemoryCeilingLog = "pennon_render::memory_ceiling";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The whole number of MB, saturating at the largest value.
std::optional<std::uint64_t> parse_mb(std::string_view value) {
    while (!value.empty() && is_space(value.front())) value.remove_prefix(1);
    while (!value.empty() && is_space(value.back())) value.remove_suffix(1);
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    std::uint64_t mb = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        mb = saturating::add(saturating::mul(mb, 10), static_cast<std::uint64_t>(c - '0'));
    }
    return mb;
}
}  // namespace

RamFigure ram_figure(std::optional<std::uint64_t> ram, std::optional<std::uint64_t> test_ram) {
    constexpr std::uint64_t GIB = std::uint64_t{1} << 30;
    std::uint64_t figure = ram.value_or(0);
    // The test figure can only lower the size: without a system figure, a test figure of 8 GiB
    // still gives 3 GiB.
    if (test_ram) figure = std::min(figure == 0 ? 3 * GIB : figure, *test_ram);
    RamFigure out;
    out.known = figure != 0;
    out.r0 = out.known ? figure : 4 * GIB;
    // A test figure of 256 MiB leaves r0 at 256 MiB but makes r 3 GiB.
    out.r = out.r0 >= 512 * MIB ? out.r0 : 3 * GIB;
    return out;
}

FixedCeiling fixed_ceiling(std::uint64_t r) {
    // Compared before subtracting, since the unsigned difference would wrap on a small machine.
    const std::uint64_t half_less = r / 2 > 600 * MIB ? r / 2 - 600 * MIB : 0;
    const std::uint64_t floor = std::max(half_less, 768 * MIB);
    // Dividing first keeps a saturated RAM figure from overflowing. 2 GiB gives the 768 MiB
    // minimum and 4 GiB gives 1448 MiB; at 8 GiB, 3496 MiB passes 39 % of the RAM, so the ceiling
    // is capped at about 3194 MiB.
    const std::uint64_t cap = std::max(((r / 4) / 25) * 39, 2472 * MIB);
    if (half_less <= cap) return {floor, false};
    return {cap, true};
}

std::optional<std::uint64_t> parse_test_ram_mb(std::string_view value) {
    auto mb = parse_mb(value);
    if (!mb) return std::nullopt;
    // A huge count must not wrap into a tiny device: saturate.
    return saturating::mul(*mb, std::uint64_t{1} << 20);
}

std::optional<std::uint64_t> test_override() {
    // The static's initialiser runs once even with several threads calling, so the warning is
    // written at most once and later changes to the switch go unnoticed.
    static const std::optional<std::uint64_t> TEST = [] {
        const char* raw = pennon::read_switch("PENNON_TEST_RAM_MB");
        if (raw == nullptr) return std::optional<std::uint64_t>{};
        auto mb = parse_mb(raw);
        if (!mb) return std::optional<std::uint64_t>{};
        memory_log::say(memory_log::Level::Warn, kMemoryCeilingLog,
                        "PENNON_TEST_RAM_MB={}: TEST SIZING, the memory rules take this device as one with at most "
                        "{} MB of RAM (KX-152)",
                        *mb, *mb);
        return parse_test_ram_mb(raw);
    }();
    return TEST;
}

}  // namespace pennon_memory::memory_ceiling::device_ram

namespace pennon_memory::memory_transient {

std::uint64_t started() noexcept { return STARTED.load(); }
std::uint64_t ended() noexcept { return ENDED.load(); }
void start_stretch() noexcept { STARTED.fetch_add(1); }
std::uint64_t transient() noexcept { return TRANSIENT.load(std::memory_order_relaxed); }

void testing::set_stretches(std::uint64_t started, std::uint64_t ended) noexcept {
    STARTED.store(started);
    ENDED.store(ended);
}

}  // namespace pennon_memory::memory_transient
