// Preload slices over a timeline's tag data; the per-tag work is tag_dispatch.
#include "core/timeline/preload.hpp"

#include <algorithm>

#include <cmath>
#include <utility>
#include <variant>

#include "base/log.hpp"
#include "base/try.hpp"
#include "core/library/library.hpp"
#include "core/timeline/exports_imports.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload_env.hpp"
#include "core/timeline/tag_dispatch.hpp"
#include "core/timeline/tag_dispatch_define.hpp"
#include "swf/tag_utils.hpp"

namespace pennon_timeline {
namespace {

// Walks a timeline's tags in resumable slices and turns the saved position into byte counts for
// progress. preload_timeline first resumes a nested sprite left unfinished, recursing with the
// same budget, then passes further tags to dispatch_preload_tag until a handler stops, the budget
// runs out or the tags end. The position, pending sprite id and import state live in
// MovieClipShared, so a caller repeats the call until it returns true. The byte functions read
// that same offset, which makes them valid between slices.
constexpr const char* kPreloadTarget = "pennon_timeline::preload";

std::uint32_t clamp_u32(double v) {
    // The negated test also catches NaN, whose conversion to an integer would be undefined.
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(v);
}

// numerator / denominator, with x / 0 as the largest count and 0 / 0 as 0.
double ratio_or_limit(double num, double den) {
    if (den == 0) return num > 0 ? 4294967295.0 : 0.0;
    return num / den;
}

std::int32_t total_bytes(const MovieClipShared& shared, bool is_root, const MovieLengths& m) {
    return static_cast<std::int32_t>(is_root ? m.declared : shared.swf.len());
}

}  // namespace

bool ExecutionBudget::charge(std::size_t n) {
    // With no count set, the clock is never read and the slice is unlimited.
    if (!ops_left) return false;
    // Spending exactly what is left counts as used up: with 100 left, a 99-byte tag leaves 1,
    // while a 100-byte tag leads to a clock read.
    bool had_more = *ops_left > n;
    *ops_left = had_more ? *ops_left - n : 0;
    if (had_more) return false;
    auto now = pennon_platform::now();
    auto elapsed = now > update_start ? now - update_start : pennon_platform::Duration::zero();
    // The count stays at 0 here, so a further charge in this update reads the clock again instead
    // of gaining a fresh allowance.
    if (elapsed >= time_limit) return true;
    ops_left = ops_per_check;
    return false;
}

bool preload_timeline(MovieClipShared& shared, ExecutionBudget& budget, unsigned nesting, const PreloadEnv* env) {
    if (shared.import_pending) return false;
    auto data = shared.swf.data();
    if (shared.preload_offset >= data.size()) return true;
    // Definitions go to the library of the movie: the one given, or the
    // preloaded clip's movie's.
    std::optional<DefineTarget> derived;
    DefineTarget* define = env ? env->define : nullptr;
    if (!define && env && env->ctx && env->clip) {
        auto movie = env->clip->base().movie;
        derived.emplace(
            DefineTarget{*env->ctx, movie, pennon_library::Library(*env->ctx).library_for_movie_mut(movie)});
        // The pointer refers into derived, which is declared outside this block so that the target
        // outlives the tag walk.
        define = &*derived;
    }
    swf::read::Reader r(data.subspan(shared.preload_offset), shared.swf.swf_version);

    bool sprite_unfinished = false;
    // The id is taken out first and put back only if the sprite is still unfinished. A vanished or
    // retyped symbol is therefore logged once and the parent carries on.
    if (auto id = std::exchange(shared.preload_pending_sprite, std::nullopt)) {
        const auto* c = define ? define->library->character_by_id(*id) : nullptr;
        if (!c) {
            PENNON_ERROR(kPreloadTarget, "Symbol {} disappeared during preloading", *id);
        } else if (const auto* clip = std::get_if<pennon_display::character::MovieClip>(c)) {
            if (!preload_timeline(*clip_data(clip->object)->shared, budget, nesting + 1, env)) {
                shared.preload_pending_sprite = id;
                sprite_unfinished = true;
            }
        } else {
            PENNON_ERROR(kPreloadTarget, "Symbol {} changed to unexpected type {}", *id,
                         pennon_library::character_kind_name(*c));
        }
    }

    // Stays true when the walk is skipped; the pending sprite then keeps the timeline open and the
    // offset is saved unchanged.
    std::expected<bool, swf::tag_utils::Error> walked = true;
    if (!sprite_unfinished) {
        PreloadStep step{shared, budget, nesting, env, define};
        walked = swf::tag_utils::decode_tags(
            r, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t len) -> swf::tag_utils::HandlerResult {
                auto flow = PENNON_TRY(dispatch_preload_tag(step, body, code));
                if (flow == TagFlow::Stop) return swf::tag_utils::ControlFlow::Exit;
                if (flow == TagFlow::Charge && budget.charge(len)) return swf::tag_utils::ControlFlow::Exit;
                return swf::tag_utils::ControlFlow::Continue;
            });
    }

