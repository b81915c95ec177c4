// MovieClip: the prototype's table, its properties and timeline methods, and
// the goto routine the GotoFrame2 action shares.
#include "core/avm1/globals/movie_clip.hpp"

#include <fmt/format.h>

#include <atomic>
#include <cmath>

#include "base/log.hpp"
#include "core/avm1/actions.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/filters.hpp"
#include "core/avm1/globals/geometry.hpp"
#include "core/avm1/globals/global.hpp"
#include "core/avm1/globals/movie_clip_members.hpp"
#include "core/avm1/object_data.hpp"
#include "core/display/interactive_base.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/clip_unload.hpp"
#include "core/timeline/goto.hpp"
#include "core/timeline/labels.hpp"
#include "core/timeline/movie_clip.hpp"
#include "wstr/parse.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm1::globals::movie_clip {

namespace {

namespace dops = pennon_display;
using pennon_display::Kind;
// Exposes display clips to scripts: natives check that the receiver really is a clip, then read or
// change its display object or hand the work to the timeline and display code. The goto routine
// turns a number, a label or a "path:frame" text into a target clip and a frame; both goto methods
// use it, and other callers may pass a scene offset. Natives that move the playhead, unload or
// mask also need an update context and do nothing without one. A single member table at the end
// ties these natives, and those declared elsewhere, to the prototype.
constexpr std::string_view kMovieClipTarget = "pennon_core::avm1::globals::movie_clip";

// Counts every missing label, not just the logged ones, across all clips; atomic so that it can be
// read from another thread.
std::atomic<uint32_t> g_missing_label_lines{0};

// Lossy: text that is not valid UTF-16 is replaced rather than refused, which is enough for log
// lines.
std::string utf8_of(WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

// Only these four units count as space; others, such as a no-break space, stay in the text.
bool is_space_unit(uint16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

// Text made only of spaces gives an empty slice, so callers must check the length before reading
// the first unit.
WStr trim_start(WStr s) {
    uint32_t i = 0;
    while (i < s.len() && is_space_unit(s.at(i))) ++i;
    return s.slice_from(i);
}

// True for empty text as well; goto_frame calls it only after seeing a leading digit.
bool all_digits(WStr s) {
    for (uint32_t i = 0; i < s.len(); ++i)
        if (s.at(i) < u'0' || s.at(i) > u'9') return false;
    return true;
}

int32_t digits_to_i32(WStr s) {
    // Decimal digits read as a number, then ToInt32.
    double n = 0;
    // Summed as a double so that long input cannot overflow an integer: "4294967297" is held
    // exactly and then wraps to 1.
    for (uint32_t i = 0; i < s.len(); ++i) n = n * 10 + (s.at(i) - u'0');
    return f64_to_i32(n);
}

// Parses by the SWF 7 rules whatever the movie's version, matching the NaN test goto_frame makes
// first.
int32_t to_i32_of(Activation& a, WStr s) {
    const double n = string_to_f64(AvmString::make(a.gc(), s), 7);
    return f64_to_i32(n);
}

}  // namespace

void log_missing_frame_label(const DisplayObject& clip, WStr label) {
    // fetch_add returns the earlier count, so the first eight misses are logged and later ones are
    // only counted.
    if (g_missing_label_lines.fetch_add(1) >= 8) return;
    std::string url = clip.base().movie->url;
    // The query and fragment are cut off, so parameters passed to the movie stay out of the log.
    if (const auto cut = url.find_first_of("?#"); cut != std::string::npos) url.resize(cut);
    PENNON_INFO(kMovieClipTarget, "Frame label \"{}\" not found in {} ({}): the goto is ignored, as in Flash",
                utf8_of(label), utf8_of(dops::path(clip).as_wstr()), url);
}

uint32_t missing_frame_labels_met() { return g_missing_label_lines.load(); }

// Tries the argument as a whole number, then as digits, then as a label or a path with a frame.
// The script gets undefined whether or not the playhead moves; only errors from converting the
// argument or resolving the path come through.
Result<Value> goto_frame(Activation& a, const DisplayObject& clip, std::span<const Value> args, bool play,
                         uint16_t scene_offset) {
    const Value v = arg(args, 0);
    DisplayObject target = clip;
    int32_t frame = 0;
    bool found = false;
    // Only whole, finite numbers are taken directly. 2.5 goes on as the text "2.5" and is looked
    // up as a label.
    if (v.is_number() && std::isfinite(v.get_number()) && std::trunc(v.get_number()) == v.get_number()) {
        frame = f64_to_i32(v.get_number());
        found = true;
    }
    AvmString s;
    if (!found) {
        s = PENNON_TRY(v.coerce_to_string(a));
        const WStr rest = trim_start(s);
        // A leading digit rules out the path form. " 12" is frame 12, while "12abc" is looked up
        // as a label using the untrimmed text.
        if (rest.len() > 0 && rest.at(0) >= u'0' && rest.at(0) <= u'9') {
            if (all_digits(rest)) {
                frame = digits_to_i32(rest);
                found = true;
            } else if (auto f = pennon_timeline::frame_label_to_number(clip, s)) {
                frame = *f;
                found = true;
            }
        } else {
            // A path with a frame: "clip:frame" or "/clip:label".
            const WStr text = s;
            std::optional<uint32_t> colon;
            // Searched from the end, so the last colon separates the path from the frame: "a:b:3"
            // splits into "a:b" and "3".
            for (uint32_t i = text.len(); i-- > 0;)
                if (text.at(i) == u':') {
                    colon = i;
                    break;
                }
            if (colon) {
                auto d = PENNON_TRY(resolve_target_display_object(
                    a, clip, Value::string(AvmString::make(a.gc(), text.slice(0, *colon))), false));
                // A path that leads nowhere, or to something other than a movie clip, leaves found
                // false and ends as a missing label.
                if (d && d->kind() == Kind::MovieClip) {
                    target = *d;
                    const WStr part = text.slice_from(*colon + 1);
                    const WStr trimmed = trim_start(part);
                    const double n = string_to_f64(AvmString::make(a.gc(), trimmed), 7);
                    // A number wins over a label here, and a fraction is truncated: "clip:1.5"
                    // goes to frame 1. Otherwise the label is looked up in the clip the path
                    // named, not in the starting one.
                    if (!std::isnan(n)) {
                        frame = to_i32_of(a, trimmed);
                        found = true;
                    } else if (auto f = pennon_timeline::frame_label_to_number(target, part)) {
                        frame = *f;
                        found = true;
                    }
                }
            } else if (auto f = pennon_timeline::frame_label_to_number(clip, s)) {
                frame = *f;
                found = true;
            }
        }
    }
    if (!found) {
        log_missing_frame_label(clip, s);
        return Value();
    }
    // The sum is done unsigned because signed overflow is undefined. With scene offset 10 and
    // frame 5, biased is 14 and one_based is 15.
    const int32_t biased =
        static_cast<int32_t>(static_cast<uint32_t>(scene_offset) + static_cast<uint32_t>(frame) - 1u);
    // Adding 1 to INT32_MAX would overflow, so that value stays as it is.
    const int32_t one_based = biased == INT32_MAX ? INT32_MAX : biased + 1;
    // Frames count from 1: frame 0 with no offset gives 0 here and is ignored, as are negative
    // results.
    if (one_based <= 0) return Value();
    // Only the low 16 bits are kept, so frame 65537 lands on frame 1.
    if (auto* ctx = update_of(a))
        pennon_timeline::goto_frame(*ctx, target, static_cast<uint16_t>(one_based & 0xFFFF), play);
    return Value();
}

// The gate for the natives here: a null object, or one whose native data is not a movie clip,
// gives nullopt. A method borrowed by another kind of object then returns undefined instead of
// touching the wrong display type.
std::optional<DisplayObject> clip_of(Object this_obj) {
    if (!this_obj || this_obj.native().kind != NativeObject::Kind::MovieClip) return std::nullopt;
    return display_of(this_obj);
}

namespace {

// The four playback methods share this shape: they ignore their arguments and return undefined,
// whether or not there was a clip to act on.
Result<Value> mc_play(Activation& a, Object self, std::span<const Value>) {
    if (auto c = clip_of(self); c && update_of(a)) pennon_timeline::play(*update_of(a), *c);
    return Value();
}
Result<Value> mc_stop(Activation& a, Object self, std::span<const Value>) {
    if (auto c = clip_of(self); c && update_of(a)) pennon_timeline::stop(*update_of(a), *c);
    return Value();
}
Result<Value> mc_next_frame(Activation& a, Object self, std::span<const Value>) {
    if (auto c = clip_of(self); c && update_of(a)) pennon_timeline::next_frame(*update_of(a), *c);
    return Value();
}
Result<Value> mc_prev_frame(Activation& a, Object self, std::span<const Value>) {
    if (auto c = clip_of(self); c && update_of(a)) pennon_timeline::prev_frame(*update_of(a), *c);
    return Value();
}
// gotoAndPlay and gotoAndStop differ only in the play flag. The scene offset of 0 means a frame
// number counts from the start of the clip's own timeline.
Result<Value> mc_goto_and_play(Activation& a, Object self, std::span<const Value> args) {
    if (auto c = clip_of(self)) return goto_frame(a, *c, args, true, 0);
    return Value();
}
Result<Value> mc_goto_and_stop(Activation& a, Object self, std::span<const Value> args) {
    if (auto c = clip_of(self)) return goto_frame(a, *c, args, false, 0);
    return Value();
}
Result<Value> mc_get_swf_version(Activation&, Object self, std::span<const Value>) {
    if (auto c = clip_of(self)) {
        const uint8_t v = c->base().movie->version();
        // Version 0 is reported to scripts as -1.
        return Value::number(v == 0 ? -1 : v);
    }
    return Value();
}
Result<Value> mc_get_bytes_total(Activation&, Object self, std::span<const Value>) {
    const auto c = clip_of(self);
    if (!c) return Value();
    // The root reports the whole uncompressed movie; any other clip reports the length of its own
    // stretch of the SWF data, or 0 without clip data.
    if (c->base().has(dops::flag::IS_ROOT)) return Value::number(c->base().movie->header.uncompressed_len);
    const auto* data = pennon_timeline::clip_data(*c);
    if (!data) return Value::number(0);
    return Value::number(static_cast<double>(data->shared->swf.end - data->shared->swf.start));
}
Result<Value> mc_get_bytes_loaded(Activation& a, Object self, std::span<const Value> args) {
    const auto c = clip_of(self);
    if (!c) return Value();
    const auto* data = pennon_timeline::clip_data(*c);
    // Safe to read as a number because the clip was checked above; without a clip the total would
    // be undefined.
    const double total = PENNON_TRY(mc_get_bytes_total(a, self, args)).get_number();
    // The header length is signed, so a negative total is raised to 0.
    if (!data || data->shared->preload_done()) return Value::number(std::max(0.0, total));
    const uint64_t p = data->shared->preload_offset;
    const uint64_t stream = data->shared->swf.end - data->shared->swf.start;
    uint64_t loaded = p;
    if (c->base().has(dops::flag::IS_ROOT)) {
        const int64_t len = c->base().movie->header.uncompressed_len;
        // The preload offset counts within the tag stream, which is shorter than the file. Adding
        // the difference makes the root end at its total: with a length of 1000, a stream of 980
        // and an offset of 100, this gives 120, and an offset of 980 gives 1000.
        loaded = p + static_cast<uint64_t>(std::max<int64_t>(0, len)) - stream;
    }
    return Value::number(static_cast<uint32_t>(loaded));
}
Result<Value> mc_unload_movie(Activation& a, Object self, std::span<const Value>) {
    if (auto c = clip_of(self); c && update_of(a)) pennon_timeline::avm1_unload_movie(*update_of(a), *c);
    return Value();
}
// Returns undefined when there is no clip, argument or context, false when the mask cannot be
// resolved, and true once the mask is set or removed.
Result<Value> mc_set_mask(Activation& a, Object self, std::span<const Value> args) {
    const auto c = clip_of(self);
    auto* ctx = update_of(a);
    if (!c || args.empty() || !ctx) return Value();
    std::optional<DisplayObject> mask;
    // Null or undefined leaves mask empty, which removes the current mask below.
    if (!args[0].is_nullish()) {
        const auto start = target_or_root(a);
        if (start) mask = PENNON_TRY(resolve_target_display_object(a, *start, args[0], false));
        if (!mask) return Value::boolean(false);
    }
    // The clip depth is reset on both clips, and the link is stored from both ends: the masker on
    // this clip and the maskee on the mask. Changing one end alone would leave the two
    // disagreeing.
    c->base_mut().clip_depth = 0;
    dops::set_masker(*ctx, *c, mask);
    if (mask) {
        mask->base_mut().clip_depth = 0;
        dops::set_maskee(*ctx, *mask, c);
    }
    return Value::boolean(true);
}

// --- properties ---

Result<Value> get_tab_index(Activation&, Object self, std::span<const Value>) {
    const auto c = clip_of(self);
    if (!c) return Value();
    const auto& ib = *c->as<dops::InteractiveObjectBase>();
    // An unset index reads as undefined, not as a number.
    if (!ib.tab_index) return Value();
    return Value::number(*ib.tab_index);
}
Result<Value> set_tab_index(Activation& a, Object self, std::span<const Value> args) {
    const auto c = clip_of(self);
    if (!c) return Value();
    const Value v = arg(args, 0);
    std::optional<int32_t> index;
    // Only booleans and numbers are converted: true gives 1 and 3.7 gives 3. Text or an object is
    // not parsed, so "5" becomes INT32_MIN, while null and undefined leave the index unset.
    if (v.is_bool() || v.is_number()) index = f64_to_i32(PENNON_TRY(v.coerce_to_f64(a)));
    else if (!v.is_nullish()) index = INT32_MIN;
    // -1 means no index, so it reads back as undefined.
    if (index == -1) index.reset();
    const_cast<dops::InteractiveObjectBase&>(*c->as<dops::InteractiveObjectBase>()).tab_index = index;
    return Value();
}
Result<Value> get_lock_root(Activation&, Object self, std::span<const Value>) {
    if (auto c = clip_of(self)) return Value::boolean(c->base().has(dops::flag::LOCK_ROOT));
    return Value();
}
Result<Value> set_lock_root(Activation& a, Object self, std::span<const Value> args) {
    // The movie version is passed on because the truth of some values, strings above all, depends
    // on it.
    if (auto c = clip_of(self)) c->base_mut().set(dops::flag::LOCK_ROOT, arg(args, 0).as_bool(a.swf_version()));
    return Value();
}
Result<Value> get_opaque_background(Activation&, Object self, std::span<const Value>) {
    const auto c = clip_of(self);
    if (!c) return Value();
    const auto* rare = c->base().rare_or_null();
    // A clip without the rare data block has no background, the same as one whose colour is unset.
    if (!rare || !rare->opaque_background) return Value();
    const auto& col = *rare->opaque_background;
    // Packed as 0xRRGGBB without alpha: 0x12, 0x34 and 0x56 give 0x123456.
    return Value::number((col.r << 16) | (col.g << 8) | col.b);
}
Result<Value> set_opaque_background(Activation& a, Object self, std::span<const Value> args) {
    const auto c = clip_of(self);
    if (!c) return Value();
    const Value v = arg(args, 0);
    if (v.is_nullish()) {
        const auto* rare = c->base().rare_or_null();
        // Read before the clearing call, which would erase the answer. The cached bitmap is then
        // dropped only if there was a colour to remove.
        const bool had = rare && rare->opaque_background;
        dops::set_opaque_background(*c, std::nullopt);
        if (had) dops::invalidate_cached_bitmap(*c);
        return Value();
    }
    // Only the low 24 bits matter and alpha is always 255: 0xFF112233 is stored as 0x112233, and
    // -1 becomes white.
    const auto n = static_cast<uint32_t>(f64_to_i32(PENNON_TRY(v.coerce_to_f64(a))));
    dops::set_opaque_background(
        *c, swf::Color{static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n), 255});
    return Value();
}

// By the mode's SWF number (0 and 1 are both normal).
constexpr const char* kBlendNames[] = {"normal",  "normal", "layer",      "multiply", "screen",
                                       "lighten", "darken", "difference", "add",      "subtract",
                                       "invert",  "alpha",  "erase",      "overlay",  "hardlight"};

Result<Value> get_blend_mode(Activation& a, Object self, std::span<const Value>) {
    const auto c = clip_of(self);
    if (!c) return Value();
    const uint8_t m = c->base().blend_mode;
    // The stored number is one below the table index: 1 reads entry 2, "layer", and 13 reads the
    // last, "hardlight". Anything larger falls back to "normal" instead of reading past the table.
    return Value::string(AvmString::new_ascii_static(a.gc(), kBlendNames[m < 14 ? m + 1 : 0]));
}
Result<Value> set_blend_mode(Activation&, Object self, std::span<const Value> args) {
    const auto c = clip_of(self);
    if (!c) return Value();
    const Value v = arg(args, 0);
    const auto mode = v.as_blend_mode();
    // An unknown mode is logged and the current one kept; the script sees no error.
    if (!mode) {
        PENNON_ERROR(kMovieClipTarget, "Unknown blend mode {}", v.debug());
        return Value();
    }
    // The object keeps the renderer's numbering: the SWF number less one (Layer is 1).
    const auto swf_number = static_cast<uint8_t>(*mode);
    // 0 and 1 both become 0, 2 becomes 1, and 14 becomes 13, which get_blend_mode undoes by adding
    // one.
    const auto m = static_cast<uint8_t>(swf_number <= 1 ? 0 : swf_number - 1);
    // Setting the same mode again keeps the cached bitmap.
    if (c->base().blend_mode != m) {
        c->base_mut().blend_mode = m;
        dops::invalidate_cached_bitmap(*c);
    }
    return Value();
}

}  // namespace

namespace {

// Both hide a member from enumeration, but H also stops deletion. transform, useHandCursor,
// enabled and tabIndex use E, so scripts can delete them. In the table, each setter follows the
// getter of the same name and gives no attributes of its own.
constexpr uint16_t E = attr::DONT_ENUM, H = attr::DONT_ENUM | attr::DONT_DELETE;

// After the drawing methods (their own table, "MovieClip drawing").
constexpr Member kMembers[] = {
    getter("filters", bitmap_filter::filters_getter, H | attr::VERSION_8),
    setter("filters", bitmap_filter::filters_setter),
    getter("transform", transform::clip_getter, E | attr::VERSION_8),
    setter("transform", transform::clip_setter),
    constant_bool("useHandCursor", true, E),
    constant_bool("enabled", true, E),
    getter("tabIndex", get_tab_index, E | attr::VERSION_6),
    setter("tabIndex", set_tab_index),
    getter("_lockroot", get_lock_root, H),
    setter("_lockroot", set_lock_root),
    getter("cacheAsBitmap", get_cache_as_bitmap, H | attr::VERSION_8),
    setter("cacheAsBitmap", set_cache_as_bitmap),
    getter("opaqueBackground", get_opaque_background, H | attr::VERSION_8),
    setter("opaqueBackground", set_opaque_background),
    getter("scrollRect", get_scroll_rect, H | attr::VERSION_8),
    setter("scrollRect", set_scroll_rect),
    getter("blendMode", get_blend_mode, H | attr::VERSION_8),
    setter("blendMode", set_blend_mode),
    getter("scale9Grid", get_scale9_grid, H | attr::VERSION_8),
    setter("scale9Grid", set_scale9_grid),
    method_with_prototype("getURL", get_url, H),
    method_with_prototype("unloadMovie", mc_unload_movie, H),
    method_with_prototype("loadVariables", load_variables, H),
    method_with_prototype("loadMovie", load_movie, H),
    method("attachMovie", attach_movie, H),
    method("attachBitmap", attach_bitmap, H | attr::VERSION_8),
    method("swapDepths", swap_depths, H),
    method("localToGlobal", local_to_global, H),
    method("globalToLocal", global_to_local, H),
    method("hitTest", hit_test, H),
    method("getBounds", get_bounds, H),
    method("getBytesTotal", mc_get_bytes_total, H),
    method("getBytesLoaded", mc_get_bytes_loaded, H),
    method("getDepth", get_depth, H | attr::READ_ONLY | attr::VERSION_6),
    method("setMask", mc_set_mask, H | attr::VERSION_6),
    method("play", mc_play, H),
    method("stop", mc_stop, H),
    method("nextFrame", mc_next_frame, H),
    method("prevFrame", mc_prev_frame, H),
    method("gotoAndPlay", mc_goto_and_play, H),
    method("gotoAndStop", mc_goto_and_stop, H),
    method("duplicateMovieClip", duplicate_movie_clip, H),
    method("removeMovieClip", remove_movie_clip, H),
    method("startDrag", start_drag, H),
    method("stopDrag", stop_drag_method, H),
    method("getNextHighestDepth", get_next_highest_depth, H | attr::IGNORE_IN_6 | attr::VERSION_7),
    method("getInstanceAtDepth", get_instance_at_depth, H | attr::IGNORE_IN_6 | attr::VERSION_7),
    method("getSWFVersion", mc_get_swf_version, H),
    method("getRect", get_bounds, H | attr::VERSION_8),
    method("createEmptyMovieClip", create_empty_movie_clip, H | attr::VERSION_6),
    method("attachAudio", attach_audio, H | attr::VERSION_6),
    method("createTextField", create_text_field, H),
    method_with_prototype("getTextSnapshot", get_text_snapshot, H),
};

}  // namespace

// Supplies only prototype members; no call or construct function is named here.
constexpr ClassBinding binding{.name = "MovieClip", .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::movie_clip
