/*
 * Starts and ends a clip's sounds through the player's audio manager. An event sound is found by
 * its id in the clip's movie library, while a stream is cut from the movie's own data. The
 * stream's handle stays in the clip's data, which keeps a second start from doubling it, until a
 * stop or a check against the manager's list clears it.
 */
#include "core/timeline/timeline_sounds.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/services/audio_manager.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/movie_clip.hpp"
#include "swf/types/button_sound.hpp"

namespace pennon_timeline {
namespace {

bool listed(const pennon_core::AudioManager& m, pennon_core::backend::audio::SoundInstanceHandle h) {
    return std::any_of(m.sounds.begin(), m.sounds.end(), [&](const auto& s) { return s.instance == h; });
}

}  // namespace

TagResult start_sound(UpdateContext& ctx, const DisplayObject& clip, swf::read::Reader& body) {
    // A body that can't be read returns its error, whereas an id that is missing or isn't a sound
    // counts as success without playing.
    auto tag = PENNON_TRY(body.read_start_sound());
    auto library = movie_library(ctx, clip);
    const auto* c = library ? (*library)->character_by_id(tag.id) : nullptr;
    const auto* sound = c ? std::get_if<pennon_display::character::Sound>(c) : nullptr;
    if (!sound) return {};
    ctx.root.audio_manager.perform_sound_event(ctx.audio, ctx.sound_owners(), clip.erase(), sound->handle,
                                               tag.sound_info);
    return {};
}

void start_stream_sound(UpdateContext& ctx, const DisplayObject& clip, std::uint64_t frame_start) {
    // The clip must have clip data here; the two functions below also accept one without.
    const auto& d = *clip_data(clip);
    const auto& shared = *d.shared;
    if (!d.has(clip_flag::PLAYING) || !shared.stream_head || d.stream_sound || shared.stream_sound_muted) return;
    auto data = shared.swf.data();
    // Clamped because subspan may not start beyond the end: offset 600 in 500 bytes gives an empty
    // slice at 500.
    auto from = std::min<std::uint64_t>(frame_start, data.size());
    auto slice = shared.swf.to_subslice(data.subspan(from));
    auto started = ctx.root.audio_manager.start_stream(ctx.audio, ctx.sound_owners(), clip.erase(), d.current_frame,
                                                       slice, *shared.stream_head);
    if (started) clip_data_mut(clip).stream_sound = *started;
}

void stop_stream_sound(UpdateContext& ctx, const DisplayObject& clip) {
    auto* d = clip_data(clip);
    if (!d || !d->stream_sound) return;
    // The handle is cleared first, and the manager is asked to stop it only if it still lists it.
    auto handle = *std::exchange(clip_data_mut(clip).stream_sound, std::nullopt);
    if (listed(ctx.root.audio_manager, handle)) ctx.root.audio_manager.stop_sound(ctx.audio, handle);
}

void forget_ended_stream(UpdateContext& ctx, const DisplayObject& clip) {
    const auto* d = clip_data(clip);
    if (d && d->stream_sound && !listed(ctx.root.audio_manager, *d->stream_sound))
        clip_data_mut(clip).stream_sound.reset();
}

}  // namespace pennon_timeline
