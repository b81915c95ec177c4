#pragma once
// The movie clip's timeline: the definition all instances of one timeline
// share, the per-instance state, the state flags and the AVM1 clip-event
// handlers. The clip itself is a display object of the MovieClip kind whose
// record carries a ClipData (core/display kinds.hpp's ClipTimeline).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/audio/handle.hpp"
#include "core/common/swf_movie.hpp"
#include "core/display/ops.hpp"
#include "core/timeline/queued_tags.hpp"
#include "swf/types/button_sound.hpp"
#include "wstr/common.hpp"
#include "wstr/ops.hpp"

namespace pennon_streams {
struct NetStreamData;
}

namespace pennon_timeline {

using pennon_core::UpdateContext;
using pennon_display::DisplayObject;
using pennon_display::Kind;
using SwfSlice = pennon_common::tag_utils::SwfSlice;
using pennon_wstr::WString;

struct Importer;

namespace clip_flag {
inline constexpr std::uint8_t INITIALIZED = 0x01;
inline constexpr std::uint8_t PLAYING = 0x02;
inline constexpr std::uint8_t PLAY_REQUESTED = 0x04;
inline constexpr std::uint8_t IN_FRAME_SCRIPT = 0x08;
inline constexpr std::uint8_t LOOP_PENDING = 0x10;
inline constexpr std::uint8_t CONSTRUCTING_CHILDREN = 0x20;
inline constexpr std::uint8_t POST_INSTANTIATED = 0x40;
inline constexpr std::uint8_t CONSTRUCTOR_FAILED = 0x80;
}  // namespace clip_flag

struct Scene {
    WString name;
    std::uint16_t start = 0;
    std::uint16_t length = 0;
};

// ActionScript 3 code and class bindings filed for one frame.
struct EagerTags {
    std::vector<std::pair<std::uint8_t, SwfSlice>> abc;          // DoABC (72) and DoABC2 (82) bodies
    std::vector<std::pair<std::string, std::uint16_t>> symbols;  // SymbolClass entries
};

inline constexpr std::uint64_t kPreloadDone = ~std::uint64_t{0};

// One per timeline definition, shared by every instance of it.
struct MovieClipShared : std::enable_shared_from_this<MovieClipShared> {
    SwfSlice swf;
    std::vector<std::pair<std::uint16_t, WString>> frame_labels;
    std::vector<Scene> scenes;
    std::unordered_map<WString, std::uint16_t> labels_by_name;
    std::unordered_map<WString, Scene> scenes_by_name;
    std::map<std::uint16_t, EagerTags> abc_by_frame;
    bool stream_sound_muted = false;
    // SoundStreamBlock tags the silent-ADPCM test has looked at (up to 16).
    std::uint8_t stream_blocks_seen = 0;
    std::optional<swf::types::SoundStreamHead> stream_head;
    // The movie whose ImportAssets loaded this one (root definitions only).
    std::shared_ptr<const Importer> importer;
    std::uint64_t preload_offset = 0;
    std::uint16_t preloading_frame = 1;
    // A nested DefineSprite whose preload stopped unfinished; resumed first.
    std::optional<std::uint16_t> preload_pending_sprite;
    bool import_pending = false;
    bool end_reached = false;
    std::optional<std::string> export_name;
    // The bound class, by name, until the AS3 object model gives class objects.
    std::optional<std::string> symbol_class;
    // Set on a copy of a running clip registered under a symbol class: how
    // many times timelines have placed it.
    std::optional<std::uint32_t> copy_placements;
    std::uint16_t id = 0;
    std::uint16_t total_frames = 1;

    std::uint16_t frames_loaded() const noexcept {
        return preloading_frame == 0 ? 0 : static_cast<std::uint16_t>(preloading_frame - 1);
    }
    bool preload_done() const noexcept { return preload_offset == kPreloadDone; }
};

struct ClipEventHandler {
    SwfSlice action_bytes;
    std::uint32_t events = 0;
    std::optional<std::uint8_t> key_code;
};

enum class GotoPlay : std::uint8_t { Stop, Play };
struct PendingGoto {
    std::uint16_t frame = 0;
    GotoPlay play = GotoPlay::Stop;
};

// The per-instance timeline state.
class ClipData final : public pennon_display::ClipTimeline {
public:
    explicit ClipData(std::shared_ptr<MovieClipShared> shared) : shared(std::move(shared)) {}

