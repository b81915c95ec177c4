// Links a movie opens: resolved, the form's variables put in the query, the
// game's own play page restarting the movie, scripts handed to the host.
#include <fmt/format.h>

#include "base/log.hpp"
#include "base/text.hpp"
#include "desktop/host/navigator_interface.hpp"
#include "frontend-utils/navigator/backend.hpp"
#include "frontend-utils/navigator/fetch/error_message.hpp"
#include "frontend-utils/navigator/link_kind.hpp"
#include "frontend-utils/navigator/maker.hpp"

namespace pennon_navigator {
namespace {

// Works byte by byte: a space becomes '+', and "é" in UTF-8 becomes "%C3%A9". '&' and '=' are
// escaped too, so a value can't split into further pairs. The unsigned copy matters, since a
// negative char would index `hex` out of range.
std::string form_encode(std::string_view s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '*' || c == '-' || c == '.' ||
            c == '_')
            out += ch;
        else if (c == ' ') out += '+';
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A restart needs a movie from a "swordtide" host and a bare link to the play page in "_self".
// Host "swordtide.fraymark.games" with path "/Play-Now/" passes, as capitals and trailing slashes
// are dropped; host "swordtide.com" doesn't, nor does a link with any query or fragment.
bool restarts(const pennon_url::Url& base, const std::string& target, const pennon_url::Url& link) {
    if (!base.host() || !base.host()->starts_with("swordtide")) return false;
    if (!pennon::equals_ignoring_ascii_case(target, "_self")) return false;
    if (link.scheme() != "http" && link.scheme() != "https") return false;
    if (link.query() || link.fragment()) return false;
    if (!link.host()) return false;
    std::string host = *link.host();
    while (!host.empty() && host.back() == '.') host.pop_back();
    pennon::make_ascii_lowercase(host);
    if (!host.starts_with("swordtide") || !host.ends_with(fmt::format(".{}", maker_main_domain))) return false;
    std::string path = link.path();
    while (!path.empty() && path.back() == '/') path.pop_back();
    return pennon::equals_ignoring_ascii_case(path, "/play-now");
}

}  // namespace

void ExternalNavigatorBackend::navigate_to_url(const std::string& url, const std::string& target,
                                               const std::optional<pennon_core::NavigationForm>& form) {
    auto parsed = pennon_url::Url::parse(url, &settings_.base_url);
    if (!parsed) {
        PENNON_ERROR(log_target, "Could not parse URL because of {}, the corrupt URL was: {}", parsed.error(), url);
        return;
    }
    pennon_url::Url link = pre_process_url(std::move(*parsed));
    if (form && !form->variables.empty()) {
        std::string href = link.href();
        // The query is cut out and rebuilt by length. For "/p?x=1#f" with y=2, the head loses
        // "#f", then "x=1" and its '?', leaving "/p"; the parts join again as "/p?x=1&y=2#f".
        const std::string fragment = link.fragment() ? "#" + *link.fragment() : "";
        std::string head = href.substr(0, href.size() - fragment.size());
        if (link.query()) head.resize(head.size() - link.query()->size() - 1);
        std::string query = link.query().value_or("");
        for (const auto& [name, value] : form->variables) {
            if (!query.empty()) query += '&';
            query += form_encode(name) + "=" + form_encode(value);
        }
        // If the joined text doesn't parse, the link goes on without the variables.
        if (auto joined = pennon_url::Url::parse(head + "?" + query + fragment)) link = std::move(*joined);
    }
    // Tested after the variables are merged, so a form that adds any to the link gives it a query
    // and prevents a restart.
    if (restarts(settings_.base_url, target, link)) {
        PENNON_INFO(log_target, "The movie opens its own page to restart: starting it again");
        if (interface_) interface_->request_restart();
        return;
    }
    if (link.scheme() == "javascript") {
        const auto colon = url.find(':');
        // Taken from the text the movie passed, not from the parsed link, whose path would end at
        // a '?' or '#' in the script. Form variables therefore don't reach the script.
        std::string script = colon == std::string::npos ? link.path() : url.substr(colon + 1);
        if (interface_) interface_->request_page_script(std::move(script));
        return;
    }
    PENNON_INFO(log_target, "Opening link ({}): {}", link_kind_name(classify(link)), fetch::logged(link.href()));
    // Without an interface the link is logged but nothing opens; the restart and script branches
    // act alike.
    if (interface_) interface_->navigate_to_website(link);
}

}  // namespace pennon_navigator
