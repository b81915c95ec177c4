// Nodes in the collected arena: trees nothing holds are freed by a
// collection, trees that something holds survive whole (through parent
// links too), and changes made while a collection is marking keep what they
// link alive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm2/e4x/node.hpp"
#include "core/avm2/e4x/parser.hpp"
#include "core/avm2/e4x/printer.hpp"
#include "gc/arena.hpp"

namespace gc_test {

using namespace pennon_core::avm2::e4x;

namespace {

struct Root {
    std::vector<pennon_gc::Gc<Node>> kept;
    void trace(pennon_gc::Tracer& t) const { t.visit(kept); }
};

using Arena = pennon_gc::Arena<Root>;

Node* parse_one(NodePool& pool, const char* text) {
    const std::string s(text);
    auto nodes = parse(pool, Text(s.begin(), s.end()), ParseOptions{});
    EXPECT_TRUE(nodes && nodes->size() == 1) << text;
    return nodes->front();
}

std::string u8(const Text& s) { return std::string(s.begin(), s.end()); }
pennon_gc::Gc<Node> handle(const Node* n) { return pennon_gc::Gc<Node>::from_ptr(n); }

const char* const kTree = "<a><b x='1'>t</b><c><d/><e y='2'/></c></a>";
constexpr std::size_t kTreeNodes = 8;  // a b @x t c d e @y

TEST(E4xCollection, DroppedTreesAreFreedAndHeldOnesStay) {
    Arena arena([](pennon_gc::Mutation&) { return Root{}; });
    // Only a grandchild is held: the parent links keep the whole tree.
    arena.mutate([](pennon_gc::Mutation& mc, Root& root) {
        NodePool pool(mc);
        Node* a = parse_one(pool, kTree);
        root.kept.push_back(handle(a->children[1]->children[0]));
    });
    arena.collect_all();
    const std::size_t objects = arena.live_objects();
    const std::size_t bytes = arena.live_bytes();
    EXPECT_EQ(objects, kTreeNodes);
    for (int round = 0; round < 20; ++round) {
        arena.mutate([](pennon_gc::Mutation& mc, Root&) {
            NodePool pool(mc);
            for (int i = 0; i < 50; ++i) {
                Node* t = parse_one(pool, kTree);
                Node* copy = deep_copy(pool, t);
                ASSERT_TRUE(copy);
                (void)insert(pool, t, 0, copy);
            }
        });
        EXPECT_GT(arena.live_objects(), objects);
        arena.collect_all();
        EXPECT_EQ(arena.live_objects(), objects) << round;
        EXPECT_EQ(arena.live_bytes(), bytes) << round;
    }
    arena.mutate([](pennon_gc::Mutation&, Root& root) {
        const Node* d = root.kept[0].get();
        ASSERT_TRUE(d->parent && d->parent->parent);
        const Node* a = d->parent->parent;
        EXPECT_EQ(a->parent, nullptr);
        EXPECT_EQ(u8(to_xml_string(*a, PrettyPrint{false, 0})), "<a><b x=\"1\">t</b><c><d/><e y=\"2\"/></c></a>");
        for (const Node* c : a->children) EXPECT_EQ(c->parent, a);
        EXPECT_EQ(a->children[0]->attributes[0]->parent, a->children[0]);
    });
    // Letting go of the last hold frees the tree.
    arena.mutate([](pennon_gc::Mutation&, Root& root) { root.kept.clear(); });
    arena.collect_all();
    EXPECT_EQ(arena.live_objects(), 0u);
}

// A node taken out of its tree keeps only what it still links to.
TEST(E4xCollection, DetachedSubtreesGoTheirOwnWay) {
    Arena arena([](pennon_gc::Mutation&) { return Root{}; });
    arena.mutate([](pennon_gc::Mutation& mc, Root& root) {
        NodePool pool(mc);
        Node* a = parse_one(pool, kTree);
        root.kept.push_back(handle(a));
    });
    arena.mutate([](pennon_gc::Mutation&, Root& root) {
        delete_by_index(const_cast<Node*>(root.kept[0].get()), 1);  // c, d, e, @y
    });
    arena.collect_all();
    EXPECT_EQ(arena.live_objects(), kTreeNodes - 4);
}

// The notification function is kept alive by the node that holds it.
TEST(E4xCollection, NotificationFunctionsAreHeld) {
    Arena arena([](pennon_gc::Mutation&) { return Root{}; });
    arena.mutate([](pennon_gc::Mutation& mc, Root& root) {
        NodePool pool(mc);
        Node* n = pool.element(std::nullopt, u"n");
        const auto f = mc.alloc<std::u16string>(u"f");
        set_notification(n, Notification{f.erase(), 0});
        root.kept.push_back(handle(n));
    });
    arena.collect_all();
    EXPECT_EQ(arena.live_objects(), 2u);
    arena.mutate([](pennon_gc::Mutation&, Root& root) {
        set_notification(const_cast<Node*>(root.kept[0].get()), std::nullopt);
    });
    arena.collect_all();
    EXPECT_EQ(arena.live_objects(), 1u);
}

// Marking has traced the held element; nodes put under it afterwards, in a
// later entry and held by nothing else, must survive the cycle.
TEST(E4xCollection, ChangesDuringMarkingKeepWhatTheyLink) {
    struct Case {
        const char* what;
        void (*change)(NodePool&, Node*);
        std::size_t added;
    };
    const Case cases[] = {
        {"insert_at", [](NodePool& p, Node* e) { insert_at(e, 0, p.text(u"t")); }, 1},
        {"insert", [](NodePool& p, Node* e) { (void)insert(p, e, 0, InsertValue{p.element(std::nullopt, u"k")}); }, 1},
        {"replace", [](NodePool& p, Node* e) { (void)replace(p, e, 0, InsertValue{Text(u"s")}); }, 1},
        {"append_attribute", [](NodePool& p, Node* e) { append_attribute(e, p.attribute(std::nullopt, u"q", u"v")); },
         1},
        {"parsed list",
         [](NodePool& p, Node* e) {
             Node* holder = parse_one(p, "<h><i/><j/></h>");
             (void)insert(p, e, 0, InsertValue{ListItems(holder->children)});
         },
         2},
    };
    for (const Case& c : cases) {
        Arena arena([](pennon_gc::Mutation&) { return Root{}; });
        arena.mutate([](pennon_gc::Mutation& mc, Root& root) {
            NodePool pool(mc);
            root.kept.push_back(handle(pool.element(std::nullopt, u"e")));
        });
        arena.collect_all();
        const std::size_t before = arena.live_objects();
        arena.mark_all();
        arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
            NodePool pool(mc);
            c.change(pool, const_cast<Node*>(root.kept[0].get()));
        });
        arena.finish_cycle();
        EXPECT_EQ(arena.live_objects(), before + c.added) << c.what;
        arena.collect_all();
        EXPECT_EQ(arena.live_objects(), before + c.added) << c.what;
        arena.mutate([&](pennon_gc::Mutation&, Root& root) {
            const Node* e = root.kept[0].get();
            const auto& linked = std::string(c.what) == "append_attribute" ? e->attributes : e->children;
            ASSERT_EQ(linked.size(), c.added) << c.what;
            for (const Node* n : linked) EXPECT_EQ(n->parent, e) << c.what;
        });
    }
}

}  // namespace

}  // namespace gc_test