    std::unique_ptr<pennon_display::ClipTimeline> clone() const override;
    void trace(pennon_gc::Tracer& t) const override;
    void post_instantiation(UpdateContext& ctx, const DisplayObject& clip, bool by_script) override;
    void enter_frame(UpdateContext& ctx, const DisplayObject& clip) override;
    void construct_frame(UpdateContext& ctx, const DisplayObject& clip) override;
    void run_frame_scripts(UpdateContext& ctx, const DisplayObject& clip) override;
    bool preload(UpdateContext& ctx, const DisplayObject& clip, pennon_core::ExecutionLimit& limit) override;
    void byte_counts(const DisplayObject& clip, pennon_core::RootBytes& out) const override;
    void run_frame_avm1(UpdateContext& ctx, const DisplayObject& clip) override;
    void run_queued_frame_script(UpdateContext& ctx, const DisplayObject& clip) override;
    RemarkFacts remark_facts() const override;
    bool pass_runs_nothing() const override;
    bool frame_script_waits() const override;
    bool construct_does_nothing(const DisplayObject& clip, bool kept) const override;

    // Indexed by 1-based frame; entry 0 never holds a script.
    std::vector<std::optional<pennon_gc::GcErased>> frame_scripts;
    std::shared_ptr<MovieClipShared> shared;
    std::uint64_t next_frame_offset = 0;
    std::optional<std::map<std::int32_t, QueuedTagList>> queued_tags;
    std::optional<std::vector<ClipEventHandler>> clip_event_handlers;
    std::optional<std::uint16_t> last_script_frame;
    std::uint16_t due_script_frame = 0;
    std::optional<PendingGoto> pending_goto;
    std::uint16_t current_frame = 0;
    // The stream sound this timeline plays.
    std::optional<pennon_core::backend::audio::SoundInstanceHandle> stream_sound;
    std::uint8_t flags = 0;
    std::uint32_t handled_events = 0;
    bool owes_frame_script = false;
    bool button_mode = false;
    bool as3_enabled = true;
    bool as3_hand_cursor = true;
    // What a drag of this clip was last dropped over.
    std::optional<DisplayObject> drop_target;
    // The NetStream whose sound plays through this clip (attachAudio).
    std::optional<pennon_gc::Gc<pennon_streams::NetStreamData>> attached_audio;

    bool has(std::uint8_t f) const noexcept { return (flags & f) != 0; }
    void set(std::uint8_t f, bool on) noexcept { flags = on ? (flags | f) : static_cast<std::uint8_t>(flags & ~f); }
};

// --- the clip handle's data ---

bool is_movie_clip(const DisplayObject& o) noexcept;
// The timeline of a movie clip; null for other objects and clips without one.
const ClipData* clip_data(const DisplayObject& o) noexcept;
// For change: through the write barrier when `mc` is given.
ClipData& clip_data_mut(const DisplayObject& o) noexcept;
ClipData& clip_data_write(pennon_gc::Mutation& mc, const DisplayObject& o);

// The movie runs on ActionScript 3 (the movie's own test).
bool is_as3(const DisplayObject& o) noexcept;

// --- creation ---

// The definition of a movie's root timeline; its characters go to the
// movie's library (core/library) as preload reads them.
std::shared_ptr<MovieClipShared> make_shared_for_movie(const pennon_common::tag_utils::SwfMovieData& movie);
// An empty clip: one loaded frame, stopped, frame 0.
DisplayObject new_movie_clip(UpdateContext& ctx, pennon_display::SwfMovie movie);
// A clip of a definition; `playing` as the creators that want one ask.
DisplayObject movie_clip_with_shared(pennon_gc::Mutation& mc, pennon_display::SwfMovie movie,
                                     std::shared_ptr<MovieClipShared> shared, bool playing);
// A copy of the clip's instance state (base, children, queue, handlers, scalars).
DisplayObject instantiate(pennon_gc::Mutation& mc, const DisplayObject& clip);
// Fatal on a second call.
void init_clip_event_handlers(const DisplayObject& clip, std::uint32_t all_events,
                              std::vector<ClipEventHandler> handlers);
// From a PlaceObject's clip actions; action bytes outside the movie body give an empty slice.
void build_clip_event_handlers(const DisplayObject& clip, const swf::types::ClipActions& actions);
const std::vector<ClipEventHandler>& clip_event_handlers(const DisplayObject& clip);

// The step every creator runs once after placing or creating the clip.
// `init` (a script object) is copied onto the object of a clip a script made.
void post_instantiation(UpdateContext& ctx, const DisplayObject& clip, bool created_by_script, bool run_frame,
                        std::optional<pennon_gc::GcErased> init = std::nullopt);

// --- accessors ---

std::uint16_t current_frame(const DisplayObject& clip);
std::uint16_t total_frames(const DisplayObject& clip);
std::uint16_t frames_loaded(const DisplayObject& clip);
bool playing(const DisplayObject& clip);
void set_playing(const DisplayObject& clip, bool on);
// Stop: not playing, its stream sound ended.
void stop(UpdateContext& ctx, const DisplayObject& clip);
void play(UpdateContext& ctx, const DisplayObject& clip);

}  // namespace pennon_timeline
