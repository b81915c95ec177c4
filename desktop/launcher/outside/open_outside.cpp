#include "desktop/launcher/outside/open_outside.hpp"

#include "desktop/launcher/outside/host_environment.hpp"
#include "url/url.hpp"

#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <vector>

namespace pennon_launcher {

std::optional<std::string> outside_address(std::string_view text) {
    auto url = pennon_url::Url::parse(text);
    if (!url) return std::nullopt;
    const std::string& s = url->scheme();
    if (s != "http" && s != "https" && s != "mailto") return std::nullopt;
    return url->href();
}

namespace {

// xdg-open with the address as its only argument, not waited for: a child
// that forks the opener and exits at once, reaped here, so none is left behind.
bool start_xdg_open(const std::string& address) {
    std::vector<std::string> env = host_environment();
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, envp.data()) != 0) return false;
    // xdg-open returns when the handler is started; reap it on a thread of GIO's
    // so the event loop never waits.
    g_child_watch_add(
        pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
    return true;
}

}  // namespace

void open_url(std::string_view text) {
    auto address = outside_address(text);
    if (!address) return;
    if (std::getenv("ORVEX_WEBKIT_BUNDLE") && start_xdg_open(*address)) return;
    g_app_info_launch_default_for_uri(address->c_str(), nullptr, nullptr);
}

void open_outside(std::string_view text) { open_url(text); }

}  // namespace pennon_launcher
