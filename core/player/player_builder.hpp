#pragma once
// The host fills a builder with the backends and settings of one player and
// consumes it with build(); every backend left out gets its null version.
#include <memory>
#include <optional>

#include "core/common/swf_movie.hpp"
#include "core/player/player.hpp"
#include "core/scripting/external_interface.hpp"
#include "core/seams/player_seams.hpp"

namespace pennon_core {

class BusState;

class PlayerBuilder {
public:
    PlayerBuilder& with_ui(std::unique_ptr<UiBackend> v) {
        ui_ = std::move(v);
        return *this;
    }
    PlayerBuilder& with_storage(std::unique_ptr<StorageBackend> v) {
        storage_ = std::move(v);
        return *this;
    }
    PlayerBuilder& with_log(std::unique_ptr<LogBackend> v) {
        log_ = std::move(v);
        return *this;
    }
    PlayerBuilder& with_locale(std::unique_ptr<LocaleBackend> v) {
        locale_ = std::move(v);
        return *this;
    }
    PlayerBuilder& with_navigator(std::unique_ptr<NavigatorBackend> v) {
        navigator_ = std::move(v);
        return *this;
    }
    PlayerBuilder& with_renderer(std::unique_ptr<pennon_render::RenderBackend> v);
    PlayerBuilder& with_audio(std::unique_ptr<backend::audio::AudioBackend> v);
    PlayerBuilder& with_video(std::unique_ptr<pennon_video::VideoBackend> v);
    PlayerBuilder& with_fs_command_provider(std::unique_ptr<FsCommandProvider> v) {
        fs_commands_ = std::move(v);
        return *this;
    }
    PlayerBuilder& with_external_interface_provider(std::unique_ptr<ExternalInterfaceProvider> v) {
        external_interface_ = std::move(v);
        return *this;
    }
    // Where the player's notifications go; without one they are dropped.
    PlayerBuilder& with_notification_sender(pennon::ChannelSender<PlayerNotification> v);
    PlayerBuilder& with_compatibility_rules(CompatibilityRules v) {
        compatibility_rules_ = std::move(v);
        return *this;
    }
    // The LocalConnection bus this player shares with the other players of
    // its window; it joins when built and leaves when torn down.
    PlayerBuilder& with_local_connection_bus(std::shared_ptr<BusState> bus) {
        local_connection_bus_ = std::move(bus);
        return *this;
    }
    // The plain settings: stage, runtime, flash variables and the rest.
    PlayerSettings& settings() { return settings_; }
    PlayerBuilder& with_avm1(std::unique_ptr<Avm1Side> v) {
        avm1_ = std::move(v);
        return *this;
    }
    PlayerBuilder& with_avm2(std::unique_ptr<Avm2Side> v) {
        avm2_ = std::move(v);
        return *this;
    }
    // The rules of the display list's kinds above it (the timelines',
    // `pennon_timeline::install_timelines`); a kind left out has none.
    PlayerBuilder& with_display_kinds(DisplayKinds v) {
        seams_.kinds = std::move(v);
        return *this;
    }
    // What the timelines ask of the AS3 machine, in place of the AVM2 side's.
    PlayerBuilder& with_timeline_as3(std::unique_ptr<TimelineAs3> v) {
        seams_.timeline_as3 = std::move(v);
        return *this;
    }
    PlayerBuilder& with_sticky_panel_game(std::unique_ptr<StickyPanelGame> v) {
        seams_.sticky_panel = std::move(v);
        return *this;
    }
    // How the movie library makes the timelines' kinds (theirs, installed
    // with them).
    PlayerBuilder& with_timeline_instances(std::unique_ptr<TimelineInstances> v) {
        seams_.timeline_instances = std::move(v);
        return *this;
    }
    // Where static text finds its fonts (the movie library's).
    PlayerBuilder& with_static_text_fonts(std::unique_ptr<StaticTextFonts> v) {
        seams_.static_text_fonts = std::move(v);
        return *this;
    }
    // How the frame ticks the playing NetStreams (the streams', which the
    // first stream installs when left out).
    PlayerBuilder& with_net_stream_ticks(std::unique_ptr<NetStreamTicks> v) {
        seams_.net_stream_ticks = std::move(v);
        return *this;
    }
    // A rate that is NaN or negative counts as 0.
    PlayerBuilder& with_frame_rate(double fps) {
        frame_rate_ = fps > 0 ? fps : 0.0;
        return *this;
    }
    // Installed as the root movie at the end of build().
    PlayerBuilder& with_movie(pennon_common::tag_utils::SwfMovieData movie) {
        movie_.emplace(std::move(movie));
        return *this;
    }
    PlayerBuilder& with_player_version(std::uint8_t v) {
        player_version_ = v;
        return *this;
    }
    PlayerBuilder& with_autoplay(bool v) {
        autoplay_ = v;
        return *this;
    }
    PlayerBuilder& with_screen_dpi(double v) {
        screen_dpi_ = v;
        return *this;
    }
    PlayerBuilder& with_touchscreen_type(std::uint8_t v) {
        touchscreen_type_ = v;
        return *this;
    }
    PlayerBuilder& with_max_touch_points(std::int32_t v) {
        max_touch_points_ = v;
        return *this;
    }
    PlayerBuilder& with_screen_sizes(const ScreenSizes& v) {
        screen_sizes_ = v;
        return *this;
    }

    PlayerBuilder();
    ~PlayerBuilder();
    PlayerBuilder(PlayerBuilder&&) noexcept;

    // Moves the backends out: a builder builds once.
    std::shared_ptr<SharedPlayer> build();

private:
    std::unique_ptr<pennon_render::RenderBackend> renderer_;
    std::unique_ptr<backend::audio::AudioBackend> audio_;
    std::unique_ptr<pennon_video::VideoBackend> video_;
    std::unique_ptr<FsCommandProvider> fs_commands_;
    std::unique_ptr<ExternalInterfaceProvider> external_interface_;
    std::unique_ptr<pennon::ChannelSender<PlayerNotification>> notifications_;
    CompatibilityRules compatibility_rules_;
    PlayerSettings settings_;
    std::unique_ptr<UiBackend> ui_;
    std::unique_ptr<StorageBackend> storage_;
    std::unique_ptr<LogBackend> log_;
    std::unique_ptr<LocaleBackend> locale_;
    std::unique_ptr<NavigatorBackend> navigator_;
    std::unique_ptr<Avm1Side> avm1_;
    std::unique_ptr<Avm2Side> avm2_;
    PlayerSeams seams_;
    std::optional<pennon_common::tag_utils::SwfMovieData> movie_;
    std::optional<double> frame_rate_;
    std::optional<std::uint8_t> player_version_;
    bool autoplay_ = true;
    std::optional<double> screen_dpi_;
    std::uint8_t touchscreen_type_ = 0;
    std::int32_t max_touch_points_ = 0;
    ScreenSizes screen_sizes_;
    std::shared_ptr<BusState> local_connection_bus_;
};

// The language index scripts are told for the user's language.
std::uint8_t language_index(const LanguageId& id) noexcept;
// The code for a language index ("en" for one out of range).
const char* language_code(std::uint8_t index) noexcept;

}  // namespace pennon_core
