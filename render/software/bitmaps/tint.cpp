/*
 * Applies colour transforms to premultiplied pixels and manages the lifetime of the resulting
 * copies. A request first looks in the bitmap's single tint slot; on a miss the pixels go through
 * integer arithmetic when no colour is added, and otherwise through a vector kernel with a table
 * or float pass for what it leaves. The new copy is owned by one of two process-wide lists, the
 * kept one or the one for the current frame, while the slot refers to it only weakly. Dropping a
 * list entry therefore ends the copy as soon as no drawer holds it. The frame-end calls must keep
 * coming, or frame copies pile up and kept ones don't age.
 */
#include "render/software/bitmaps/tint.hpp"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

#include "base/log.hpp"
#include "base/switches.hpp"
#include "memory/refusal_window.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/bitmaps/tint_kernels.hpp"

namespace pennon_render_software {

namespace {

constexpr std::string_view kTintLog = "pennon_render_software::tints";

// The operand order of the vector min and max, so every level agrees.
inline float min_f(float a, float b) { return a < b ? a : b; }
// A comparison with NaN is false, so the second operand wins. Callers pass the bound second, which
// turns a NaN into 0 before any cast to a byte.
inline float max_f(float a, float b) { return a > b ? a : b; }

// A multiplier as the integer factor: raw value, negatives 0, kept where the
// 32-bit products can't overflow (far past any 16-bit multiplier).
inline std::uint32_t factor_of(float m) {
    // The fraction below 1/256 is cut off: 1.5 becomes 384. The negated test that follows also
    // sends NaN to 0.
    const float f = m * 256.0f;
    if (!(f > 0.0f)) return 0;
    // At this limit, times a byte of 255 plus the rounding 128, the product is 4,278,189,953,
    // still below 2^32.
    if (f >= 16'777'215.0f) return 16'777'215u;
    return static_cast<std::uint32_t>(f);
}

// The cast truncates, so callers add 0.5 beforehand to round to nearest.
inline std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(min_f(max_f(v, 0.0f), 255.0f)); }

// The multipliers and adds of one transform, with adds on a scale where 1 is full intensity.
// Colours are divided by alpha, tinted, then multiplied by the new alpha.
struct FloatTint {
    std::array<float, 4> m, d;

    // One pixel by the float formulas.
    void pixel(const std::uint8_t* s, std::uint8_t* o) const {
        const float alpha = static_cast<float>(s[3]) / 255.0f;
        // A fully transparent pixel has no colour to recover, so its colour counts as 0 and only
        // the adds remain. It can become visible: with 0.5 added to alpha and 1 to red, red and
        // alpha both come out as 128.
        const float inv = alpha > 0.0f ? 1.0f / alpha : 0.0f;
        const float an = min_f(max_f(alpha * m[3] + d[3], 0.0f), 1.0f);
        for (int c = 0; c < 3; ++c) {
            const float sv = min_f(static_cast<float>(s[c]) / 255.0f * inv, 1.0f);
            // Clamping to 1 before multiplying by the new alpha keeps each colour byte no larger
            // than the alpha byte. For example, 64 at alpha 128 is 0.5; adding 0.25 with alpha
            // unchanged gives 0.75, stored as 96.
            const float cv = min_f(max_f(sv * m[c] + d[c], 0.0f), 1.0f);
            o[c] = to_byte(cv * an * 255.0f + 0.5f);
        }
        o[3] = to_byte(an * 255.0f + 0.5f);
    }
};

}  // namespace

namespace tint_simd {

void integer_pixels(const std::uint8_t* src, std::uint8_t* dst, std::size_t n, const Four& mult) {
    const std::uint32_t fr = factor_of(mult[0]), fg = factor_of(mult[1]), fb = factor_of(mult[2]),
                        fa = factor_of(mult[3]);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* s = src + i * 4;
        std::uint8_t* o = dst + i * 4;
        const std::uint32_t a = s[3];
        // Nothing is added on this path, so transparent stays transparent, and the division by
        // alpha below never sees 0.
        if (a == 0) {
            o[0] = o[1] = o[2] = o[3] = 0;
            continue;
        }
        std::uint32_t an = (fa * a + 128) >> 8;
        if (an > 255) an = 255;
        const std::uint32_t f[3] = {fr, fg, fb};
        for (int c = 0; c < 3; ++c) {
            // Scales the colour, then rescales it from the old alpha to the new, rounding to
            // nearest. For colour 100 at alpha 200 with factors 384 and 128, the new alpha is 100,
            // the scaled colour 150, and (100 * 150 + 100) / 200 gives 75. The cap at the new
            // alpha keeps the pixel validly premultiplied.
            std::uint32_t v = (an * ((f[c] * s[c] + 128) >> 8) + a / 2) / a;
            o[c] = static_cast<std::uint8_t>(v < an ? v : an);
        }
        o[3] = static_cast<std::uint8_t>(an);
    }
}

