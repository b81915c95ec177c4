#pragma once
// The player's navigator in this build: local files, and a bundle's content
// read in place from the bundle; every load runs as a main-thread task of its
// player. Network loads are not part of this build.
#include <filesystem>
#include <memory>
#include <optional>

#include "core/backend/navigator.hpp"
#include "desktop/player/executor.hpp"
#include "frontend-utils/bundle.hpp"

namespace pennon_player {

class LocalNavigator final : public pennon_core::NavigatorBackend {
public:
    // Relative URLs resolve against `base`; "file:" URLs of a bundle's player
    // read the bundle's content folder.
    LocalNavigator(EventLoopExecutor executor, std::filesystem::path base,
                   std::optional<pennon_frontend::BundleSource> bundle);

    void navigate_to_url(const std::string& url, const std::string& target,
                         const std::optional<pennon_core::NavigationForm>& form) override;
    pennon::Future<pennon_core::FetchResult> fetch(pennon_core::Request request) override;
    std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& url) override;
    void spawn_future(pennon::Future<pennon_core::LoadResult> future) override;

private:
    EventLoopExecutor executor_;
    std::filesystem::path base_;
    std::optional<pennon_frontend::BundleSource> bundle_;
};

}  // namespace pennon_player
