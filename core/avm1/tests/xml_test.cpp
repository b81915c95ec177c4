// XML and XMLNode: parse statuses, escaping, attribute order, references,
// ignoreWhite, declarations, the id map, namespaces and the tree edits, as
// programs in the twins' JavaScript subset; real files of the system walked
// by a script beside Python's minidom; a document nested 200,000 deep.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"
#include "testlib/logs/log_lines.hpp"

namespace xml_test {

namespace {

using namespace pennon_core::avm1;

// One program and all it must trace. `expected` holds each traced line with its line break, the
// last one too: a lone `trace(x.status)` giving -10 is "-10\n".
struct XmlCase {
    const char* source;
    const char* expected;
};

// Compiles and runs the rows in order. A row whose output differs is reported and the next still
// runs, while a row that does not compile ends the table. The function must return void, since
// gtest's ASSERT macros return from it without a value.
void run_xml_cases(std::span<const XmlCase> cases, uint8_t version = 8) {
    for (const XmlCase& c : cases) {
        const std::string text = avm1_twin::compile(c.source);
        // An empty text counts as a failed compile. The ASSERT leaves this function and not the
        // test that called it.
        ASSERT_FALSE(text.empty()) << c.source;
        const auto r = avm1_machine_test::run_program(text, version);
        // The output is compared whole, so one extra or missing trace fails the row. Rows have no
        // names, so the source is printed to tell which one failed.
        EXPECT_EQ(r.joined(), c.expected) << c.source;
    }
}

// An end tag naming an element further out, as `</a>` with `<b>` open, gives -9, as does text that
// ends with elements open. An end tag naming no open element gives -10. Markup cut before its own
// end (a comment, an attribute value, an end tag, a CDATA section) gives -6. What was read before
// the error stays in the tree, so `<a><b></a>` still prints as `<a><b /></a>`.
TEST(Avm1Xml, ParseStatusesAndTheTreeKept) {
    // The last row parses three times with one object: `parseXML('<b>')` sets -9, then
    // `parseXML()` without an argument empties the tree but leaves that -9 standing.
    const XmlCase cases[] = {
        {"var x = new XML('<a><b></a>'); trace(x.status); trace(x);", "-9\n<a><b /></a>\n"},
        {"var x = new XML('<a><b></c>'); trace(x.status);", "-10\n"},
        {"var x = new XML('</a>'); trace(x.status);", "-10\n"},
        {"var x = new XML('<a></b>'); trace(x.status);", "-10\n"},
        {"var x = new XML('<a><b>'); trace(x.status); trace(x);", "-9\n<a><b /></a>\n"},
        {"var x = new XML('<a>x</a><!-- y'); trace(x.status); trace(x);", "-6\n<a>x</a>\n"},
        {"var x = new XML('<a b=\"1></a>'); trace(x.status);", "-6\n"},
        {"var x = new XML('<a></a'); trace(x.status);", "-6\n"},
        {"var x = new XML('<!foo><a/>'); trace(x.status);", "-6\n"},
        {"var x = new XML('<a>&#65;<![CDATA[<b>'); trace(x.status); trace(x);", "-6\n<a>A</a>\n"},
        {"var x = new XML('<!DOCTYPE   ><a/>'); trace(x.status);", "-7\n"},
        // An attribute error stops the parse with the status left at 0.
        {"var x = new XML('<p/><a k=1/><b/>'); trace(x.status); trace(x);", "0\n<p />\n"},
        {"var x = new XML('<a k=\"1\" k=\"2\"/>'); trace(x.status); trace(x.childNodes.length);", "0\n0\n"},
        {"var x = new XML('<a><b/><c>t</c></a>'); trace(x.status); trace(x);", "0\n<a><b /><c>t</c></a>\n"},
        {"var x = new XML('<a>1</a>'); x.parseXML('<b>'); trace(x.status); x.parseXML(); trace(x.status); "
         "trace(x.childNodes.length + '|' + x);",
         "-9\n-9\n0|\n"},
    };
    run_xml_cases(cases);
}

// Parsed attributes print in source order, `b` then `a`. A clone prints them the other way round,
// and an attribute added later comes first, giving `c b a`. An element with an empty text child
// prints as an open and a close tag, where a childless one closes itself.
TEST(Avm1Xml, EscapingAttributeOrderAndReferences) {
    // In the row of references `&#65601;` is 65536 + 65, so it reads as "A" like the two before
    // it, and `&#x-1;` wraps to 65535. With `ignoreWhite` a text of nothing but white space is
    // dropped even when it is written `&#32;`, while " x " keeps its spaces.
    const XmlCase cases[] = {
        {"var t = new XMLNode(3, '<&\"\\'>'); trace(t);", "&lt;&amp;&quot;&apos;&gt;\n"},
        {"var e = new XMLNode(1, 'e'); e.attributes.k = 1; trace(e); e.appendChild(new XMLNode(3, '')); trace(e);",
         "<e k=\"1\" />\n<e k=\"1\"></e>\n"},
        {"var x = new XML('<t b=\"1\" a=\"2\"/>'); trace(x); trace(x.firstChild.cloneNode(false)); "
         "x.firstChild.attributes.c = 3; trace(x);",
         "<t b=\"1\" a=\"2\" />\n<t a=\"2\" b=\"1\" />\n<t c=\"3\" b=\"1\" a=\"2\" />\n"},
        {"var x = new XML('<t v=\"&quot;&apos;&#x41;\"/>'); trace(x.firstChild.attributes.v); trace(x);",
         "\"'A\n<t v=\"&quot;&apos;A\" />\n"},
        // 16-bit references wrap; 0 removes; unknown ones and lone ampersands stay.
        {"var x = new XML('<a>&#65;&#x41;&#65601;&#0;&foo;&amp;&lt; & &#xD800;&#x-1;</a>'); "
         "var v = x.firstChild.firstChild.nodeValue; trace(v); trace(v.charCodeAt(v.length - 1));",
         "AAA&foo;&< & &#xD800;\uffff\n65535\n"},
        {"var x = new XML('<a>&nbsp;</a>'); trace(x.firstChild.firstChild.nodeValue.charCodeAt(0));", "160\n"},
        {"var x = new XML(); x.ignoreWhite = true; x.parseXML('<a>\\n <b> x </b>\\n&#32;</a>'); "
         "trace(x.firstChild.childNodes.length); trace(x.firstChild.firstChild.firstChild.nodeValue + '|');",
         "1\n x |\n"},
        {"var x = new XML('<a>\\n <b/></a>'); trace(x.firstChild.childNodes.length);", "2\n"},
        {"XML.prototype.ignoreWhite = true; var x = new XML('<a> <b/></a>'); trace(x.firstChild.childNodes.length);",
         "1\n"},
    };
    run_xml_cases(cases);
}

// An id in `idMap` leads to the node of the tree itself and not to a copy, which the `==` shows.
// Setting `xmlDecl` to null makes it read as undefined, and a string set there is printed as it
// stands.
TEST(Avm1Xml, DeclarationsIdMapAndNamespaces) {
    // In the row with `xmlns:a="u1"` the empty prefix also resolves to u1, although no default
    // namespace is declared. In the next row `k="d"` has the same value as `xmlns`, yet the prefix
    // found for "d" is the empty one. A name ending in its colon, `a:`, is all local name with an
    // empty prefix.
    const XmlCase cases[] = {
        {"var x = new XML('<?xml version=\"1.0\"?><!DOCTYPE greeting SYSTEM \"hello.dtd\"><a/>'); trace(x.xmlDecl); "
         "trace(x.docTypeDecl); trace(x); x.xmlDecl = null; trace(x.xmlDecl); x.xmlDecl = '<?xml?>'; trace(x);",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE greeting SYSTEM \"hello.dtd\">\n"
         "<?xml version=\"1.0\"?><!DOCTYPE greeting SYSTEM \"hello.dtd\"><a />\nundefined\n"
         "<?xml?><!DOCTYPE greeting SYSTEM \"hello.dtd\"><a />\n"},
        // A later parse without a declaration keeps the stored one; other PIs are skipped.
        {"var x = new XML('<?xml a?><r/>'); x.parseXML('<?pi x?><s/>'); trace(x);", "<?xml a?><s />\n"},
        {"var x = new XML('<r><a id=\"one\"/><b id=\"two\">t</b></r>'); trace(x.idMap.one.nodeName); "
         "trace(x.idMap.two.firstChild.nodeValue); trace(x.idMap.one == x.firstChild.firstChild);",
         "a\nt\ntrue\n"},
        {"var x = new XML('<r xmlns:a=\"u1\"><a:b/></r>'); var b = x.firstChild.firstChild; trace(b.prefix); "
         "trace(b.localName); trace(b.namespaceURI); trace(b.getNamespaceForPrefix('')); "
         "trace(b.getPrefixForNamespace('u1')); trace(b.getNamespaceForPrefix('z')); "
         "trace(x.firstChild.namespaceURI + '|');",
         "a\nb\nu1\nu1\na\nnull\nu1|\n"},
        {"var x = new XML('<r xmlns=\"d\" k=\"d\"><c/></r>'); trace(x.firstChild.firstChild.getPrefixForNamespace('d') "
         "+ '|'); trace(x.firstChild.getPrefixForNamespace('zz'));",
         "|\nnull\n"},
        {"var n = new XMLNode(1, 'a:'); trace(n.localName); trace(n.prefix + '|'); var t = new XMLNode(3, 'a:b'); "
         "trace(t.prefix); trace(t.namespaceURI);",
         "a:\n|\nnull\nnull\n"},
    };
    run_xml_cases(cases);
}

// A node type keeps its low eight bits: 257 becomes 1, an element, and -1 becomes 255.
TEST(Avm1Xml, ConstructorsAccessorsAndForeignThis) {
    // A node's name and value are one stored string, so setting `nodeValue` on an element renames
    // it, and setting `nodeName` on a text node changes its text. Setting undefined leaves the
    // string as it was.
    const XmlCase cases[] = {
        {"trace(new XMLNode().nodeType); trace(new XMLNode(1).nodeValue + '|'); var n = new XMLNode(257, 'x'); "
         "trace(n.nodeType); trace(n); trace(new XMLNode(-1, 'y').nodeType); trace(n.nodeName); trace(n.nodeValue);",
         "3\n|\n1\n<x />\n255\nx\nnull\n"},
        {"var n = new XMLNode(1, 'e'); n.nodeValue = 'f'; trace(n); var t = new XMLNode(3, 'x'); t.nodeName = 'y'; "
         "trace(t); t.nodeValue = undefined; trace(t);",
         "<f />\ny\ny\n"},
        {"var p = XMLNode.prototype; trace(p.nodeName); trace(p.nodeType); trace(p.toString() + '|'); "
         "trace(p.firstChild); trace(XML.prototype.status); trace(XML.prototype.load('u'));",
         "null\nundefined\n|\nundefined\nundefined\nfalse\n"},
        {"var x = new XML('<a/>'); var e = x.createElement('b'); var t = x.createTextNode('<t>'); e.appendChild(t); "
         "x.firstChild.appendChild(e); trace(x); trace(e.parentNode.nodeName); trace(x.firstChild.parentNode == x); "
         "trace(x.cloneNode(true)); trace(x.cloneNode(true).nodeType);",
         "<a><b>&lt;t&gt;</b></a>\na\ntrue\n<a><b>&lt;t&gt;</b></a>\n1\n"},
        // The default onData parses and reports; undefined is a failed load.
        {"var x = new XML(); x.onLoad = function (ok) { trace('load ' + ok + ' ' + x.loaded + ' ' + x.firstChild); }; "
         "x.onData(null); x.onData(); trace(x.getBytesLoaded());",
         "load true true null\nload false true null\nundefined\n"},
    };
    run_xml_cases(cases);
}

// An insertion that is refused leaves the tree as it was and raises nothing, so each refusal is
// checked by printing the same tree again.
TEST(Avm1Xml, InsertionRefusesCyclesAndMovesNodes) {
    // With p holding c and c holding d, putting p under d or c, or d under itself, is refused, as
    // is inserting before d in p, since d is c's child. Moving d to p leaves c's `childNodes`
    // array at length 1 although `hasChildNodes` is false, while `removeNode` does shorten p's
    // array, from 3 to 2.
    const XmlCase cases[] = {
        {"var p = new XMLNode(1, 'p'); var c = new XMLNode(1, 'c'); var d = new XMLNode(1, 'd'); "
         "p.appendChild(c); c.appendChild(d); d.appendChild(p); trace(p); c.insertBefore(p, d); trace(p); "
         "p.appendChild(c); d.appendChild(d); trace(p); var e = new XMLNode(1, 'e'); p.insertBefore(e, c); trace(p); "
         "p.insertBefore(new XMLNode(1, 'z'), d); trace(p); "
         "var k = c.childNodes; p.appendChild(d); trace(p); trace(k.length); trace(c.childNodes.length); "
         "trace(c.hasChildNodes()); trace(d.previousSibling.nodeName); trace(e.nextSibling.nodeName); "
         "trace(p.childNodes.length); d.removeNode(); trace(p.childNodes.length); trace(c.nextSibling); "
         "trace(d.parentNode);",
         "<p><c><d /></c></p>\n<p><c><d /></c></p>\n<p><c><d /></c></p>\n<p><e /><c><d /></c></p>\n"
         "<p><e /><c><d /></c></p>\n<p><e /><c /><d /></p>\n1\n1\nfalse\nc\nc\n3\n2\nnull\nnull\n"},
        {"var a = new XMLNode(1, 'a'); var b = new XMLNode(1, 'b'); var c = new XMLNode(1, 'c'); a.appendChild(b); "
         "a.appendChild(c); trace(a.firstChild.nextSibling.nodeName); b.removeNode(); trace(a.firstChild.nodeName); "
         "trace(c.previousSibling); trace(a.lastChild.nodeName);",
         "c\nc\nnull\nc\n"},
    };
    run_xml_cases(cases);
}

// A walk printing names, attributes (sorted: minidom puts namespace
// declarations first) and texts; Python's minidom makes the same lines.
constexpr const char* kWalkScript = R"(
function walk(n) {
  if (n.nodeType == 1) {
    trace('E ' + n.nodeName);
    var names = [];
    for (var k in n.attributes) names.push(k);
    names.sort();
    for (var i = 0; i < names.length; i++) trace('A ' + names[i] + '=' + n.attributes[names[i]]);
  } else {
    trace('T ' + n.nodeValue);
  }
  var c = n.firstChild;
  while (c != null) { walk(c); c = c.nextSibling; }
  if (n.nodeType == 1) trace('/E');
}
var x = new XML(source);
trace('status ' + x.status);
var c = x.firstChild;
while (c != null) { if (c.nodeType == 1) walk(c); c = c.nextSibling; }
)";

// Prints the lines of the script's walk from minidom's tree. CDATA sections count as text, and
// other nodes such as comments are skipped. The first line is fixed at "status 0", so our parse
// must also end without an error. The file's path comes in the environment variable XML_FILE.
constexpr const char* kMinidomWalk = R"(
import sys, xml.dom.minidom as md
import os
doc = md.parse(os.environ['XML_FILE'])
out = ['status 0']
def walk(n):
    if n.nodeType == n.ELEMENT_NODE:
        out.append('E ' + n.tagName)
        for name in sorted(n.attributes.keys()):
            out.append('A ' + name + '=' + n.getAttribute(name))
    elif n.nodeType in (n.TEXT_NODE, n.CDATA_SECTION_NODE):
        out.append('T ' + n.data)
    else:
        return
    for c in n.childNodes:
        walk(c)
    if n.nodeType == n.ELEMENT_NODE:
        out.append('/E')
walk(doc.documentElement)
sys.stdout.write('\n'.join(out) + '\n')
)";

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error, so
// the caller checks that it exists first.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The walks take the document's elements; text outside them (line breaks
// around the declaration and comments) is not minidom's.
TEST(Avm1Xml, SystemFilesWalkLikeMinidom) {
    const char* files[] = {"/etc/fonts/fonts.conf", "/usr/share/icons/Adwaita/scalable/actions/edit-cut-symbolic.svg",
                           "/usr/share/mime/packages/freedesktop.org.xml"};
    // Compiled once for all the files, since the document reaches the script as the global
    // `source` and is not part of its text.
    const std::string program = avm1_twin::compile(kWalkScript);
    ASSERT_FALSE(program.empty());
    for (const char* file : files) {
        if (!std::filesystem::exists(file)) {
            // A missing file fails the test, but the loop goes on so that the remaining files are
            // still compared.
            ADD_FAILURE() << "missing system file " << file;
            continue;
        }
        const std::string text = read_file(file);
        // Python would otherwise take its output encoding from the locale, and text beyond ASCII
        // could fail or differ from our UTF-8.
        const std::string py =
            avm1_twin::shell("PYTHONIOENCODING=utf-8 XML_FILE=" + std::string(file) + " python3", kMinidomWalk);
        // Even an empty document would print its status line, so no output at all means that
        // Python did not run or could not parse the file.
        ASSERT_FALSE(py.empty()) << file;
        // The source goes in as a global before the program runs. The walk of
        // the MIME database takes seconds, many more on a busy machine: the
        // script time limit is not what this test is about.
        const auto out = avm1_machine_test::run_program(program, 8, [&](Avm1& rt, Context& ctx) {
            ctx.max_execution_duration = std::chrono::hours(1);
            // Defined before the first action runs, because the script's first statement after its
            // function reads `source`.
            rt.env7.global.define_value(ctx.gc(), AvmString::new_ascii_static(ctx.gc(), "source"),
                                        Value::string(AvmString::new_utf8(ctx.gc(), text)), 0);
        });
        if (out.joined() != py) {
            std::ofstream(std::filesystem::temp_directory_path() / "avm1_xml_walk_ours.txt") << out.joined();
            std::ofstream(std::filesystem::temp_directory_path() / "avm1_xml_walk_minidom.txt") << py;
        }
        // Compared with `==` inside EXPECT_TRUE because EXPECT_EQ would print both walks in full
        // on a failure.
        EXPECT_TRUE(out.joined() == py) << file << ": the walks differ (both kept in the temporary folder)";
    }
}

