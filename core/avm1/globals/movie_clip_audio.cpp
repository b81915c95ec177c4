// MovieClip's attachAudio: a NetStream's sound plays through the clip (its
// transforms and its ancestors' apply); false detaches it again.
#include "core/audio/backend.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/movie_clip_members.hpp"
#include "core/avm1/object_data.hpp"
#include "core/player/update_context.hpp"
#include "core/services/audio_manager.hpp"
#include "core/streams/net_stream.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_core::avm1::globals::movie_clip {

namespace {

// Ties a stream's sound to a clip through the clip's attached_audio field. Script calls
// attach_audio, which detaches on false and otherwise accepts only a NetStream object. Attaching
// first releases the clip's former stream, then stores the new one and drops its running sound
// before the stream is attached again.
void detach_clip_audio(UpdateContext& ctx, const DisplayObject& clip) {
    auto& data = pennon_timeline::clip_data_write(ctx.mc, clip);
    if (!data.attached_audio) return;
    // Copied before the reset, since was_detached still needs the stream once the clip's field is
    // empty.
    const auto old = *data.attached_audio;
    data.attached_audio.reset();
    pennon_streams::was_detached(ctx, old);
}

}  // namespace

Result<Value> attach_audio(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto c = clip_of(this_obj);
    auto* ctx = update_of(a);
    if (!c || !ctx || args.empty() || !pennon_timeline::clip_data(*c)) return Value();
    const Value v = args[0];
    if (v.is_bool() && !v.get_bool()) {
        detach_clip_audio(*ctx, *c);
        return Value();
    }
    if (!v.is_object()) return Value();
    const NativeObject& n = v.get_object().native();
    if (n.kind != NativeObject::Kind::NetStream || !n.handle) return Value();
    const auto stream = n.handle.downcast_unchecked<pennon_streams::NetStreamData>();
    const auto& current = pennon_timeline::clip_data(*c)->attached_audio;
    // Attaching the stream the clip already holds changes nothing, so its sound is not cut off and
    // restarted.
    if (current && *current == stream) return Value();
    detach_clip_audio(*ctx, *c);
    pennon_timeline::clip_data_write(ctx->mc, *c).attached_audio = stream;
    // The stream's sound starts again through the clip.
    auto& source = *stream->source;
    if (source.sound_handle) {
        auto& sounds = ctx->root.audio_manager.sounds;
        const auto handle = *source.sound_handle;
        // The manager's entry and the backend's sound share this handle, so both go before the
        // handle is cleared.
        std::erase_if(sounds, [&](const SoundInstance& s) { return s.instance == handle; });
        ctx->audio.stop_sound(handle);
        source.sound_handle.reset();
    }
    source.sound_stream.reset();
    pennon_streams::attach_audio(*ctx, stream, *c);
    return Value();
}

}  // namespace pennon_core::avm1::globals::movie_clip
