/*
 * Builds a set of factories that run later, once per request, with the context of the player being
 * made. Each factory makes its own poster from that context's proxy, while all posters share the
 * one process mailbox.
 */
#include "desktop/player/host_providers.hpp"

#include "desktop/global_preferences.hpp"
#include "desktop/host/navigator_interface.hpp"
#include "desktop/host/page_providers.hpp"
#include "desktop/host/ui_backend.hpp"

namespace pennon_player {

namespace {
pennon_desktop::host::HostPoster poster(const ProviderContext& cx) {
    return pennon_desktop::host::HostPoster(cx.proxy, pennon_desktop::host::process_mailbox());
}
}  // namespace

Providers host_providers(const pennon_desktop::GlobalPreferences& prefs,
                         std::shared_ptr<pennon_desktop::host::WindowSlot> window) {
    Providers p;
    // Preferences are captured by value, so the factory doesn't depend on the caller's object. The
    // window slot is shared, not copied, so a window put in it later is still found.
    p.ui = [prefs, window](const ProviderContext& cx) {
        return pennon_desktop::host::make_ui_backend(
            prefs, poster(cx), window, pennon_desktop::host::process_file_picker(), cx.role == Role::Main);
    };
    p.external_interface = [](const ProviderContext& cx) {
        return pennon_desktop::host::make_external_interface_provider(poster(cx), cx.options.player.spoof_url);
    };
    // Holds its own copy of the preferences too.
    p.navigator = [prefs](const ProviderContext& cx, pennon_desktop::host::PathAllowList allowed)
        -> std::shared_ptr<pennon_desktop::host::NavigatorInterface> {
        return pennon_desktop::host::make_navigator_interface(prefs, poster(cx), std::move(allowed),
                                                              cx.options.filesystem_access_mode);
    };
    p.fs_commands = [](const ProviderContext& cx) {
        return pennon_desktop::host::make_fs_command_provider(poster(cx));
    };
    return p;
}

}  // namespace pennon_player