// Makes `depth` nested elements around one "x": depth 2 gives `<a><a>x</a></a>`, 15 characters.
std::string deep_document(int depth) {
    std::string s;
    // Each level takes 7 characters, 3 to open and 4 to close, and the 8 more leave room for the
    // "x". The cast comes before the product so that it is computed in size_t and not in int.
    s.reserve(static_cast<size_t>(depth) * 7 + 8);
    for (int i = 0; i < depth; ++i) s += "<a>";
    s += "x";
    for (int i = 0; i < depth; ++i) s += "</a>";
    return s;
}

// toString and a deep cloneNode walk with their own stacks.
TEST(Avm1Xml, ADocumentNested200000DeepSerialisesAndCopies) {
    // A walk that called itself for each level would need 200,000 nested calls here, enough to
    // exhaust an ordinary thread's stack.
    const std::string doc = deep_document(200000);
    // The output can equal the source because the document is already in the form the serialiser
    // writes: no attributes, nothing to escape, and no element without a child. The last trace
    // goes two levels into the copy to show that it has children of its own.
    const std::string program = avm1_twin::compile(
        "var x = new XML(source); trace(x.status); var s = x.toString(); trace(s.length); trace(s == source); "
        "var c = x.cloneNode(true); trace(c.toString() == s); trace(c.firstChild.firstChild.nodeName);");
    const auto out = avm1_machine_test::run_program(program, 8, [&](Avm1& rt, Context& ctx) {
        rt.env7.global.define_value(ctx.gc(), AvmString::new_ascii_static(ctx.gc(), "source"),
                                    Value::string(AvmString::new_utf8(ctx.gc(), doc)), 0);
    });
    // The size is 200,000 * 7 + 1, so the second line is 1400001.
    EXPECT_EQ(out.joined(), "0\n" + std::to_string(doc.size()) + "\ntrue\ntrue\na\n");
}

}  // namespace

}  // namespace xml_test
