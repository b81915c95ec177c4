/*
 * Assembles a player from the options gathered in a PlayerBuilder, and maps the host's language to
 * an index and back to a code. build first fills the Player's own members, putting default
 * backends where none were given, then creates the arena; from there it works through updates,
 * because the root is reached only inside one. The stage's settings and view come before the
 * movie, so the movie is installed on a configured stage.
 */
#include "core/player/player_builder.hpp"

#include <array>

#include "base/channel.hpp"
#include "base/log.hpp"
#include "core/audio/null_backend.hpp"
#include "core/backend/null_navigator.hpp"
#include "core/frame/frame_loop.hpp"
#include "core/frame/frame_run.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_arena.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/null_script_seams.hpp"
#include "core/stage/stage_view.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/player_registry.hpp"
#include "render/backend.hpp"
#include "swf/container.hpp"
#include "video/backend.hpp"

namespace pennon_core {
namespace {

// The position is the value kept in language_index, and language_index() names 3, 12, 16 and 19
// directly, so entries can't be reordered or inserted without changing it.
constexpr std::array<const char*, 21> kLanguageCodes = {"cs", "da", "nl",    "en", "fi", "fr",    "de",
                                                        "hu", "it", "ja",    "ko", "no", "xu",    "pl",
                                                        "pt", "ru", "zh-CN", "es", "sv", "zh-TW", "tr"};

}  // namespace

// Only the language part counts, except for Chinese. A language that isn't in the table gives 3,
// "en".
std::uint8_t language_index(const LanguageId& id) noexcept {
    const std::string& lang = id.language;
    if (lang.empty() || lang == "und") return 12;
    if (lang == "zh") {
        // Region TW alone gives 19, "zh-TW". Any other region, or a script or variant beside TW,
        // gives 16, "zh-CN".
        bool taiwan = !id.script && id.region == "TW" && id.variants.empty();
        return taiwan ? 19 : 16;
    }
    // Index 0 is never chosen from a language.
    for (std::uint8_t i = 1; i < kLanguageCodes.size(); ++i) {
        // These entries are reached only through the branches above: 12 for an empty or
        // undetermined language, 16 and 19 for "zh".
        if (i == 12 || i == 16 || i == 19) continue;
        if (lang == kLanguageCodes[i]) return i;
    }
    return 3;
}

// The table has 21 entries, so 20 gives "tr" and anything from 21 up gives "en".
const char* language_code(std::uint8_t index) noexcept {
    return index < kLanguageCodes.size() ? kLanguageCodes[index] : "en";
}

PlayerBuilder::PlayerBuilder() = default;
PlayerBuilder::~PlayerBuilder() = default;
PlayerBuilder::PlayerBuilder(PlayerBuilder&&) noexcept = default;

PlayerBuilder& PlayerBuilder::with_renderer(std::unique_ptr<pennon_render::RenderBackend> v) {
    renderer_ = std::move(v);
    return *this;
}
PlayerBuilder& PlayerBuilder::with_audio(std::unique_ptr<backend::audio::AudioBackend> v) {
    audio_ = std::move(v);
    return *this;
}
PlayerBuilder& PlayerBuilder::with_video(std::unique_ptr<pennon_video::VideoBackend> v) {
    video_ = std::move(v);
    return *this;
}
PlayerBuilder& PlayerBuilder::with_notification_sender(pennon::ChannelSender<PlayerNotification> v) {
    // Boxed so that the player can hold a null pointer when no sender was given; send_notification
    // then returns at once.
    notifications_ = std::make_unique<pennon::ChannelSender<PlayerNotification>>(std::move(v));
    return *this;
}

// Backends, seams and movie are moved out of the builder, so it is good for one player; the
// settings are copied.
std::shared_ptr<SharedPlayer> PlayerBuilder::build() {
    // Every movie body decompressed from now on asks the memory admission
    // first; the first player of the process installs the hook.
    swf::read::set_admission(&pennon_memory::alloc_admission::admits_swf_body);

    auto shared = std::make_shared<SharedPlayer>();
    // The constructor is private and open to this class as a friend, which std::make_unique is
    // not.
    std::unique_ptr<Player> player(new Player());
    Player& p = *player;
    // Each of these must end up non-null, because every update dereferences them. The notification
    // sender further down may stay null.
    p.audio_ = audio_ ? std::move(audio_) : std::make_unique<backend::audio::NullAudioBackend>();
    p.log_ = log_ ? std::move(log_) : std::make_unique<NullLogBackend>();
    p.navigator_ = navigator_ ? std::move(navigator_) : std::make_unique<NullNavigatorBackend>();
    p.renderer_ = renderer_ ? std::move(renderer_) : std::make_unique<pennon_render::NullRenderer>(settings_.viewport);
    p.storage_ = storage_ ? std::move(storage_) : std::make_unique<MemoryStorageBackend>();
    p.ui_ = ui_ ? std::move(ui_) : std::make_unique<NullUiBackend>();
    p.video_ = video_ ? std::move(video_) : std::make_unique<pennon_video::NullVideoBackend>();
    p.locale_ = locale_ ? std::move(locale_) : std::make_unique<DefaultLocaleBackend>();
    p.avm1_ = avm1_ ? std::move(avm1_) : std::make_unique<NullAvm1Side>();
    p.avm2_ = avm2_ ? std::move(avm2_) : std::make_unique<NullAvm2Side>();
    p.notifications_ = std::move(notifications_);
    *p.seams_ = std::move(seams_);
    // Still null here, since set_stage_renderer can't have run yet; it replaces whatever the given
    // seams held.
    p.seams_->stage_renderer = p.stage_renderer_.get();
    // Seams that bring their own timeline_as3 keep it. Otherwise the ActionScript 3 side makes it,
    // so avm2_ has to be set first.
    if (!p.seams_->timeline_as3) p.seams_->timeline_as3 = p.avm2_->make_timeline_as3();

    p.player_version_ = player_version_.value_or(32);
    // Giving a rate is what forces it, not its value: an explicit 12.0 counts as forced, the
    // fallback 12.0 does not.
    p.forced_frame_rate_ = frame_rate_.has_value();
    p.frame_rate_ = frame_rate_.value_or(12.0);
    p.frame_loop().run_state = autoplay_ ? RunState::Playing : RunState::Paused;
    p.frame_run_state().load_behavior = settings_.load_behavior;
    p.start_ = pennon_platform::now();
    p.system_.language_index = language_index(p.ui_->language());
    p.system_.screen_dpi = screen_dpi_.value_or(72.0);
    p.system_.touchscreen_type = touchscreen_type_;
    p.system_.max_touch_points = max_touch_points_;
    p.set_screen_sizes(screen_sizes_);
    if (settings_.debugger_player) p.system_.capability_flags |= 1u << 13;
    p.compatibility_rules_ = std::move(compatibility_rules_);
    p.input_ = InputManager(settings_.gamepad_button_mapping);
    p.settings_ = settings_;

    p.player_number_ = pennon_memory::memory_transient::register_player();
    p.registered_ = true;
    // The arena's first root holds an empty movie of this version, so player_version_ must be
    // final by now.
    p.arena_ = std::make_unique<PlayerArena>(p.player_version_);
    // Set before the first update, so that player_handle works inside it. Moving the unique_ptr on
    // the next line leaves the Player where it is, and p stays valid.
    p.self_ = shared;
    shared->player = std::move(player);

    // Held until build returns. The mutex isn't recursive, so nothing called from here on may lock
    // it again on this thread.
    std::lock_guard lock(shared->mutex);
    p.mutate_with_update_context([&](UpdateContext& ctx) {
        GcRootData& root = ctx.root;
        // Shares the root's counter, so that loads can be counted without entering the arena.
        p.loads_in_flight_ = root.loads_in_flight;
        root.cache_sharing = CacheSharing::from_environment();
        root.stage_settings.display_state =
            settings_.fullscreen ? StageDisplayState::FullScreen : StageDisplayState::Normal;
        // The root's own handler stays when none was given, whereas the provider below is assigned
        // even when null.
        if (fs_commands_) root.external_interface.fs_commands = std::move(fs_commands_);
        root.external_interface.provider = std::move(external_interface_);
        if (local_connection_bus_) root.local_connections.bus_member.emplace(BusState::join(local_connection_bus_));

        if (!settings_.avm2_optimizer_enabled)
            PENNON_WARN("pennon_core::player", "AVM2 optimizer disabled, some bytecode verification will be missing");
        ctx.avm1.run_library_movie(ctx);

        StageSettings& stage = root.stage_settings;
        if (!stage.forced_align) {
            stage.align = settings_.align;
            build_stage_matrices(ctx);
        }
        // Raised only after the alignment is stored, since the test above skips the alignment once
        // the flag is set.
        stage.forced_align = settings_.forced_align;
        stage.scale_mode = settings_.scale_mode;
        build_stage_matrices(ctx);
        ctx.needs_render = true;
        stage.forced_scale_mode = settings_.forced_scale_mode;
        stage.allow_fullscreen = settings_.allow_fullscreen;
        // The stage's AS3 object is made here when the AS3 machine is already
        // set up; it comes with the stage display object.
        build_stage_matrices(ctx);
    });
    // An update reports the rate only when it changed during that update. The starting rate was
    // set before any update, so audio has to be told here.
    p.audio_->set_frame_rate(p.frame_rate_);
    // These three enter the arena themselves and so can't be called from inside the update above.
    p.set_letterbox(settings_.letterbox);
    p.set_quality(settings_.quality);
    p.set_viewport_dimensions(settings_.viewport);
    if (movie_) {
        // The address has to be replaced before the movie is moved into set_root_movie.
        if (settings_.spoofed_url) movie_->url = *settings_.spoofed_url;
        p.mutate_with_update_context([&](UpdateContext& ctx) {
            // A failed install is only logged; the caller still gets the player.
            if (auto installed = ctx.set_root_movie(std::move(*movie_)); !installed)
                PENNON_ERROR("pennon_core::player", "The movie wasn't installed: {}", installed.error().message());
        });
        // A moved-from optional still counts as holding a value, so it is emptied explicitly.
        movie_.reset();
    }
    local_connection_bus_.reset();
    return shared;
}

}  // namespace pennon_core
