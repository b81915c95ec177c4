// XML and XMLList objects across collections: what they hold survives (the
// wrapped node and its ancestors, a list's items and target), what nobody
// holds is freed, so a loop that builds and drops trees stays the same size
// from one collection to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm2/e4x/printer.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/xml_object.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"
#include "wstr/utf8.hpp"

namespace xml_collection_test {

namespace {

using namespace pennon_core::avm2;
using pennon_common::avm_string::AvmStringInterner;
using pennon_common::avm_string::StringContext;

struct Root {
    AvmStringInterner interner;
    std::vector<Object> kept;
    void trace(pennon_gc::Tracer& t) const {
        interner.trace(t);
        t.visit(kept);
    }
};
using Arena = pennon_gc::Arena<Root>;

// A fresh machine over the arena for one entry.
template <class F>
void with_machine(Arena& arena, F f) {
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        StringContext strings(mc, root.interner);
        Context cx{strings};
        Avm2 m(cx);
        f(m, root);
    });
}

Value str(Avm2& m, const std::string& s) {
    return Value::string(m.cx.strings.intern_wstr(pennon_wstr::WString::from_utf8(s)).as_string());
}
Multiname name(Avm2& m, const std::string& local) {
    return Multiname::plain(Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions),
                            m.cx.strings.intern_wstr(pennon_wstr::WString::from_utf8(local)));
}
Object xml(Avm2& m, const std::string& text) {
    auto x = xml_from_value(m, str(m, text), false);
    EXPECT_TRUE(x);
    return *x;
}
Object get(Avm2& m, Object o, const std::string& local) {
    auto v = xml_get_property(m, o, name(m, local));
    EXPECT_TRUE(v && v->is_object());
    return v->as_object();
}
std::string flat(const e4x::Node* n) {
    const e4x::Text t = e4x::to_xml_string(*n, e4x::PrettyPrint{false, 0});
    return std::string(t.begin(), t.end());
}

TEST(XmlCollection, HeldObjectsKeepTheirTreesAndTargets) {
    set_error_message_table(&error_message_text);
    Arena arena([](pennon_gc::Mutation& mc) { return Root{AvmStringInterner::make(mc), {}}; });
    // Kept: the XML object of a grandchild, the list x.a (target x) and the
    // empty list x.missing; x itself is dropped.
    with_machine(arena, [](Avm2& m, Root& root) {
        const Object x = xml(m, "<r><a><b k='1'>t</b></a><c/></r>");
        const Object a = get(m, x, "a");
        root.kept.push_back(*xml_list_child(m, get(m, a, "b"), 0));
        root.kept.push_back(a);
        root.kept.push_back(get(m, x, "missing"));
    });
    arena.collect_all();
    with_machine(arena, [](Avm2& m, Root& root) {
        const e4x::Node* b = xml_node(root.kept[0]);
        ASSERT_TRUE(b->parent && b->parent->parent);
        const e4x::Node* r = b->parent->parent;
        EXPECT_EQ(flat(r), "<r><a><b k=\"1\">t</b></a><c/></r>");
        const XmlListObjectData& a = xml_list_data(root.kept[1]);
        ASSERT_EQ(a.items.size(), 1u);
        EXPECT_EQ(a.items[0].node, b->parent);
        ASSERT_TRUE(a.target_object);
        EXPECT_EQ(xml_node(*a.target_object), r);
        // Assigning through the empty list creates the child in its target.
        ASSERT_TRUE(xml_set_property(m, root.kept[2], name(m, "0"), str(m, "here")));
        EXPECT_EQ(flat(r), "<r><a><b k=\"1\">t</b></a><c/><missing>here</missing></r>");
        EXPECT_EQ(xml_list_data(root.kept[2]).items.at(0).node->parent, r);
    });
    arena.collect_all();
    with_machine(arena, [](Avm2&, Root& root) {
        EXPECT_EQ(flat(xml_list_data(root.kept[2]).items.at(0).node), "<missing>here</missing>");
    });
}

TEST(XmlCollection, BuildingAndDroppingTreesStaysBounded) {
    set_error_message_table(&error_message_text);
    Arena arena([](pennon_gc::Mutation& mc) { return Root{AvmStringInterner::make(mc), {}}; });
    with_machine(arena, [](Avm2& m, Root& root) { root.kept.push_back(xml(m, "<keep><me/></keep>")); });
    std::vector<std::size_t> after;
    std::size_t before = 0;
    for (int round = 0; round < 6; ++round) {
        with_machine(arena, [](Avm2& m, Root&) {
            for (int i = 0; i < 200; ++i) {
                const Object x = xml(m, "<t><u v='1'>w</u><u/></t>");
                ASSERT_TRUE(xml_set_property(m, x, name(m, "n"), Value::object(xml(m, "<n><o/></n>"))));
                auto copy = xml_from_value(m, Value::object(x), true);
                ASSERT_TRUE(copy);
                ASSERT_TRUE(xml_descendants(m, *copy, name(m, "u")));
            }
        });
        before = arena.live_objects();
        arena.collect_all();
        after.push_back(arena.live_objects());
    }
    // Each round made at least 15 nodes per tree (the trees, the assigned
    // copy, the deep copy) and all of them went.
    EXPECT_GE(before - after.back(), 200u * 15u);
    // The first round may leave interned names behind; after it nothing grows.
    for (std::size_t i = 2; i < after.size(); ++i) EXPECT_EQ(after[i], after[1]) << i;
    with_machine(arena, [](Avm2&, Root& root) { EXPECT_EQ(flat(xml_node(root.kept[0])), "<keep><me/></keep>"); });
}

}  // namespace

}  // namespace xml_collection_test
