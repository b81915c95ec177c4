#pragma once
// The navigator of tests and tools: local files only. Apart from
// navigator.hpp so that the many units that see the navigator interface do
// not parse <filesystem>.
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/backend/navigator.hpp"
#include "url/url.hpp"

namespace pennon_core {

// Serves local files only: relative URLs resolve against the base folder,
// "file:" URLs are read from disk, every other URL fails.
class NullNavigatorBackend final : public NavigatorBackend {
public:
    NullNavigatorBackend() = default;
    NullNavigatorBackend(std::filesystem::path base, std::weak_ptr<NullExecutor::Queue> spawner)
        : base_(std::move(base)), spawner_(std::move(spawner)) {}

    void navigate_to_url(const std::string&, const std::string&, const std::optional<NavigationForm>&) override {}
    pennon::Future<FetchResult> fetch(Request request) override;
    std::expected<pennon_url::Url, pennon_url::ParseError> resolve_url(const std::string& url) override;
    void spawn_future(pennon::Future<LoadResult> future) override;
    // Tests and tools put their own memory rule in place.
    void set_admission(LocalBodyAdmission admits) { admits_ = admits; }

private:
    std::filesystem::path base_;
    std::weak_ptr<NullExecutor::Queue> spawner_;
    LocalBodyAdmission admits_ = &admits_local_body;
};

// The "file:" URL of an absolute path; none for a relative one.
std::optional<pennon_url::Url> url_from_file_path(const std::filesystem::path& path);

}  // namespace pennon_core