    import_exports_of_importer(shared, define);

    // A sprite still pending keeps its parent open even when no tags follow,
    // or the sprite would never be resumed.
    bool complete =
        !shared.preload_pending_sprite && (!walked || shared.end_reached || !*walked || r.as_slice().empty());
    // Overrides even a finished walk, because an import may have begun in this slice.
    if (shared.import_pending) complete = false;
    if (complete) {
        // A timeline that ends with the counter still at 1 leaves it at 2, past its first frame.
        if (shared.preloading_frame == 1) shared.preloading_frame = 2;
        shared.preload_offset = kPreloadDone;
        return true;
    }
    // Measured from the start of the whole data, not of the subspan: a slice resumed at 100 that
    // reads 40 bytes saves 140.
    auto pos = r.as_slice().data() - data.data();
    shared.preload_offset = pos > 0 ? static_cast<std::uint64_t>(pos) : 0;
    return false;
}

// Bytes outside the tag data count as loaded from the start: with 1000 declared, 980 of data and
// an offset of 480, the result is 500. For a nested clip the total is the data length, so the
// offset itself is reported.
std::uint32_t loaded_bytes(const MovieClipShared& shared, bool is_root, const MovieLengths& m) {
    const std::int64_t total = std::max(total_bytes(shared, is_root, m), 0);
    if (shared.preload_done()) return static_cast<std::uint32_t>(total);
    // A header may announce less than the data holds (or nothing): what is
    // reported stays within 0 and the total.
    const std::int64_t loaded =
        total - static_cast<std::int64_t>(shared.swf.len()) + static_cast<std::int64_t>(shared.preload_offset);
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(loaded, 0, total));
}

std::uint32_t compressed_total_bytes(const MovieClipShared& shared, bool is_root, const MovieLengths& m) {
    if (is_root) return static_cast<std::uint32_t>(m.compressed);
    // A nested clip gets its proportional share of the file: 500 compressed bytes, a body of 1000
    // and a clip of 200 give 100.
    double v = std::floor(ratio_or_limit(static_cast<double>(m.compressed) * static_cast<double>(shared.swf.len()),
                                         static_cast<double>(m.body)));
    return clamp_u32(v);
}

std::uint32_t compressed_loaded_bytes(const MovieClipShared& shared, bool is_root, const MovieLengths& m) {
    double c = is_root ? static_cast<double>(static_cast<std::uint32_t>(m.compressed))
                       : static_cast<double>(compressed_total_bytes(shared, is_root, m));
    double t = is_root ? static_cast<double>(m.declared) : static_cast<double>(shared.swf.len());
    // Nothing announced: 0 of 0, not a division by it.
    if (t <= 0) return 0;
    double l = loaded_bytes(shared, is_root, m);
    // Scales the compressed total by the loaded fraction: 100 compressed with 50 of 200 loaded
    // gives 25. The cap keeps loaded from exceeding the total.
    return clamp_u32(std::min(std::trunc(c * l / t), c));
}

}  // namespace pennon_timeline
