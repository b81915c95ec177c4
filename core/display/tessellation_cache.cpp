// Choosing, keeping and letting go of a shape's meshes per drawing scale.
#include "core/display/tessellation_cache.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "base/panic.hpp"

namespace pennon_display {

namespace {

// Both ends are included, and a NaN ratio is outside every range.
bool within(float ratio, float low, float high) { return ratio >= low && ratio <= high; }

std::uint16_t low16(std::uint32_t now) { return static_cast<std::uint16_t>(now & 0xFFFF); }

constexpr std::uint32_t kBrakeMs = 500;

}  // namespace

std::uint16_t MeshChoice::pack(float scale) {
    const auto bits = static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(scale));
    const std::int64_t v = ((bits + 0x400) >> 11) - 0x77000;
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, 0xFFFF));
}

float MeshChoice::unpack(std::uint16_t packed) {
    return std::bit_cast<float>((std::uint32_t{packed} << 11) + 0x3B800000u);
}

bool MeshChoice::hold(MeshMode mode, std::uint32_t now, float scale) {
    // Leaves the references alone, so a drawing into a target does not disturb the timing of the
    // object's normal drawings.
    if (mode == MeshMode::DrawTarget) return false;
    const std::uint16_t q = pack(scale);
    const std::uint16_t t = low16(now);
    if (!(flags & INITIALISED)) {
        steady_scale = wide_scale = turn_scale = q;
        steady_since = wide_since = t;
        flags |= INITIALISED;
    }
    // The comparison is with the reference and not with the last drawing, so a slow creep also
    // leaves the band in the end and restarts the clock.
    if (!within(scale / unpack(steady_scale), 0.9901f, 1.01f)) {
        steady_scale = q;
        steady_since = t;
        flags &= static_cast<std::uint8_t>(~STEADY);
    }
    const float turn = scale / unpack(turn_scale);
    if (!within(turn, 0.999f, 1.001f)) {
        const bool growing = turn > 1.0f;
        // The stored direction has to be compared before the next line overwrites it.
        if (growing != ((flags & GROWING) != 0)) flags |= REVERSED;
        flags = growing ? (flags | GROWING) : (flags & static_cast<std::uint8_t>(~GROWING));
        turn_scale = q;
    }
    // A wider band of about 5% lets a scale that wobbles settle too. Leaving it forgets the
    // reversal and restarts its clock.
    if (!within(scale / unpack(wide_scale), 0.952381f, 1.05f)) {
        wide_scale = q;
        wide_since = t;
        flags &= static_cast<std::uint8_t>(~(REVERSED | WIDE_STEADY));
    }
    // The cast keeps the difference right when the 16-bit clock wraps: from 65400 to 400 is 536
    // ms. The flag then stays set until the band is left, so later wraps do not unset it.
    if (static_cast<std::uint16_t>(t - steady_since) >= kBrakeMs) flags |= STEADY;
    if (static_cast<std::uint16_t>(t - wide_since) >= kBrakeMs) flags |= WIDE_STEADY;
    return settled();
}

// Nearness is the distance of the ratio from 1, not of the scales. For scale 1.0, a mesh at 0.8 is
// off by 0.25 and one at 1.25 by 0.2, so the latter wins; on a tie the earlier slot stays.
std::ptrdiff_t TessellationCache::best(float scale) const {
    std::ptrdiff_t found = -1;
    float nearest = 0.0f;
    for (std::size_t i = 0; i < count_; ++i) {
        const float r = std::fabs(scale / entries_[i].scale);
        if (!within(r, 0.5f, 2.0f)) continue;
        const float off = std::fabs(r - 1.0f);
        if (found < 0 || off < nearest) {
            found = static_cast<std::ptrdiff_t>(i);
            nearest = off;
        }
    }
    return found;
}

