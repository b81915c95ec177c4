// Movie loads through a scripted navigator, heard by recording script sides:
// what ActionScript 1/2 listeners and ActionScript 3 LoaderInfo objects are
// told, and in which order, for movies, pictures, unknown content, refused
// fetches and bodies cut off after their headers; loads into level 0.
#include <gtest/gtest.h>

#include "core/loading/tests/load_player.hpp"

namespace movie_load_test {

namespace {

using namespace pennon_loading::testing;

// A run of ActionScript 1/2 progress events collapses to its last, so that
// the table does not depend on how many preload slices a movie takes.
Log collapsed(const Log& log) {
    Log out;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].name == "onLoadProgress" && i + 1 < log.size() && log[i + 1].name == log[i].name) continue;
        out.push_back(log[i]);
    }
    return out;
}

TEST(MovieLoad, Avm1ListenersHearEachOutcome) {
    // The movie is uncompressed: its file is its uncompressed length.
    const std::string movie_bytes = std::to_string(read_file("testsrc.swf").size());
    const std::string jpeg_bytes = std::to_string(read_file("plasma.jpg").size());
    struct Case {
        const char* name;
        Route route;
        Log expected;
    };
    const Case cases[] = {
        {"movie",
         Route{.file = "testsrc.swf"},
         {{"onLoadStart", {"obj"}},
          {"onLoadProgress", {"obj", movie_bytes, movie_bytes}},
          // 200 when done during the hand-off, 0 when a later preload step finished it.
          {"onLoadComplete", {"obj", "*"}},
          {"onLoadInit", {"obj"}}}},
        {"signed movie",
         Route{.file = "testsrc.signed"},
         {{"onLoadStart", {"obj"}},
          {"onLoadProgress", {"obj", movie_bytes, movie_bytes}},
          // 200 when done during the hand-off, 0 when a later preload step finished it.
          {"onLoadComplete", {"obj", "*"}},
          {"onLoadInit", {"obj"}}}},
        {"picture",
         Route{.file = "plasma.jpg", .status = 200},
         {{"onLoadStart", {"obj"}},
          {"onLoadProgress", {"obj", jpeg_bytes, jpeg_bytes}},
          {"onLoadComplete", {"obj", "200"}},
          {"onLoadInit", {"obj"}}}},
        {"unknown",
         Route{.bytes = {'<', 'h', 't', 'm', 'l', '>'}},
         {{"onLoadStart", {"obj"}},
          {"onLoadProgress", {"obj", "0", "0"}},
          {"onLoadComplete", {"obj", "200"}},
          {"onLoadInit", {"obj"}}}},
        {"refused", Route{.refuse = true}, {{"onLoadError", {"obj", "URLNotFound", "0"}}}},
        {"not found", Route{.bytes = {1, 2}, .status = 404}, {{"onLoadError", {"obj", "URLNotFound", "404"}}}},
        {"cut after the headers",
         Route{.file = "testsrc.swf", .cut_after = 1000},
         {{"onLoadStart", {"obj"}}, {"onLoadError", {"obj", "LoadNeverCompleted", "0"}}}},
    };
    for (const auto& c : cases) {
        LoadPlayer p;
        p.navigator->route("target", c.route);
        auto target = p.level(1);
        p.load_avm1(target, "target");
        p.settle();
        Log got = collapsed(*p.log);
        // "*" takes any value: preload slices differ from machine to machine.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name << ": " << testing::PrintToString(got);
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.expected[i].name) << c.name << " #" << i;
            ASSERT_EQ(got[i].args.size(), c.expected[i].args.size()) << c.name << " #" << i;
            for (std::size_t k = 0; k < got[i].args.size(); ++k)
                if (c.expected[i].args[k] != "*") {
                    EXPECT_EQ(got[i].args[k], c.expected[i].args[k]) << c.name << " #" << i << " arg " << k;
                }
        }
    }
}

