#pragma once
// The desktop's answers to a movie's ExternalInterface calls and fscommands:
// the page address (spoofed), a page reload (the movie restarts), full
// screen and quit. They only post events to the main thread.
#include "core/scripting/external_interface.hpp"
#include "desktop/host/host_events.hpp"

#include "url/url.hpp"

#include <memory>
#include <optional>

namespace pennon_desktop::host {

class DesktopExternalInterfaceProvider final : public pennon_core::ExternalInterfaceProvider {
public:
    DesktopExternalInterfaceProvider(HostPoster poster, std::optional<pennon_url::Url> spoof_url)
        : poster_(std::move(poster)), spoof_url_(std::move(spoof_url)) {}

    pennon_core::external::Value call_method(pennon_core::UpdateContext& ctx, const std::string& name,
                                             const std::vector<pennon_core::external::Value>& args) override;
    void on_callback_available(const std::string&) override {}
    std::optional<std::string> get_id() override { return std::nullopt; }

private:
    HostPoster poster_;
    std::optional<pennon_url::Url> spoof_url_;
};

class DesktopFsCommandProvider final : public pennon_core::FsCommandProvider {
public:
    explicit DesktopFsCommandProvider(HostPoster poster) : poster_(std::move(poster)) {}
    bool on_fs_command(const std::string& command, const std::string& args) override;

private:
    HostPoster poster_;
};

std::unique_ptr<pennon_core::FsCommandProvider> make_fs_command_provider(HostPoster poster);
std::unique_ptr<pennon_core::ExternalInterfaceProvider> make_external_interface_provider(
    HostPoster poster, std::optional<pennon_url::Url> spoof_url);

}  // namespace pennon_desktop::host
