/*
 * Keeps a list of admitted hosts for each granting movie's URL and answers whether an accessor's
 * host is on it. The granted domain is reduced to a lower-case host, but the granting movie is
 * looked up by the exact text of its URL, so allow and allows must be given the same spelling.
 */
#include "core/fetch/domain_grants.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "url/url.hpp"

namespace pennon_core {
namespace {

// The host a grant names: a URL's host, or the text itself.
std::string granted_host(std::string_view domain) {
    // A text with "://" that doesn't parse, or has no host, is kept whole in lower case.
    if (domain.find("://") != std::string_view::npos)
        if (const auto url = pennon_url::Url::parse(domain); url && url->host())
            return pennon::ascii_lowercase(*url->host());
    return pennon::ascii_lowercase(domain);
}

}  // namespace

void DomainGrants::allow(const std::string& movie_url, std::string_view domain, bool insecure) {
    if (domain.empty()) return;
    auto& list = grants_[movie_url];
    Grant grant{granted_host(domain), insecure};
    const auto same = std::find_if(list.begin(), list.end(), [&](const Grant& g) { return g.host == grant.host; });
    if (same == list.end()) list.push_back(std::move(grant));
    else same->insecure = same->insecure || insecure;
}

bool DomainGrants::allows(std::string_view owner_url, std::string_view accessor_url) const {
    const auto it = grants_.find(std::string(owner_url));
    if (it == grants_.end()) return false;
    const auto owner = pennon_url::Url::parse(owner_url);
    const auto accessor = pennon_url::Url::parse(accessor_url);
    if (!accessor) return false;
    const std::string host = pennon::ascii_lowercase(accessor->host().value_or(""));
    // A secure movie's plain grant leaves out what came in the clear.
    const bool needs_insecure = owner && owner->scheme() == "https" && accessor->scheme() != "https";
    return std::any_of(it->second.begin(), it->second.end(), [&](const Grant& g) {
        return (g.host == "*" || g.host == host) && (g.insecure || !needs_insecure);
    });
}

}  // namespace pennon_core
