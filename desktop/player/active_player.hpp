#pragma once
// One running player and its construction: the content (plain movie or
// bundle) and the recents, the launch options a bundle completes, the
// navigator whose loads run as main-thread tasks, the renderer, the host's
// providers, the builder's settings, and the root movie's load.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "desktop/event_loop.hpp"
#include "desktop/host/path_allow_list.hpp"
#include "desktop/player/content.hpp"
#include "desktop/player/executor.hpp"
#include "desktop/player/launch_options.hpp"
#include "desktop/player/renderer.hpp"
#include "render/backend.hpp"  // the default maker returns an owned backend

namespace pennon_core {
class BusState;
class Player;
struct SharedPlayer;
class UiBackend;
class ExternalInterfaceProvider;
class FsCommandProvider;
}  // namespace pennon_core
namespace pennon_desktop {
class GlobalPreferences;
namespace host {
class NavigatorInterface;
}
}  // namespace pennon_desktop

namespace pennon_player {

// 0 the main movie, 1 the companion in the side pane, 2 a companion tab.
enum class Role : std::uint8_t { Main = 0, Side = 1, Tab = 2 };

// What the host's providers are made from.
struct ProviderContext {
    pennon_desktop::EventLoopProxy proxy;
    const LaunchOptions& options;
    const PlayingContent& content;
    Role role;
};

// The host's set-up points. A maker left empty gives the core's null
// provider (the ExternalInterface one: none at all).
struct Providers {
    std::function<std::unique_ptr<pennon_core::UiBackend>(const ProviderContext&)> ui;
    // The navigator's host side, given the paths the movie may read without
    // asking; when empty, a desktop interface that opens no pages.
    std::function<std::shared_ptr<pennon_desktop::host::NavigatorInterface>(const ProviderContext&,
                                                                            pennon_desktop::host::PathAllowList)>
        navigator;
    std::function<std::unique_ptr<pennon_core::ExternalInterfaceProvider>(const ProviderContext&)> external_interface;
    std::function<std::unique_ptr<pennon_core::FsCommandProvider>(const ProviderContext&)> fs_commands;
};

// How the root movie's load went. Its size reaches the window through the
// header callback's event (desktop/player/header_callback.hpp).
struct RootLoad {
    bool done = false;
    // The load error's text when it failed.
    std::optional<std::string> error;
};

struct PlayerArgs {
    LaunchOptions launch;
    pennon_desktop::EventLoopProxy proxy;
    ContentDescriptor movie;
    const pennon_desktop::GlobalPreferences* prefs = nullptr;  // none in tests: nothing is remembered
    std::weak_ptr<TaskPool> tasks;
    Role role = Role::Main;
    RendererSetup view;
    RendererMaker renderer = make_cpu_renderer;
    Providers providers;
    // Shared by the players of one window; none for a player alone.
    std::shared_ptr<pennon_core::BusState> local_connection_bus{};
};

class ActivePlayer {
public:
    // Never fails: what can't be made is logged and left out.
    static std::unique_ptr<ActivePlayer> make(PlayerArgs args);
    ~ActivePlayer();

    PlayerId id() const { return id_; }
    Role role() const { return role_; }
    // The display name (the title when the launch gives one).
    const std::string& name() const { return name_; }
    // The main movie's window title; empty for a companion.
    const std::string& title() const { return title_; }
    const LaunchOptions& options() const { return options_; }
    const RootLoad& root_load() const { return *root_; }
    const std::string& renderer_info() const { return renderer_info_; }
    float volume() const { return volume_; }

    // The player behind its mutex; a held lock is a fault.
    std::unique_lock<std::mutex> lock();
    pennon_core::Player& player();
    const std::shared_ptr<pennon_core::SharedPlayer>& shared() const { return shared_; }
    pennon_render_software::SoftwareRenderBackend* cpu_renderer() const { return cpu_; }
    // What the window asks of the renderer, none for one the window only draws.
    WindowRenderer* window_renderer() const { return window_renderer_.get(); }

private:
    ActivePlayer() = default;
    PlayerId id_ = 0;
    Role role_ = Role::Main;
    std::string name_;
    std::string title_;
    LaunchOptions options_;
    std::shared_ptr<RootLoad> root_;
    std::shared_ptr<pennon_core::SharedPlayer> shared_;
    pennon_render_software::SoftwareRenderBackend* cpu_ = nullptr;
    // Answers for the player's renderer; goes before the player does.
    std::unique_ptr<WindowRenderer> window_renderer_;
    std::string renderer_info_;
    float volume_ = 1.0f;
};

// The ExternalInterface provider is made for a mocked interface, or for a
// movie whose host begins with "swordtide".
bool wants_external_interface(const LaunchOptions& options, const pennon_url::Url& movie);

}  // namespace pennon_player
