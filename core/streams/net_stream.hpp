#pragma once
// NetStream: the player-side object behind the NetStream class of both script
// machines. It plays one FLV file fetched through the navigator: the load
// appends to one shared buffer, the tick reads its tags in place, and the
// audio thread reads the audio tags' ranges of the same buffer.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/audio/error.hpp"
#include "core/audio/handle.hpp"
#include "core/audio/transform.hpp"
#include "core/audio/types.hpp"
#include "core/common/buffer.hpp"
#include "gc/gc.hpp"
#include "video/slot_map.hpp"

namespace pennon_core {
struct UpdateContext;
}
namespace pennon_display {
class DisplayObject;
struct DisplayObjectBase;
}  // namespace pennon_display

namespace pennon_streams {

class StreamPictures;

// The FLV container once recognised.
struct FlvStream {
    std::uint32_t data_offset = 0;
    std::uint8_t version = 0;
    std::uint8_t type_flags = 0;
    std::optional<pennon_video::VideoStreamHandle> video_stream;
    // Video tags handled so far.
    std::uint32_t frame_id = 0;
    // The error the last failed decode logged, not logged again until a
    // decode succeeds (a refusal holds for every frame).
    std::string last_error;
};

// The audio of the current playback: the audio tags' ranges of the buffer
// and how to decode them.
struct StreamSound {
    pennon_common::Substream substream;
    pennon_core::backend::audio::SoundStreamInfo info;
};

// One playback: what `play` replaces as a whole. It holds no arena handles.
struct NetStreamSource {
    std::optional<FlvStream> stream_type;
    // Every byte of the file received so far; shared with the load and the
    // audio thread.
    pennon_common::Buffer buffer;
    // Present while the download runs: the announced total, 0 when none.
    std::optional<std::uint64_t> expected_length = 0;
    // Milliseconds, queued by the seek bindings.
    std::optional<double> pending_seek;
    // At the previous-tag-size field before the next tag to play.
    std::size_t read_offset = 0;
    // How far tags were handled at least once; 0: not examined yet.
    std::size_t scanned_offset = 0;
    double stream_time = 0;  // milliseconds
    // A seek landed at stream_time: the next tick that moves time and reaches
    // a tag shows the tags of that instant without moving the clock, so the
    // key frame landed on is drawn before the next picture is due.
    bool landing = false;
    std::optional<StreamSound> sound_stream;
    std::optional<pennon_core::backend::audio::SoundInstanceHandle> sound_handle;
};

// The stream's own script object, of either machine.
struct StreamScriptObject {
    pennon_gc::GcErased object;
    bool avm2 = false;
    void trace(pennon_gc::Tracer& t) const { t.visit(object); }
};

struct NetStreamData {
    // The last decoded video frame; shared with the Video objects showing it.
    std::shared_ptr<StreamPictures> pictures;
    // The resolved URL of the last `play` with a name.
    std::optional<std::string> url;
    std::optional<StreamScriptObject> script_object;
    std::optional<pennon_gc::GcErased> as3_client;
    std::shared_ptr<NetStreamSource> source;
    double buffer_time = 0.1;  // seconds; kept for the bindings only
    // The clip the stream's audio is attached to (ActionScript 1/2).
    std::optional<pennon_gc::Gc<pennon_display::DisplayObjectBase>> audio_clip;
    // The ActionScript 3 soundTransform; a stream heard through a clip takes
    // the clip's instead.
    pennon_core::backend::audio::SoundTransform sound_transform;
    bool playing = false;
    // Playback ran off the end of a whole file (not paused): a seek plays on
    // from where it lands, as looping videos and replay buttons expect.
    bool ended = false;

    void trace(pennon_gc::Tracer& t) const {
        t.visit(script_object);
        t.visit(as3_client);
        t.visit(audio_clip);
    }
};

using NetStream = pennon_gc::Gc<NetStreamData>;

// The error of the audio steps.
struct NetstreamError {
    enum class Kind : std::uint8_t { Decoding, Substream, UnknownCodec };
    Kind kind = Kind::UnknownCodec;
    std::optional<pennon_core::backend::audio::decoders::Error> decoding;
    std::string display() const;
};

// A new stream; the ActionScript 1/2 constructor passes its object, the
// ActionScript 3 allocator none (then set_as3_object).
NetStream new_net_stream(pennon_core::UpdateContext& ctx, std::optional<StreamScriptObject> script_object);
// The ActionScript 3 allocator's object: the script object and the client.
void set_as3_object(pennon_core::UpdateContext& ctx, NetStream stream, pennon_gc::GcErased object);
void set_as3_client(pennon_core::UpdateContext& ctx, NetStream stream, pennon_gc::GcErased client);

// Plays the named file (resolved against the root movie's URL), or resumes
// the current one without a name.
// `check_policy` (NetStream.checkPolicyFile): the policy file of the
// stream's origin is asked for beside the load.
void play(pennon_core::UpdateContext& ctx, NetStream stream, std::optional<std::string_view> name,
          bool check_policy = false);
// The pause bindings: playback stops at the next tick.
void pause(pennon_core::UpdateContext& ctx, NetStream stream);
// The seek bindings: the target (seconds) is carried out by the next tick,
// also while paused.
void seek(pennon_core::UpdateContext& ctx, NetStream stream, double seconds);
// Ends playback for good: off the playing list, its sound stopped, its
// download dropped (the load ends at its next chunk); no status event.
void close(pennon_core::UpdateContext& ctx, NetStream stream);
// The audio-attach method of ActionScript 1/2 clips.
void attach_audio(pennon_core::UpdateContext& ctx, NetStream stream, const pennon_display::DisplayObject& clip);
// The stream's audio was detached from its clip.
void was_detached(pennon_core::UpdateContext& ctx, NetStream stream);
// The ActionScript 3 soundTransform: kept, and given to the sound now playing
// (with the global transform) and to each one the stream starts later.
void set_sound_transform(pennon_core::UpdateContext& ctx, NetStream stream,
                         const pennon_core::backend::audio::SoundTransform& transform);
// Sends the stream's own sound its mix; nothing for a sound heard through a clip.
void mix_stream_sound(pennon_core::UpdateContext& ctx, const NetStream& stream);

using StatusPair = std::pair<std::string_view, std::string_view>;
void trigger_status_event(pennon_core::UpdateContext& ctx, NetStream stream, std::span<const StatusPair> pairs);

// What the bindings read: bytes loaded, bytes total, time in seconds.
std::size_t bytes_loaded(const NetStream& stream);
std::uint64_t bytes_total(const NetStream& stream);
double time_seconds(const NetStream& stream);

// The player's list of streams to tick; appended only when absent.
void add_playing_stream(pennon_core::UpdateContext& ctx, NetStream stream);
bool is_playing_stream(pennon_core::UpdateContext& ctx, NetStream stream);

// One playback step: a queued seek, recognition, the tags whose time has
// come, the position, the sound, and the end-of-data events.
void tick(pennon_core::UpdateContext& ctx, NetStream stream, double dt_ms);
void execute_seek(pennon_core::UpdateContext& ctx, NetStream stream, double target_ms);
// True when the stream was just recognised as FLV.
bool sniff_stream_type(pennon_core::UpdateContext& ctx, NetStream stream);

}  // namespace pennon_streams
