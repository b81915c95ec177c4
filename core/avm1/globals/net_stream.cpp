// NetStream: progressive FLV playback through the player's stream state;
// this class starts, pauses, seeks and closes it and reads its figures.
#include <cmath>

#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/net_classes.hpp"
#include "core/avm1/object_data.hpp"
#include "core/player/update_context.hpp"
#include "core/streams/net_stream.hpp"

namespace pennon_core::avm1::globals::net_stream {

namespace {

using pennon_streams::NetStream;

std::optional<NetStream> ns_payload(Object o) {
    const NativeObject& n = o.native();
    if (n.kind != NativeObject::Kind::NetStream || !n.handle) return std::nullopt;
    return n.handle.downcast_unchecked<pennon_streams::NetStreamData>();
}

enum NetStreamMember : uint16_t {
    kPlay,
    kPause,
    kSeek,
    kSetBufferTime,
    kPublish,
    kPlay2,
    kReceiveAudio,
    kReceiveVideo,
    kOnPeerConnect,
    kClose,
    kAttachAudio,
    kAttachVideo,
    kSend,
    kGetInfo,
    kCheckPolicyFile,
    kMaxPauseBufferTime,
    kBackBufferTime,
    kBufferLength,
    kBufferTime,
    kBytesLoaded,
    kBytesTotal,
    kTime,
};

constexpr const char* kNsNames[] = {"play",
                                    "pause",
                                    "seek",
                                    "setBufferTime",
                                    "publish",
                                    "play2",
                                    "receiveAudio",
                                    "receiveVideo",
                                    "onPeerConnect",
                                    "close",
                                    "attachAudio",
                                    "attachVideo",
                                    "send",
                                    "getInfo",
                                    "checkPolicyFile",
                                    "maxPauseBufferTime",
                                    "backBufferTime",
                                    "bufferLength",
                                    "bufferTime",
                                    "bytesLoaded",
                                    "bytesTotal",
                                    "time"};

// What pause's argument asks for: 1 pause, 0 resume, -1 toggle.
int ns_pause_action(Activation& a, const std::span<const Value> args) {
    if (args.empty() || args[0].is_undefined()) return -1;
    const Value v = args[0];
    if (v.is_null()) return 0;
    if (v.is_bool()) return v.get_bool() ? 1 : 0;
    auto number = [](double n) { return n == 0 || std::isnan(n) ? 0 : 1; };
    if (v.is_number()) return number(v.get_number());
    if (v.is_string()) {
        if (a.swf_version() >= 7) return v.get_string().len() > 0 ? 1 : 0;
        return number(string_to_f64(v.get_string(), a.swf_version()));
    }
    return 1;
}

void ns_pause(UpdateContext& ctx, NetStream s) {
    s.write(ctx.mc).playing = false;
    const pennon_streams::StatusPair pairs[] = {
        {"description", "Pausing"}, {"level", "status"}, {"code", "NetStream.Pause.Notify"}};
    pennon_streams::trigger_status_event(ctx, s, pairs);
}

void ns_resume(UpdateContext& ctx, NetStream s) {
    s.write(ctx.mc).playing = true;
    pennon_streams::add_playing_stream(ctx, s);
}

Result<Value> ns_method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    switch (index) {
        case kPublish:
        case kPlay2:
        case kReceiveAudio:
        case kReceiveVideo:
        case kAttachAudio:
        case kAttachVideo:
        case kSend:
        case kGetInfo:
        case kCheckPolicyFile:
        case kMaxPauseBufferTime:
        case kBackBufferTime: stub_method(a, "NetStream", kNsNames[index]); return Value();
        case kOnPeerConnect: stub_method(a, "NetStream", kNsNames[index]); return Value::boolean(true);
        default: break;
    }
    const auto stream = ns_payload(this_obj);
    if (!stream) return Value();
    const NetStream s = *stream;
    auto* ctx = update_of(a);
    switch (index) {
        case kPlay: {
            std::optional<std::string> name;
            if (given(args, 0) && !args[0].is_null())
                name = text_utf8(PENNON_TRY(args[0].coerce_to_string(a)).as_wstr());
            if (ctx) pennon_streams::play(*ctx, s, name ? std::optional<std::string_view>(*name) : std::nullopt);
            return Value();
        }
        case kPause: {
            if (!ctx) return Value();
            const int action = ns_pause_action(a, args);
            if (action == 1) ns_pause(*ctx, s);
            else if (action == 0) ns_resume(*ctx, s);
            else if (s->playing) s.write(ctx->mc).playing = false;
            else ns_resume(*ctx, s);
            return Value();
        }
        case kSeek: {
            const double offset = PENNON_TRY(arg(args, 0).coerce_to_f64(a));
            s->source->pending_seek = offset * 1000.0;
            if (ctx) pennon_streams::add_playing_stream(*ctx, s);
            return Value();
        }
        case kSetBufferTime: {
            stub_method(a, "NetStream", "setBufferTime");
            const double t = PENNON_TRY(arg(args, 0).coerce_to_f64(a));
            s.write(a.gc()).buffer_time = t;
            return Value();
        }
        case kClose: {
            if (ctx) pennon_streams::close(*ctx, s);
            return Value();
        }
        case kBufferLength: stub_method(a, "NetStream", "bufferLength"); return num(s->buffer_time);
        case kBufferTime: return num(s->buffer_time);
        case kBytesLoaded: return Value::number(static_cast<double>(pennon_streams::bytes_loaded(s)));
        case kBytesTotal: return Value::number(static_cast<double>(pennon_streams::bytes_total(s)));
        case kTime: return num(pennon_streams::time_seconds(s));
        default: return Value();
    }
}

Result<Value> ns_constructor(Activation& a, Object this_obj, std::span<const Value>) {
    auto* ctx = update_of(a);
    if (!ctx) return Value::object(this_obj);
    const NetStream s =
        pennon_streams::new_net_stream(*ctx, pennon_streams::StreamScriptObject{this_obj.ptr().erase(), false});
    this_obj.set_native(a.gc(), NativeObject::with_handle(NativeObject::Kind::NetStream, s.erase()));
    return Value::object(this_obj);
}

}  // namespace

