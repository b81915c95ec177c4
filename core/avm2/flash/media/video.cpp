// flash.media.Video: a Video display object of its own for a script's `new`
// (or an instance of the library video its class is bound to), its declared
// size by the calling movie's limits, and the NetStream whose pictures it
// shows.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/class.hpp"
#include "core/avm2/flash/display/allocation.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/net/net_stream.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/display/video_object.hpp"
#include "core/library/library.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"
#include "core/streams/stream_pictures.hpp"
#include "core/timeline/library_access.hpp"

namespace pennon_avm2_flash {
namespace {

// A class on the way up to Video that SymbolClass bound to a library video
// makes an instance of it; otherwise a Video of its own.
avm2::Result<avm2::Object> video_allocator(Context& cx, avm2::ClassObject cls) {
    PlayerMachine& pm = player_machine(cx);
    if (pm.pending_display_object) return display_object_allocator(cx, cls);
    pennon_core::UpdateContext& ctx = pm.update_context();
    auto video =
        PENNON_TRY(avm2::load_class(cx, cx.machine->builtin_unit, avm2::builtin::class_index::flash_media_Video));
    if (const auto made = PENNON_TRY(bound_symbol_instance(ctx, cx, cls, video)))
        return initialize_for_allocator(ctx, cx, *made, cls);
    const DisplayObject d = pennon_display::make_net_stream_video(ctx.mc, ctx.root.root_movie, nullptr);
    return initialize_for_allocator(ctx, cx, d, cls);
}

std::optional<DisplayObject> video_of(Value self) {
    const auto d = receiver(self);
    if (!d || d->kind() != pennon_display::Kind::Video) return std::nullopt;
    return d;
}

avm2::Error out_of_bounds() { return avm2::Error::make(avm2::ErrorClass::RangeError, 2006, {}); }

// The largest size a movie of this version may give a Video.
bool video_size_allowed(std::uint8_t version, std::int64_t w, std::int64_t h) {
    if (version <= 9) return w <= 2880 && h <= 2880;
    if (version <= 12) return w <= 8191 && h <= 8191 && w * h <= 16'777'215;
    return w <= 107'374'182 && h <= 107'374'182 && w * h <= 536'870'911;
}

Result<Value> video_init(Context& cx, Value self, Args args) {
    const auto d = video_of(self);
    if (!d) return Value::undefined();
    const ParametersExt p(args);
    std::int64_t w = p.get_i32(0), h = p.get_i32(1);
    if (w < 0 || h < 0) return avm2::fail(out_of_bounds());
    if (w == 0 || h == 0) {
        w = 320;
        h = 240;
    } else if (!video_size_allowed(calling_swf_version(cx), w, h)) {
        return avm2::fail(out_of_bounds());
    }
    auto& r = const_cast<pennon_display::VideoRecord&>(*d->as<pennon_display::VideoRecord>());
    r.width_px = static_cast<std::uint32_t>(w);
    r.height_px = static_cast<std::uint32_t>(h);
    return Value::undefined();
}

Result<Value> video_attach_net_stream(Context& cx, Value self, Args args) {
    const auto d = video_of(self);
    if (!d) return Value::undefined();
    const auto stream = net_stream_of(args.empty() ? Value::null() : args[0]);
    if (!stream) {
        // The running stream stays attached.
        update_context(cx).stubs.encounter(
            pennon_core::Stub::avm2_method("flash.media.Video", "attachNetStream", "with null argument"));
        return Value::undefined();
    }
    pennon_display::attach_net_stream(*d, (*stream)->pictures);
    return Value::undefined();
}

// The size of the pictures decoded so far (players size their Video by it
// once the first one is shown); 0 before the first.
template <bool Width>
Result<Value> video_decoded_extent(Context&, Value self, Args) {
    const auto d = video_of(self);
    if (!d) return Value::integer(0);
    const auto size = pennon_display::video_decoded_size(*d);
    if (!size) return Value::integer(0);
    return Value::integer(static_cast<std::int32_t>(Width ? size->first : size->second));
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_media_Video::allocator = &pennon_avm2_flash::video_allocator;
const NativeMethod flash_media_Video::init = &video_init;
const NativeMethod flash_media_Video::attachNetStream = &video_attach_net_stream;
const NativeMethod flash_media_Video::get_videoWidth = &video_decoded_extent<true>;
const NativeMethod flash_media_Video::get_videoHeight = &video_decoded_extent<false>;
}  // namespace pennon_core::avm2::natives
