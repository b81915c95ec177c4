// ActionScript 3 URLLoader loads through the scripted navigator: what the
// loader's slots receive and the events it hears, in order, per answer and
// data format.
#include <gtest/gtest.h>

#include "core/loading/tests/load_player.hpp"
#include "core/loading/url_loader.hpp"
#include "testlib/logs/log_lines.hpp"

namespace url_loader_test {

namespace {

using namespace pennon_loading::testing;
using pennon_loading::kUrlLoaderFormatSlot;

TEST(UrlLoader, EachAnswerAndFormatFillsTheSlotsThenTheEvents) {
    const Bytes ten = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // "hé" in UTF-16LE behind its mark.
    const Bytes utf16 = {0xFF, 0xFE, 'h', 0, 0xE9, 0};
    const Heard open{"open", {}}, complete{"complete", {}};
    const Heard stream_error{"ioError", {"Error #2032: Stream Error", "2032"}};
    struct Case {
        const char* name;
        Route route;
        std::string format;
        Log expected;
    };
    const Case cases[] = {
        {"text",
         Route{.bytes = ten},
         "text",
         {open,
          {"slot4", {"10"}},
          {"slot5", {"10"}},
          {"slot2", {"0123456789"}},
          {"progress", {"10", "10"}},
          {"httpStatus", {"200"}},
          complete}},
        {"utf-16 text",
         Route{.bytes = utf16, .status = 201},
         "text",
         {open,
          {"slot4", {"6"}},
          {"slot5", {"6"}},
          {"slot2", {"h\xC3\xA9"}},
          {"progress", {"6", "6"}},
          {"httpStatus", {"201"}},
          complete}},
        {"binary",
         Route{.bytes = ten},
         "binary",
         {open,
          {"slot4", {"10"}},
          {"slot5", {"10"}},
          {"slot2", {"obj"}},
          {"progress", {"10", "10"}},
          {"httpStatus", {"200"}},
          complete}},
        {"variables",
         Route{.bytes = {'a', '=', '1'}},
         "variables",
         {open,
          {"slot4", {"3"}},
          {"slot5", {"3"}},
          {"new flash.net.URLVariables", {"a=1"}},
          {"slot2", {"obj"}},
          {"progress", {"3", "3"}},
          {"httpStatus", {"200"}},
          complete}},
        {"variables that throw keep data",
         Route{.bytes = {'x'}},
         "variables",
         {open,
          {"slot4", {"1"}},
          {"slot5", {"1"}},
          {"new flash.net.URLVariables", {"x"}},
          {"progress", {"1", "1"}},
          {"httpStatus", {"200"}},
          complete}},
        {"empty variables keep data",
         Route{.bytes = {}},
         "variables",
         {open, {"slot4", {"0"}}, {"slot5", {"0"}}, {"progress", {"0", "0"}}, {"httpStatus", {"200"}}, complete}},
        {"not found",
         Route{.status = 404},
         "text",
         {{"slot4", {"0"}}, {"slot5", {"0"}}, {"slot2", {""}}, {"httpStatus", {"404"}}, stream_error}},
        {"not found, binary",
         Route{.status = 404},
         "binary",
         {{"slot4", {"0"}}, {"slot5", {"0"}}, {"slot2", {"obj"}}, {"httpStatus", {"404"}}, stream_error}},
        {"refused",
         Route{.refuse = true},
         "text",
         {{"slot4", {"0"}}, {"slot5", {"0"}}, {"slot2", {""}}, {"httpStatus", {"0"}}, stream_error}},
    };
    for (const auto& c : cases) {
        pennon::testing::LogLines lines("pennon_core::loader");
        LoadPlayer p;
        p.navigator->route("data", c.route);
        const auto loader = p.object();
        p.avm2->slots.push_back({{loader, kUrlLoaderFormatSlot}, c.format});
        p.spawn([&](UpdateContext& ctx) {
            return pennon_loading::load_data_into_url_loader(ctx, loader, pennon_core::Request::get("data"));
        });
        p.navigator->run();
        EXPECT_EQ(*p.log, c.expected) << c.name;
        ASSERT_EQ(p.navigator->results().size(), 1u) << c.name;
        EXPECT_TRUE(p.navigator->results()[0]) << c.name << ": failures are events";
        const bool failed = c.route.refuse || c.route.status >= 300;
        EXPECT_EQ(lines.starting("Error during URLLoader load of \"http://pennon.test/data\"").size(), failed ? 1u : 0u)
            << c.name;
        if (c.format == "binary") {
            ASSERT_EQ(p.avm2->byte_arrays.size(), 1u);
            EXPECT_EQ(p.avm2->byte_arrays[0].second, failed ? Bytes{} : ten) << c.name;
        }
        // The root movie's request, then this one, of the URLLoader kind.
        ASSERT_EQ(p.navigator->requests().size(), 2u);
        EXPECT_EQ(p.navigator->requests()[1].url, "http://pennon.test/data");
    }
}

TEST(UrlLoader, AnUnknownFormatIsAWarningAndReadsAsText) {
    pennon::testing::LogLines lines("pennon_core::loader");
    LoadPlayer p;
    p.navigator->route("data", Route{.bytes = {'o', 'k'}});
    const auto loader = p.object();
    p.avm2->slots.push_back({{loader, kUrlLoaderFormatSlot}, std::string("Binary")});
    p.spawn([&](UpdateContext& ctx) {
        return pennon_loading::load_data_into_url_loader(ctx, loader, pennon_core::Request::get("data"));
    });
    p.navigator->run();
    EXPECT_EQ(lines.starting("Invalid URLLoaderDataFormat: Binary").size(), 1u);
    EXPECT_TRUE(p.avm2->byte_arrays.empty());
    EXPECT_NE(std::find(p.log->begin(), p.log->end(), Heard{"slot2", {"ok"}}), p.log->end());
}

TEST(UrlLoader, TwoLoadsOfOneLoaderRunApart) {
    LoadPlayer p;
    p.navigator->route("slow", Route{.bytes = {'s'}, .delay = std::chrono::milliseconds(50)});
    p.navigator->route("fast", Route{.bytes = {'f'}});
    const auto loader = p.object();
    p.avm2->slots.push_back({{loader, kUrlLoaderFormatSlot}, std::string("text")});
    for (const char* url : {"slow", "fast"})
        p.spawn([&](UpdateContext& ctx) {
            return pennon_loading::load_data_into_url_loader(ctx, loader, pennon_core::Request::get(url));
        });
    p.navigator->run();
    auto data = [&] {
        Log out;
        for (const auto& h : *p.log)
            if (h.name == "slot2" || h.name == "complete") out.push_back(h);
        return out;
    };
    EXPECT_EQ(data(), (Log{{"slot2", {"f"}}, {"complete", {}}}));
    // Each piece of the slow body, and its end, comes 50 ms after it is asked for.
    for (int i = 0; i < 10 && p.navigator->live_loads() > 0; ++i) {
        p.clock.advance(std::chrono::milliseconds(60));
        p.navigator->wake_due();
    }
    EXPECT_EQ(data(), (Log{{"slot2", {"f"}}, {"complete", {}}, {"slot2", {"s"}}, {"complete", {}}}));
}

// The events heard, without the slot writes between them.
std::vector<Heard> events_of(const std::vector<Heard>& log) {
    std::vector<Heard> out;
    for (const Heard& h : log)
        if (!h.name.starts_with("slot")) out.push_back(h);
    return out;
}

// A movie listening to complete alone still gets its data and complete; one
// listening to every event hears the whole sequence in order.
TEST(UrlLoader, OnlyTheTypesListenedToAreSentAndTheDataArrivesAnyway) {
    struct Case {
        const char* name;
        std::optional<std::set<std::string, std::less<>>> listening;
        bool found;
        std::vector<Heard> events;
    };
    const Case cases[] = {
        {"complete alone", std::set<std::string, std::less<>>{"complete"}, true, {{"complete", {}}}},
        {"every event",
         std::nullopt,
         true,
         {{"open", {}}, {"progress", {"2", "2"}}, {"httpStatus", {"200"}}, {"complete", {}}}},
        {"progress and complete",
         std::set<std::string, std::less<>>{"progress", "complete"},
         true,
         {{"progress", {"2", "2"}}, {"complete", {}}}},
        {"none", std::set<std::string, std::less<>>{}, true, {}},
        {"a failed load heard by its ioError alone",
         std::set<std::string, std::less<>>{"ioError", "complete"},
         false,
         {{"ioError", {"Error #2032: Stream Error", "2032"}}}},
    };
    for (const Case& c : cases) {
        LoadPlayer p;
        const std::string url = c.found ? "http://pennon.test/data" : "http://pennon.test/missing";
        if (c.found) p.navigator->route(url, Route{.bytes = {'o', 'k'}});
        const auto loader = p.object();
        p.avm2->slots.push_back({{loader, kUrlLoaderFormatSlot}, std::string("text")});
        p.avm2->listening = c.listening;
        p.spawn([&](pennon_core::UpdateContext& ctx) {
            return pennon_loading::load_data_into_url_loader(ctx, loader, pennon_core::Request::get(url));
        });
        p.navigator->run();
        EXPECT_EQ(events_of(*p.log), c.events) << c.name;
        const Heard data{"slot" + std::to_string(pennon_loading::kUrlLoaderDataSlot), {c.found ? "ok" : ""}};
        if (c.found) {
            EXPECT_NE(std::find(p.log->begin(), p.log->end(), data), p.log->end()) << c.name;
        }
    }
}

}  // namespace

}  // namespace url_loader_test