FunctionData class_body() { return FunctionData::of_native(ns_constructor, ns_constructor); }

void fill(const ClassTables& t) {
    auto& mc = t.mc;
    const Value fn_proto = Value::object(t.function_proto);
    auto name = [&](const char* n) { return AvmString::new_ascii_static(mc, n); };
    auto table = [&](uint16_t i) {
        return FunctionObject::build(mc, FunctionData::of_table(ns_method, i), fn_proto, std::nullopt);
    };
    auto function = [&](uint16_t i) {
        return FunctionObject::build(mc, FunctionData::of_table(ns_method, i), fn_proto,
                                     Object::new_plain(mc, Value::object(t.object_proto)));
    };
    constexpr uint16_t hidden = attr::DONT_ENUM | attr::DONT_DELETE;
    const Object proto = t.proto("NetStream");
    for (uint16_t i : {kPlay, kPause, kSeek, kPublish, kPlay2, kReceiveAudio, kReceiveVideo, kOnPeerConnect})
        proto.define_value(mc, name(kNsNames[i]), Value::object(function(i)), hidden);
    for (uint16_t i : {kSetBufferTime, kClose, kAttachAudio, kAttachVideo, kSend, kGetInfo})
        proto.define_value(mc, name(kNsNames[i]), Value::object(table(i)), hidden);
    for (uint16_t i : {kCheckPolicyFile, kMaxPauseBufferTime, kBackBufferTime})
        proto.add_property(mc, name(kNsNames[i]), table(i), std::nullopt, hidden);
    for (uint16_t i : {kBufferLength, kBufferTime, kBytesLoaded, kBytesTotal, kTime})
        proto.add_property(mc, name(kNsNames[i]), table(i), std::nullopt, 0);
}

}  // namespace pennon_core::avm1::globals::net_stream
