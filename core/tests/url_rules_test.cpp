/*
 * Checks how compatibility rules treat SWF URLs: which host patterns match, when a URL is
 * rewritten or blocked, and what is logged on the way. A separate host-table lookup is tested at
 * the end. The table-driven tests print the URL or pattern with a failure, so a bad row can be
 * told from its neighbours. Two tests share one rule set from a helper, while those about set
 * order and unusable replacements build their own. Where messages matter, the log capture is
 * created before the call under test.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/fetch/compatibility_rules.hpp"
#include "core/fetch/orvex_hosts.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_core::url_rules_test {
namespace {

using compatibility_rules::domain_matches;

// A leading "*." covers the bare domain and subdomains of any depth, and a lone "*" covers every
// host. A star elsewhere is an ordinary character, so "a.*.c" does not match "a.b.c". Case is
// ignored, and whole labels are compared, which is why "bb.c" and "b.c" differ.
TEST(CompatibilityRules, DomainPatterns) {
    struct Case {
        const char* pattern;
        const char* host;
        bool matches;
    };
    const Case cases[] = {
        {"*.b.c", "b.c", true},     {"*.b.c", "a.b.c", true},
        {"*.b.c", "X.A.B.C", true}, {"*.b.c", "c", false},
        {"*.b.c", "a.x.c", false},  {"b.c", "b.c", true},
        {"b.c", "a.b.c", false},    {"B.C", "b.c", true},
        {"b.c", "c", false},        {"a.*.c", "a.*.c", true},
        {"a.*.c", "a.b.c", false},  {"*", "anything.at.all", true},
        {"bb.c", "b.c", false},     {"example.com", "example.com", true},
    };
    for (const Case& c : cases) EXPECT_EQ(domain_matches(c.pattern, c.host), c.matches) << c.pattern << " " << c.host;
}

// These are bit positions in a rule's kind mask: 1 selects movies alone, 1 << kOther is 4, and
// 0b111 takes all three.
constexpr std::uint8_t kMovie = 0, kData = 1, kOther = 2;

// One set rewrites hosts of responses, one rewrites host and scheme of requests, and one only
// blocks. A scheme of nullopt keeps the URL's own scheme.
CompatibilityRules desktop_like_rules() {
    return CompatibilityRules({
        {"sitelock", {{"*.assets.portal.test", "chat.portal.test", std::nullopt, RuleStage::Response, 1}}, {}},
        {"download", {{"download.vendor.test", "content.pennon.test", "https", RuleStage::Request, 1 << kOther}}, {}},
        {"ads", {}, {{"*.ads.test", 0b111}}},
    });
}

// A rewrite swaps the host and, if given, the scheme; port, path, query and fragment survive, so
// port 8080 stays even when http becomes https. Strings that have no host to match come back
// unchanged.
TEST(CompatibilityRules, RewritesAndBlocksByStageAndKind) {
    using namespace url_rule;
    struct Case {
        const char* url;
        RuleStage stage;
        std::uint8_t kind;
        UrlRuleResult result;
    };
    const Case cases[] = {
        {"http://x.assets.portal.test/a.swf?q=1", RuleStage::Response, kMovie,
         Rewritten{"http://chat.portal.test/a.swf?q=1"}},
        // The rule is for responses of movie loads only.
        {"http://x.assets.portal.test/a.swf", RuleStage::Request, kMovie, Unchanged{}},
        {"http://x.assets.portal.test/a.swf", RuleStage::Response, kData, Unchanged{}},
        {"http://download.vendor.test:8080/p/x.swf#f", RuleStage::Request, kOther,
         Rewritten{"https://content.pennon.test:8080/p/x.swf#f"}},
        {"http://download.vendor.test/x.swf", RuleStage::Request, kMovie, Unchanged{}},
        {"http://cdn.ads.test/ad.swf", RuleStage::Request, kData, Blocked{"http://cdn.ads.test/ad.swf", "*.ads.test"}},
        // Block rules never apply to response URLs.
        {"http://cdn.ads.test/ad.swf", RuleStage::Response, kData, Unchanged{}},
        {"not a url", RuleStage::Request, kMovie, Unchanged{}},
        {"data:text/plain,hi", RuleStage::Request, kMovie, Unchanged{}},
    };
    CompatibilityRules rules = desktop_like_rules();
    for (const Case& c : cases) EXPECT_EQ(rules.block_or_rewrite_swf_url(c.url, c.stage, c.kind), c.result) << c.url;
}

// Sets run in order, each on the host left by the one before: old.test becomes new.ads.test, which
// "*.ads.test" then blocks. The Blocked result still carries the URL as it was passed in.
TEST(CompatibilityRules, ALaterSetSeesTheRewrittenHostAndLogsName) {
    CompatibilityRules rules({
        {"move", {{"old.test", "new.ads.test", std::nullopt, RuleStage::Request, 1}}, {}},
        {"ads", {}, {{"*.ads.test", 1}}},
    });
    pennon::testing::LogLines log("pennon_core::compatibility_rules");
    EXPECT_EQ(rules.block_or_rewrite_swf_url("http://old.test/m.swf", RuleStage::Request, kMovie),
              (UrlRuleResult{url_rule::Blocked{"http://old.test/m.swf", "*.ads.test"}}));
    // The rewrite is logged although the final result is a block.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Rewriting swf url due to compatibility ruleset 'move'",
                                                     "Blocking url due to compatibility ruleset 'ads'"}));
}

TEST(CompatibilityRules, RewritesThatCannotBeMadeKeepTheOldPart) {
    CompatibilityRules rules({{"bad host", {{"a.test", "b/c", std::nullopt, RuleStage::Request, 1}}, {}},
                              {"bad scheme", {{"a.test", "d.test", "mailto", RuleStage::Request, 1}}, {}}});
    pennon::testing::LogLines log("pennon_core::compatibility_rules");
    // The second set still moves the host; the special scheme can't become "mailto".
    EXPECT_EQ(rules.block_or_rewrite_swf_url("http://a.test/x", RuleStage::Request, kMovie),
              (UrlRuleResult{url_rule::Rewritten{"http://d.test/x"}}));
    auto lines = log.lines();
    // Stops the test here on a wrong count, since the indexing below would run past a shorter
    // vector.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "Couldn't rewrite swf host to b/c: invalid domain character");
    EXPECT_EQ(lines[3], "Couldn't rewrite swf scheme to mailto");
}

// A plain relative name such as "movie.swf" is skipped silently, while the unclosed IPv6 bracket
// earns a warning; the single logged line proves both.
TEST(CompatibilityRules, UnparsableUrlsWarnUnlessMerelyRelative) {
    pennon::testing::LogLines log("pennon_core::compatibility_rules");
    CompatibilityRules rules = desktop_like_rules();
    EXPECT_EQ(rules.block_or_rewrite_swf_url("movie.swf", RuleStage::Request, kMovie),
              (UrlRuleResult{url_rule::Unchanged{}}));
    EXPECT_EQ(rules.block_or_rewrite_swf_url("http://[::1/x", RuleStage::Request, kMovie),
              (UrlRuleResult{url_rule::Unchanged{}}));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    // Only the prefix is compared, which leaves the wording of the parser's reason free.
    EXPECT_TRUE(lines[0].starts_with("Couldn't rewrite swf url http://[::1/x: ")) << lines[0];
}

// An entry matches on label boundaries: cdn.games.example is on the list, mygames.example and the
// parent "example" are not. Schemes other than http and https, or none, never match.
TEST(OrvexHosts, HttpAndHttpsOnAnEntryOrItsSubdomains) {
    constexpr std::array<std::string_view, 2> table{"games.example", "play.test"};
    struct Case {
        const char* url;
        bool on;
    };
    const Case cases[] = {
        {"http://games.example/a.swf", true},    {"https://cdn.games.example/a.swf", true},
        {"https://PLAY.test/x", true},           {"ftp://games.example/a.swf", false},
        {"http://mygames.example/a.swf", false}, {"http://example/a.swf", false},
        {"file:///games.example/a.swf", false},  {"games.example/a.swf", false},
    };
    for (const Case& c : cases) EXPECT_EQ(orvex_hosts::is_on(c.url, table), c.on) << c.url;
}

}  // namespace
}  // namespace pennon_core::url_rules_test