void float_pixels(const std::uint8_t* src, std::uint8_t* dst, std::size_t n, const Four& mult, const Four& add) {
    const FloatTint t{mult, add};
    for (std::size_t i = 0; i < n; ++i) t.pixel(src + i * 4, dst + i * 4);
}

// Gives the same bytes as float_pixels, because every entry comes from the same formula. The
// 65,536 evaluations to fill the tables are a fixed cost, whatever the span's length.
void table_pixels(const std::uint8_t* src, std::uint8_t* dst, std::size_t n, const Four& mult, const Four& add) {
    const FloatTint t{mult, add};
    // Red, green and blue at alpha × 256 + value, then alpha.
    std::vector<std::uint8_t> table(3 * 65'536 + 256);
    std::uint8_t* red = table.data();
    std::uint8_t* green = red + 65'536;
    std::uint8_t* blue = green + 65'536;
    std::uint8_t* alpha = blue + 65'536;
    for (std::uint32_t a = 0; a < 256; ++a) {
        for (std::uint32_t c = 0; c < 256; ++c) {
            // Each output colour depends only on its own input and alpha, so one call with the
            // same value in all three channels fills three tables. Output alpha depends on alpha
            // alone, so its entry is merely rewritten with the same value.
            const std::uint8_t px[4] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c),
                                        static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(a)};
            std::uint8_t out[4];
            t.pixel(px, out);
            red[a * 256 + c] = out[0];
            green[a * 256 + c] = out[1];
            blue[a * 256 + c] = out[2];
            alpha[a] = out[3];
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* s = src + i * 4;
        std::uint8_t* o = dst + i * 4;
        const std::size_t row = std::size_t{s[3]} * 256;
        o[0] = red[row + s[0]];
        o[1] = green[row + s[1]];
        o[2] = blue[row + s[2]];
        o[3] = alpha[s[3]];
    }
}

// The kernels return how many pixels they finished from the start, and the scalar code carries on
// from there. The table threshold is tested against that remainder, so a short tail goes pixel by
// pixel even when tables are allowed.
void tint_at(blur_simd::Level level, bool tables, const std::uint8_t* src, std::uint8_t* dst, std::size_t n,
             const Four& mult, const Four& add) {
    if (add[0] == 0.0f && add[1] == 0.0f && add[2] == 0.0f && add[3] == 0.0f) {
        integer_pixels(src, dst, n, mult);
        return;
    }
    std::size_t done = 0;
    switch (level) {
        case blur_simd::Level::Avx2: done = avx2::tint_groups(src, dst, n, mult.data(), add.data()); break;
        case blur_simd::Level::Sse42: done = sse42::tint_groups(src, dst, n, mult.data(), add.data()); break;
        case blur_simd::Level::None: break;
    }
    const std::size_t rest = n - done;
    if (tables && rest >= TABLES_FROM) table_pixels(src + done * 4, dst + done * 4, rest, mult, add);
    else float_pixels(src + done * 4, dst + done * 4, rest, mult, add);
}

}  // namespace tint_simd

namespace raster {

bool tint_tables_off_for(const char* value) noexcept { return value != nullptr && std::string_view(value) == "0"; }

bool tint_tables_off() {
    // Read and logged once per process; later changes of the switch have no effect.
    static const bool OFF = [] {
        const bool off = tint_tables_off_for(pennon::read_switch("PENNON_TINT_TABLES"));
        PENNON_INFO(kTintLog, "Big bitmaps drawn with color added are tinted {} (PENNON_TINT_TABLES=0|1)",
                    off ? "pixel by pixel" : "through tables");
        return off;
    }();
    return OFF;
}

void Surface::tint_into(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst,
                        const std::array<float, 4>& mult, const std::array<float, 4>& add) {
    // The shorter span decides, and an incomplete last pixel is left alone: 10 bytes make 2
    // pixels.
    const std::size_t n = (src.size() < dst.size() ? src.size() : dst.size()) / 4;
    if (n == 0) return;
    const bool floats = !(add[0] == 0.0f && add[1] == 0.0f && add[2] == 0.0f && add[3] == 0.0f);
    // The tables only pay off for spans the vector kernel doesn't cover.
    const bool tables = floats && n >= tint_simd::TABLES_FROM && !tint_tables_off();
    tint_simd::tint_at(blur_simd::level(), tables, src.data(), dst.data(), n, mult, add);
}

}  // namespace raster

