// Parser errors and edge cases, the printer's layout, name matching, and
// the tree operations' refusals (the cycle cases among them).
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/e4x/node.hpp"
#include "core/avm2/e4x/parser.hpp"
#include "core/avm2/e4x/printer.hpp"

namespace tree_test {

using namespace pennon_core::avm2::e4x;

namespace {

// Suits ASCII only: no decoding is done. Texts with other characters are written below as u""
// literals instead.
Text u16(const std::string& s) { return Text(s.begin(), s.end()); }
// Units above 0x7F turn into question marks, which keeps failure messages readable.
std::string u8(const Text& s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

TEST(E4xParse, ErrorsByNumberAndArguments) {
    struct Row {
        const char* text;
        int code;
        std::vector<std::string> args;
    };
    // The arguments describe the start tag that is open, not the end tag that was found: "<a></b>"
    // reports a twice. An unbound prefix is reported with the start tag's name, so "<p:a></p:b>"
    // gives 1083, while the same mismatch with x declared gives 1085 and the full name x:a.
    const Row rows[] = {
        {"<a>", 1085, {"a", "a"}},
        {"<a></b>", 1085, {"a", "a"}},
        {"<p:a></p:b>", 1083, {"p", "a"}},
        {"<x:a xmlns:x='u'></x:b>", 1085, {"x:a", "x:a"}},
        {"</a>", 1088, {}},
        {"<p:a/>", 1083, {"p", "a"}},
        {"<a b='1' b='2'/>", 1104, {"b", "a"}},
        {"<a>&bogus;</a>", 1090, {}},
        {"<a>x & y</a>", 1090, {}},
        {"<a b='1/>", 1090, {}},
        {"<a><!-- c</a>", 1094, {}},
        {"<a><![CDATA[x</a>", 1091, {}},
        {"<?pi x", 1097, {}},
        {"<?xml version='1.0'", 1092, {}},
        {"<!DOCTYPE a [", 1093, {}},
        {"<!BOGUS>", 1090, {}},
    };
    for (const Row& r : rows) {
        NodePool pool;
        const auto got = parse(pool, u16(r.text), ParseOptions{});
        // Has to be an ASSERT, because error() below may be read only from a failed parse.
        ASSERT_FALSE(got) << r.text;
        EXPECT_EQ(got.error().code, r.code) << r.text;
        std::vector<std::string> args;
        for (const Text& a : got.error().args) args.push_back(u8(a));
        EXPECT_EQ(args, r.args) << r.text;
    }
}

TEST(E4xParse, EdgeCases) {
    NodePool pool;
    // Turns off each kind of dropping, for comparison with the default options on the same texts.
    ParseOptions keep;
    keep.ignore_white = false;
    keep.ignore_comments = false;
    keep.ignore_processing_instructions = false;
    // A text with no markup and nothing but white space is no error; it gives an empty list.
    EXPECT_TRUE(parse(pool, u"", ParseOptions{})->empty());
    EXPECT_TRUE(parse(pool, u"  \n ", ParseOptions{})->empty());
    EXPECT_EQ(parse(pool, u"<a> w </a>", ParseOptions{})->front()->children[0]->value, u"w");
    EXPECT_EQ(parse(pool, u"<a> w </a>", keep)->front()->children[0]->value, u" w ");
    // A space written as a character reference is dropped between elements just like a literal
    // one, so only b and c remain. The next line keeps the literal space and counts three.
    EXPECT_EQ(parse(pool, u"<a><b/>&#32;<c/></a>", ParseOptions{})->front()->children.size(), 2u);
    EXPECT_EQ(parse(pool, u"<a><b/> <c/></a>", keep)->front()->children.size(), 3u);
    // White space inside CDATA survives the default options, which trim and drop it only in
    // ordinary text.
    const Node* cdata = parse(pool, u"<a><![CDATA[ ]]></a>", ParseOptions{})->front()->children[0];
    EXPECT_EQ(cdata->kind, Kind::CData);
    EXPECT_EQ(cdata->value, u" ");
    // The white space between the target and its content belongs to neither; the content itself
    // starts at v.
    const Node* pi = parse(pool, u"<a><?t   v w?><?only?></a>", keep)->front();
    EXPECT_EQ(*pi->children[0]->local_name, u"t");
    EXPECT_EQ(pi->children[0]->value, u"v w");
    EXPECT_EQ(pi->children[1]->value, u"");
    // Whatever follows the name in an end tag is tolerated, be it another word or a slash.
    EXPECT_EQ(parse(pool, u"<a></a b>", ParseOptions{})->size(), 1u);
    EXPECT_EQ(parse(pool, u"<a></a/>", ParseOptions{})->size(), 1u);
    // Form feeds are not dropped as blank text here, so the element still has a text child under
    // the default options.
    const Node* ff = parse(pool, u"<a>\f\f</a>", ParseOptions{})->front();
    ASSERT_EQ(ff->children.size(), 1u);
    EXPECT_EQ(ff->children[0]->value, u"");

    // The child b has no declaration of its own and inherits u from its parent, while c overrides
    // it. A namespace taken from a default declaration has no prefix.
    const Node* a = parse(pool, u"<a xmlns='u'><b/><c xmlns=''/></a>", ParseOptions{})->front();
    EXPECT_EQ(a->ns, (Namespace{u"u", std::nullopt}));
    EXPECT_EQ(a->children[0]->ns, (Namespace{u"u", std::nullopt}));
    EXPECT_EQ(a->children[1]->ns, (Namespace{u"", std::nullopt}));
    // The declaration goes into namespaces and not into attributes, so p:x is the single attribute
    // left, and it keeps the prefix it was written with.
    const Node* p = parse(pool, u"<a xmlns:p='u' p:x='1'/>", ParseOptions{})->front();
    EXPECT_EQ(p->namespaces, (std::vector<Namespace>{{u"u", u"p"}}));
    ASSERT_EQ(p->attributes.size(), 1u);
    EXPECT_EQ(p->attributes[0]->ns, (Namespace{u"u", u"p"}));
    ParseOptions with_default;
    // Applies to an unprefixed element for which the text itself declares no default.
    with_default.default_namespace = u"d";
    EXPECT_EQ(parse(pool, u"<a/>", with_default)->front()->ns, (Namespace{u"d", std::nullopt}));
    // A lone surrogate is not valid UTF-16, so the parser puts the replacement character in its
    // place.
    EXPECT_EQ(parse(pool, u"<a>\xD800</a>", ParseOptions{})->front()->children[0]->value, u"\uFFFD");
}

TEST(E4xParse, NestingPastTheHeightLimitIsRefused) {
    std::string deep;
    // The bound is inclusive, so one element more than the limit is opened. None is closed: the
    // depth error has to come before the end of the text is reached, or the result would be 1085.
    for (std::uint32_t i = 0; i <= kMaxTreeHeight; ++i) deep += "<a>";
    NodePool pool;
    const auto got = parse(pool, u16(deep), ParseOptions{});
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().code, 1023);
}

TEST(E4xPrint, Layout) {
    NodePool pool;
    // Keeps comments and processing instructions so that their printed form can be checked; white
    // space is still dropped, so any in the output comes from the printer.
    auto one = [&](const char16_t* text) {
        ParseOptions o;
        o.ignore_comments = false;
        o.ignore_processing_instructions = false;
        return parse(pool, text, o)->front();
    };
    const Node* abc = one(u"<a><b/><c/></a>");
    EXPECT_EQ(u8(to_xml_string(*abc, {})), "<a>\n  <b/>\n  <c/>\n</a>");
    // An indent of 0 still breaks lines, whereas a negative one writes everything on one line, as
    // switching pretty printing off does.
    EXPECT_EQ(u8(to_xml_string(*abc, {true, 0})), "<a>\n<b/>\n<c/>\n</a>");
    EXPECT_EQ(u8(to_xml_string(*abc, {true, -1})), "<a><b/><c/></a>");
    EXPECT_EQ(u8(to_xml_string(*abc, {false, 2})), "<a><b/><c/></a>");
    EXPECT_EQ(u8(to_xml_string(*one(u"<a><!--c--></a>"), {})), "<a>\n  <!--c-->\n</a>");
    // A space is written after the target even when the instruction has no content.
    EXPECT_EQ(u8(to_xml_string(*one(u"<a><?t?></a>"), {})), "<a>\n  <?t ?>\n</a>");
    // Pretty printing writes text without its outer white space (a text of
    // white space alone as an empty line), CDATA as it is.
    ParseOptions keep_space;
    // With the parser leaving white space alone, the trimming seen below is the printer's own
    // work.
    keep_space.ignore_white = false;
    const Node* spaced = parse(pool, u"<a> x y\t<b/> \n<![CDATA[ c ]]></a>", keep_space)->front();
    EXPECT_EQ(u8(to_xml_string(*spaced, {})), "<a>\n  x y\n  <b/>\n  \n  <![CDATA[ c ]]>\n</a>");
    EXPECT_EQ(u8(to_xml_string(*spaced, {false, 2})), "<a> x y\t<b/> \n<![CDATA[ c ]]></a>");
    // A single text child stays on the line of its element, so only the trimming is visible.
    EXPECT_EQ(u8(to_xml_string(*parse(pool, u"<a> x </a>", keep_space)->front(), {})), "<a>x</a>");
    const Node* q = one(u"<a xmlns:q='u'><b xmlns:p='u'/></a>");
    Node* b = q->children[0];
    // Both q, declared on the outer element, and p, declared on b, now stand for u. The printed
    // name is q:b although the node asks for p, so the stored prefix is not simply copied to the
    // output.
    b->ns = Namespace{u"u", u"p"};
    EXPECT_EQ(u8(to_xml_string(*q, {false, 0})), "<a xmlns:q=\"u\"><q:b xmlns:p=\"u\"/></a>");
    Node* empty_ns = pool.element(Text{}, u"e");
    EXPECT_EQ(u8(to_xml_string(*empty_ns, {})), "<e xmlns=\"\"/>");
}

// Adding the same prefix and URI again leaves one entry. A new URI for a prefix already present
// takes the place of the old one, so a prefix never stands for two URIs on one element.
TEST(E4xPrint, AddInScopeNamespace) {
    NodePool pool;
    Node* e = pool.element(std::nullopt, u"e");
    add_in_scope_namespace(e, {u"u", u"p"});
    add_in_scope_namespace(e, {u"u", u"p"});
    EXPECT_EQ(e->namespaces, (std::vector<Namespace>{{u"u", u"p"}}));
    add_in_scope_namespace(e, {u"v", u"p"});
    EXPECT_EQ(e->namespaces, (std::vector<Namespace>{{u"v", u"p"}}));
}

// A small tree r(m(l), s), with pointers to the path from root to leaf; s is a sibling off that
// path, for use as a harmless item.
struct Chain {
    NodePool pool;
    Node* root;
    Node* mid;
    Node* leaf;
    Chain() {
        root = parse(pool, u"<r><m><l/></m><s/></r>", ParseOptions{})->front();
        mid = root->children[0];
        leaf = mid->children[0];
    }
    // Compact form of the whole tree, compared before and after a refused change.
    std::string text() const { return u8(to_xml_string(*root, {false, 0})); }
};

// Putting a node or a list holding it under itself or a descendant closes a
// loop: refused with #1118, nothing changed, and no later walk hangs.
TEST(E4xTree, CyclesAreRefusedAndTheTreeIsUnchanged) {
    struct Row {
        const char* name;
        bool use_replace;
        bool as_list;
    };
    for (const Row row : {Row{"insert node", false, false}, Row{"insert list", false, true},
                          Row{"replace node", true, false}, Row{"replace list", true, true}}) {
        Chain c;
        const std::string before = c.text();
        // The list puts the acceptable s ahead of the offending root. If items were linked one at
        // a time without checking the whole list first, s would already have moved when root is
        // refused, and the text would differ from before.
        InsertValue v = row.as_list ? InsertValue(ListItems{c.root->children[1], c.root}) : InsertValue(c.root);
        // The leaf lies below root, so putting root under it would close a loop. The leaf has no
        // children, so for replace index 0 is already past the end.
        const auto f = row.use_replace ? replace(c.pool, c.leaf, 0, v) : insert(c.pool, c.leaf, 0, v);
        ASSERT_TRUE(f) << row.name;
        EXPECT_EQ(f->code, 1118) << row.name;
        EXPECT_EQ(c.text(), before) << row.name;
        EXPECT_EQ(c.root->parent, nullptr) << row.name;
        EXPECT_FALSE(is_self_or_ancestor(c.leaf, c.root->children[1])) << row.name;
    }
    Chain c;
    // A node may not go under itself even when it comes inside a list. The next line moves s under
    // its own sibling, which closes no loop and is accepted.
    EXPECT_TRUE(insert(c.pool, c.leaf, 0, ListItems{c.leaf}));
    EXPECT_FALSE(insert(c.pool, c.mid, 0, ListItems{c.root->children[1]}));
}

TEST(E4xTree, UpwardWalkOfACircularChainEnds) {
    NodePool pool;
    // Only the parent links form the loop; the child lists stay empty.
    Node* a = pool.element(std::nullopt, u"a");
    Node* b = pool.element(std::nullopt, u"b", a);
    a->parent = b;  // as an older, unchecked insertion could leave it
    Node* c = pool.element(std::nullopt, u"c");
    // The walk goes up from a and never meets c. Because the chain has no top, the answer is true
    // all the same, so the insertion below is refused and not made on a broken chain.
    EXPECT_TRUE(is_self_or_ancestor(a, c));
    EXPECT_EQ(insert(pool, a, 0, c)->code, 1118);
    (void)in_scope_namespaces(*a);
}

// A name written as a QName takes its URI alone; any other name (a set of
// open namespaces, a string, a QName object) reaches the nodes of no
// namespace as well.
TEST(E4xTree, NamesMatchNodesByNamespace) {
    NodePool pool;
    Node* r = parse(pool, u"<r xmlns:a='urn:a' xmlns:b='urn:b'><x/><a:x/><b:x/></r>", {})->front();
    // Replaces the URIs of a plain local name without making it a qualified one, so the name keeps
    // reaching nodes of no namespace.
    const auto set = [](std::vector<Text> uris) {
        Name n = local_name(u"x");
        n.uris = std::move(uris);
        return n;
    };
    Name any = local_name(u"x");
    any.any_namespace = true;
    struct Row {
        const char* what;
        Name name;
        const char* found;  // which of x, a:x, b:x match
    };
    // Each digit stands for one child in document order. The set holding urn:a gives 110: x
    // matches for having no namespace, a:x by its URI, and b:x not at all. The qualified name with
    // the same URI gives 010, as it loses x.
    const Row rows[] = {
        {"string", local_name(u"x"), "100"},
        {"qualified none", qualified_name(u"", u"x"), "100"},
        {"qualified a", qualified_name(u"urn:a", u"x"), "010"},
        {"set of a", set({u"urn:a"}), "110"},
        {"set of a and b", set({u"urn:a", u"urn:b"}), "111"},
        {"set of class namespaces", set({u"C", u"C"}), "100"},
        {"any namespace", any, "111"},
    };
    for (const Row& row : rows) {
        std::string found;
        for (const Node* c : r->children) found += matches_name(*c, row.name) ? '1' : '0';
        EXPECT_EQ(found, row.found) << row.what;
    }
}

TEST(E4xTree, NodeOperations) {
    NodePool pool;
    ParseOptions keep;
    keep.ignore_comments = false;
    // The children are t1, the comment, t2 and p:b at 0 to 3; the indexes further down rely on the
    // comment being kept.
    Node* a = parse(pool, u"<a k='v' xmlns:p='u'>t1<!--c-->t2<p:b p:z='1'/></a>", keep)->front();
    // An attribute node goes in as a text holding its value.
    Node* e = pool.element(std::nullopt, u"e");
    // False means no failure. The element is empty, so index 0 appends; the attribute itself stays
    // with its owner, as the last check of this group shows.
    EXPECT_FALSE(replace(pool, e, 0, a->attributes[0]));
    ASSERT_EQ(e->children.size(), 1u);
    EXPECT_EQ(e->children[0]->kind, Kind::Text);
    EXPECT_EQ(e->children[0]->value, u"v");
    EXPECT_EQ(a->attributes[0]->parent, a);

    EXPECT_EQ(u8(xml_to_string(*e)), "v");
    // A comment does not stop an element from being read as plain text: it is skipped and the
    // texts around it are joined.
    Node* simple = parse(pool, u"<s>t1<!--c-->t2</s>", keep)->front();
    EXPECT_EQ(u8(xml_to_string(*simple)), "t1t2");
    EXPECT_EQ(u8(xml_to_string(*pool.element(std::nullopt, u"x"))), "");

    // A text node acts as a list of one, so it has the property 0 and no other index.
    EXPECT_TRUE(has_property(*a->children[0], local_name(u"0")));
    EXPECT_FALSE(has_property(*a->children[0], local_name(u"1")));
    EXPECT_FALSE(has_property(*a, qualified_name(u"u", u"b")));
    EXPECT_TRUE(has_property(*a, local_name(u"k", true)));

    ListItems all;
    EXPECT_FALSE(descendants(a, any_name(true), all));
    EXPECT_EQ(all.size(), 2u);  // k, then b's p:z
    ListItems elems;
    (void)descendants(a, any_name(), elems);
    // The unrestricted name reaches text and comment nodes as well as elements: t1, the comment,
    // t2 and p:b.
    EXPECT_EQ(elems.size(), 4u);

    // A text node serves as the function, since only whether the notification is carried over
    // matters. The copy must start without it and without a parent, with its children pointing to
    // the copy and not to the original.
    set_notification(a, Notification{pennon_gc::Gc<Node>::from_ptr(pool.make(Kind::Text)).erase(), 0});
    Node* copy = deep_copy(pool, a);
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_FALSE(copy->notification);
    EXPECT_EQ(copy->children[3]->parent, copy);
    EXPECT_EQ(to_xml_string(*copy, {}), to_xml_string(*a, {}));

    // Returns the index at which the match stood together with the removed node, whose parent link
    // is cleared.
    const auto removed = remove_matching_nodes(a->attributes, local_name(u"k", true));
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->first, 0u);
    EXPECT_EQ(removed->second->parent, nullptr);
    EXPECT_TRUE(a->attributes.empty());

    // The index is found through the parent, so once the node is deleted and its parent cleared
    // there is none to report.
    Node* b = a->children[3];
    EXPECT_EQ(child_index(*b), 3u);
    delete_by_index(a, 3);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(child_index(*b), std::nullopt);
}

}  // namespace

}  // namespace tree_test
