/*
 * Serves a player's loads from disk or from a bundle. A requested URL is resolved against the base
 * folder; with a bundle, its decoded path is then looked up there and the bytes are wrapped in an
 * in-memory response, and without one the shared path fetch does the work. Bundle failures come
 * back as ready futures holding an error, never as exceptions thrown here on purpose.
 */
#include "desktop/player/navigator.hpp"

#include <fmt/format.h>

#include <cstring>

#include "base/log.hpp"

namespace pennon_player {
namespace {

using pennon_core::BodyResult;
using pennon_core::ChunkResult;
using pennon_core::FetchResult;
using pennon_core::LoadError;

// A body already in memory (a bundle entry).
class BytesResponse final : public pennon_core::SuccessResponse {
public:
    BytesResponse(std::string url, std::vector<std::uint8_t> bytes) : url_(std::move(url)), bytes_(std::move(bytes)) {}
    std::string url() const override { return url_; }
    void set_url(std::string url) override { url_ = std::move(url); }
    // Moves the bytes out, as the first next_chunk does, so a response can hand over its content
    // once, by one way or the other.
    pennon::Future<BodyResult> body() override { return whole(std::move(bytes_)); }
    std::optional<std::string> text_encoding() const override { return std::nullopt; }
    std::uint16_t status() const override { return 0; }
    bool redirected() const override { return false; }
    pennon::Future<ChunkResult> next_chunk() override {
        // The whole body goes out as a single chunk, even when empty; the calls after it give no
        // value, which marks the end.
        if (sent_) return chunk(std::nullopt);
        sent_ = true;
        return chunk(std::move(bytes_));
    }
    std::expected<std::optional<std::uint64_t>, LoadError> expected_length() override {
        // Ask before taking the body: once the bytes have been moved out, this counts an empty
        // vector.
        return std::optional<std::uint64_t>(bytes_.size());
    }

private:
    // The parameter is taken by value so that it lives in the coroutine's own frame; the future
    // then doesn't refer back to the response.
    static pennon::Future<BodyResult> whole(std::vector<std::uint8_t> b) { co_return std::move(b); }
    static pennon::Future<ChunkResult> chunk(std::optional<std::vector<std::uint8_t>> b) { co_return std::move(b); }
    std::string url_;
    std::vector<std::uint8_t> bytes_;
    bool sent_ = false;
};

pennon::Future<FetchResult> ready(FetchResult r) { co_return std::move(r); }

}  // namespace

LocalNavigator::LocalNavigator(EventLoopExecutor executor, std::filesystem::path base,
                               std::optional<pennon_frontend::BundleSource> bundle)
    : executor_(std::move(executor)), base_(std::move(base)), bundle_(std::move(bundle)) {}

void LocalNavigator::navigate_to_url(const std::string& url, const std::string&,
                                     const std::optional<pennon_core::NavigationForm>&) {
    PENNON_INFO("pennon_desktop::navigator", "Not opening {}: opening pages is not part of this build", url);
}

pennon::Future<FetchResult> LocalNavigator::fetch(pennon_core::Request request) {
    if (!bundle_) return pennon_core::fetch_path(*this, "LocalNavigator", request.url);
    auto url = resolve_url(request.url);
    // With a bundle, only "file" URLs with a real path are looked up; an "http" URL fails here,
    // reported under the text as requested.
    if (!url || url->scheme() != "file" || url->has_opaque_path())
        return ready(std::unexpected(pennon_core::ErrorResponse{
            request.url, LoadError(LoadError::Kind::FetchError, fmt::format("Not in the bundle: {}", request.url))}));
    // Entries are looked up by plain name, while the URL is encoded: "/a%20b.swf" must become "/a
    // b.swf".
    const std::string path = pennon_url::percent_decode(url->path());
    auto bytes = bundle_->read_content(path);
    if (!bytes)
        return ready(std::unexpected(pennon_core::ErrorResponse{
            url->href(),
            LoadError(LoadError::Kind::FetchError, fmt::format("{}: {}", path, bytes.error().message()))}));
    std::vector<std::uint8_t> body(bytes->size());
    std::memcpy(body.data(), bytes->data(), body.size());
    return ready(FetchResult(std::make_unique<BytesResponse>(url->href(), std::move(body))));
}

std::expected<pennon_url::Url, pennon_url::ParseError> LocalNavigator::resolve_url(const std::string& url) {
    if (auto base = pennon_core::url_from_file_path(base_)) {
        // The added slash makes the base count as a folder. Without it, "b.swf" against "/games/a"
        // would give "/games/b.swf" instead of "/games/a/b.swf".
        if (auto folder = pennon_url::Url::parse(base->href() + "/"))
            if (auto joined = pennon_url::Url::parse(url, &*folder)) return pre_process_url(std::move(*joined));
    }
    // Without a usable base only an absolute URL parses; a relative one gives the parse error.
    auto alone = pennon_url::Url::parse(url);
    if (!alone) return alone;
    return pre_process_url(std::move(*alone));
}

void LocalNavigator::spawn_future(pennon::Future<pennon_core::LoadResult> future) {
    executor_.spawn(std::move(future));
}

}  // namespace pennon_player
