// Variables and text loaded for ActionScript 1/2 through the scripted
// navigator: what a LoadVars object is told for each outcome, and the
// properties loadVariables sets.
#include <gtest/gtest.h>

#include "core/loading/data_load.hpp"
#include "core/loading/tests/load_player.hpp"

namespace data_load_test {

namespace {

using namespace pennon_loading::testing;

// The future is made inside an update, because it needs the context, and is then handed to the
// navigator and run outside it. The two byte counts are read in a second update, once the load is
// over.
TEST(LoadVars, EachOutcomeReachesOnHttpStatusAndOnData) {
    const std::string text = [] {
        // The expected text comes from the UTF-8 file, while the "utf-16" case serves the UTF-16LE
        // one, so that case passes if the loader turns the answer into the same UTF-8 string.
        auto b = read_file("text_utf8.txt");
        return std::string(b.begin(), b.end());
    }();
    struct Case {
        const char* name;
        Route route;
        Log expected;
        // No value means that the property is absent after the load, which is not the same as a
        // property holding "undefined".
        std::optional<std::string> bytes_total, bytes_loaded;
    };
    // The counts are of bytes received, not of characters: "a=1" gives 3. An empty answer is still
    // status 200, yet onData hears undefined, the total is "0" and the loaded count stays unset. A
    // refused connection has no status to give and reports 0.
    const Case cases[] = {
        {"form", Route{.bytes = {'a', '=', '1'}}, {{"onHTTPStatus", {"200"}}, {"onData", {"a=1"}}}, "3", "3"},
        {"utf-16",
         Route{.file = "text_utf16le.txt", .status = 201},
         {{"onHTTPStatus", {"201"}}, {"onData", {text}}},
         "36",
         "36"},
        {"empty", Route{.bytes = {}}, {{"onHTTPStatus", {"200"}}, {"onData", {"undefined"}}}, "0", std::nullopt},
        {"not found",
         Route{.status = 404},
         {{"onHTTPStatus", {"404"}}, {"onData", {"undefined"}}},
         std::nullopt,
         std::nullopt},
        {"refused",
         Route{.refuse = true},
         {{"onHTTPStatus", {"0"}}, {"onData", {"undefined"}}},
         std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        LoadPlayer p;
        p.navigator->route("vars", c.route);
        pennon_gc::GcErased target;
        std::optional<pennon::Future<pennon_core::LoadResult>> f;
        p.update([&](UpdateContext& ctx) {
            target = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
            f = pennon_loading::load_form_into_load_vars(ctx, target, pennon_core::Request::get("vars"));
        });
        p.navigator->spawn_future(std::move(*f));
        p.navigator->run();
        // Comparing the whole log also fixes the order, onHTTPStatus before onData, and rules out
        // extra events.
        EXPECT_EQ(*p.log, c.expected) << c.name;
        std::optional<ScriptValue> total, loaded;
        p.update([&](UpdateContext& ctx) {
            total = ctx.avm1.get_property(ctx, target, "_bytesTotal");
            loaded = ctx.avm1.get_property(ctx, target, "_bytesLoaded");
        });
        // The helper needs its full name here because the local string called text hides it.
        EXPECT_EQ(total ? std::optional(::pennon_loading::testing::text(*total)) : std::nullopt, c.bytes_total)
            << c.name;
        EXPECT_EQ(loaded ? std::optional(::pennon_loading::testing::text(*loaded)) : std::nullopt, c.bytes_loaded)
            << c.name;
        // The root movie's request, then this one.
        ASSERT_EQ(p.navigator->requests().size(), 2u);
        EXPECT_EQ(p.navigator->requests()[1].url, "http://pennon.test/vars");
    }
}

TEST(LoadVariables, PairsBecomePropertiesTheLastOfANameWins) {
    LoadPlayer p;
    // The name a comes twice, so the pairs are applied as a=1, b=2, a=3 and a ends as 3.
    p.navigator->route("vars", Route{.bytes = {'a', '=', '1', '&', 'b', '=', '2', '&', 'a', '=', '3'}});
    pennon_gc::GcErased target;
    std::optional<pennon::Future<pennon_core::LoadResult>> f;
    p.update([&](UpdateContext& ctx) {
        target = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
        f = pennon_loading::load_form_into_object(ctx, target, pennon_core::Request::get("vars"));
    });
    p.navigator->spawn_future(std::move(*f));
    p.navigator->run();
    std::optional<ScriptValue> a, b;
    p.update([&](UpdateContext& ctx) {
        a = ctx.avm1.get_property(ctx, target, "a");
        b = ctx.avm1.get_property(ctx, target, "b");
    });
    ASSERT_TRUE(a && b);
    // The values arrive as strings and are not turned into numbers.
    EXPECT_EQ(*a, ScriptValue(std::string("3")));
    EXPECT_EQ(*b, ScriptValue(std::string("2")));
    // A plain object hears nothing.
    EXPECT_TRUE(p.log->empty());
}

TEST(LoadVariables, AFailedFetchChangesNothing) {
    LoadPlayer p;
    p.navigator->route("vars", Route{.refuse = true});
    pennon_gc::GcErased target;
    std::optional<pennon::Future<pennon_core::LoadResult>> f;
    p.update([&](UpdateContext& ctx) {
        target = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
        f = pennon_loading::load_form_into_object(ctx, target, pennon_core::Request::get("vars"));
    });
    p.navigator->spawn_future(std::move(*f));
    p.navigator->run();
    ASSERT_EQ(p.navigator->results().size(), 1u);
    EXPECT_FALSE(p.navigator->results()[0]);
    // Starts at 1 so that the check for 0 can pass only if the update really ran and counted the
    // properties.
    std::size_t properties = 1;
    p.update([&](UpdateContext& ctx) { properties = ctx.avm1.own_properties(ctx, target).size(); });
    EXPECT_EQ(properties, 0u);
}

}  // namespace

namespace {

using namespace pennon_loading::testing;

// Every kind of load is counted among the loads in progress from its start to
// its end, and a load dropped before it ends is no longer counted.
TEST(LoadsInFlight, CountedFromTheStartOfEachLoadToItsEnd) {
    using Start = std::function<pennon::Future<pennon_core::LoadResult>(UpdateContext&, pennon_gc::GcErased)>;
    // Both kinds are put behind one signature so that the same counting steps run for each.
    const std::pair<const char*, Start> kinds[] = {
        {"loadVariables",
         [](UpdateContext& ctx, pennon_gc::GcErased o) {
             return pennon_loading::load_form_into_object(ctx, o, pennon_core::Request::get("slow"));
         }},
        {"LoadVars",
         [](UpdateContext& ctx, pennon_gc::GcErased o) {
             return pennon_loading::load_form_into_load_vars(ctx, o, pennon_core::Request::get("slow"));
         }},
    };
    for (const auto& [name, start] : kinds) {
        LoadPlayer p;
        // The delay holds the body back on the clock, so the first run leaves both loads
        // unfinished and the count can be seen while they wait.
        p.navigator->route("slow", Route{.bytes = {'a', '=', '1'}, .delay = std::chrono::milliseconds(100)});
        const auto target = p.object();
        EXPECT_EQ(p.shared->player->loads_in_flight(), 0u) << name;
        p.spawn([&](UpdateContext& ctx) { return start(ctx, target); });
        p.spawn([&](UpdateContext& ctx) { return start(ctx, target); });
        // The count is already 2 before the navigator has run: making the load is what counts it,
        // and two loads on the same target count separately.
        EXPECT_EQ(p.shared->player->loads_in_flight(), 2u) << name;
        p.navigator->run();
        EXPECT_EQ(p.shared->player->loads_in_flight(), 2u) << name << ": waiting for the body";
        p.settle(3);
        EXPECT_EQ(p.navigator->results().size(), 2u) << name;
        EXPECT_EQ(p.shared->player->loads_in_flight(), 0u) << name;
        // Made and dropped without running.
        std::optional<pennon::Future<pennon_core::LoadResult>> dropped;
        // This future is never spawned. Making it raises the count to 1, and destroying it must
        // bring the count back to 0, or an abandoned load would be counted for good.
        p.update([&](UpdateContext& ctx) { dropped = start(ctx, target); });
        EXPECT_EQ(p.shared->player->loads_in_flight(), 1u) << name;
        dropped.reset();
        EXPECT_EQ(p.shared->player->loads_in_flight(), 0u) << name;
    }
}

}  // namespace

}  // namespace data_load_test
