/*
 * Decides whether a load's URL passes, moves to another host and scheme, or is blocked. A first
 * pass looks for a rule of the given stage and kind, and only then is the URL parsed. The sets are
 * then walked in order with one working URL, so a block rule sees the host left by the rewrites of
 * its own set and of earlier sets, but not of later ones.
 */
#include "core/fetch/compatibility_rules.hpp"

#include <algorithm>
#include <cctype>

#include "base/log.hpp"
#include "base/text.hpp"
#include "core/fetch/url_edit.hpp"
#include "url/url.hpp"

namespace pennon_core {
namespace compatibility_rules {
namespace {

// Empty labels are kept: "a..b" gives "a", "" and "b", and an empty text gives one empty label, so
// the result is never empty. A trailing dot therefore adds a label, and "example.com." does not
// match "example.com".
std::vector<std::string_view> labels(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = s.find('.', start);
        out.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return out;
        start = dot + 1;
    }
}

}  // namespace

bool domain_matches(std::string_view pattern, std::string_view host) {
    auto p = labels(pattern);
    auto h = labels(host);
    std::size_t hi = h.size();
    for (std::size_t pi = p.size(); pi-- > 0;) {
        // This is tested before the host runs out, which is why "*.example.com" also matches
        // "example.com". A "*" in another place is compared as plain text.
        if (pi == 0 && p[pi] == "*") return true;
        if (hi == 0) return false;
        if (!pennon::equals_ignoring_ascii_case(p[pi], h[--hi])) return false;
    }
    return hi == 0;
}

}  // namespace compatibility_rules

UrlRuleResult CompatibilityRules::block_or_rewrite_swf_url(std::string_view text, RuleStage stage,
                                                           std::uint8_t kind) const {
    // Kind 2 gives the mask 4. A kind of 8 or more has no bit in the mask and gets 0, which meets
    // no rule.
    const std::uint8_t bit = kind < 8 ? static_cast<std::uint8_t>(1u << kind) : 0;
    // Most loads meet no rule of their kind: their URL isn't parsed for nothing.
    const auto applies = [&](const CompatibilityRuleSet& set) {
        for (const UrlRewriteRule& rule : set.rewrite_rules)
            if (rule.stage == stage && (rule.kinds & bit)) return true;
        // Block rules are no reason to parse at the response stage, as the loop below doesn't
        // consult them there.
        if (stage != RuleStage::Request) return false;
        for (const UrlBlockRule& rule : set.block_rules)
            if (rule.kinds & bit) return true;
        return false;
    };
    if (std::none_of(sets_.begin(), sets_.end(), applies)) return url_rule::Unchanged{};
    auto parsed = pennon_url::Url::parse(text);
    if (!parsed) {
        // A relative URL is let through without a log line; other parse errors are logged and pass
        // too.
        if (parsed.error() != pennon_url::ParseError::RelativeUrlWithoutBase)
            PENNON_WARN("pennon_core::compatibility_rules", "Couldn't rewrite swf url {}: {}", text, parsed.error());
        return url_rule::Unchanged{};
    }
    pennon_url::Url url = std::move(*parsed);
    bool changed = false;
    for (const CompatibilityRuleSet& set : sets_) {
        for (const UrlRewriteRule& rule : set.rewrite_rules) {
            if (rule.stage != stage || !(rule.kinds & bit)) continue;
            // The host is read again for each rule, so rewrites chain: with a rule from a to b
            // followed by one from b to c, a load for a ends at c. In the reverse order it ends at
            // b.
            if (!url.host() || !compatibility_rules::domain_matches(rule.domain_pattern, *url.host())) continue;
            PENNON_INFO("pennon_core::compatibility_rules", "Rewriting swf url due to compatibility ruleset '{}'",
                        set.name);
            if (auto moved = url_edit::with_host(url, rule.host)) {
                url = std::move(*moved);
                changed = true;
            } else {
                PENNON_WARN("pennon_core::compatibility_rules", "Couldn't rewrite swf host to {}: {}", rule.host,
                            moved.error());
            }
            if (rule.scheme && *rule.scheme != url.scheme()) {
                if (auto moved = url_edit::with_scheme(url, *rule.scheme)) url = std::move(*moved);
                else PENNON_WARN("pennon_core::compatibility_rules", "Couldn't rewrite swf scheme to {}", *rule.scheme);
            }
        }
        if (stage != RuleStage::Request) continue;
        for (const UrlBlockRule& rule : set.block_rules) {
            if (!(rule.kinds & bit)) continue;
            if (!url.host() || !compatibility_rules::domain_matches(rule.domain_pattern, *url.host())) continue;
            PENNON_INFO("pennon_core::compatibility_rules", "Blocking url due to compatibility ruleset '{}'", set.name);
            // Returning here ends the walk, and rewrites made so far are dropped with the working
            // URL.
            return url_rule::Blocked{std::string(text), rule.domain_pattern};
        }
    }
    if (changed) return url_rule::Rewritten{url.href()};
    return url_rule::Unchanged{};
}

}  // namespace pennon_core
