// flash.net.NetStream: the player's NetStream (core/streams) made with the
// object; the natives set its flags, ask for seeks, read its counters and
// keep its sound transform.
// Loading, decoding and playback belong to the stream's tick.
#include <cmath>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/coerce.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/media/sound_play.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/net/net_stream.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/player/update_context.hpp"
#include "core/streams/net_stream.hpp"

namespace pennon_avm2_flash {
namespace {

using NsData = avm2::PayloadObjectData<avm2::NetStreamPayload>;

// The gate for the natives below: they answer undefined when it gives none, which is the case for
// another kind of object and for a payload with no stream set. The kind is tested first because
// payload_of needs an object of that kind.
std::optional<pennon_streams::NetStream> stream_of(Value self) {
    if (!self.is_object() || self.as_object().kind != avm2::ObjectKind::NetStreamObject) return std::nullopt;
    const auto& s = avm2::payload_of<avm2::NetStreamPayload>(self.as_object()).stream;
    if (!s) return std::nullopt;
    return *s;
}

// Counts up to 2147483647 are an int and larger ones a Number, so 2147483648 is not wrapped to a
// negative int. A double holds counts exactly up to 2^53.
Value count_value(std::uint64_t n) {
    return n < 0x8000'0000u ? Value::integer(static_cast<std::int32_t>(n)) : Value::number(static_cast<double>(n));
}

// Makes the script object, then the player's stream, and links them both ways: the stream learns
// its object, and the payload keeps the stream for stream_of. Without the second link the natives
// would answer undefined.
avm2::Result<avm2::Object> net_stream_allocator(Context& cx, avm2::ClassObject cls) {
    auto o = avm2::netstream_allocator(cx, cls);
    // A failed allocation returns before a stream is made, so no stream is left without an object.
    if (!o) return o;
    pennon_core::UpdateContext& ctx = update_context(cx);
    const auto stream = pennon_streams::new_net_stream(ctx, std::nullopt);
    pennon_streams::set_as3_object(ctx, stream, o->ptr.erase());
    static_cast<NsData&>(o->ptr.write(cx.mc())).payload.stream = stream;
    return o;
}

Result<Value> ns_play(Context& cx, Value self, Args args) {
    const auto stream = stream_of(self);
    if (!stream) return Value::undefined();
    // Declared outside the block because the string_view handed to play points into it.
    std::optional<std::string> name;
    // A missing, null or undefined name reaches play as no name, not as text. Other values are
    // converted, and a failing conversion ends the call before playback is touched.
    if (!args.empty() && !args[0].is_null() && !args[0].is_undefined()) {
        auto s = PENNON_TRY(avm2::to_string_full(*cx.machine, args[0]));
        name = utf8(s);
    }
    // Read as an ordinary property of the object, so the lookup can fail, and its error is
    // returned as it is.
    auto check = avm2::get_property_value(*cx.machine, self, dotted_name(cx, "checkPolicyFile"));
    if (!check) return check;
    // The kind is tested before as_bool, so just a Boolean true asks for the check; a number 1
    // counts as false.
    pennon_streams::play(update_context(cx), *stream,
                         name ? std::optional<std::string_view>(*name) : std::optional<std::string_view>(),
                         check->kind() == avm2::Value::Kind::Bool && check->as_bool());
    return Value::undefined();
}

Result<Value> ns_pause(Context& cx, Value self, Args) {
    const auto stream = stream_of(self);
    if (!stream) return Value::undefined();
    pennon_core::UpdateContext& ctx = update_context(cx);
    auto& d = stream->write(ctx.mc);
    d.playing = false;
    d.ended = false;  // paused: a seek stays paused
    const pennon_streams::StatusPair pairs[] = {
        {"description", "Pausing"}, {"level", "status"}, {"code", "NetStream.Pause.Notify"}};
    // Sent after both flags are written, so the state already reads as paused when the event is
    // raised.
    pennon_streams::trigger_status_event(ctx, *stream, pairs);
    return Value::undefined();
}

Result<Value> ns_resume(Context& cx, Value self, Args) {
    const auto stream = stream_of(self);
    if (!stream) return Value::undefined();
    pennon_core::UpdateContext& ctx = update_context(cx);
    // The flag is set before the stream joins the playing list. Unlike pause, resume raises no
    // status event here.
    stream->write(ctx.mc).playing = true;
    pennon_streams::add_playing_stream(ctx, *stream);
    return Value::undefined();
}

Result<Value> ns_toggle_pause(Context& cx, Value self, Args) {
    const auto stream = stream_of(self);
    if (!stream) return Value::undefined();
    pennon_core::UpdateContext& ctx = update_context(cx);
    // The old state is read before the write. Turning playback on joins the playing list as resume
    // does; turning it off just clears the flag, without pause's status event.
    const bool playing = !(*stream)->playing;
    stream->write(ctx.mc).playing = playing;
    if (playing) pennon_streams::add_playing_stream(ctx, *stream);
    return Value::undefined();
}

// Whole milliseconds for the status text: negative and NaN give 0, the
// largest unsigned 64-bit value caps the rest.
std::uint64_t whole_ms(double ms) {
    // Written as a negation because a comparison with NaN is false: `ms <= 0` would let NaN
    // through to the cast, where the result is undefined.
    if (!(ms > 0)) return 0;
    // The literal rounds to 2^64 as a double. Values from there on would overflow the cast; a
    // smaller positive double fits.
    if (ms >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(ms);
}

Result<Value> ns_seek(Context& cx, Value self, Args args) {
    const auto stream = stream_of(self);
    if (!stream) return Value::undefined();
    pennon_core::UpdateContext& ctx = update_context(cx);
    // Seconds from script become milliseconds: seek(2.5) stores 2500 and reports "Start Seeking
    // 2500". The stored value keeps its sign and fraction, and whole_ms shapes the text alone:
    // seek(-1) stores -1000 and reports 0.
    const double ms = ParametersExt(args).get_f64(0) * 1000.0;
    (*stream)->source->pending_seek = ms;
    // The seek is just recorded above, so the stream joins the playing list even while paused. The
    // playing flag stays as it was.
    pennon_streams::add_playing_stream(ctx, *stream);
    const std::string description = "Start Seeking " + std::to_string(whole_ms(ms));
    const pennon_streams::StatusPair pairs[] = {
        {"description", description}, {"level", "status"}, {"code", "NetStream.SeekStart.Notify"}};
    pennon_streams::trigger_status_event(ctx, *stream, pairs);
    return Value::undefined();
}

Result<Value> ns_bytes_loaded(Context&, Value self, Args) {
    const auto stream = stream_of(self);
    if (!stream) return Value::undefined();
    return count_value(pennon_streams::bytes_loaded(*stream));
}

Result<Value> ns_bytes_total(Context&, Value self, Args) {
    const auto stream = stream_of(self);
    if (!stream) return Value::undefined();
    return count_value(pennon_streams::bytes_total(*stream));
}

Result<Value> ns_time(Context&, Value self, Args) {
    const auto stream = stream_of(self);
    if (!stream) return Value::undefined();
    // The source counts in milliseconds and script reads seconds: 1500 gives 1.5.
    return Value::number((*stream)->source->stream_time / 1000.0);
}

Result<Value> ns_get_client(Context&, Value self, Args) {
    if (!stream_of(self)) return Value::undefined();
    const auto& client = avm2::payload_of<avm2::NetStreamPayload>(self.as_object()).client;
    // Until a client is set, the NetStream is its own client.
    return client ? Value::object(*client) : self;
}

Result<Value> ns_set_client(Context& cx, Value self, Args args) {
    const auto stream = stream_of(self);
    if (!stream) return Value::undefined();
    const Value v = args.empty() ? Value::undefined() : args[0];
    // Null, undefined and primitives are refused with #2004 before a write, so the earlier client
    // stays.
    if (!v.is_object()) return avm2::fail(avm2::Error::make(avm2::ErrorClass::TypeError, 2004, {}));
    // The client is kept twice: in the payload for the getter, and in the stream itself on the
    // next line. Change both together, or script would read a different client from the one the
    // stream holds.
    static_cast<NsData&>(self.as_object().ptr.write(cx.mc())).payload.client = v.as_object();
    pennon_streams::set_as3_client(update_context(cx), *stream, v.as_object().ptr.erase());
    return Value::undefined();
}

// A new SoundTransform each read, as a display object's is.
Result<Value> ns_get_sound_transform(Context& cx, Value self, Args) {
    const auto stream = stream_of(self);
    if (!stream) return Value::undefined();
    const auto& t = (*stream)->sound_transform;
    // The order is volume, left to left, left to right, right to left, right to right. The setter
    // below fills its five values in the same order.
    return transform_of_percents(cx, {t.volume, t.left_to_left, t.left_to_right, t.right_to_left, t.right_to_right});
}

Result<Value> ns_set_sound_transform(Context& cx, Value self, Args args) {
    const auto stream = stream_of(self);
    if (!stream) return Value::undefined();
    auto transform = PENNON_TRY(ParametersExt(args).get_object(0, "soundTransform"));
    // Both conversions can fail, and they come before set_sound_transform, so a bad argument
    // leaves the old transform in place.
    const SoundPercents v = PENNON_TRY(percents_of_transform(cx, transform));
    pennon_streams::set_sound_transform(update_context(cx), *stream, {v[0], v[1], v[2], v[3], v[4]});
    return Value::undefined();
}

}  // namespace

// The stream a NetStream object plays; none for any other value.
std::optional<pennon_streams::NetStream> net_stream_of(Value v) { return stream_of(v); }

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_net_NetStream::allocator = &pennon_avm2_flash::net_stream_allocator;
const NativeMethod flash_net_NetStream::play = &ns_play;
const NativeMethod flash_net_NetStream::pause = &ns_pause;
const NativeMethod flash_net_NetStream::resume = &ns_resume;
const NativeMethod flash_net_NetStream::togglePause = &ns_toggle_pause;
const NativeMethod flash_net_NetStream::seek = &ns_seek;
const NativeMethod flash_net_NetStream::get_bytesLoaded = &ns_bytes_loaded;
const NativeMethod flash_net_NetStream::get_bytesTotal = &ns_bytes_total;
const NativeMethod flash_net_NetStream::get_time = &ns_time;
const NativeMethod flash_net_NetStream::get_client = &ns_get_client;
const NativeMethod flash_net_NetStream::set_client = &ns_set_client;
const NativeMethod flash_net_NetStream::get_soundTransform = &ns_get_sound_transform;
const NativeMethod flash_net_NetStream::set_soundTransform = &ns_set_sound_transform;
}  // namespace pennon_core::avm2::natives
