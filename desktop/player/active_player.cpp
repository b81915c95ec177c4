/*
 * Builds a complete player from its launch arguments and starts loading its movie.
 * ActivePlayer::make works in two phases: it first fills a PlayerBuilder with back ends, providers
 * and settings, then builds the player, locks it and attaches the services that need a finished
 * player. The movie's detected content comes early because the effective options, navigator and
 * providers depend on it. The load itself runs as a task through the navigator, and its outcome
 * reaches the window by way of a shared RootLoad.
 */
#include "desktop/player/active_player.hpp"

#include <filesystem>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "core/audio/backend.hpp"
#include "core/avm1/player_side.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/backend/fonts.hpp"
#include "core/backend/ui.hpp"
#include "core/display/ops.hpp"
#include "core/input/display/display_input.hpp"
#include "core/loading/root_load.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/scripting/external_interface.hpp"
#include "core/streams/net_stream_ticks.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "desktop/crash.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/host/navigator_interface.hpp"
#include "desktop/openh264.hpp"
#include "desktop/player/header_callback.hpp"
#include "desktop/player/notification_forwarder.hpp"
#include "desktop/player/session_choice.hpp"
#include "desktop/reports/device_id.hpp"
#include "frontend-utils/audio/device_backend.hpp"
#include "frontend-utils/navigator/backend.hpp"
#include "frontend-utils/storage/disk_backend.hpp"
#include "render/backend.hpp"
#include "render/software/backend/software_backend.hpp"
#include "video/external/backend.hpp"

