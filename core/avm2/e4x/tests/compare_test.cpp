// Structural equality and normalisation of trees, on parsed fragments.
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/e4x/compare.hpp"
#include "core/avm2/e4x/parser.hpp"
#include "core/avm2/e4x/printer.hpp"

namespace compare_test {

using namespace pennon_core::avm2::e4x;

namespace {

// Each char becomes one UTF-16 unit with no UTF-8 decoding, so the inputs have to be ASCII.
Text u16(const std::string& s) { return Text(s.begin(), s.end()); }

// White space and comments are kept, since the rows turn on them: with comments dropped, the c and
// d comment rows would compare equal. A failed parse is recorded and an empty text node returned,
// because a function with a result cannot use ASSERT and the callers dereference what they get.
Node* one(NodePool& pool, const std::string& text) {
    ParseOptions keep;
    keep.ignore_white = false;
    keep.ignore_comments = false;
    auto r = parse(pool, u16(text), keep);
    EXPECT_TRUE(r && r->size() == 1) << text;
    return r && !r->empty() ? r->front() : pool.text(u"");
}

TEST(E4xCompare, StructuralEquality) {
    struct Row {
        const char* a;
        const char* b;
        Equality want;
    };
    // Attribute order is ignored but child order counts. Namespaces compare by URI, so p:a and q:a
    // match when both prefixes mean u, and a declaration that nothing uses makes no difference.
    const Row rows[] = {
        {"<a x='1' y='2'><b/></a>", "<a y='2' x='1'><b/></a>", Equality::Equal},
        {"<a x='1'/>", "<a x='2'/>", Equality::NotEqual},
        {"<a x='1'/>", "<a x='1' y='2'/>", Equality::NotEqual},
        {"<p:a xmlns:p='u'/>", "<q:a xmlns:q='u'/>", Equality::Equal},
        {"<p:a xmlns:p='u'/>", "<p:a xmlns:p='v'/>", Equality::NotEqual},
        {"<a xmlns:p='u'/>", "<a/>", Equality::Equal},
        {"<a><b/><c/></a>", "<a><c/><b/></a>", Equality::NotEqual},
        {"<a>t</a>", "<a><![CDATA[t]]></a>", Equality::Equal},
        {"<a><!--c--></a>", "<a><!--d--></a>", Equality::NotEqual},
        {"<a/>", "<b/>", Equality::NotEqual},
    };
    for (const Row& r : rows) {
        NodePool pool;
        EXPECT_EQ(equals(*one(pool, r.a), *one(pool, r.b)), r.want) << r.a << " / " << r.b;
    }
}

TEST(E4xCompare, DeepTreesReportTooDeep) {
    NodePool pool;
    Node* a = pool.element(std::nullopt, u"a");
    Node* b = pool.element(std::nullopt, u"a");
    Node* x = a;
    Node* y = b;
    // The chains are linked by hand because the parser refuses such depth. They are identical, so
    // no early difference can settle the answer before the limit is met.
    for (std::uint32_t i = 0; i < kMaxTreeHeight + 8; ++i) {
        x->children.push_back(pool.element(std::nullopt, u"a", x));
        y->children.push_back(pool.element(std::nullopt, u"a", y));
        x = x->children[0];
        y = y->children[0];
    }
    EXPECT_EQ(equals(*a, *b), Equality::TooDeep);
    EXPECT_FALSE(normalize(a));
}

TEST(E4xCompare, Normalize) {
    struct Row {
        const char* text;
        const char* after;
    };
    // In the second row the comment stands between x and y, so they stay two texts.
    const Row rows[] = {
        {"<a>a<![CDATA[b]]></a>", "<a>ab</a>"},
        {"<a>x<!--c-->y</a>", "<a>\n  x\n  <!--c-->\n  y\n</a>"},
        {"<a> <b> </b> </a>", "<a>\n  <b/>\n</a>"},
        {"<a><b>p<![CDATA[q]]>r</b></a>", "<a>\n  <b>pqr</b>\n</a>"},
    };
    for (const Row& r : rows) {
        NodePool pool;
        Node* n = one(pool, r.text);
        ASSERT_TRUE(normalize(n));
        std::string got;
        for (char16_t c : to_xml_string(*n, PrettyPrint{true, 2})) got += static_cast<char>(c);
        EXPECT_EQ(got, r.after) << r.text;
    }
}

TEST(E4xCompare, NormalizeMergesIntoTheFirstAndDetachesTheRest) {
    NodePool pool;
    Node* a = pool.element(std::nullopt, u"a");
    Node* x = pool.text(u"x", a);
    Node* y = pool.text(u"y", a);
    Node* comment = pool.make(Kind::Comment);
    comment->parent = a;
    Node* blank = pool.text(u" \t\r\n", a);
    // The parent given to the pool is only the upward link; the child list is filled here.
    a->children = {x, y, comment, blank};
    ASSERT_TRUE(normalize(a));
    ASSERT_EQ(a->children.size(), 2u);
    // The merged text has to live in the first node itself, so that a pointer to x sees xy.
    EXPECT_EQ(a->children[0], x);
    EXPECT_EQ(a->children[1], comment);
    EXPECT_EQ(x->value, u"xy");
    EXPECT_EQ(y->parent, nullptr);
    EXPECT_EQ(blank->parent, nullptr);
}

}  // namespace

}  // namespace compare_test
