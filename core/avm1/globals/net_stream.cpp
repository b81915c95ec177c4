// NetStream: progressive FLV playback through the player's stream state;
// this class starts, pauses, seeks and closes it and reads its figures.
#include <cmath>

#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/net_classes.hpp"
#include "core/avm1/globals/payload_native.hpp"
#include "core/avm1/globals/text_argument.hpp"
#include "core/avm1/object_data.hpp"
#include "core/player/update_context.hpp"
#include "core/streams/net_stream.hpp"

namespace pennon_core::avm1::globals::net_stream {

namespace {

using pennon_streams::NetStream;

// The members kept only so that movies using them run on.
template <Text Name, bool GivesTrue = false>
Result<Value> ns_stub(Activation& a, Object, std::span<const Value>) {
    // Records the use under the member's own name, then answers undefined, or true where the
    // template asks for it. The stream is not touched, so these members need no payload.
    stub_method(a, "NetStream", Name.s);
    return GivesTrue ? Value::boolean(true) : Value();
}

// What pause's argument asks for: 1 pause, 0 resume, -1 toggle.
int ns_pause_action(Activation& a, const std::span<const Value> args) {
    // An explicit undefined is treated as no argument, so pause(undefined) toggles while
    // pause(null) resumes.
    if (args.empty() || args[0].is_undefined()) return -1;
    const Value v = args[0];
    if (v.is_null()) return 0;
    if (v.is_bool()) return v.get_bool() ? 1 : 0;
    // NaN counts as zero here, so a number that came from a failed conversion resumes instead of
    // pausing.
    auto number = [](double n) { return n == 0 || std::isnan(n) ? 0 : 1; };
    if (v.is_number()) return number(v.get_number());
    if (v.is_string()) {
        // From version 7 a string counts by its length, before that by its numeric value. The
        // string "0" therefore pauses in version 7 and resumes in version 6.
        if (a.swf_version() >= 7) return v.get_string().len() > 0 ? 1 : 0;
        return number(string_to_f64(v.get_string(), a.swf_version()));
    }
    // Whatever is left, such as an object, asks for a pause without being converted, so no script
    // runs here.
    return 1;
}

// The explicit pause, which also tells the script. The toggle in ns_pause_method does not come
// through here when it stops a stream.
void ns_pause(UpdateContext& ctx, NetStream s) {
    auto& d = s.write(ctx.mc);
    d.playing = false;
    d.ended = false;  // paused: a seek stays paused
    const pennon_streams::StatusPair pairs[] = {
        {"description", "Pausing"}, {"level", "status"}, {"code", "NetStream.Pause.Notify"}};
    // Sent after the state is written, so a status handler that looks at the stream or resumes it
    // works on the paused state and is not overwritten afterwards.
    pennon_streams::trigger_status_event(ctx, s, pairs);
}

// Needs both steps: the flag marks the stream as playing, and the registration puts it among the
// streams the player works on.
void ns_resume(UpdateContext& ctx, NetStream s) {
    s.write(ctx.mc).playing = true;
    pennon_streams::add_playing_stream(ctx, s);
}

using Stream = pennon_gc::Gc<pennon_streams::NetStreamData>;

// Adapts functions that take the stream payload to the native signature, as the members that act
// on a stream need.
template <PayloadNative<pennon_streams::NetStreamData> F>
constexpr NativeFunction on_stream = on_payload<pennon_streams::NetStreamData, NativeObject::Kind::NetStream, F>;

Result<Value> ns_play(Activation& a, Object, Stream s, std::span<const Value> args) {
    auto* ctx = update_of(a);
    // Owns the text for the length of the call, because play is given only a view of it. No value
    // means that the argument was missing or null, which is kept apart from an empty name.
    std::optional<std::string> name;
    if (given(args, 0) && !args[0].is_null()) name = text_utf8(PENNON_TRY(args[0].coerce_to_string(a)).as_wstr());
    // The name is coerced first, so a failing conversion leaves the stream as it was.
    if (ctx) pennon_streams::play(*ctx, s, name ? std::optional<std::string_view>(*name) : std::nullopt);
    return Value();
}

// Maps the three actions to the helpers. A toggle on a playing stream only clears the playing
// flag: no pause status is sent and the ended flag is left alone. A toggle on a stopped stream is
// the same as a resume.
Result<Value> ns_pause_method(Activation& a, Object, Stream s, std::span<const Value> args) {
    auto* ctx = update_of(a);
    if (!ctx) return Value();
    const int action = ns_pause_action(a, args);
    if (action == 1) ns_pause(*ctx, s);
    else if (action == 0) ns_resume(*ctx, s);
    else if (s->playing) s.write(ctx->mc).playing = false;
    else ns_resume(*ctx, s);
    return Value();
}

// Only records the target; the move itself is made later by whatever consumes the pending seek.
Result<Value> ns_seek(Activation& a, Object, Stream s, std::span<const Value> args) {
    auto* ctx = update_of(a);
    const double offset = PENNON_TRY(arg(args, 0).coerce_to_f64(a));
    // Scripts give seconds and the source takes milliseconds, so 2.5 becomes 2500.
    s->source->pending_seek = offset * 1000.0;
    // Registers the stream without setting its playing flag, so this native does not itself resume
    // a paused stream.
    if (ctx) pennon_streams::add_playing_stream(*ctx, s);
    return Value();
}

// Noted as a stub, yet the value is kept, and bufferTime and bufferLength both read it back. The
// conversion comes first, so an error leaves the old time in place.
Result<Value> ns_set_buffer_time(Activation& a, Object, Stream s, std::span<const Value> args) {
    stub_method(a, "NetStream", "setBufferTime");
    const double t = PENNON_TRY(arg(args, 0).coerce_to_f64(a));
    s.write(a.gc()).buffer_time = t;
    return Value();
}

Result<Value> ns_close(Activation& a, Object, Stream s, std::span<const Value>) {
    if (auto* ctx = update_of(a)) pennon_streams::close(*ctx, s);
    return Value();
}

// Reports the buffer time that was set, not an amount measured from the stream, and is noted as a
// stub for that reason.
Result<Value> ns_buffer_length(Activation& a, Object, Stream s, std::span<const Value>) {
    stub_method(a, "NetStream", "bufferLength");
    return num(s->buffer_time);
}

Result<Value> ns_buffer_time(Activation&, Object, Stream s, std::span<const Value>) { return num(s->buffer_time); }

Result<Value> ns_bytes_loaded(Activation&, Object, Stream s, std::span<const Value>) {
    // Script numbers are doubles, which hold whole counts exactly up to 2 to the power of 53.
    return Value::number(static_cast<double>(pennon_streams::bytes_loaded(s)));
}

Result<Value> ns_bytes_total(Activation&, Object, Stream s, std::span<const Value>) {
    return Value::number(static_cast<double>(pennon_streams::bytes_total(s)));
}

Result<Value> ns_time(Activation&, Object, Stream s, std::span<const Value>) {
    return num(pennon_streams::time_seconds(s));
}

// The stream and its script object refer to each other: the stream is given the object when it is
// made, and the object then gets the stream as its native payload. Without an update context no
// stream can be made, and the object is returned with no payload attached.
Result<Value> ns_constructor(Activation& a, Object this_obj, std::span<const Value>) {
    auto* ctx = update_of(a);
    if (!ctx) return Value::object(this_obj);
    const NetStream s =
        pennon_streams::new_net_stream(*ctx, pennon_streams::StreamScriptObject{this_obj.ptr().erase(), false});
    this_obj.set_native(a.gc(), NativeObject::with_handle(NativeObject::Kind::NetStream, s.erase()));
    return Value::object(this_obj);
}

// Used for the methods and the stubbed getters. The getters that read real stream state pass 0 and
// so carry neither restriction.
constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;

constexpr Member kMembers[] = {
    method_with_prototype("play", on_stream<ns_play>, kHidden),
    method_with_prototype("pause", on_stream<ns_pause_method>, kHidden),
    method_with_prototype("seek", on_stream<ns_seek>, kHidden),
    method_with_prototype("publish", ns_stub<"publish">, kHidden),
    method_with_prototype("play2", ns_stub<"play2">, kHidden),
    method_with_prototype("receiveAudio", ns_stub<"receiveAudio">, kHidden),
    method_with_prototype("receiveVideo", ns_stub<"receiveVideo">, kHidden),
    method_with_prototype("onPeerConnect", ns_stub<"onPeerConnect", true>, kHidden),
    method("setBufferTime", on_stream<ns_set_buffer_time>, kHidden),
    method("close", on_stream<ns_close>, kHidden),
    method("attachAudio", ns_stub<"attachAudio">, kHidden),
    method("attachVideo", ns_stub<"attachVideo">, kHidden),
    method("send", ns_stub<"send">, kHidden),
    method("getInfo", ns_stub<"getInfo">, kHidden),
    getter("checkPolicyFile", ns_stub<"checkPolicyFile">, kHidden),
    getter("maxPauseBufferTime", ns_stub<"maxPauseBufferTime">, kHidden),
    getter("backBufferTime", ns_stub<"backBufferTime">, kHidden),
    getter("bufferLength", on_stream<ns_buffer_length>, 0),
    getter("bufferTime", on_stream<ns_buffer_time>, 0),
    getter("bytesLoaded", on_stream<ns_bytes_loaded>, 0),
    getter("bytesTotal", on_stream<ns_bytes_total>, 0),
    getter("time", on_stream<ns_time>, 0),
};

}  // namespace

// One function serves both a plain call and construction, so either attaches a stream to `this`.
constexpr ClassBinding binding{
    .name = "NetStream", .call = ns_constructor, .construct = ns_constructor, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::net_stream