namespace pennon_player {
namespace {

constexpr const char* kActivePlayerLog = "pennon_desktop::player";

// Keeps the load's outcome for the window; the executor logs the error too.
pennon::Future<pennon_core::LoadResult> watched(pennon::Future<pennon_core::LoadResult> load,
                                                std::shared_ptr<RootLoad> root) {
    // The coroutine holds its own share of root, so the outcome has a place to go even if the
    // ActivePlayer is destroyed first.
    pennon_core::LoadResult result = co_await load;
    root->done = true;
    if (!result) root->error = result.error().display();
    co_return result;
}

// Each list starts with the names movies expect and goes on to fonts common on Linux. Several of
// the Latin substitutes share the metrics of the first name, which keeps text from wrapping
// differently.
void default_fonts(pennon_core::Player& p) {
    using K = pennon_core::DefaultFont;
    p.set_default_font(K::Serif, {"Times New Roman", "Tinos", "Liberation Serif", "DejaVu Serif"});
    p.set_default_font(K::Sans, {"Arial", "Arimo", "Liberation Sans", "DejaVu Sans"});
    p.set_default_font(K::Typewriter, {"Courier New", "Cousine", "Liberation Mono", "DejaVu Sans Mono"});
    p.set_default_font(K::JapaneseGothic, {"ヒラギノ角ゴ Pro W3", "Hiragino Kaku Gothic ProN", "Hiragino Sans",
                                           "MS UI Gothic", "Noto Sans CJK JP", "Arial Unicode MS"});
    p.set_default_font(K::JapaneseGothicMono, {"Osaka－等幅", "MS Gothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP",
                                               "Hiragino Kaku Gothic ProN", "Arial Unicode MS"});
    p.set_default_font(K::JapaneseMincho,
                       {"ヒラギノ明朝 Pro W3", "Hiragino Mincho ProN", "MS PMincho", "Yu Mincho", "Noto Serif CJK JP",
                        "Noto Sans CJK JP", "MS UI Gothic", "Arial Unicode MS"});
}

// Carries the launch options over to the builder. Options left unset take the fallback written
// here, except the time limit, spoofed address, runtime and player version, which leave the
// builder's own value alone.
void apply_settings(pennon_core::PlayerBuilder& b, const LaunchOptions& o) {
    const auto& p = o.player;
    auto& s = b.settings();
    if (p.script_timeout) {
        // The limit is split into whole seconds and leftover nanoseconds: 1.5 s becomes 1 and
        // 500,000,000.
        const auto ns = p.script_timeout->count();
        s.max_execution_duration = pennon_core::ExecutionDuration{static_cast<std::uint64_t>(ns / 1'000'000'000),
                                                                  static_cast<std::uint32_t>(ns % 1'000'000'000)};
    }
    // The spoofed address also stands in for the page's address, so both agree.
    if (p.spoof_url) s.spoofed_url = s.page_url = p.spoof_url->href();
    s.forced_align = p.force_align.value_or(false);
    s.forced_scale_mode = p.force_scale_mode.value_or(false);
    s.fullscreen = o.fullscreen;
    if (p.runtime) s.player_runtime = *p.runtime;
    s.frame_interpolation = o.frame_interpolation;
    s.avm2_optimizer_enabled = o.avm2_optimizer;
    s.debugger_player = o.debugger;
    s.letterbox = p.letterbox.value_or(pennon_core::Letterbox::On);
    s.load_behavior = p.load_behavior.value_or(pennon_core::LoadBehavior::Streaming);
    s.scale_mode = p.scale_mode.value_or(pennon_core::StageScaleMode::ShowAll);
    s.quality = p.quality.value_or(pennon_core::StageQuality::High);
    s.align = p.align.value_or(pennon_core::StageAlign{});
    for (const auto& [button, key] : o.gamepad_button) s.gamepad_button_mapping[button] = pennon_core::KeyCode(key);
    if (p.version) b.with_player_version(*p.version);
    b.with_autoplay(true);
}

// The navigator's spawner: the player's futures on the main thread.
class MainThreadSpawner final : public pennon_navigator::FutureSpawner {
public:
    explicit MainThreadSpawner(EventLoopExecutor executor) : executor_(std::move(executor)) {}
    void spawn(pennon::Future<pennon_core::LoadResult> future) override { executor_.spawn(std::move(future)); }

private:
    EventLoopExecutor executor_;
};

// The paths a local movie reads without asking: the movie, the folder it was
// opened from and its own folder.
pennon_desktop::host::PathAllowList allowed_paths(const PlayingContent& content) {
    const pennon_url::Url& url = content.url();
    // A movie that isn't a local file gets an empty list.
    if (url.scheme() != "file" || url.has_opaque_path()) return {};
    std::optional<std::filesystem::path> home;
    if (const char* h = std::getenv("HOME")) home = h;
    // The URL's path is decoded first, since the file system knows "my game.swf", not
    // "my%20game.swf".
    return pennon_desktop::host::movie_allow_list(pennon_url::percent_decode(url.path()), content.dir(), home);
}

// A base URL from the options takes the place of the movie's address, both for resolving relative
// addresses and for deciding where the cookie belongs.
pennon_navigator::NavigatorSettings navigator_settings(const LaunchOptions& o, const pennon_url::Url& movie_url) {
    pennon_navigator::NavigatorSettings s;
    // The cookie counts as sent by the base URL before its last segment goes.
    const pennon_url::Url first = o.player.base_url ? *o.player.base_url : movie_url;
    s.cookie_origin = first;
    s.base_url = pennon_navigator::folder_of(first);
    s.referer = o.player.referer;
    s.cookie = o.player.cookie;
    s.proxy = o.proxy;
    s.upgrade_to_https = o.player.upgrade_http_to_https.value_or(false);
    s.socket_mode = o.tcp_connections.value_or(pennon_desktop::SocketMode::Ask);
    s.socket_allow = o.socket_allow;
    // An empty cache folder means running without an HTTP cache.
    if (!o.cache_directory.empty())
        s.cache = pennon_navigator::cache::HttpCache::with_limits(o.cache_directory, pennon_navigator::cache_budget,
                                                                  pennon_navigator::cache_daily_limit);
    return s;
}

// Sound on the chosen output device or the system's default; without it the
// player plays nothing.
void add_device_audio(pennon_core::PlayerBuilder& builder, const pennon_desktop::GlobalPreferences& prefs) {
    auto audio = pennon_frontend::audio::DeviceAudioBackend::make(prefs.output_device_name());
    // A missing sound device is not fatal: the error is logged and the builder keeps the audio it
    // had.
    if (!audio) {
        PENNON_ERROR(kActivePlayerLog, "Unable to create audio device: {}", audio.error().display());
        return;
    }
    builder.with_audio(std::move(*audio));
}

void add_storage(pennon_core::PlayerBuilder& builder, const pennon_desktop::GlobalPreferences& prefs,
                 const LaunchOptions& o) {
    // Memory storage leaves nothing to flush to disk, so this path returns before the crash hook
    // is set.
    if (prefs.storage_backend() == pennon_desktop::StorageBackend::Memory) {
        builder.with_storage(std::make_unique<pennon_core::MemoryStorageBackend>());
        return;
    }
    builder.with_storage(std::make_unique<pennon_frontend::storage::DiskStorageBackend>(o.save_directory));
    // A crash gives the shared-object writer a short while to finish.
    pennon_desktop::set_wait_for_writes([](std::chrono::milliseconds limit) {
        pennon_frontend::storage::wait_for_writes(std::chrono::duration_cast<std::chrono::seconds>(limit));
    });
}

}  // namespace

// The mock flag turns the interface on for any movie; otherwise the movie's host name decides. A
// local file has no such host, so it needs the flag.
bool wants_external_interface(const LaunchOptions& options, const pennon_url::Url& movie) {
    if (options.player.mock_external_interface.value_or(false)) return true;
    const auto& host = movie.host();
    return host && host->starts_with("swordtide");
}

std::unique_ptr<ActivePlayer> ActivePlayer::make(PlayerArgs args) {
    std::unique_ptr<ActivePlayer> a(new ActivePlayer());
    a->id_ = next_player_id();
    a->role_ = args.role;
    const bool main = args.role == Role::Main;
    // Mute wins over the preferred volume: 0.7 with mute on starts at 0. Without preferences the
    // player starts at full volume.
    a->volume_ = args.prefs ? (args.prefs->mute() ? 0.0f : args.prefs->preferred_volume()) : 1.0f;
    // The start-up decided the id already; the first player of a process
    // without that start-up decides it with the configuration folder in effect.
    if (args.prefs) {
        const auto config = args.prefs->preferences_path().parent_path();
        // A bare file name has no parent folder, and the resulting empty path is passed on as no
        // folder at all.
        pennon_reports::device_id::choose_folder(config.empty() ? std::nullopt
                                                                : std::optional<std::filesystem::path>(config));
    }

    pennon_core::PlayerBuilder builder;

    pennon_timeline::install_timelines(builder);
    if (args.prefs) add_device_audio(builder, *args.prefs);
    // The movie is moved out of args here, so everything below has to use content.
    PlayingContent content = detect_content(std::move(args.movie));
    if (main && args.prefs) remember_recent(*args.prefs, content);
    a->options_ = effective_options(args.launch, content);
    // This refers to the copy stored in the ActivePlayer, not to args.launch, so it includes what
    // the content changed and stays valid as long as the player object.
    const LaunchOptions& o = a->options_;
    const pennon_url::Url movie_url = content.movie_url();

    {
        const ProviderContext ncx{args.proxy, o, content, args.role};
        // The same allow list goes to a supplied navigator provider or to the built-in interface,
        // whichever is used.
        pennon_desktop::host::PathAllowList allowed = allowed_paths(content);
        std::shared_ptr<pennon_desktop::host::NavigatorInterface> host_side;
        if (args.providers.navigator) host_side = args.providers.navigator(ncx, allowed);
        else
            host_side = std::make_shared<pennon_desktop::host::DesktopNavigatorInterface>(
                [] { return pennon_desktop::OpenUrlMode::Deny; },
                pennon_desktop::host::HostPoster(args.proxy, pennon_desktop::host::process_mailbox()), allowed,
                o.filesystem_access_mode, &pennon_desktop::host::open_in_browser);
        // The navigator gets a content copy of its own, because the local one ends with this
        // function. Its spawner carries the player's id, set above, so the id must exist before
        // this point.
        builder.with_navigator(with_session_navigator(std::make_unique<pennon_navigator::ExternalNavigatorBackend>(
            std::make_shared<MainThreadSpawner>(EventLoopExecutor(args.tasks, a->id_)), std::move(host_side),
            navigator_settings(o, movie_url), std::make_shared<PlayingContent>(content))));
    }

    // The caller's setup is copied and then completed with what only the options and preferences
    // know; the renderer is made from the completed copy.
    RendererSetup view = args.view;
    view.partial_redraw = o.partial_redraw;
    view.cache_folder = o.cache_directory.string();
    if (args.prefs) view.gamemode = args.prefs->gamemode_preference();
    MadeRenderer made = args.renderer(view);
    // These parts stay with the ActivePlayer while the back end itself moves into the player, so
    // cpu_ can still be waited for on destruction.
    a->cpu_ = made.cpu;
    a->window_renderer_ = std::move(made.window);
    a->renderer_info_ = std::move(made.debug_info);
    builder.with_renderer(std::move(made.backend));

    if (args.prefs) add_storage(builder, *args.prefs, o);

    const ProviderContext cx{args.proxy, o, content, args.role};
    // Both the provider and the movie have to qualify, and the provider may still return nothing;
    // the builder is then left as it is.
    if (args.providers.external_interface && wants_external_interface(o, movie_url))
        if (auto ei = args.providers.external_interface(cx)) builder.with_external_interface_provider(std::move(ei));
    if (args.providers.fs_commands)
        if (auto fs = args.providers.fs_commands(cx)) builder.with_fs_command_provider(std::move(fs));
    if (args.providers.ui) {
        auto ui = args.providers.ui(cx);
        // Unlike the providers above, a UI provider that is present must deliver, as the failure
        // can't be passed over.
        if (!ui) pennon::panic("Couldn't create ui backend");
        builder.with_ui(std::move(ui));
    }
    if (o.player.frame_rate) PENNON_INFO(kActivePlayerLog, "Ignoring the frame rate override: games set their own");
    apply_settings(builder, o);
    builder.with_avm2(pennon_avm2_flash::make_avm2_side());
    builder.with_avm1(std::make_unique<pennon_core::avm1::PlayerAvm1Side>());
    builder.with_net_stream_ticks(pennon_streams::make_net_stream_ticks());
    // H.264 when the library was asked for at start-up (its thread has loaded it or says why not).
    namespace openh264 = pennon_desktop::openh264;
    std::optional<openh264::Codec> h264;
    // With no preload, get would start a load right here and hold up the player, so it is called
    // only after one was started. Its folder argument is then unused, which is why an empty path
    // will do.
    if (openh264::preload_started())
        if (const auto& loaded = openh264::get({}); loaded) h264 = *loaded;
    builder.with_video(std::make_unique<pennon_video_external::ExternalVideoBackend>(std::move(h264)));
    if (args.local_connection_bus) builder.with_local_connection_bus(args.local_connection_bus);
    builder.with_notification_sender(start_notification_forwarder(args.proxy));
    a->shared_ = builder.build();

    // Only the main player gets a title; for the others title_ stays empty.
    if (main) a->title_ = o.title ? *o.title : fmt::format("{} · The Fraymark Engine", content.name());
    // A title from the options also serves as the name. Otherwise "level2.swf" stays as it is for
    // the main player and becomes "level2" for another.
    if (o.title) a->name_ = *o.title;
    else if (main) a->name_ = content.name();
    else a->name_ = std::filesystem::path(content.name()).stem().string();

    // Held to the end of the function, so the player is fully equipped before anyone else can lock
    // it.
    auto guard = a->lock();
    pennon_core::Player& p = *a->shared_->player;
    p.set_display_list(pennon_display::make_display_list_service());
    p.set_input_service(pennon_display_input::make_display_input_service());
    p.set_stage_renderer(pennon_render_display::make_stage_renderer());
    PENNON_INFO(kActivePlayerLog, "Starting with volume {}", a->volume_);
    p.audio().set_volume(a->volume_);
    if (!o.auto_scale) {
        PENNON_INFO(kActivePlayerLog, "Lower resolution when slow is off");
        p.renderer().set_auto_scale(false);
    }
    if (o.softer_edges) p.renderer().set_softer_edges(true);

    // Has to exist before the load is wrapped, since watched writes its outcome here and the
    // window reads it from the same object.
    a->root_ = std::make_shared<RootLoad>();
    auto load = pennon_loading::load_root_movie(a->shared_, pennon_core::Request::get(movie_url.href()),
                                                o.player.parameters, header_callback(args.proxy, args.role));
    // Spawning through the navigator puts the load on the executor made above with this player's
    // id, so make returns without waiting for the movie.
    p.navigator().spawn_future(watched(std::move(load), a->root_));
    default_fonts(p);
    return a;
}

ActivePlayer::~ActivePlayer() {
    // Waits for the renderer's outstanding work before the members are destroyed; cpu_ is empty
    // when the chosen renderer supplied none.
    if (cpu_) cpu_->wait();
}

std::unique_lock<std::mutex> ActivePlayer::lock() {
    // The lock is tried, not waited for: if it is held elsewhere, that breaks the rule that
    // players are used in turn, and a panic shows it at once where waiting could hang. The caller
    // has to keep the returned lock for as long as it uses the player.
    std::unique_lock l(shared_->mutex, std::try_to_lock);
    if (!l.owns_lock()) pennon::panic("Player lock must be available");
    return l;
}

// Takes no lock itself, so it belongs inside the lifetime of a lock() result.
pennon_core::Player& ActivePlayer::player() { return *shared_->player; }

}  // namespace pennon_player
