// Making streams, play, pause, seek and audio attachment, and the status
// events both script machines hear.
#include "core/streams/net_stream.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.hpp"
#include "core/audio/backend.hpp"
#include "core/backend/navigator.hpp"
#include "core/display/display_object.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/player_seams.hpp"
#include "core/seams/script_seams.hpp"
#include "core/streams/net_stream_ticks.hpp"
#include "core/streams/stream_load.hpp"
#include "core/streams/stream_pictures.hpp"
#include "url/url.hpp"

namespace pennon_streams {

using pennon_core::ScriptValue;
using pennon_core::UpdateContext;

namespace {

// Keeps a stream's state in two layers: the arena-held NetStreamData, and a shared NetStreamSource
// holding everything about the current playback. A named play swaps in a fresh source and spawns a
// load, which fills the source's buffer and ends once it finds the source replaced. Other calls
// mostly set flags or queue work for the tick, which visits the streams in the root's playing
// list. Status events go out last, after the state is set, because the script handler may call
// back into the same stream.
constexpr const char* kStreamTarget = "pennon_core::streams";

// The request URL: the name against the root movie's URL, or the name as
// given when either does not parse.
std::string resolve_against_root(UpdateContext& ctx, std::string_view name) {
    // A relative name takes the root's directory: "clips/a.flv" beside a movie at
    // "/films/main.swf" becomes "/films/clips/a.flv". A name that is already absolute keeps its
    // own origin.
    auto base = pennon_url::Url::parse(ctx.root.root_movie->url);
    if (!base) return std::string(name);
    auto joined = pennon_url::Url::parse(name, &*base);
    if (!joined) return std::string(name);
    return joined->href();
}

}  // namespace

std::string NetstreamError::display() const {
    switch (kind) {
        case Kind::Decoding: return fmt::format("Decoding failed because {}", decoding ? decoding->to_string() : "");
        case Kind::Substream:
            // The kind carries no detail of the substream failure, so the text comes from a
            // default-made error.
            return fmt::format("Substream management error {}", pennon_common::SubstreamError{}.message());
        case Kind::UnknownCodec: return "Unknown codec";
    }
    return {};
}

NetStream new_net_stream(UpdateContext& ctx, std::optional<StreamScriptObject> script_object) {
    // A player whose builder gave no ticks gets the streams' own.
    if (ctx.seams && !ctx.seams->net_stream_ticks) ctx.seams->net_stream_ticks = make_net_stream_ticks();
    auto stream = ctx.mc.alloc<NetStreamData>();
    auto& d = stream.write(ctx.mc);
    // The pictures and the source are both made up front: seek, close and the byte counters
    // dereference the source without a null check.
    d.pictures = std::make_shared<StreamPictures>();
    d.script_object = script_object;
    d.source = std::make_shared<NetStreamSource>();
    return stream;
}

void set_as3_object(UpdateContext& ctx, NetStream stream, pennon_gc::GcErased object) {
    auto& d = stream.write(ctx.mc);
    // The true flag routes status events and script data to the ActionScript 3 side. The object is
    // also its own client until set_as3_client names another, so handle_script_data finds one.
    d.script_object = StreamScriptObject{object, true};
    d.as3_client = object;
}

void set_as3_client(UpdateContext& ctx, NetStream stream, pennon_gc::GcErased client) {
    stream.write(ctx.mc).as3_client = client;
}

void set_sound_transform(UpdateContext& ctx, NetStream stream,
                         const pennon_core::backend::audio::SoundTransform& transform) {
    stream.write(ctx.mc).sound_transform = transform;
    mix_stream_sound(ctx, stream);
}

void mix_stream_sound(UpdateContext& ctx, const NetStream& stream) {
    // A stream attached to a clip leaves its mix to that clip. Without a sound handle nothing is
    // sent either; the stored transform then waits for the next sound.
    if (stream->audio_clip || !stream->source || !stream->source->sound_handle) return;
    ctx.audio.set_sound_transform(*stream->source->sound_handle,
                                  pennon_core::backend::audio::transform_for_sound(
                                      stream->sound_transform, {}, ctx.root.audio_manager.global_transform));
}

void add_playing_stream(UpdateContext& ctx, NetStream stream) {
    auto& list = ctx.root.playing_streams;
    // The tick loop steps once per entry, so a stream listed twice would advance twice as fast.
    if (std::find(list.begin(), list.end(), stream) == list.end()) list.push_back(stream);
}

bool is_playing_stream(UpdateContext& ctx, NetStream stream) {
    const auto& list = ctx.root.playing_streams;
    return std::find(list.begin(), list.end(), stream) != list.end();
}

void stop_stream_sound(UpdateContext& ctx, pennon_core::backend::audio::SoundInstanceHandle handle) {
    auto& sounds = ctx.root.audio_manager.sounds;
    const bool listed = std::any_of(sounds.begin(), sounds.end(),
                                    [&](const pennon_core::SoundInstance& s) { return s.instance == handle; });
    // A sound started without a clip is the backend's alone.
    if (listed) ctx.root.audio_manager.stop_sound(ctx.audio, handle);
    else ctx.audio.stop_sound(handle);
}

void play(UpdateContext& ctx, NetStream stream, std::optional<std::string_view> name, bool check_policy) {
    if (name) {
        std::string url = resolve_against_root(ctx, *name);
        if (check_policy) pennon_core::check_pixel_policy(ctx, url);
        auto& d = stream.write(ctx.mc);
        d.url = url;
        if (d.pictures) d.pictures->url = url;
        // The handle lives in the old source, so the sound has to be stopped before that source is
        // replaced; afterwards nothing here could reach it.
        if (d.source->sound_handle) stop_stream_sound(ctx, *d.source->sound_handle);
        // Buffer, offsets, clock and queued seek all start over together. An earlier load still
        // running compares sources, sees the difference and stops without touching the new
        // playback.
        d.source = std::make_shared<NetStreamSource>();
        // The load outlives this update, so it holds the stream through a dynamic root; a bare
        // arena handle would not keep it from being collected between updates.
        auto root = ctx.root.dynamic_roots.stash(ctx.mc, stream);
        ctx.navigator.spawn_future(
            load_netstream(ctx.player_handle(), std::move(root), d.source, pennon_core::Request::get(std::move(url))));
    }
    // A call without a name comes straight here and keeps the source, so playback resumes from the
    // current read offset.
    auto& d = stream.write(ctx.mc);
    d.playing = true;
    d.ended = false;
    add_playing_stream(ctx, stream);
    const StatusPair start[] = {{"code", "NetStream.Play.Start"}, {"level", "status"}};
    trigger_status_event(ctx, stream, start);
}

void pause(UpdateContext& ctx, NetStream stream) {
    auto& d = stream.write(ctx.mc);
    d.playing = false;
    // Clearing this keeps a paused stream distinct from one that ran off its end, which a seek
    // would set playing again.
    d.ended = false;
    const StatusPair pairs[] = {{"code", "NetStream.Pause.Notify"}, {"description", "Pausing"}, {"level", "status"}};
    trigger_status_event(ctx, stream, pairs);
}

void seek(UpdateContext& ctx, NetStream stream, double seconds) {
    // Seconds become milliseconds: 2.5 is queued as 2500. There is one slot, so a second seek
    // before the tick replaces the first. The source holds no arena handles, which is why it is
    // changed without write().
    stream->source->pending_seek = seconds * 1000.0;
    // Listed again so that the seek is carried out while paused.
    add_playing_stream(ctx, stream);
    // ActionScript 1/2 objects get no event at this point.
    if (stream->script_object && stream->script_object->avm2) {
        const StatusPair pairs[] = {{"code", "NetStream.SeekStart.Notify"}, {"level", "status"}};
        trigger_status_event(ctx, stream, pairs);
    }
}

void close(UpdateContext& ctx, NetStream stream) {
    auto& d = stream.write(ctx.mc);
    // As in play, the sound goes first, while its handle is still at hand.
    if (d.source->sound_handle) stop_stream_sound(ctx, *d.source->sound_handle);
    // The load holds its source weakly: a fresh one ends it.
    d.source = std::make_shared<NetStreamSource>();
    d.playing = false;
    d.ended = false;
    // The pictures and the URL are left alone, so the last decoded frame stays with whoever shares
    // it.
    auto& list = ctx.root.playing_streams;
    list.erase(std::remove(list.begin(), list.end(), stream), list.end());
}

void attach_audio(UpdateContext& ctx, NetStream stream, const pennon_display::DisplayObject& clip) {
    // Only the clip is recorded; a sound already playing is not restarted or remixed here.
    stream.write(ctx.mc).audio_clip = clip.gc();
}

void was_detached(UpdateContext& ctx, NetStream stream) {
    auto& d = stream.write(ctx.mc);
    auto& source = *d.source;
    if (source.sound_handle) {
        auto& sounds = ctx.root.audio_manager.sounds;
        const auto handle = *source.sound_handle;
        // Unlike stop_stream_sound, this stops the handle only when the audio manager lists it.
        if (std::any_of(sounds.begin(), sounds.end(),
                        [&](const pennon_core::SoundInstance& s) { return s.instance == handle; }))
            ctx.root.audio_manager.stop_sound(ctx.audio, handle);
    }
    source.sound_stream.reset();
    d.audio_clip.reset();
}

void trigger_status_event(UpdateContext& ctx, NetStream stream, std::span<const StatusPair> pairs) {
    // A copy, so the event keeps its target even if the handler changes the stream's script
    // object.
    const auto target = stream->script_object;
    if (!target) return;
    if (target->avm2) {
        // When the globals cannot be set up, the event is dropped without a log entry.
        if (!ctx.avm2.set_up_globals(ctx)) return;
        pennon_core::ScriptEvent event;
        event.family = pennon_core::ScriptEvent::Family::NetStatus;
        event.type = "netStatus";
        for (const auto& [key, value] : pairs) event.info.emplace_back(key, value);
        (void)ctx.avm2.dispatch_event(ctx, target->object, target->object, event);
        return;
    }
    auto info = ctx.avm1.new_object(ctx, false);
    if (!info) return;
    for (const auto& [key, value] : pairs) ctx.avm1.define_value(ctx, *info, key, std::string(value));
    const ScriptValue arg = *info;
    auto called = ctx.avm1.call_method(ctx, target->object, "onStatus", std::span<const ScriptValue>(&arg, 1));
    // Logged only when the call gave a result and that result is an error; an empty result passes
    // silently.
    if (called && !*called)
        PENNON_ERROR(kStreamTarget, "Got error when dispatching AVM1 onStatus event from NetStream: {}",
                     called->error().message);
}

std::size_t bytes_loaded(const NetStream& stream) { return stream->source->buffer.len(); }

std::uint64_t bytes_total(const NetStream& stream) {
    const auto& source = *stream->source;
    const std::uint64_t loaded = source.buffer.len();
    // Never less than what has arrived: 1000 announced with 1200 loaded gives 1200. An unannounced
    // length counts as 0, and once the download ends the total is simply the loaded size.
    return source.expected_length ? std::max(loaded, *source.expected_length) : loaded;
}

double time_seconds(const NetStream& stream) { return stream->source->stream_time / 1000.0; }

}  // namespace pennon_streams
