/*
 * Gathers drawing time and pixel counts in process-wide atomic cells and turns them into a report.
 * A Scope picks its cell when it starts and adds its own time and pixels when it ends.
 * StageFrames::note drains the times into one row per frame, while the pixels stay in their cells
 * until take_report drains them along with the rows.
 */
#include "render/software/backend/stages.hpp"

#include <cstdlib>

#include "base/switches.hpp"
#include "platform/clock.hpp"

namespace pennon_render_software::stages {

std::array<std::atomic<std::uint64_t>, CELLS> CELL_NS{};
std::array<std::atomic<std::uint64_t>, CELLS> CELL_PIXELS{};
thread_local Context CTX = Context::Frame;
thread_local std::uint64_t COUNTED = 0;

namespace {
std::int64_t now_ns() { return pennon_platform::now().time_since_epoch().count(); }

bool is_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else return false;
        // n counts the continuation bytes, so the last one sits at i + n; a sequence cut off by
        // the end of the string fails here before it is read.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static constexpr std::uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        // The bytes C0 80 decode to 0, below the 0x80 that two bytes must reach, and are refused.
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}
}  // namespace

void Scope::start(Stage stage) {
    start_ns_ = now_ns();
    counted_ = COUNTED;
    // The cell is fixed here, so a later change of CTX doesn't move this stage's time.
    cell_ = static_cast<std::uint8_t>(cell_of(CTX, stage));
    active_ = true;
}

void Scope::finish(std::uint64_t pixels) {
    active_ = false;
    const std::int64_t now = now_ns();
    const std::uint64_t elapsed = now > start_ns_ ? static_cast<std::uint64_t>(now - start_ns_) : 0;
    // COUNTED grew by what the nested stages used. If this stage took 10 ns and an inner one 4,
    // its own time is 6; adding that brings the growth to 10, which is what an enclosing stage
    // must subtract.
    const std::uint64_t nested = COUNTED - counted_;
    const std::uint64_t own = elapsed > nested ? elapsed - nested : 0;
    COUNTED += own;
    CELL_NS[cell_].fetch_add(own, std::memory_order_relaxed);
    if (pixels != 0) CELL_PIXELS[cell_].fetch_add(pixels, std::memory_order_relaxed);
}

std::vector<StageProfile> profiles(const std::vector<Row>& rows) {
    std::vector<StageProfile> out;
    for (std::size_t i = 0; i < CELLS; ++i) {
        const std::uint64_t pixels = CELL_PIXELS[i].exchange(0, std::memory_order_relaxed);
        std::vector<float> ms;
        ms.reserve(rows.size());
        bool timed = false;
        for (const Row& row : rows) {
            const float v = static_cast<float>(static_cast<double>(row[i]) / 1'000'000.0);
            timed = timed || v > 0.0f;
            ms.push_back(v);
        }
        if (pixels == 0 && !timed) continue;
        // Undoes cell_of: cell 20 is context 1 (cache) and stage 6 (blur).
        out.push_back(
            {std::move(ms), std::string(CONTEXT_NAMES[i / STAGES]), std::string(STAGE_NAMES[i % STAGES]), pixels});
    }
    return out;
}

void StageFrames::note() {
    if (!ON.load(std::memory_order_relaxed)) return;
    // Dropping the oldest half at once spares shifting the rows on every frame.
    if (rows_.size() >= MOST_ROWS) rows_.erase(rows_.begin(), rows_.begin() + DROPPED_ROWS);
    Row row;
    // The exchange reads and zeroes in one step, so time added meanwhile by another thread falls
    // into this row or the next and isn't lost.
    for (std::size_t i = 0; i < CELLS; ++i) row[i] = CELL_NS[i].exchange(0, std::memory_order_relaxed);
    rows_.push_back(row);
}

PerfReport take_report(std::uint64_t framebuffer_bytes, std::uint64_t bitmap_bytes, StageFrames& frames,
                       std::vector<float>& raster_times) {
    ON.store(true, std::memory_order_relaxed);
    const std::vector<Row> rows = frames.take();
    PerfReport report;
    report.memory = {{"framebuffer", framebuffer_bytes}, {"bitmaps", bitmap_bytes}};
    report.memory_total = framebuffer_bytes + bitmap_bytes;
    report.raster_times = std::exchange(raster_times, {});
    report.stages = profiles(rows);
    return report;
}

std::string skips_from(const char* value) {
    if (!value || !is_utf8(value)) return {};
    return value;
}

const std::string& skips() {
    // Never destroyed: band threads may still ask while the process exits.
    static const std::string* value = [] {
        const char* v = pennon::read_switch("PENNON_SW_SKIP");
        return new std::string(skips_from(v));
    }();
    return *value;
}

}  // namespace pennon_render_software::stages
