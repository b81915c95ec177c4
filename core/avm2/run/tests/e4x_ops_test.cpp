// The E4X ops on hand-assembled bodies (haxe cannot write them): escapes,
// the descendants op, the filter check, the default XML namespace, `in` and
// deletion on XML values, with the optimiser on and off. Descendant
// attributes and the default namespace give what rhino gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/tests/script_body.hpp"
#include "core/avm2/tests/abc_builder.hpp"
#include "swfbuild/abc_code.hpp"
#include "swfbuild/abc_ops.hpp"
#include "wstr/utf8.hpp"

namespace e4x_ops_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::AbcBuilder;
using swfbuild::CodeWriter;
namespace abc = swf::avm2::types;

using namespace swfbuild::abc_ops;
// Each table entry writes a script body op by op, run_body assembles and runs it, and the outcome
// is turned into one string to compare with the entry's expected text. Values, XML objects and
// errors all go through that string, so a case that should fail is written like one that succeeds.
// The flag below is set on every body, as a method that uses the default-namespace op has to
// declare it.
constexpr uint8_t kSetsDxns = 0x40;

// The body starts with an empty operand stack, the global object already in scope, and has to end
// with its own kReturnValue.
struct Case {
    const char* name;
    std::function<void(AbcBuilder&, CodeWriter&)> body;
    std::string expected;  // the value's debug form, or the error text
};

std::string run_body(const Case& c, bool optimize) {
    const auto emit = [&](AbcBuilder& b, CodeWriter& w) {
        // kFindPropStrict searches the scope stack, so without this push new_xml could not resolve
        // the name XML.
        w.op(kGetLocal0).op(kPushScope);  // the global object, where XML is found
        c.body(b, w);
    };
    return avm2_test::run_script_body(
        optimize, {.method_flags = kSetsDxns}, emit, [](Avm2& m, Result<Value>& r) -> std::string {
            // Only the first line of an error is kept, which is the "TypeError: Error #1016: ..."
            // form the table holds.
            if (!r) return avm2_test::error_first_line(m, r.error());
            if (r->is_object()) {
                // Objects are shown by their string conversion, which for XML with simple content
                // is its text: <a>t</a> gives "Xml:t". Cases that need the markup call toXMLString
                // and so return a string instead.
                auto text = to_string_full(m, *r);
                return text ? "Xml:" + pennon_wstr::WStrToUtf8(text->as_wstr()).to_utf8_lossy().into_string() : "?";
            }
            return r->debug();
        });
}

// new XML(text), left on the stack.
void new_xml(AbcBuilder& b, CodeWriter& w, const std::string& text) {
    // The find op pushes the object that holds XML, the string follows as the single argument, and
    // the construct op replaces both with the new value.
    const uint32_t xml = b.qname("XML");
    w.op(kFindPropStrict, xml).op(kPushString, b.str(text)).op(kConstructProp, xml).u30(1);
}

// The plain method name of XML values.
void call(AbcBuilder& b, CodeWriter& w, const std::string& name, uint32_t argc = 0) {
    // The receiver and then argc arguments must already be on the stack; the result takes their
    // place.
    w.op(kCallProperty, b.qname(name)).u30(argc);
}