namespace tints {

namespace {

// Holds the owning references; each lock guards the list declared after it.
struct Lists {
    std::mutex kept_lock;
    std::vector<std::shared_ptr<Kept>> kept;
    std::mutex frame_lock;
    std::vector<SharedPixmap> frame;
};

// Never destroyed: raster and band threads may drop bitmaps during exit.
Lists& lists() {
    static Lists* l = new Lists;
    return *l;
}

// Stops at 0 instead of wrapping, as a wrapped total would look huge and shut new copies out of
// the cache.
void take_bytes(std::uint64_t bytes) noexcept {
    std::uint64_t cur = BYTES.load();
    while (!BYTES.compare_exchange_weak(cur, cur > bytes ? cur - bytes : 0)) {}
}

// Memory neither short nor joined, a big enough machine, no refusal window.
bool memory_allows_keeping() {
    return scratch::SHORT_HOLDS.load() == 0 && scratch::JOINS.load() == 0 &&
           scratch::SYSTEM_MEMORY.load() >= KEEP_FROM_RAM &&
           pennon_memory::refusal::stage() == pennon_memory::refusal::Stage::Off;
}

// Only kept copies need removing, since frame copies leave with their list. It takes the cache's
// lock, so call it after letting go of the bitmap's.
void forget_slot(const std::optional<TintSlot>& slot) {
    if (!slot) return;
    if (auto* kept = std::get_if<Tinted::Kept>(&slot->tinted.copy)) forget(kept->entry);
}

}  // namespace

// The bitmap's tint slot is held only to look and to install, never while the
// cache's lists are taken nor while the pixels are read: each bitmap lock is
// taken alone. A copy made while the pixels changed isn't installed (the
// version tells), so the slot never holds a copy of pixels that are gone.
SharedPixmap tinted_copy(SoftBitmap& bitmap, const std::array<float, 4>& mult, const std::array<float, 4>& add) {
    const TintKey key = tint_key(mult, add);
    std::optional<TintSlot> old;
    {
        auto lock = bitmap.lock_tinted();
        std::optional<TintSlot>& slot = bitmap.tinted_slot(lock);
        if (slot && slot->key == key) {
            if (auto* kept = std::get_if<Tinted::Kept>(&slot->tinted.copy)) {
                if (auto entry = kept->entry.lock()) {
                    // A hit renews the copy's age, so frame_done counts from this use.
                    entry->frame.store(FRAME.load());
                    return entry->pixmap;
                }
            } else if (auto* ff = std::get_if<Tinted::ForFrame>(&slot->tinted.copy)) {
                if (auto pm = ff->pixmap.lock()) return pm;
            }
        }
        // A different key or a dead copy empties the slot. A bitmap has just one, so alternating
        // between two transforms makes a new copy each time. The old value is moved out so that it
        // can be forgotten after the lock is released.
        old = std::exchange(slot, std::nullopt);
    }
    forget_slot(old);

    // The version must be read before the pixels. Read afterwards, it could be the number of a
    // newer state paired with older pixels, and the check before installing would accept a stale
    // copy.
    const std::uint64_t version = bitmap.version.load();
    SharedPixmap source = bitmap.pixmap();
    if (!source) return nullptr;
    auto copy = std::make_shared<strata_common::Pixmap>();
    copy->width = source->width;
    copy->height = source->height;
    copy->may_have_transparency = true;
    try {
        copy->buf.resize(source->buf.size());
    } catch (const std::bad_alloc&) {
        return nullptr;  // drawn without the copy
    }
    raster::Surface::tint_into({reinterpret_cast<const std::uint8_t*>(source->buf.data()), source->buf.size() * 4},
                               {reinterpret_cast<std::uint8_t*>(copy->buf.data()), copy->buf.size() * 4}, mult, add);
    source.reset();
    SharedPixmap made = std::move(copy);
    // A copy of 1024 by 1024 counts 4 MiB, so four of them fill the 16 MiB cap exactly and a fifth
    // goes to the frame list.
    const std::uint64_t size = std::uint64_t{made->width} * made->height * 4;

    Lists& l = lists();
    std::shared_ptr<Kept> entry;
    if (memory_allows_keeping()) {
        std::lock_guard g(l.kept_lock);
        // Checked and added under the lock so that racing copies can't pass the cap together.
        if (BYTES.load() + size <= CAP) {
            entry = std::make_shared<Kept>();
            entry->pixmap = made;
            entry->bytes = size;
            entry->frame.store(FRAME.load());
            BYTES.fetch_add(size);
            l.kept.push_back(entry);
        }
    }
    // Without this owner a copy that isn't kept would die when its first drawer let go, as the
    // slot's reference doesn't hold it alive.
    if (!entry) {
        std::lock_guard g(l.frame_lock);
        l.frame.push_back(made);
    }

    std::optional<TintSlot> replaced;
    bool installed = false;
    {
        auto lock = bitmap.lock_tinted();
        if (bitmap.version.load() == version) {
            Tinted tinted = entry ? Tinted{Tinted::Kept{entry}} : Tinted{Tinted::ForFrame{made}};
            // Another thread may have filled the slot since it was emptied; its copy is taken out
            // here and forgotten once the lock is gone.
            replaced = std::exchange(bitmap.tinted_slot(lock), TintSlot{key, std::move(tinted)});
            installed = true;
        }
    }
    forget_slot(replaced);
    if (!installed && entry) forget(entry);  // belongs to no bitmap: not kept
    // Returned even when not installed: the caller still draws the pixels as they were read.
    return made;
}

void forget(const std::weak_ptr<Kept>& entry) {
    const std::shared_ptr<Kept> alive = entry.lock();
    if (!alive) return;
    std::shared_ptr<Kept> dropped;
    {
        Lists& l = lists();
        std::lock_guard g(l.kept_lock);
        for (std::size_t i = 0; i < l.kept.size(); ++i) {
            // An entry that another call has already taken off the list isn't found, so its bytes
            // aren't subtracted twice.
            if (l.kept[i] != alive) continue;
            dropped = std::move(l.kept[i]);
            // The last entry fills the gap, so the list's order isn't stable; the scan ends right
            // after, so nothing is skipped.
            l.kept[i] = std::move(l.kept.back());
            l.kept.pop_back();
            take_bytes(dropped->bytes);
            break;
        }
    }
}

void drop_frame_tints() {
    // Declared before the guard and so destroyed after it: the pixel memory is freed with the lock
    // already released.
    std::vector<SharedPixmap> taken;
    Lists& l = lists();
    std::lock_guard g(l.frame_lock);
    taken.swap(l.frame);
}

void frame_done() {
    const std::uint32_t f = FRAME.fetch_add(1) + 1;
    std::vector<std::shared_ptr<Kept>> old;
    {
        Lists& l = lists();
        std::lock_guard g(l.kept_lock);
        std::size_t keep = 0;
        for (std::size_t i = 0; i < l.kept.size(); ++i) {
            // Unsigned subtraction stays right when the counter wraps: 2 minus 4,294,967,295 is 3.
            // A copy last used at count 0 survives the eighth frame end and goes at the ninth.
            if (f - l.kept[i]->frame.load() <= AGE_LIMIT) {
                if (keep != i) l.kept[keep] = std::move(l.kept[i]);
                ++keep;
            } else {
                take_bytes(l.kept[i]->bytes);
                old.push_back(std::move(l.kept[i]));
            }
        }
        // The entries cut off here have been moved from, so no pixels are freed under the lock;
        // that happens when the old list goes out of scope.
        l.kept.resize(keep);
    }
}

void release() {
    std::vector<std::shared_ptr<Kept>> taken;
    {
        Lists& l = lists();
        std::lock_guard g(l.kept_lock);
        taken.swap(l.kept);
    }
    std::uint64_t sum = 0;
    for (const auto& e : taken) sum += e->bytes;
    // Until this runs the total still includes the dropped copies, so a copy made meanwhile may
    // land on the frame list, but the cap isn't exceeded.
    take_bytes(sum);
}

std::size_t kept_count() {
    Lists& l = lists();
    std::lock_guard g(l.kept_lock);
    return l.kept.size();
}

// Counts copies, not bitmaps: one that was never installed in a slot is included until the list is
// dropped.
std::size_t frame_count() {
    Lists& l = lists();
    std::lock_guard g(l.frame_lock);
    return l.frame.size();
}

}  // namespace tints

}  // namespace pennon_render_software