TEST(MovieLoad, As3LoaderInfoHearsOpenProgressAndTheEnd) {
    const std::string n = std::to_string(read_file("plasma.jpg").size());
    struct Case {
        const char* name;
        Route route;
        Log expected;
    };
    const Case cases[] = {
        {"picture",
         Route{.file = "plasma.jpg"},
         {{"open", {}}, {"progress", {"0", n}}, {"progress", {n, n}}, {"init", {}}, {"complete", {}}}},
        {"unknown",
         Route{.bytes = {'<', 'p', '>'}},
         {{"open", {}},
          {"progress", {"0", "3"}},
          {"progress", {"3", "3"}},
          {"httpStatus", {"200"}},
          {"ioError", {"Error #2124: Loaded file is an unknown type. URL: http://pennon.test/target", "0"}}}},
        {"refused",
         Route{.refuse = true},
         {{"open", {}}, {"httpStatus", {"0"}}, {"ioError", {"Movie loader error", "0"}}}},
        {"not found",
         Route{.status = 404},
         {{"open", {}}, {"httpStatus", {"404"}}, {"ioError", {"Movie loader error", "0"}}}},
    };
    for (const auto& c : cases) {
        LoadPlayer p;
        p.navigator->route("target", c.route);
        auto target = p.level(2);
        p.load_avm2(target, "target");
        p.settle(3);
        EXPECT_EQ(*p.log, c.expected) << c.name;
    }
}

TEST(MovieLoad, ATargetRemovedBeforeTheAnswerHearsNothing) {
    LoadPlayer p;
    p.navigator->route("target", Route{.file = "testsrc.swf"});
    auto target = p.level(3);
    p.load_avm1(target, "target");
    p.update([&](UpdateContext&) { target.base_mut().flags |= pennon_display::flag::AVM1_REMOVED; });
    p.settle(3);
    EXPECT_TRUE(p.log->empty()) << testing::PrintToString(*p.log);
    ASSERT_EQ(p.navigator->results().size(), 1u);
    EXPECT_FALSE(p.navigator->results()[0]);
    EXPECT_EQ(p.navigator->results()[0].error().kind(), pennon_core::LoadError::Kind::Cancelled);
}

TEST(MovieLoad, Level0KeepsItsVariablesAndLosesItsTimersAndSockets) {
    LoadPlayer p;
    // The body comes slowly, so that a variable can be set while it downloads.
    p.navigator->route("next.swf",
                       Route{.file = "testsrc.swf", .chunks = {4096}, .delay = std::chrono::milliseconds(50)});
    auto old_root = p.level0();
    p.update([&](UpdateContext& ctx) {
        ctx.root.timers.add_timer(pennon_core::Avm2ClosureCallback{std::nullopt, {}}, 1000, false,
                                  pennon_core::TimerKind::Script);
        (void)ctx.root.sockets.open_xml_socket(ctx, ctx.mc.alloc<pennon_core::PropertyBag>().erase(), std::nullopt,
                                               "pennon.test", 1024, std::chrono::milliseconds(1000));
    });
    p.load_avm1(old_root, "next.swf");
    p.navigator->run();
    p.update([&](UpdateContext& ctx) {
        auto root = *pennon_display::root_clip_timeline(ctx);
        ctx.avm1.define_value(ctx, root.base().avm1_object, "kept", std::string("yes"));
    });
    p.settle(20);
    std::optional<ScriptValue> kept;
    std::size_t timers = 1, sockets = 1;
    bool replaced = false;
    p.update([&](UpdateContext& ctx) {
        auto root = *pennon_display::root_clip_timeline(ctx);
        replaced = !(root == old_root);
        kept = ctx.avm1.get_property(ctx, root.base().avm1_object, "kept");
        timers = ctx.root.timers.size();
        sockets = ctx.root.sockets.size();
    });
    EXPECT_TRUE(replaced);
    EXPECT_EQ(sockets, 0u);
    ASSERT_TRUE(kept);
    EXPECT_EQ(text(*kept), "yes");
    EXPECT_EQ(timers, 0u);
    // Progress twice with the whole body, then completion with the status.
    const std::string n = std::to_string(read_file("testsrc.swf").size());
    const Log expected = {{"onLoadStart", {"obj"}},
                          {"onLoadProgress", {"obj", n, n}},
                          {"onLoadProgress", {"obj", n, n}},
                          {"onLoadComplete", {"obj", "200"}},
                          {"onLoadInit", {"obj"}}};
    // The socket's failed connect was heard before the replacement closed it.
    EXPECT_EQ(std::erase(*p.log, Heard{"onConnect", {"false"}}), 1u);
    EXPECT_EQ(*p.log, expected);
}

}  // namespace

}  // namespace movie_load_test
