// AVM1 values to AMF0 and back, by purpose: functions and accessors inside
// objects, strict and ECMA arrays, references, typed objects, the value
// limit, and the reading side's numbers, arrays and references. Programs
// call two natives the test installs: amf(value, purpose) gives the AMF tree
// as text, back(value, purpose) the value read back from it.
#include <gtest/gtest.h>

#include "core/avm1/amf.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"

namespace amf_test {

namespace {

using namespace pennon_core::avm1;
namespace av = lso_codec::val;

// Gives each kind a distinct spelling, so a case can tell the string '1' from the number 1 and
// null from undef. It recurses through objects and arrays but prints a reference as its number
// without following it, which is why a cyclic value still ends.
std::string describe(const lso_codec::Shared& v) {
    if (!v) return "none";
    const auto& k = v->kind;
    if (const auto* n = std::get_if<av::Number>(&k)) return fmt::format("{}", n->value);
    if (const auto* b = std::get_if<av::Bool>(&k)) return b->value ? "true" : "false";
    if (const auto* s = std::get_if<av::String>(&k)) return "'" + s->value.str() + "'";
    if (std::holds_alternative<av::Null>(k)) return "null";
    if (std::holds_alternative<av::Undefined>(k)) return "undef";
    if (const auto* d = std::get_if<av::Date>(&k)) return fmt::format("date({})", d->time);
    if (const auto* x = std::get_if<av::XML>(&k)) return "xml(" + x->content.str() + ")";
    if (const auto* r = std::get_if<av::Reference>(&k)) return fmt::format("ref{}", r->value.value);
    // Joins the elements as name:value in stored order, without sorting, so the expected texts
    // also pin the order of writing.
    auto elements = [](const std::vector<lso_codec::Element>& list) {
        std::string out;
        for (const auto& e : list) out += (out.empty() ? "" : ",") + e.name.str() + ":" + describe(e.value);
        return out;
    };
    // The class name stands before the brace and is empty for an untyped object: "Foo{k:1}"
    // against "{k:1}".
    if (const auto* o = std::get_if<av::Object>(&k))
        return (o->class_def ? o->class_def->name.str() : std::string()) + "{" + elements(o->elements) + "}";
    // The doubled braces are fmt's escapes for literal ones. The number is the stored length, not
    // the count of elements: three items plus foo print as ecma3 with four entries.
    if (const auto* a = std::get_if<av::ECMAArray>(&k))
        return fmt::format("ecma{}{{{}}}", a->length, elements(a->associative));
    if (const auto* a = std::get_if<av::StrictArray>(&k)) {
        std::string out;
        for (const auto& e : a->values) out += (out.empty() ? "" : ",") + describe(e);
        return "[" + out + "]";
    }
    return "other";
}

// There are two layers of failure: the Result carries an error raised by the script, while an
// empty optional inside it means the value was refused. A missing value is undefined and a missing
// purpose is 1. The purpose is read without coercion, so cases pass a number.
Result<std::optional<lso_codec::Shared>> write(Activation& a, std::span<const Value> args) {
    const Value v = args.empty() ? Value() : args[0];
    const int purpose = args.size() > 1 ? static_cast<int>(args[1].get_number()) : 1;
    return amf::serialize_with_context(a, v, static_cast<amf::Purpose>(purpose));
}

Result<Value> amf_native(Activation& a, Object, std::span<const Value> args) {
    auto r = write(a, args);
    PENNON_TRY_VOID(r);
    const std::string text = *r ? describe(**r) : std::string("refused");
    return Value::string(AvmString::new_utf8(a.gc(), text));
}

// Writes and reads in one call, so a case sees only what survives the round trip. A refusal comes
// back as the text "refused".
Result<Value> back_native(Activation& a, Object, std::span<const Value> args) {
    auto r = write(a, args);
    PENNON_TRY_VOID(r);
    if (!*r) return Value::string(AvmString::new_ascii_static(a.gc(), "refused"));
    // The reference table is new for each call, because reference numbers count within a single
    // written value.
    amf::ReadReferences refs;
    return amf::deserialize_value(a, **r, refs);
}

// Each case gets its own run as version 8, so classes registered by one can't reach the next. The
// expected text holds every trace, each ended by a newline, and a failure prints the program's
// source.
void run_amf_cases(std::span<const std::pair<const char*, const char*>> cases) {
    for (const auto& [source, expected] : cases) {
        // The natives go onto the global object in this setup callback, so that the program finds
        // them by plain name.
        const auto r = avm1_machine_test::run_program(avm1_twin::compile(source), 8, [](Avm1& rt, Context& ctx) {
            auto& mc = ctx.gc();
            for (auto [name, f] : {std::pair<const char*, NativeFunction>{"amf", amf_native}, {"back", back_native}})
                rt.env7.global.define_value(
                    mc, AvmString::new_ascii_static(mc, name),
                    Value::object(FunctionObject::build(mc, FunctionData::of_native(f), std::nullopt, std::nullopt)),
                    0);
        });
        EXPECT_EQ(r.joined(), expected) << source;
    }
}

// The references count containers in the order they are written. In {x: l, y: l} the outer object
// is 0 and the array, first met under y, is 1, so x becomes ref1; e.self names the outermost
// object and gives ref0. An array hole or function shows the purposes apart: purpose 1 drops the
// function and turns to an ECMA array, purpose 2 keeps a strict array with undef in its place. The
// last case exceeds the limit once by breadth, 70000 elements, and once by depth, 3000 nested
// objects.
TEST(Avm1Amf, WritingByPurpose) {
    // Properties go out oldest first (for..in lists the newest first).
    const std::pair<const char*, const char*> cases[] = {
        {"var o = {a: 1}; o.f = function () {}; o.addProperty('g', function () { return 5; }, null); trace(amf(o));",
         "{a:1,g:undef}\n"},
        {"trace(amf([1, 2, 3])); var b = [1, 2, 3]; b.foo = 'x'; trace(amf(b)); trace(amf([1, 2, 3], 2));",
         "[1,2,3]\necma3{0:1,1:2,2:3,foo:'x'}\n[1,2,3]\n"},
        // "01" makes a remoting array strict; its elements are read by index text.
        {"var c = []; c['01'] = 'z'; trace(amf(c, 2)); trace(amf(c, 1));", "[undef,undef]\necma2{01:'z'}\n"},
        {"var d = [1, function () {}, 3]; trace(amf(d, 2)); trace(amf(d, 1));", "[1,undef,3]\necma3{0:1,2:3}\n"},
        {"var e = {n: 'e'}; e.self = e; trace(amf(e)); var l = [7]; trace(amf({x: l, y: l}));",
         "{n:'e',self:ref0}\n{y:[7],x:ref1}\n"},
        {"function C() {} Object.registerClass('Foo', C); var t = new C(); t.k = 1; trace(amf(t));"
         "Object.registerClass('Bar', C); trace(amf(t)); trace(amf({inner: new C()}));",
         "Foo{k:1}\nBar{k:1}\n{inner:Bar{}}\n"},
        {"trace(amf(new Date(5))); trace(amf(new XML('<a b=\"1\"/>'))); trace(amf('s')); trace(amf(null)); "
         "trace(amf(undefined)); trace(amf(true)); trace(amf(function () {}));",
         "date(5)\nxml(<a b=\"1\" />)\n's'\nnull\nundef\ntrue\n{}\n"},
        {"var big = []; for (var i = 0; i < 70000; i++) big.push(i); trace(amf(big)); trace(amf(big, 2));"
         "var deep = {}; var c = deep; for (var j = 0; j < 3000; j++) { c.c = {}; c = c.c; } trace(amf(deep));",
         "refused\nrefused\nrefused\n"},
    };
    run_amf_cases(cases);
}

// Dividing by the value read back shows the sign of zero: 1 / z is Infinity, so -0 returned as 0.
// In the array case r[0] and r[2] are appended to text, hence "13" and not 4. The typed object
// keeps its member k but is no instance of C, although Foo is still registered.
TEST(Avm1Amf, ReadingBack) {
    const std::pair<const char*, const char*> cases[] = {
        {"var z = back(-0); trace(1 / z);", "Infinity\n"},
        {"var k = ''; for (var i in [5, 6]) k = k + i; trace(k);", "10\n"},
        {"var a = [1, 2, 3]; a.x = 'y'; var r = back(a); trace(r.length + ' ' + r[0] + r[2] + ' ' + r.x + ' ' + "
         "(r instanceof Array));",
         "3 13 y true\n"},
        {"var s = back([4, 'five']); trace(s.length + ' ' + s[1]); var d = back(new Date(86400000)); "
         "trace(d.getTime()); var x = back(new XML('<q>w</q>')); trace(x.firstChild.firstChild.nodeValue);",
         "2 five\n86400000\nw\n"},
        {"function C() {} Object.registerClass('Foo', C); var t = new C(); t.k = 2; var b = back(t); "
         "trace(b.k + ' ' + (b instanceof C));",
         "2 false\n"},
    };
    run_amf_cases(cases);
}

}  // namespace

}  // namespace amf_test
