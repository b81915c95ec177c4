// The listener table: priorities from the highest down and addition order
// within one, one registration per function and phase, removal, and weak
// listeners that disappear once their function is collected.
#include <gtest/gtest.h>

#include "core/avm2/dispatch_list.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"

namespace dispatch_list_test {

namespace {

using namespace pennon_core::avm2;
using pennon_common::avm_string::AvmStringInterner;
using pennon_common::avm_string::StringContext;

struct Root {
    AvmStringInterner interner;
    DispatchList list;
    std::vector<Object> keep;
    void trace(pennon_gc::Tracer& t) const {
        interner.trace(t);
        list.trace(t);
        t.visit(keep);
    }
};

Object plain(pennon_gc::Mutation& mc) {
    return Object{ObjectKind::ScriptObject,
                  pennon_gc::Gc<ScriptObjectData>::make(mc, std::vector<Value>{}, Class(), std::nullopt, VTable())};
}

AvmString text(StringContext& s, const char* t) { return s.intern_wstr(WStr::from_latin1(t)).as_string(); }

struct DispatchListTest : ::testing::Test {
    pennon_gc::Arena<Root> arena{[](pennon_gc::Mutation& mc) { return Root{AvmStringInterner::make(mc), {}, {}}; }};
};

TEST_F(DispatchListTest, PrioritiesThenAdditionOrderPerPhase) {
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        StringContext s(mc, root.interner);
        std::vector<Object> f;
        for (int i = 0; i < 5; ++i) f.push_back(plain(mc));
        DispatchList& l = root.list;
        const AvmString x = text(s, "x");
        const uint64_t before = listeners_added();
        ASSERT_TRUE(l.add_event_listener(mc, x, f[0], false, 0, false));
        ASSERT_TRUE(l.add_event_listener(mc, x, f[1], false, 10, false));
        ASSERT_TRUE(l.add_event_listener(mc, x, f[2], false, -5, false));
        ASSERT_TRUE(l.add_event_listener(mc, x, f[3], false, 0, false));
        ASSERT_TRUE(l.add_event_listener(mc, x, f[4], true, 0, false));
        // The same function and phase again, at any priority: ignored.
        EXPECT_FALSE(l.add_event_listener(mc, x, f[0], false, 99, false));
        // The same function for the other phase is a second listener.
        EXPECT_TRUE(l.add_event_listener(mc, x, f[0], true, 0, false));
        EXPECT_EQ(listeners_added(), before + 6);
        EXPECT_EQ(l.iter_event_handlers(mc, x, false), (std::vector<Object>{f[1], f[0], f[3], f[2]}));
        EXPECT_EQ(l.iter_event_handlers(mc, x, true), (std::vector<Object>{f[4], f[0]}));
        // Types compare by text; the phase matters for removal.
        EXPECT_TRUE(l.iter_event_handlers(mc, text(s, "y"), false).empty());
        l.remove_event_listener(mc, x, f[0], true);
        l.remove_event_listener(mc, AvmString::new_utf8(mc, "x"), f[3], false);
        EXPECT_EQ(l.iter_event_handlers(mc, x, false), (std::vector<Object>{f[1], f[0], f[2]}));
        EXPECT_EQ(l.iter_event_handlers(mc, x, true), (std::vector<Object>{f[4]}));
        EXPECT_TRUE(l.has_event_listener(mc, x));
        EXPECT_FALSE(l.has_event_listener(mc, text(s, "y")));
    });
}

TEST_F(DispatchListTest, WeakListenersGoWithTheirFunction) {
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        StringContext s(mc, root.interner);
        const Object kept = plain(mc), weak_kept = plain(mc), weak_lost = plain(mc);
        root.keep = {kept, weak_kept};
        root.list.add_event_listener(mc, text(s, "x"), kept, false, 0, false);
        root.list.add_event_listener(mc, text(s, "x"), weak_lost, false, 5, true);
        root.list.add_event_listener(mc, text(s, "x"), weak_kept, false, 0, true);
    });
    arena.collect_all();
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        StringContext s(mc, root.interner);
        const AvmString x = text(s, "x");
        EXPECT_EQ(root.list.iter_event_handlers(mc, x, false), (std::vector<Object>{root.keep[0], root.keep[1]}));
        // The dead entry stays until the next listener of the type is added.
        size_t entries = 0;
        for (const auto& p : root.list.get_event(x)->priorities) entries += p.handlers.size();
        EXPECT_EQ(entries, 3u);
        const Object another = plain(mc);
        root.keep.push_back(another);
        root.list.add_event_listener(mc, x, another, false, 0, false);
        entries = 0;
        for (const auto& p : root.list.get_event(x)->priorities) entries += p.handlers.size();
        EXPECT_EQ(entries, 3u);
    });
}