// Exact equality is enough because the scale sought was copied from an entry.
std::ptrdiff_t TessellationCache::index_of_scale(float scale) const {
    for (std::size_t i = 0; i < count_; ++i)
        if (entries_[i].scale == scale) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// With a stroke scale of 0.5, a mesh at 1.0 drawn at 1.5 gives 1 / 0.667 = 1.5, which is off. With
// a stroke scale of 2 both maxima are 2, the ratio is 1 and the mesh is fine.
bool TessellationCache::stroke_test(std::size_t at, float scale) const {
    const float s = stroke_scale_;
    const float e = entries_[at].scale;
    if (!std::isfinite(s) || !(std::fabs(e) > 1e-7f) || !(std::fabs(scale) > 1e-7f)) return false;
    const float v = std::max(s, 1.0f / e) / std::max(s, 1.0f / scale);
    return v < 0.86956525f || v > 1.15f;
}

bool TessellationCache::full_cache_allows(std::uint32_t now) const {
    if (count_ < kSlots) return true;
    // A full cache must give up a mesh, so it also requires an unbroken run of 500 ms and a least
    // recently used entry, kept in slot 0, idle as long.
    return !retessellation_blocked_ && retessellations_ <= 3 && now - run_start_ >= kBrakeMs &&
           now - entries_[0].last_used >= kBrakeMs;
}

MeshLookup TessellationCache::find_for_object(MeshChoice& choice, MeshMode mode, std::uint32_t now, std::uint32_t frame,
                                              float scale, bool may_retessellate) {
    if (mode != MeshMode::DrawTarget) {
        // Several drawings in one frame or in consecutive frames continue the run; a gap starts it
        // again.
        if (frame != last_frame_ && (frame != last_frame_ + 1 || last_frame_ == 0)) run_start_ = now;
        last_frame_ = frame;
    }
    bool quality = false;
    // An infinite stroke scale can never ask for better strokes, so the choice is then updated
    // only while the cache is empty.
    if (count_ == 0 || std::isfinite(stroke_scale_)) {
        const bool settled = choice.hold(mode, now, scale);
        quality = (settled || mode == MeshMode::ForceStrokes) && std::isfinite(stroke_scale_);
    }
    if (drop_if_remaking()) return {};

    auto use = [&](std::size_t at) {
        MeshLookup out{MeshAnswer::Use, touch_entry(at, now)};
        // touch_entry has just moved the chosen mesh to the last slot, which is why its scale is
        // read there.
        if (mode != MeshMode::DrawTarget) choice.held = entries_[count_ - 1].scale;
        return out;
    };

    const std::ptrdiff_t b = best(scale);
    if (mode == MeshMode::InsideCache && choice.held > 0.0f && count_ > 0 &&
        within(std::fabs(scale / choice.held), 0.5f, 2.0f)) {
        if (const std::ptrdiff_t h = index_of_scale(choice.held); h >= 0) {
            // The best entry stays fresh too, though the held one is drawn.
            if (b >= 0 && b != h) touch_entry(static_cast<std::size_t>(b), now);
            // Touching the best entry may have shifted the slots, so the held one is searched
            // again: with best 0 and held 2, the held mesh is now at 1.
            return use(static_cast<std::size_t>(index_of_scale(choice.held)));
        }
    }
    if (b < 0) return {};
    if (quality && may_retessellate && full_cache_allows(now) && stroke_test(static_cast<std::size_t>(b), scale)) {
        // Only replacements in a full cache count towards the limit; filling a free slot costs no
        // other mesh.
        if (count_ == kSlots) ++retessellations_;
        return {MeshAnswer::TessellateForQuality, nullptr};
    }
    return use(static_cast<std::size_t>(b));
}

void TessellationCache::insert(pennon_render::ShapeHandle handle, float scale, std::uint32_t now, float stroke_scale) {
    stroke_scale_ = stroke_scale;
    if (count_ == kSlots) {
        // Drops slot 0, the least recently used, and keeps the others in order.
        std::move(entries_.begin() + 1, entries_.end(), entries_.begin());
        --count_;
    }
    entries_[count_++] = Entry{std::move(handle), scale, now, true};
}

bool TessellationCache::strokes_off(std::uint32_t now, float scale) const {
    if (!std::isfinite(stroke_scale_)) return false;
    const std::ptrdiff_t b = best(scale);
    if (b < 0 || !full_cache_allows(now)) return false;
    return stroke_test(static_cast<std::size_t>(b), scale);
}

bool TessellationCache::drop_if_remaking() {
    bool remaking = false;
    // One stale mesh empties the whole cache, so the caller tessellates afresh.
    for (std::size_t i = 0; i < count_; ++i)
        if (entries_[i].handle && entries_[i].handle->needs_remaking()) remaking = true;
    if (!remaking) return false;
    for (auto& e : entries_) e = Entry{};
    count_ = 0;
    retessellations_ = 0;
    return true;
}

void TessellationCache::clear() {
    for (auto& e : entries_) e = Entry{};
    count_ = 0;
    retessellations_ = 0;
}

// Moves the entry to the end, which keeps the slots ordered from least to most recently used, as
// eviction and full_cache_allows rely on. An index past the occupied slots panics.
const pennon_render::ShapeHandle& TessellationCache::touch_entry(std::size_t index, std::uint32_t now) {
    if (index >= count_) pennon::panic("tessellation cache entry exists");
    if (index + 1 != count_) {
        Entry moved = std::move(entries_[index]);
        std::move(entries_.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                  entries_.begin() + static_cast<std::ptrdiff_t>(count_),
                  entries_.begin() + static_cast<std::ptrdiff_t>(index));
        entries_[count_ - 1] = std::move(moved);
    }
    Entry& last = entries_[count_ - 1];
    last.last_used = now;
    last.used = true;
    return last.handle;
}

std::size_t TessellationCache::release_unused() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        // A mesh used since the last pass survives with its mark cleared, so it goes at the next
        // pass unless drawn in between.
        if (!entries_[i].used) continue;
        Entry e = std::move(entries_[i]);
        e.used = false;
        entries_[kept++] = std::move(e);
    }
    const std::size_t dropped = count_ - kept;
    // Empties the vacated slots so that they hold on to no handles.
    for (std::size_t i = kept; i < count_; ++i) entries_[i] = Entry{};
    count_ = static_cast<std::uint8_t>(kept);
    if (dropped != 0) retessellations_ = 0;
    return dropped;
}

}  // namespace pennon_display
