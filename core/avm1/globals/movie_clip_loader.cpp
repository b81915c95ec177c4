// MovieClipLoader: loads movies into clips and levels through the load
// manager with itself as the listener of the load's progress, and reports and
// unloads what it loaded.
#include <cmath>

#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/object.hpp"
#include "core/avm1/object_data.hpp"
#include "core/display/ops.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/loading/movie_load.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/clip_unload.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_core::avm1::globals::movie_clip_loader {

namespace {

namespace dops = pennon_display;

// A level number: saturated to 32 bits, NaN 0.
int32_t mcl_level_number(double n) {
    // NaN is tested first because it fails both comparisons below, and casting NaN or an
    // out-of-range double to an integer is undefined in C++. So 2.9 gives 2, -1.5 gives -1 and
    // 1e12 gives INT32_MAX.
    if (std::isnan(n)) return 0;
    if (n <= -2147483648.0) return INT32_MIN;
    if (n >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(n);
}

// How a target argument came out: a display object, nothing found, or an
// argument of a kind the method answers for itself.
struct McTarget {
    // NotFound is the default, so a string argument with no clip to start from keeps it. Only
    // Found comes with an object.
    enum class Way : uint8_t { Found, NotFound, NoDisplayObject, OtherKind } way = Way::NotFound;
    std::optional<DisplayObject> object;
};

// A number means a level, a string a target path, an object or clip value the display object
// behind it. With create_level a missing level is made, which only loadClip asks for; getProgress
// and unloadClip merely look.
Result<McTarget> mcl_target(Activation& a, Value v, bool create_level) {
    McTarget t;
    const auto found = [&](std::optional<DisplayObject> d) {
        t.object = d;
        t.way = d ? McTarget::Way::Found : McTarget::Way::NotFound;
    };
    if (v.is_number()) {
        const int32_t level = mcl_level_number(v.get_number());
        found(create_level ? get_or_create_level(a, level) : get_level(a, level));
    } else if (v.is_string()) {
        const auto start = target_or_root(a);
        if (start) found(PENNON_TRY(resolve_target_display_object(a, *start, v, true)));
    } else if (v.is_object()) {
        found(display_of(v.get_object()));
        // An object with nothing on display is told apart from a path that leads nowhere:
        // getProgress answers undefined for the first and an empty object for the second.
        if (!t.object) t.way = McTarget::Way::NoDisplayObject;
    } else if (v.is_movie_clip()) {
        // A clip value whose clip can't be found stays NotFound, unlike a plain object.
        found(display_of(PENNON_TRY(v.coerce_to_object_or_bare(a))));
    } else {
        t.way = McTarget::Way::OtherKind;
    }
    return t;
}

Result<Value> mcl_constructor(Activation& a, Object self, std::span<const Value>) {
    const Value me = Value::object(self);
    // The new loader is its own first listener, so handlers set directly on it are reached without
    // addListener.
    object::define_listeners(a, self, std::span<const Value>(&me, 1), attr::DONT_ENUM | attr::DONT_DELETE);
    return Value::object(self);
}

// The result tells only whether a load was started: undefined for too few arguments, false for a
// bad URL or target, true once the load is spawned. How the load ends is not known here.
Result<Value> mcl_load_clip(Activation& a, Object self, std::span<const Value> args) {
    if (args.size() < 2) return Value();
    // The URL is not coerced; a number or an object here gives false.
    if (!args[0].is_string()) return Value::boolean(false);
    const McTarget t = PENNON_TRY(mcl_target(a, args[1], true));
    if (t.way != McTarget::Way::Found) return Value::boolean(false);
    auto* ctx = update_of(a);
    if (!ctx) return Value::boolean(true);
    // The clip of the running code counts as the caller; without one the target takes its place.
    const auto caller = base_clip(a);
    std::string url = text_utf8(args[0].get_string().as_wstr());
    // checkPolicyFile: the content's origin is asked for its policy file
    // before the load; its pictures are the movie's to draw once that policy
    // lets the movie in.
    const Value check = PENNON_TRY(self.get(AvmString::new_ascii_static(a.gc(), "checkPolicyFile"), a));
    // This must come before the request is built, since the URL is moved into it there.
    if (check.as_bool(a.swf_version())) pennon_core::check_pixel_policy(*ctx, url);
    pennon_loading::Avm1LoaderData data{caller ? *caller : *t.object, self.ptr().erase()};
    ctx->navigator.spawn_future(pennon_loading::load_movie_into_clip(*ctx, *t.object, Request::get(std::move(url)),
                                                                     std::nullopt, std::move(data)));
    return Value::boolean(true);
}

// getBytesTotal and getBytesLoaded of a clip, as MovieClip reads them.
std::pair<double, double> mcl_clip_bytes(const DisplayObject& c) {
    // The total is the whole uncompressed movie for a root and the length of the clip's own tag
    // stream otherwise. A clip that is no root and has no clip data reports 0 of 0.
    const auto* data = pennon_timeline::clip_data(c);
    const bool root = c.base().has(dops::flag::IS_ROOT);
    double total = 0;
    if (root) total = static_cast<double>(c.base().movie->header.uncompressed_len);
    else if (data) total = static_cast<double>(data->shared->swf.end - data->shared->swf.start);
    double loaded = std::max(0.0, total);
    // While preloading goes on, a root also counts the bytes outside its tag stream. With a length
    // of 1000, a stream of 980 and an offset of 100, it reports 100 + 1000 - 980 = 120, and it
    // reaches 1000 just as the offset reaches 980. A clip that is no root reports the plain 100.
    if (data && !data->shared->preload_done()) {
        const uint64_t p = data->shared->preload_offset;
        const uint64_t stream = data->shared->swf.end - data->shared->swf.start;
        uint64_t sum = p;
        if (root)
            sum = p + static_cast<uint64_t>(std::max<int64_t>(0, c.base().movie->header.uncompressed_len)) - stream;
        loaded = static_cast<uint32_t>(sum);
    }
    return {loaded, std::max(0.0, total)};
}

Result<Value> mcl_get_progress(Activation& a, Object, std::span<const Value> args) {
    if (args.empty()) return Value();
    const McTarget t = PENNON_TRY(mcl_target(a, args[0], false));
    // NotFound is let through on purpose: the script then gets an object without the two
    // properties.
    if (t.way == McTarget::Way::NoDisplayObject || t.way == McTarget::Way::OtherKind) return Value();
    const Object out = Object::new_without_proto(a.gc());
    if (t.object) {
        double loaded = 0, total = 0;
        if (t.object->kind() == dops::Kind::MovieClip) {
            std::tie(loaded, total) = mcl_clip_bytes(*t.object);
        } else {
            // Anything but a movie clip counts as fully loaded, measured by the compressed length
            // of its movie.
            loaded = total = static_cast<double>(t.object->base().movie->compressed_len);
        }
        out.define_value(a.gc(), AvmString::new_ascii_static(a.gc(), "bytesLoaded"), Value::number(loaded), 0);
        out.define_value(a.gc(), AvmString::new_ascii_static(a.gc(), "bytesTotal"), Value::number(total), 0);
    }
    return Value::object(out);
}

Result<Value> mcl_unload_clip(Activation& a, Object, std::span<const Value> args) {
    if (args.empty()) return Value();
    const McTarget t = PENNON_TRY(mcl_target(a, args[0], false));
    if (t.way != McTarget::Way::Found) return Value::boolean(false);
    auto* ctx = update_of(a);
    if (!ctx) return Value::boolean(true);
    // Clips are unloaded by the timeline code, the other kinds by the display code.
    if (t.object->kind() == dops::Kind::MovieClip) pennon_timeline::avm1_unload_movie(*ctx, *t.object);
    else dops::avm1_unload(*ctx, *t.object);
    return Value::boolean(true);
}

}  // namespace

namespace {

constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;

constexpr Member kMembers[] = {
    method("loadClip", mcl_load_clip, kHidden),
    method("getProgress", mcl_get_progress, kHidden),
    method("unloadClip", mcl_unload_clip, kHidden),
};

}  // namespace

// Calling and constructing share one function, so a call without new also sets up the listener
// list on the object it is given.
constexpr ClassBinding binding{
    .name = "MovieClipLoader", .call = mcl_constructor, .construct = mcl_constructor, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::movie_clip_loader
