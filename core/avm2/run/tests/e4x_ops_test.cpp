// The E4X ops on hand-assembled bodies (haxe cannot write them): escapes,
// the descendants op, the filter check, the default XML namespace, `in` and
// deletion on XML values, with the optimiser on and off. Descendant
// attributes and the default namespace give what rhino gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/avm2/error_messages.hpp"
#include "core/avm2/run/activation.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/tests/abc_builder.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"
#include "swfbuild/abc_code.hpp"
#include "wstr/utf8.hpp"

namespace e4x_ops_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::AbcBuilder;
using pennon_common::avm_string::AvmStringInterner;
using pennon_common::avm_string::StringContext;
using swfbuild::CodeWriter;
namespace abc = swf::avm2::types;

enum : uint8_t {
    kDxns = 0x06,
    kPushByte = 0x24,
    kPushString = 0x2C,
    kPop = 0x29,
    kDup = 0x2A,
    kCallProperty = 0x46,
    kReturnValue = 0x48,
    kConstructProp = 0x4A,
    kGetDescendants = 0x59,
    kFindPropStrict = 0x5D,
    kGetProperty = 0x66,
    kDeleteProperty = 0x6A,
    kEscXElem = 0x71,
    kEscXAttr = 0x72,
    kCheckFilter = 0x78,
    kIn = 0xB4,
    kPushScope = 0x30,
    kGetLocal0 = 0xD0,
    kGetLocal1 = 0xD1,
    kSetLocal1 = 0xD5,
};
constexpr uint8_t kSetsDxns = 0x40;

struct Root {
    AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

struct Case {
    const char* name;
    std::function<void(AbcBuilder&, CodeWriter&)> body;
    std::string expected;  // the value's debug form, or the error text
};

std::string run_body(const Case& c, bool optimize) {
    set_error_message_table(&error_message_text);
    pennon_gc::Arena<Root> arena([](pennon_gc::Mutation& mc) { return Root{AvmStringInterner::make(mc)}; });
    std::string out;
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        StringContext strings(mc, root.interner);
        Context cx{strings};
        Avm2 m(cx);
        m.optimize = optimize;
        AbcBuilder b;
        CodeWriter w;
        w.op(kGetLocal0).op(kPushScope);  // the global object, where XML is found
        c.body(b, w);
        b.add_script({});
        const uint32_t init = b.f.scripts.back().init_method.value;
        b.f.methods[init].flags |= kSetsDxns;
        abc::MethodBody body;
        body.method = abc::Index<abc::Method>(init);
        body.max_stack = 6;
        body.num_locals = 2;
        body.init_scope_depth = 0;
        body.max_scope_depth = 2;
        body.code = w.take();
        b.f.method_bodies.push_back(body);
        b.f.methods[init].body = abc::Index<abc::MethodBody>(static_cast<uint32_t>(b.f.method_bodies.size() - 1));
        const Domain stage = movie_domain(mc, cx.builtin_domain);
        const TranslationUnit u = unit_from_abc(mc, b.file(), stage, std::nullopt, false);
        auto s = load_script(cx, u, 0);
        ASSERT_TRUE(s);
        auto r = exec_bytecode(m, (*s)->init, ScopeChain{stage, {}}, Value::object((*s)->global),
                               cx.object_class_object, {}, FunctionObject());
        if (!r) {
            // The error's text; its stack lines are not what these cases check.
            out = describe_error(m, r.error());
            out = out.substr(0, out.find('\n'));
            return;
        }
        if (r->is_object()) {
            auto text = to_string_full(m, *r);
            out = text ? "Xml:" + pennon_wstr::WStrToUtf8(text->as_wstr()).to_utf8_lossy().into_string() : "?";
            return;
        }
        out = r->debug();
    });
    return out;
}

// new XML(text), left on the stack.
void new_xml(AbcBuilder& b, CodeWriter& w, const std::string& text) {
    const uint32_t xml = b.qname("XML");
    w.op(kFindPropStrict, xml).op(kPushString, b.str(text)).op(kConstructProp, xml).u30(1);
}

// The plain method name of XML values.
void call(AbcBuilder& b, CodeWriter& w, const std::string& name, uint32_t argc = 0) {
    w.op(kCallProperty, b.qname(name)).u30(argc);
}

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
         new_xml(b, w, "<a><b><b>x</b></b><c><b/></c></a>");
         w.op(kGetDescendants, b.qname("b"));
         call(b, w, "length");
         w.op(kReturnValue);
     },
     "Integer(3)"},
    {"DescendantAttributes",
     [](AbcBuilder& b, CodeWriter& w) {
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
         w.op(kDxns, b.str("urn:x"));
         new_xml(b, w, "<a><b/></a>");
         call(b, w, "toXMLString");
         w.op(kReturnValue);
     },
     "String(\"<a xmlns=\\\"urn:x\\\">\\n  <b/>\\n</a>\")"},
    {"InSeesChildrenAndAttributes",
     [](AbcBuilder& b, CodeWriter& w) {
         new_xml(b, w, "<a k='1'><b/></a>");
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
         w.op(kDup).op(kDeleteProperty, b.qname("b")).op(kPop);
         call(b, w, "toXMLString");
         w.op(kReturnValue);
     },
     "String(\"<a>\\n  <c/>\\n</a>\")"},
    {"ReadingIndexZeroOfXmlIsItself",
     [](AbcBuilder& b, CodeWriter& w) {
         new_xml(b, w, "<a>v</a>");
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
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Optimized" : "Plain");
                         });

}  // namespace

}  // namespace e4x_ops_test
