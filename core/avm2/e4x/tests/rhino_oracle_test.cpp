// Reading, assigning, descendants and list targets against Rhino's E4X: each
// case runs as an E4X script under rhino and as the same operations on our
// trees, and the two texts must be equal.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/avm2/e4x/node.hpp"
#include "core/avm2/e4x/parser.hpp"
#include "core/avm2/e4x/printer.hpp"

namespace rhino_oracle_test {

using namespace pennon_core::avm2::e4x;

namespace {

// Widens byte by byte, which is right for the ASCII documents used here.
Text u16(const std::string& s) { return Text(s.begin(), s.end()); }
// A unit outside ASCII becomes a question mark, so an unexpected character still shows up in the
// compared text.
std::string u8(const Text& s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// One document and the pool its nodes come from. Cases change the tree in place, and whatever they
// parse later through one or fragment comes from the same pool and can be linked under root.
struct Tree {
    NodePool pool;
    Node* root = nullptr;
    explicit Tree(const std::string& text) { root = one(text); }
    // Expects exactly one top-level node. A failure is recorded without stopping, and a parse that
    // gives no node yields null, which the test checks for root before it runs a case.
    Node* one(const std::string& text) {
        auto nodes = parse(pool, u16(text), ParseOptions{});
        EXPECT_TRUE(nodes && nodes->size() == 1) << text;
        return nodes && !nodes->empty() ? nodes->front() : nullptr;
    }
    // Stands for the script's <L>...</L>.children(): the text is parsed with a wrapping element
    // and the list of that element's children is returned. The nodes still have the wrapper as
    // their parent when they are handed to insert or replace.
    ListItems fragment(const std::string& text) {
        Node* holder = one(text);
        return holder ? holder->children : ListItems{};
    }
};

// Reads a property over a list as E4X does: the matches of each item are appended in item order.
// The name's attribute flag decides whether attributes or children are searched, so one call never
// mixes the two.
ListItems child(const ListItems& from, const Name& name) {
    ListItems out;
    for (const Node* n : from) {
        const auto& array = name.attribute ? n->attributes : n->children;
        for (Node* c : array)
            if (matches_name(*c, name)) out.push_back(c);
    }
    return out;
}
// Turns the script's spelling into a name: "@id" becomes the attribute id, "b" the child b and "*"
// any child. Plain names go through local_name, so a node in a namespace needs a Name built by the
// case itself.
ListItems child(Node* from, const char* name) {
    const std::string s = name;
    const bool attr = s[0] == '@';
    const Text local = u16(attr ? s.substr(1) : s);
    return child(ListItems{from}, local == u"*" ? any_name(attr) : local_name(local, attr));
}
ListItems desc(Node* from, const Name& name) {
    ListItems out;
    descendants(from, name, out);
    return out;
}
// The default settings are pretty printing with an indent of 2, which are also E4X's own defaults,
// so layout can be compared with the script's output character for character.
std::string xml(const Node* n) { return u8(to_xml_string(*n, PrettyPrint{})); }
// Items are joined by a newline with none after the last, so a list of one prints just like its
// node and an empty list gives an empty text.
std::string xml(const ListItems& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "\n" : "") + xml(items[i]);
    return out;
}
std::string str(const Node* n) { return u8(xml_to_string(*n)); }
// A refused operation gives a text such as "ERR 1118" in place of the tree. Printing the tree
// alone would let a refusal pass for an operation that changed nothing.
std::string after(Tree& t, const std::optional<Failure>& f) {
    return f ? "ERR " + std::to_string(f->code) : xml(t.root);
}

// Covers the three shapes the cases index into: b[0] holds only text, b[1] holds an element, and d
// is empty. The children stand at 0, 1 and 2, so an insertion at 1 lands just after the first b.
const char* kDoc = R"(<a><b id="1">t</b><b id="2"><c>u</c></b><d/></a>)";
// Only p:b and its attribute are in u; a, c and the second b take the default namespace w. No
// element here is without a namespace, so a plain local name is not enough to reach c.
const char* kNs = R"(<a xmlns:p="u" xmlns="w"><p:b p:k="v"><c/></p:b><b/></a>)";

struct Case {
    const char* name;
    // Pasted unescaped between single quotes in the script, so it may not contain a single quote,
    // a backslash or a line break. That is why the documents quote their attributes with double
    // quotes.
    std::string doc;
    std::string js;  // an E4X expression over x whose value is printed
    // Performs the same steps as js on the parsed tree and returns the text to compare. It gets
    // the tree by mutable reference because many cases edit it first.
    std::function<std::string(Tree&)> ours;
    // Where Rhino strays from ECMA-357, our text (the standard's) and why.
    const char* deviation_text = nullptr;
    // Set together with deviation_text: it is streamed into the failure message whenever a
    // deviation is checked.
    const char* why = nullptr;
};

// The order matters only in that the script's answers are matched to the cases by position. Rows
// that leave out the last two fields get null there and must equal Rhino exactly.
std::vector<Case> cases() {
    return {
        {"print_whole", kDoc, "x.toXMLString()", [](Tree& t) { return xml(t.root); }},
        {"second_b", kDoc, "x.b[1].toXMLString()", [](Tree& t) { return xml(child(t.root, "b")[1]); }},
        {"simple_text", kDoc, "x.b[0].toString()", [](Tree& t) { return str(child(t.root, "b")[0]); }},
        {"attribute_value", kDoc, "x.b[1].@id.toString()",
         [](Tree& t) { return str(child(child(t.root, "b")[1], "@id")[0]); }},
        {"empty_element", kDoc, "x.d.toXMLString()", [](Tree& t) { return xml(child(t.root, "d")); }},
        {"complex_to_string", kDoc, "x.toString()", [](Tree& t) { return str(t.root); }},
        {"list_of_b", kDoc, "x.b.toXMLString()", [](Tree& t) { return xml(child(t.root, "b")); }},
        {"count_b", kDoc, "x.b.length()", [](Tree& t) { return std::to_string(child(t.root, "b").size()); }},
        {"count_star", kDoc, "x.*.length()", [](Tree& t) { return std::to_string(child(t.root, "*").size()); }},
        {"entities", "<a>x&amp;y &lt;z&gt; &#65;&#x42;</a>", "x.toXMLString()", [](Tree& t) { return xml(t.root); }},
        {"entities_text", "<a>x&amp;y &lt;z&gt;</a>", "x.toString()", [](Tree& t) { return str(t.root); }},
        {"attribute_escapes", R"(<a v="&quot;q&lt;&amp;&gt;"/>)", "x.toXMLString()",
         [](Tree& t) { return xml(t.root); }, R"(<a v="&quot;q&lt;&amp;>"/>)",
         "Rhino also escapes the greater-than sign in attribute values"},
        {"trimmed_text", "<a>  w  </a>", "x.toXMLString()", [](Tree& t) { return xml(t.root); }},
        {"cdata", "<a><![CDATA[ <x> ]]></a>", "x.toString()", [](Tree& t) { return str(t.root); }, " <x> ",
         "Rhino trims CDATA content under ignoreWhitespace"},
        {"mixed_content", "<a>t1<b/>t2</a>", "x.toXMLString()", [](Tree& t) { return xml(t.root); }},
        {"deep", "<a><b><c><d>e</d></c></b></a>", "x.toXMLString()", [](Tree& t) { return xml(t.root); }},
        {"prefixed", "<a xmlns:p=\"u\"><p:b/></a>", "x.toXMLString()", [](Tree& t) { return xml(t.root); }},
        {"namespaces", kNs, "x.toXMLString()", [](Tree& t) { return xml(t.root); },
         "<a xmlns:p=\"u\" xmlns=\"w\">\n  <p:b p:k=\"v\">\n    <c/>\n  </p:b>\n  <b/>\n</a>",
         "Rhino reorders the declarations"},
        {"default_ns_child_alone", "<a xmlns=\"u\"><b/></a>", "x.children()[0].toXMLString()",
         [](Tree& t) { return xml(t.root->children[0]); }},
        {"prefixed_child_alone", kNs, "x.children()[0].toXMLString()", [](Tree& t) { return xml(t.root->children[0]); },
         "<p:b p:k=\"v\" xmlns:p=\"u\" xmlns=\"w\">\n  <c/>\n</p:b>", "Rhino writes declarations before attributes"},
        {"qualified_read", kNs, "x.child(new QName('u', 'b')).toXMLString()",
         [](Tree& t) { return xml(child(ListItems{t.root}, qualified_name(u"u", u"b"))); },
         "<p:b p:k=\"v\" xmlns:p=\"u\" xmlns=\"w\">\n  <c/>\n</p:b>", "Rhino writes declarations before attributes"},
        {"qualified_attribute", kNs, "x.children()[0].@*::k.toString()",
         [](Tree& t) {
             // Stands for @*::k. Starting from any_name leaves the namespace open and then fixes
             // the local name; local_name would miss the attribute, which is in u.
             Name n = any_name(true);
             n.local = u"k";
             return str(child(ListItems{t.root->children[0]}, n)[0]);
         }},
        {"append_child", kDoc, "(x.appendChild(<e f='g'/>), x.toXMLString())",
         [](Tree& t) { return after(t, insert(t.pool, t.root, t.root->children.size(), t.one("<e f='g'/>"))); }},
        {"prepend_text", kDoc, "(x.prependChild('s'), x.toXMLString())",
         [](Tree& t) { return after(t, insert(t.pool, t.root, 0, Text(u"s"))); }},
        {"insert_after", kDoc, "(x.insertChildAfter(x.b[0], <f/>), x.toXMLString())",
         [](Tree& t) { return after(t, insert(t.pool, t.root, 1, t.one("<f/>"))); }},
        {"replace_index", kDoc, "(x.replace(0, <g>h</g>), x.toXMLString())",
         [](Tree& t) { return after(t, replace(t.pool, t.root, 0, t.one("<g>h</g>"))); }},
        {"replace_text", kDoc, "(x.replace(1, 'str'), x.toXMLString())",
         [](Tree& t) { return after(t, replace(t.pool, t.root, 1, Text(u"str"))); }},
        {"replace_beyond_end", kDoc, "(x.replace(9, <z/>), x.toXMLString())",
         [](Tree& t) { return after(t, replace(t.pool, t.root, 9, t.one("<z/>"))); },
         "<a>\n  <b id=\"1\">t</b>\n  <b id=\"2\">\n    <c>u</c>\n  </b>\n  <d/>\n  <z/>\n</a>",
         "Rhino ignores replace past the end; the standard appends"},
        {"delete_index", kDoc, "(delete x.*[0], x.toXMLString())",
         [](Tree& t) {
             delete_by_index(t.root, 0);
             return xml(t.root);
         }},
        {"set_text_child", kDoc, "(x.b[0].replace(0, 'n'), x.toXMLString())",
         [](Tree& t) { return after(t, replace(t.pool, child(t.root, "b")[0], 0, Text(u"n"))); }},
        {"descendant_c", kDoc, "x..c.toXMLString()", [](Tree& t) { return xml(desc(t.root, local_name(u"c"))); }},
        {"descendant_b", kDoc, "x..b.toXMLString()", [](Tree& t) { return xml(desc(t.root, local_name(u"b"))); }},
        {"descendant_all", kDoc, "x..*.length()",
         [](Tree& t) { return std::to_string(desc(t.root, any_name()).size()); }},
        {"descendant_attributes", kDoc, "x..@id.length()",
         [](Tree& t) { return std::to_string(desc(t.root, local_name(u"id", true)).size()); }},
        {"descendant_text", kDoc, "x..c.toString()", [](Tree& t) { return str(desc(t.root, local_name(u"c"))[0]); }},
        {"descendant_qualified", kNs, "x..*::c.length()",
         [](Tree& t) {
             // The same construction for *::c, needed because c inherits the default namespace w.
             Name n = any_name();
             n.local = u"c";
             return std::to_string(desc(t.root, n).size());
         }},
        {"descendant_nested_same_name", "<a><b><b>i</b></b></a>", "x..b.length()",
         [](Tree& t) { return std::to_string(desc(t.root, local_name(u"b")).size()); }},
        {"list_append", kDoc, "(x.appendChild(<L><m/><n/></L>.children()), x.toXMLString())",
         [](Tree& t) {
             // An index equal to the child count appends, which is what appendChild does; both
             // list items go in, in their order.
             return after(t, insert(t.pool, t.root, t.root->children.size(), t.fragment("<L><m/><n/></L>")));
         }},
        {"list_insert_middle", kDoc, "(x.insertChildAfter(x.b[0], <L><m/>t<n/></L>.children()), x.toXMLString())",
         [](Tree& t) { return after(t, insert(t.pool, t.root, 1, t.fragment("<L><m/>t<n/></L>"))); }},
        {"list_prepend", kDoc, "(x.prependChild(<L><m/><n/></L>.children()), x.toXMLString())",
         [](Tree& t) { return after(t, insert(t.pool, t.root, 0, t.fragment("<L><m/><n/></L>"))); }},
        {"list_replace", kDoc, "(x.replace(1, <L><m/><n/></L>.children()), x.toXMLString())",
         [](Tree& t) { return after(t, replace(t.pool, t.root, 1, t.fragment("<L><m/><n/></L>"))); }},
        {"list_replace_beyond_end", kDoc, "(x.replace(7, <L><m/><n/></L>.children()), x.toXMLString())",
         [](Tree& t) { return after(t, replace(t.pool, t.root, 7, t.fragment("<L><m/><n/></L>"))); },
         "<a>\n  <b id=\"1\">t</b>\n  <b id=\"2\">\n    <c>u</c>\n  </b>\n  <d/>\n  <m/>\n  <n/>\n</a>",
         "Rhino ignores replace past the end; the standard appends"},
        {"list_of_texts", "<a/>", "(x.appendChild(<L>p<m/>q</L>.children()), x.toXMLString())",
         [](Tree& t) { return after(t, insert(t.pool, t.root, 0, t.fragment("<L>p<m/>q</L>"))); }},
        {"copy_is_apart", kDoc, "(y = x.copy(), y.appendChild(<k/>), x.toXMLString() + '|' + y.toXMLString())",
         [](Tree& t) {
             // The new child goes into the copy alone. Both trees are printed, so a child list
             // shared between them would show k on the left of the bar as well.
             Node* y = deep_copy(t.pool, t.root);
             (void)insert(t.pool, y, y->children.size(), t.one("<k/>"));
             return xml(t.root) + "|" + xml(y);
         }},
    };
}

// Runs all cases in a single rhino process and returns one text per case, in case order. The
// script prints a line "@@" after each case, and the output is cut at those lines. When rhino
// cannot be started the result is short or empty, which the caller detects by its size.
std::vector<std::string> run_rhino(const std::vector<Case>& all) {
    const std::string path = testing::TempDir() + "e4x_oracle.js";
    {
        // The inner block closes the stream before rhino is started; otherwise part of the script
        // could still be in the buffer when it is read.
        std::ofstream js(path);
        // Each case parses its own x, so edits made by one do not reach the next. The expression
        // runs inside try, and the separator is printed outside it, so a case that throws still
        // gives exactly one entry and the later ones stay aligned.
        for (const Case& c : all)
            js << "var x = new XML("
               << "'" << c.doc << "'"
               << "); var y;\n"
               << "try { print(String(" << c.js << ")); } catch (e) { print('ERR ' + e); }\nprint('@@');\n";
    }
    std::vector<std::string> out;
    // Error output is merged into the same pipe, so a message from rhino appears in the compared
    // text. If the shell finds no rhino, its message comes without a separator and adds no entry.
    FILE* p = popen(("rhino -f " + path + " 2>&1").c_str(), "r");
    if (!p) return out;
    std::string cur;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        // A result can span several lines, so lines are gathered until the separator. Only the
        // newline after the last one is removed: "<a>", "  <b/>" and "</a>" become one text with
        // two inner newlines.
        if (line == "@@") {
            if (!cur.empty() && cur.back() == '\n') cur.pop_back();
            out.push_back(cur);
            cur.clear();
        } else {
            cur += line + "\n";
        }
    }
    // The exit status is not looked at; output after the last separator is dropped, and a script
    // that stopped early is noticed by the number of entries.
    pclose(p);
    return out;
}

TEST(E4xRhinoOracle, CasesEqualRhino) {
    const auto all = cases();
    const auto expected = run_rhino(all);
    // Must stop the test here, since expected is indexed below with the positions of all.
    ASSERT_EQ(expected.size(), all.size()) << "rhino did not run every case";
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Parsed anew for each case, as the operations change the tree.
        Tree t(all[i].doc);
        ASSERT_NE(t.root, nullptr);
        const Case& c = all[i];
        // For a known deviation our text is held to the standard's, and Rhino's must still differ
        // from it. Should Rhino come to agree, the second check fails and tells the maintainer
        // that the row no longer needs its exception.
        if (c.deviation_text) {
            EXPECT_EQ(c.ours(t), c.deviation_text) << c.name;
            EXPECT_NE(expected[i], c.deviation_text) << c.name << ": Rhino now agrees (" << c.why << ")";
        } else {
            EXPECT_EQ(c.ours(t), expected[i]) << c.name << ": " << c.js;
        }
    }
}

}  // namespace

}  // namespace rhino_oracle_test
