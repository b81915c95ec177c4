#pragma once
// Rule sets that rewrite or block where a load goes, by the domain its URL
// points to. The player applies them to every request URL before the navigator
// sees it and to every response URL after the answer. None are built in: a
// player holds the ones its host gives, and no rule sets let every URL pass.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pennon_core {

// Which end of a load a rule looks at.
enum class RuleStage : std::uint8_t { Request = 0, Response = 1 };

// Bit n of a kind mask selects loads of kind n (FetchKind).
struct UrlRewriteRule {
    std::string domain_pattern;
    std::string host;
    std::optional<std::string> scheme;
    RuleStage stage = RuleStage::Request;
    std::uint8_t kinds = 0;
};

struct UrlBlockRule {
    std::string domain_pattern;
    std::uint8_t kinds = 0;
};

struct CompatibilityRuleSet {
    std::string name;  // in log lines
    std::vector<UrlRewriteRule> rewrite_rules;
    std::vector<UrlBlockRule> block_rules;
};

namespace url_rule {
struct Unchanged {
    bool operator==(const Unchanged&) const = default;
};
struct Rewritten {
    std::string url;
    bool operator==(const Rewritten&) const = default;
};
struct Blocked {
    std::string url;      // as it came in
    std::string pattern;  // the block rule's
    bool operator==(const Blocked&) const = default;
};
}  // namespace url_rule
using UrlRuleResult = std::variant<url_rule::Unchanged, url_rule::Rewritten, url_rule::Blocked>;

class CompatibilityRules {
public:
    CompatibilityRules() = default;
    explicit CompatibilityRules(std::vector<CompatibilityRuleSet> sets) : sets_(std::move(sets)) {}

    // Rewrites in set and rule order, each seeing the last one's URL; block
    // rules only at the request stage. A URL that doesn't parse passes.
    UrlRuleResult block_or_rewrite_swf_url(std::string_view url, RuleStage stage, std::uint8_t kind) const;

    const std::vector<CompatibilityRuleSet>& sets() const { return sets_; }

private:
    std::vector<CompatibilityRuleSet> sets_;
};

namespace compatibility_rules {
// Label by label from the right, ASCII case ignored; a leftmost "*" label
// matches whatever is left of the host, even nothing.
bool domain_matches(std::string_view pattern, std::string_view host);
}  // namespace compatibility_rules

}  // namespace pennon_core
