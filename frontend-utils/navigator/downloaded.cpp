#include "frontend-utils/navigator/downloaded.hpp"

#include "base/log.hpp"
#include "frontend-utils/navigator/fetch/error_message.hpp"

namespace pennon_navigator {

pennon_core::FetchResult downloaded(Sent sent, const std::string& requested, std::optional<cache::HttpCache> cache,
                                    fetch::BodyAdmission admits) {
    HttpResponse& r = sent.response;
    PENNON_DEBUG(log_target, "{}: headers from the network after {} ({})", fetch::logged(requested),
                 fetch::duration_text(sent.after), r.version());
    std::string final_url = r.url().href();
    std::optional<std::string> encoding;
    if (auto ct = r.header("Content-Type"))
        if (auto name = fetch::content_type_encoding(*ct); !name.empty()) encoding = std::string(name);
    const std::uint16_t status = r.status();
    const bool redirected = final_url != requested;
    if (status < 200 || status >= 300) {
        return std::unexpected(pennon_core::ErrorResponse{
            final_url, pennon_core::LoadError::http_not_ok(fmt::format("Got {}", fetch::status_text(status)), status,
                                                           redirected, r.content_length().value_or(0))});
    }
    std::shared_ptr<fetch::DownloadTee> tee;
    if (cache) {
        std::optional<cache::CacheWriter> writer =
            status == 200 ? cache->store(requested, final_url, r.version(), r.headers()) : std::nullopt;
        tee = std::make_shared<fetch::DownloadTee>(
            fetch::DownloadTee{std::move(writer), sent.after, pennon_platform::now(), *cache, 0, false});
    }
    fetch::Download download{std::move(sent.response), std::move(sent.retry), 0};
    return std::make_unique<fetch::Response>(std::move(final_url), std::move(download), std::move(encoding), status,
                                             redirected, admits, std::move(tee));
}

}  // namespace pennon_navigator
