#pragma once
// What every state change of a player receives, for the length of one arena
// mutation (Player::mutate_with_update_context). Nothing may keep a reference
// taken from it.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string_view>

#include "base/error.hpp"
#include "core/input/player_event.hpp"

#include "platform/clock.hpp"

namespace pennon_gc {
class Mutation;
}

namespace pennon_common::tag_utils {
class SwfMovieData;
}
namespace pennon_render {
class RenderBackend;
}
namespace pennon_video {
class VideoBackend;
}
namespace pennon_core::backend::audio {
class AudioBackend;
struct SoundTransform;
template <class Tag>
struct GenerationalHandle;
struct SoundInstanceHandleTag;
}  // namespace pennon_core::backend::audio
namespace pennon {
template <typename T>
class ChannelSender;
}

namespace pennon_core {

struct GcRootData;
class Avm1Side;
class Avm2Side;
class UiBackend;
class StorageBackend;
class LogBackend;
class LocaleBackend;
class NavigatorBackend;
class Player;
struct SharedPlayer;
class DisplayListService;
class LoadService;
class SoundOwners;
class StubCollection;
class QeStick;
struct PlayerSeams;
class InputManager;
struct PlayerSettings;
struct SystemInfo;

struct UpdateContext {
    pennon_gc::Mutation& mc;
    GcRootData& root;
    Avm1Side& avm1;
    Avm2Side& avm2;
    UiBackend& ui;
    StorageBackend& storage;
    LogBackend& log;
    LocaleBackend& locale;
    NavigatorBackend& navigator;
    bool& needs_render;
    StubCollection& stubs;
    double& frame_rate;  // told to the audio backend when it changes
    bool forced_frame_rate;
    std::uint8_t player_version;
    pennon_platform::Instant player_start;
    pennon_platform::Instant update_start;
    std::weak_ptr<SharedPlayer> player;
    pennon_render::RenderBackend& renderer;
    backend::audio::AudioBackend& audio;
    pennon_video::VideoBackend& video;
    const PlayerSettings& settings;
    SystemInfo& system;
    InputManager& input;
    double& simulated_clock_ms;
    // None when the host gave no channel: notifications are dropped.
    pennon::ChannelSender<PlayerNotification>* notifications;
    // None until the host gives the player its display list.
    DisplayListService* display_list;
    // None until the root movie's load gives the player its load manager.
    LoadService* loads = nullptr;
    // The sticky-panel diagnostic's record.
    QeStick* qe = nullptr;
    // What the parts above the core answer one another through: the display
    // list's kinds, the timelines' ActionScript 3 machine, the sticky-panel game.
    PlayerSeams* seams = nullptr;
    // The update's start on the system's monotonic clock (never a test clock),
    // which the script time limit measures from.
    pennon_platform::Instant script_start = pennon_platform::system_now();
    // The queued actions run at the top of their own update (nothing else of
    // the update on the native stack): their scripts may collect inside.
    bool actions_may_collect = false;

    // The player's holder; fatal when the player is gone.
    std::shared_ptr<SharedPlayer> player_handle() const;

    // Stops the playing sound with exactly this handle (index and generation);
    // the last sound in the list takes its place. Nothing for an ended one.
    void stop_sound(backend::audio::GenerationalHandle<backend::audio::SoundInstanceHandleTag> instance);
    // Stores the global transform and gives every playing sound its new mix.
    void set_global_sound_transform(const backend::audio::SoundTransform& transform);
    // The display list's answers about the objects owning sounds; none
    // without a display list.
    SoundOwners* sound_owners();

    // Offered without waiting; a closed channel loses it with an error line.
    void send_notification(PlayerNotification notification);
    // A script's trace line to the log backend, carriage returns as line feeds.
    void avm_trace(std::string_view message);
    // How long a script may run: the user's limit, else the movie's
    // ScriptLimits time-out, else 15 s.
    std::chrono::nanoseconds script_time_limit() const;

    // Makes a loaded movie the root movie: frame rate (unless forced), the
    // announcement in the log, the arena's handle, the API version, the stage
    // size, the root clip at level 0 with the AVM1 root's parameters and
    // $version. A movie for a script machine the player lacks is refused and
    // the old root stays.
    std::expected<void, pennon::Error> set_root_movie(pennon_common::tag_utils::SwfMovieData movie);
};

}  // namespace pennon_core