// The names also become parts of the gtest test names, so they may hold only letters and digits
// and must differ from one another.
const Case kCases[] = {
    {"EscapeElementText",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushString, b.str("a<b&c>\"")).op(kEscXElem).op(kReturnValue); },
     "String(\"a&lt;b&amp;c&gt;\\\"\")"},
    {"EscapeAttributeText",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushString, b.str("a<\"&\n")).op(kEscXAttr).op(kReturnValue); },
     "String(\"a&lt;&quot;&amp;&#xA;\")"},
    {"EscapeElementOfXmlIsItsMarkup",
     [](AbcBuilder& b, CodeWriter& w) {
         new_xml(b, w, "<a>1</a>");
         w.op(kEscXElem).op(kReturnValue);
     },
     "String(\"<a>1</a>\")"},
    {"DescendantsFindEveryDepth",
     [](AbcBuilder& b, CodeWriter& w) {
         // The three are the outer b, the b nested in it and the one inside c, so matching goes on
         // below an element that already matched.
         new_xml(b, w, "<a><b><b>x</b></b><c><b/></c></a>");
         w.op(kGetDescendants, b.qname("b"));
         call(b, w, "length");
         w.op(kReturnValue);
     },
     "Integer(3)"},
    {"DescendantAttributes",
     [](AbcBuilder& b, CodeWriter& w) {
         // The root's own k counts too. The values 1, 2 and 3 come in document order, and the
         // list's string form joins them to "123".
         new_xml(b, w, "<a k='1'><b k='2'/><c><d k='3'/></c></a>");
         w.op(kGetDescendants, b.qname(b.pub(), "k", true)).op(kReturnValue);
     },
     "Xml:123"},
    {"DescendantsOfANumberFail",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushByte).u8(1).op(kGetDescendants, b.qname("b")).op(kReturnValue); },
     "TypeError: Error #1016: Descendants operator (..) not supported on type Number."},
    {"FilterOnXmlPasses",
     [](AbcBuilder& b, CodeWriter& w) {
         new_xml(b, w, "<a>t</a>");
         w.op(kCheckFilter).op(kReturnValue);
     },
     "Xml:t"},
    {"FilterOnAStringFails",
     [](AbcBuilder& b, CodeWriter& w) { w.op(kPushString, b.str("s")).op(kCheckFilter).op(kReturnValue); },
     "TypeError: Error #1123: Filter operator not supported on type String."},
    {"DefaultNamespaceReachesParsedNames",
     [](AbcBuilder& b, CodeWriter& w) {
         // Has to come before the parse, which is when unprefixed names take the default
         // namespace. The child b inherits it, so only a is written with xmlns.
         w.op(kDxns, b.str("urn:x"));
         new_xml(b, w, "<a><b/></a>");
         call(b, w, "toXMLString");
         w.op(kReturnValue);
     },
     "String(\"<a xmlns=\\\"urn:x\\\">\\n  <b/>\\n</a>\")"},
    {"InSeesChildrenAndAttributes",
     [](AbcBuilder& b, CodeWriter& w) {
         new_xml(b, w, "<a k='1'><b/></a>");
         // Keeps the XML in a register, because the in op consumes its operands: the name, pushed
         // first, and the object above it.
         w.op(kSetLocal1);
         w.op(kPushString, b.str("b")).op(kGetLocal1).op(kIn);
         w.op(kPop);
         w.op(kPushString, b.str("@k")).op(kGetLocal1).op(kIn);
         w.op(kReturnValue);
     },
     "Bool(true)"},
    {"InMissesOtherNames",
     [](AbcBuilder& b, CodeWriter& w) {
         new_xml(b, w, "<a k='1'><b/></a>");
         w.op(kSetLocal1).op(kPushString, b.str("c")).op(kGetLocal1).op(kIn).op(kReturnValue);
     },
     "Bool(false)"},
    {"DeleteRemovesEveryMatchingChild",
     [](AbcBuilder& b, CodeWriter& w) {
         new_xml(b, w, "<a><b/><c/><b/></a>");
         // The delete op consumes its object and pushes a Boolean. The duplicate keeps the XML for
         // toXMLString, and the pop removes that Boolean from above it.
         w.op(kDup).op(kDeleteProperty, b.qname("b")).op(kPop);
         call(b, w, "toXMLString");
         w.op(kReturnValue);
     },
     "String(\"<a>\\n  <c/>\\n</a>\")"},
    {"ReadingIndexZeroOfXmlIsItself",
     [](AbcBuilder& b, CodeWriter& w) {
         new_xml(b, w, "<a>v</a>");
         // The index arrives as an ordinary name, "0". A single XML value acts as a list of one,
         // so that index gives the value back.
         w.op(kGetProperty, b.qname("0")).op(kReturnValue);
     },
     "Xml:v"},
};

class E4xOps : public ::testing::TestWithParam<std::tuple<Case, bool>> {};

TEST_P(E4xOps, GiveTheirValue) {
    const auto& [c, optimize] = GetParam();
    EXPECT_EQ(run_body(c, optimize), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, E4xOps, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                             // Every case runs once with the optimiser on and once with it off,
                             // and the suffix keeps the two test names distinct.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Optimized" : "Plain");
                         });

}  // namespace

}  // namespace e4x_ops_test
