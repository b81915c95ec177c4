/*
 * Pins down, by tables, how a filter text turns into decisions about log lines. parse_filter reads
 * comma-separated directives into a Filter and a list of problems, and Filter::enabled then
 * decides for a target and a level. The last test covers is_own_module, which tells the program's
 * own targets from others.
 */
#include "base/log_filter.hpp"

#include <gtest/gtest.h>

namespace pennon::log::log_filter_test {
namespace {

using L = Level;

// One row asks whether a line of this level from this target is shown under these directives.
struct DecisionCase {
    const char* directives;  // nullptr: the default filter
    const char* target;
    Level level;
    bool shown;
};

TEST(LogFilter, Decisions) {
    // A directive's level is a threshold: it shows lines of that level and the more serious ones,
    // and off hides even errors. Where several directives match, the longest target decides. With
    // "pennon_core::avm1=off,pennon_core=trace", an error from pennon_core::avm1::runtime matches
    // both and is hidden by the longer one, while a trace line from pennon_core::avm2 matches just
    // the shorter one and is shown. For equal targets the later directive counts, so "info,error"
    // leaves error as the global level and a warning is hidden.
    const DecisionCase cases[] = {
        // The default: warnings from everything, information from our modules and avm_trace.
        {nullptr, "pennon_core::player", L::Info, true},
        {nullptr, "pennon_core::player", L::Debug, false},
        {nullptr, "pennon", L::Info, true},
        {nullptr, "swf::avm1::read", L::Info, true},
        {nullptr, "strata_common::flatten", L::Info, true},
        {nullptr, "lso_codec", L::Info, true},
        {nullptr, "avm_trace", L::Info, true},
        {nullptr, "avm_trace", L::Debug, false},
        {nullptr, "avm_warning", L::Info, false},
        {nullptr, "avm_warning", L::Warn, true},
        {nullptr, "some_library", L::Info, false},
        {nullptr, "some_library", L::Error, true},
        {nullptr, "pennonx", L::Info, false},
        {nullptr, "avm_trace_extra", L::Info, false},
        // Directives.
        {"warn,pennon_core=info,avm_trace=info", "pennon_core::player", L::Info, true},
        {"warn,pennon_core=info,avm_trace=info", "pennon_core", L::Info, true},
        {"warn,pennon_core=info,avm_trace=info", "pennon_render", L::Info, false},
        {"warn,pennon_core=info,avm_trace=info", "pennon_render", L::Warn, true},
        // Prefixes match on "::" boundaries only.
        {"error,pennon_core=trace", "pennon_core_extra", L::Warn, false},
        {"error,pennon_core=trace", "pennon_core::avm1::activation", L::Trace, true},
        {"error,swf::avm1=debug", "swf::avm10", L::Debug, false},
        {"error,swf::avm1=debug", "swf::avm1::read", L::Debug, true},
        {"error,swf::avm1=debug", "swf", L::Debug, false},
        // The longest matching target wins, whatever the order.
        {"pennon_core::avm1=off,pennon_core=trace", "pennon_core::avm1::runtime", L::Error, false},
        {"pennon_core::avm1=off,pennon_core=trace", "pennon_core::avm2", L::Trace, true},
        {"pennon_core=trace,pennon_core::avm1=error", "pennon_core::avm1", L::Warn, false},
        // Global level alone; off; later directives for the same target win.
        {"debug", "anything", L::Debug, true},
        {"debug", "anything", L::Trace, false},
        {"off", "pennon_core", L::Error, false},
        {"info,x=error,x=trace", "x", L::Trace, true},
        {"info,error", "x", L::Warn, false},
        // Without a bare level the global level is warn, and our modules are not special.
        {"avm_trace=debug", "pennon_core", L::Info, false},
        {"avm_trace=debug", "pennon_core", L::Warn, true},
        // Case of level names and spaces around pieces don't matter.
        {" WARN , pennon_core = Debug ", "pennon_core::loader", L::Debug, true},
        {"warning", "x", L::Warn, true},
    };
    for (const auto& c : cases) {
        // The default filter is more than a bare warn: it also shows information from our own
        // modules and avm_trace. A text gets none of that unless it says so; under
        // "avm_trace=debug", information from pennon_core stays hidden.
        Filter f = c.directives ? parse_filter(c.directives).filter : Filter::default_filter();
        EXPECT_EQ(f.enabled(c.target, c.level), c.shown)
            << (c.directives ? c.directives : "<default>") << " / " << c.target << " / " << level_name(c.level);
    }
}

// problems counts the pieces refused and applied the pieces taken. An empty piece, as in ",,",
// counts as neither.
struct ParseCase {
    const char* text;
    std::size_t problems;
    std::size_t applied;
    Level global;
};

TEST(LogFilter, BadDirectivesAreReportedAndSkipped) {
    // In the last row, zzz is no level and loud is an unknown one, which makes 2 problems; debug
    // and avm_trace=trace are good, which makes 2 applied and a global level of debug. In the rows
    // without a good bare level the global level stays at warn.
    const ParseCase cases[] = {
        {"warn,pennon_core=info", 0, 2, L::Warn},
        {"", 0, 0, L::Warn},
        {",,", 0, 0, L::Warn},
        {"loud", 1, 0, L::Warn},
        {"pennon_core=loud", 1, 0, L::Warn},
        {"pennon_core=", 1, 0, L::Warn},
        {"=info", 1, 0, L::Warn},
        {"pennon core=info", 1, 0, L::Warn},
        {"pennon_core:::x=info", 1, 0, L::Warn},
        {"pennon_core::=info", 1, 0, L::Warn},
        {"9lives=info", 1, 0, L::Warn},
        {"a=b=c", 1, 0, L::Warn},
        {"\xff\xfe", 1, 0, L::Warn},
        // Bad pieces don't spoil the good ones.
        {"debug,zzz,pennon_core=loud,avm_trace=trace", 2, 2, L::Debug},
    };
    for (const auto& c : cases) {
        ParsedFilter p = parse_filter(c.text);
        EXPECT_EQ(p.problems.size(), c.problems) << c.text;
        EXPECT_EQ(p.applied, c.applied) << c.text;
        EXPECT_EQ(p.filter.global, c.global) << c.text;
    }
    // The wording is checked in full once: the message quotes the whole directive, names the part
    // at fault, lists the accepted levels and says what happens to the directive.
    ParsedFilter p = parse_filter("pennon_core=loud");
    ASSERT_EQ(p.problems.size(), 1u);
    EXPECT_EQ(p.problems[0],
              "The log directive \"pennon_core=loud\" has an unknown level \"loud\" (trace, debug, info, warn, error "
              "or off), so it is ignored.");
    // Control bytes are shown escaped, never written raw to the terminal.
    ParsedFilter q = parse_filter("\x1b[2J");
    ASSERT_EQ(q.problems.size(), 1u);
    EXPECT_EQ(q.problems[0].find('\x1b'), std::string::npos);
}

TEST(LogFilter, OwnModules) {
    struct Case {
        const char* target;
        bool own;
    };
    // A family prefix needs something after its underscore: pennon_core is own, pennon_ is not.
    // The bare name pennon is own as well, but strata is not, although strata_cpu is. avm_trace is
    // not an own module, so the default filter shows its information on separate grounds.
    const Case cases[] = {
        {"pennon", true},
        {"pennon::log", true},
        {"pennon_core::player", true},
        {"pennon_", false},
        {"pennonx", false},
        {"strata_cpu::fine", true},
        {"strata", false},
        {"swf", true},
        {"swf::read", true},
        {"swfx", false},
        {"lso_codec::amf0", true},
        {"flv_reader", true},
        {"h263_decoder", true},
        {"vp6_core::vp56", true},
        {"nellymoser_decoder", true},
        {"agal_ir", true},
        {"pixelbender_ir", true},
        {"avm_trace", false},
        {"avm_warning", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_own_module(c.target), c.own) << c.target;
}

}  // namespace
}  // namespace pennon::log::log_filter_test