// The summary of the four display events: bits set as listeners arrive,
// recomputed per type on removal, untouched by other types, conservative
// about collected weak listeners until recomputed.
TEST_F(DispatchListTest, DisplayEventSummary) {
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        StringContext s(mc, root.interner);
        DispatchList& l = root.list;
        const Object a = plain(mc), b = plain(mc), c = plain(mc);
        root.keep = {a, b, c};
        const AvmString added = text(s, "added"), removed_from_stage = text(s, "removedFromStage");
        l.add_event_listener(mc, added, a, false, 0, false);
        l.add_event_listener(mc, added, b, false, 3, false);
        l.add_event_listener(mc, added, c, true, 0, false);
        l.add_event_listener(mc, removed_from_stage, a, true, 0, false);
        l.add_event_listener(mc, text(s, "enterFrame"), a, false, 0, false);
        EXPECT_EQ(l.summary, 0b1000'0011);
        l.remove_event_listener(mc, added, a, false);
        EXPECT_EQ(l.summary, 0b1000'0011) << "b still listens without capture";
        l.remove_event_listener(mc, added, b, false);
        EXPECT_EQ(l.summary, 0b1000'0010) << "the capture listener keeps bit 1";
        l.remove_event_listener(mc, added, c, true);
        EXPECT_EQ(l.summary, 0b1000'0000);
        // Removing a type that is not tracked leaves the summary alone.
        l.remove_event(text(s, "enterFrame"));
        EXPECT_FALSE(l.has_event_listener(mc, text(s, "enterFrame")));
        EXPECT_EQ(l.summary, 0b1000'0000);
        l.remove_event(removed_from_stage);
        EXPECT_EQ(l.summary, 0);
        // Removing a listener never added leaves an empty entry behind.
        l.remove_event_listener(mc, text(s, "never"), a, false);
        ASSERT_NE(l.get_event(text(s, "never")), nullptr);
        EXPECT_FALSE(l.has_event_listener(mc, text(s, "never")));
        root.keep.clear();
        l.add_event_listener(mc, text(s, "addedToStage"), plain(mc), false, 0, true);
        EXPECT_EQ(l.summary, 0b0000'0100);
    });
    arena.collect_all();
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        StringContext s(mc, root.interner);
        DispatchList& l = root.list;
        const AvmString to_stage = text(s, "addedToStage");
        EXPECT_FALSE(l.has_event_listener(mc, to_stage));
        l.remove_collected_handlers(mc, to_stage);
        EXPECT_EQ(l.summary, 0b0000'0100) << "dropping collected listeners does not recompute";
        l.refresh_summary(1);
        EXPECT_EQ(l.summary, 0);
    });
}

// Removing a movie's listeners keeps the others in order and recomputes
// every tracked type.
TEST_F(DispatchListTest, RemovingAMoviesListeners) {
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        StringContext s(mc, root.interner);
        DispatchList& l = root.list;
        std::vector<Object> f;
        for (int i = 0; i < 4; ++i) f.push_back(plain(mc));
        root.keep = f;
        const AvmString removed = text(s, "removed");
        for (const Object& o : f) l.add_event_listener(mc, removed, o, false, 0, false);
        l.add_event_listener(mc, removed, f[1], true, 0, false);
        EXPECT_EQ(l.summary, 0b0011'0000);
        // f[1] and f[3] come from the unloaded movie.
        l.remove_handlers_where(mc, [&](Object o) { return o == f[1] || o == f[3]; });
        EXPECT_EQ(l.iter_event_handlers(mc, removed, false), (std::vector<Object>{f[0], f[2]}));
        EXPECT_TRUE(l.iter_event_handlers(mc, removed, true).empty());
        EXPECT_EQ(l.summary, 0b0001'0000);
    });
}

}  // namespace

}  // namespace dispatch_list_test
