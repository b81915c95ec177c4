// Array sort, sortOn and Vector sort against the independent Python model in
// sort_model.py: the same results and the same comparator calls, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/globals/array_sort.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/vector_object.hpp"
#include "machine_fixture.hpp"

namespace sort_model_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

// A field written as "-" stands for an empty list. Dropping it gives no tokens at all, so such a
// case sorts an empty array; array_text prints "-" for the same state.
std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        if (w != "-") out.push_back(w);
    return out;
}

// Empty pieces are kept, and even an empty string gives one empty piece. Callers that want no
// pieces have to test for that first, as the "a:" form in run_case does.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + 1)
        out.push_back(s.substr(start, at - start));
    out.push_back(s.substr(start));
    return out;
}

// Text made of spaces alone has no first character to keep, so it is answered before the
// subtraction.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

Multiname name_of(Avm2& m, const std::string& s) {
    const Namespace ns = Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions);
    return Multiname::plain(ns, m.cx.strings.intern_wstr(WStr::from_latin1(s)));
}

// The values of a case and how they print back.
struct World {
    Avm2& m;
    // Each object made from a token with its id, such as "o:1". text() finds an object here by
    // identity, so the sorted result can be printed with the names the case used.
    std::vector<std::pair<Object, std::string>> objects;

    // Turns one token into a value: a kind letter, a colon and the payload, as in "i:5", "n:0.5"
    // or "s:abc". An object such as "o:1:f=i:2;g=i:1" carries an id and then its properties, whose
    // values are read by the same function.
    Value value(const std::string& t) {
        // A hole is undefined as a value; array() later leaves its slot out. The one-letter tokens
        // must be handled before the substr(2) below, which throws on a string shorter than two
        // characters.
        if (t == "u" || t == "h") return Value::undefined();
        if (t == "z") return Value::null();
        const std::string p = t.substr(2);
        if (t[0] == 'i') return Value::integer(std::stoi(p));
        if (t[0] == 'n') return Value::number(p == "NaN" ? std::nan("") : std::strtod(p.c_str(), nullptr));
        if (t[0] == 's') return Value::string(m.cx.strings.intern_wstr(WStr::from_latin1(p)).as_string());
        // The search starts at 2 to pass the colon after the kind letter. For "o:1:f=i:2" it finds
        // position 3, so the id is "o:1" and the properties begin at "f".
        const size_t id_end = t.find(':', 2);
        const Object o = new_object(m.cx, m.cx.object_class_object);
        for (const std::string& pair : split(t.substr(id_end + 1), ';')) {
            if (pair.empty()) continue;
            const size_t eq = pair.find('=');
            EXPECT_TRUE(
                set_property_value(m, Value::object(o), name_of(m, pair.substr(0, eq)), value(pair.substr(eq + 1))));
        }
        objects.emplace_back(o, t.substr(0, id_end));
        return Value::object(o);
    }

    // The inverse of value(). It keeps integer and number apart, so 1 prints as "i:1" or "n:1" by
    // its kind, and a sort that changed the kind of an element would show up.
    std::string text(Value v) const {
        switch (v.kind()) {
            case Value::Kind::Undefined: return "u";
            case Value::Kind::Null: return "z";
            case Value::Kind::Integer: return "i:" + std::to_string(v.as_integer());
            case Value::Kind::Number: {
                // NaN is spelled here so that it reads like the token that value() accepts;
                // to_chars would write it in lower case.
                if (std::isnan(v.as_number())) return "n:NaN";
                char buf[64];
                // Without a format, to_chars gives the shortest digits that read back as the same
                // number, so 0.5 prints as "n:0.5".
                auto r = std::to_chars(buf, buf + sizeof buf, v.as_number());
                return "n:" + std::string(buf, r.ptr);
            }
            case Value::Kind::String: {
                std::string s;
                // Units are cut to one byte, which is enough because the tokens build their
                // strings from Latin-1.
                for (uint32_t i = 0; i < v.as_string().len(); ++i)
                    s.push_back(static_cast<char>(v.as_string().as_wstr().at(i)));
                return "s:" + s;
            }
            case Value::Kind::Object:
                for (const auto& [o, id] : objects)
                    if (o == v.as_object()) return id;
                return "o:?";
            default: return "?";
        }
    }

    // Builds an array whose holes are real missing slots and not stored undefined values. The
    // array is first made dense to get a proper Array object, and then its storage is replaced.
    Value array(const std::vector<std::string>& tokens) {
        std::vector<Value> values;
        for (const std::string& t : tokens) values.push_back(value(t));
        const Object a = new_array(m, values);
        // Holes: rebuilt with only the present slots.
        ArrayStorage s;
        for (size_t i = 0; i < tokens.size(); ++i)
            if (tokens[i] != "h") {
                EXPECT_TRUE(s.set(i, values[i]));
            }
        // Holes at the end set no slot, so the length must be given: for "i:1 h" only slot 0 is
        // set, yet the length has to be 2.
        EXPECT_TRUE(s.set_length(tokens.size()));
        *array_data_mut(m.cx.mc(), a).array.borrow_mut() = std::move(s);
        return Value::object(a);
    }

    std::string array_text(Object a) const {
        const auto s = array_data(a).array.borrow();
        std::string out;
        for (uint64_t i = 0; i < s->length(); ++i) {
            if (i) out += ' ';
            const auto v = s->get(i);
            // A missing slot prints "h" and a stored undefined prints "u", so a case can tell
            // which of the two the sort left behind.
            out += v ? text(*v) : "h";
        }
        return out.empty() ? "-" : out;
    }
};

// The comparator's state: what it answers and what it saw.
struct Comparator {
    World* world = nullptr;
    std::string how;
    std::vector<Value> answers;
    // Counts the answers given so far. It is reduced modulo the list's size when read, so a short
    // list repeats for as long as the sort keeps asking.
    size_t next = 0;
    std::vector<std::string> calls;
};
// A native is a plain function pointer and can capture nothing, so run_case points this at its own
// comparator for the length of the sort and clears it afterwards.
Comparator* active = nullptr;

// Records the pair as "a~b" before answering, so a call that throws is listed too. Any way of
// answering not named here, such as "rand", takes the next entry of the answers, which must then
// not be empty.
Result<Value> compare_fn(Context&, Value, std::span<const Value> args) {
    Comparator& c = *active;
    const std::string a = c.world->text(args[0]), b = c.world->text(args[1]);
    c.calls.push_back(a + "~" + b);
    if (c.how == "eq") return Value::integer(0);
    // This order is that of the printed tokens, not of the values: "i:10" comes before "i:9"
    // because the character 1 is less than 9.
    if (c.how == "cons") return Value::integer(a < b ? -1 : (a > b ? 1 : 0));
    // The call has already been recorded, so the first two calls answer 1 and the third one
    // throws.
    if (c.how == "throw" && c.calls.size() == 3) return fail(Error::make(ErrorClass::RangeError, 1125, {}));
    if (c.how == "throw") return Value::integer(1);
    return c.answers[c.next++ % c.answers.size()];
}

// Wraps a native in a function object that script code could call, with two parameters that
// default to undefined and have no class.
Object two_argument_function(Avm2& m, NativeMethod fn) {
    MethodData d;
    d.is_native = true;
    d.native = fn;
    for (int i = 0; i < 2; ++i) {
        // The method is marked as resolved below, so the parameters and their classes are filled
        // in by hand and must have the same number of entries.
        d.params.push_back(ParamConfig{Value::undefined(), {}});
        d.param_classes.push_back(Class());
    }
    d.resolved = true;
    d.association = MethodData::Association::Free;
    const Method method = Method::make(m.cx.mc(), std::move(d));
    return as_object(function_from_method(m.cx, method, m.builtin_outer, std::nullopt, ClassObject()));
}

// Runs one case of the form "method version | arguments | elements | answers" and gives "R=result
// A=contents afterwards C=calls". For "sort 13 | fn:rand | i:1 i:2 | n:0.5" that is "R=self A=i:2
// i:1 C=i:1~i:2".
std::string run_case(Avm2& m, const std::string& line) {
    const auto fields = split(line, '|');
    const auto head = words(fields[0]);
    const std::string method = head[0];
    // The version changes the order in some cases and stays set on the machine, so it is written
    // again for every case.
    m.cx.swf_version = static_cast<uint8_t>(std::stoi(head[1]));
    const std::string args = trim(fields[1]);
    const auto elements = words(fields[2]);
    World world{m, {}};
    Comparator comparator;
    comparator.world = &world;
    for (const std::string& t : words(fields[3])) comparator.answers.push_back(world.value(t));
    active = &comparator;

    Value receiver;
    if (method == "vsort") {
        auto cls = vector_application(m, m.cx.system_classes.get(SystemClass::Vector), Class());
        EXPECT_TRUE(cls);
        auto made = construct_value(m, Value::object(as_object(*cls)), {});
        EXPECT_TRUE(made);
        receiver = *made;
        // This mutable borrow ends with the branch, before the sort has to borrow the same
        // storage. A Vector has no holes, so "h" would be stored as undefined here.
        auto storage = vector_data_mut(m.cx.mc(), receiver.as_object()).vector.borrow_mut();
        for (const std::string& t : elements) storage->storage.push_back(world.value(t));
    } else {
        receiver = world.array(elements);
    }

    std::vector<Value> call_args;
    // "a:i:16" is an array holding 16, while "i:16" is the bare number; sortOn treats the two
    // differently. A lone "a:" must skip split, which would return one empty token where an empty
    // array is meant.
    const auto list = [&](const std::string& spec) {
        if (spec.rfind("a:", 0) != 0) return world.value(spec);
        std::vector<std::string> tokens;
        if (spec.size() > 2) tokens = split(spec.substr(2), ',');
        return world.array(tokens);
    };
    if (method == "sortOn") {
        const auto parts = words(args);
        // The offsets drop "names=" (6 characters) and "opts=" (5).
        call_args.push_back(list(parts[0].substr(6)));
        call_args.push_back(list(parts[1].substr(5)));
    } else if (args != "none") {
        const size_t colon = args.find(':');
        // "num" and "bad" pass their value on in the same way; the two words only tell the reader
        // what to expect.
        const std::string k = args.substr(0, colon), rest = args.substr(colon + 1);
        if (k == "num" || k == "bad") {
            call_args.push_back(world.value(rest));
        } else {
            const size_t c2 = rest.find(':');
            comparator.how = rest.substr(0, c2);
            call_args.push_back(Value::object(two_argument_function(m, &compare_fn)));
            // For "fn:cons:i:2" the rest is "cons:i:2", giving the comparator "cons" and the
            // options 2. For "fn:eq" there is no second colon, and the options argument is left
            // out, not passed as undefined.
            if (c2 != std::string::npos) call_args.push_back(world.value(rest.substr(c2 + 1)));
        }
    }

    Result<Value> r = method == "sort"     ? globals::array_sort(m.cx, receiver, call_args)
                      : method == "sortOn" ? globals::array_sort_on(m.cx, receiver, call_args)
                                           : globals::vector_sort(m.cx, receiver, call_args);
    active = nullptr;
    std::string result;
    if (!r) {
        result = "err:" + std::to_string(r.error().code());
    } else if (r->is_object() && r->as_object() == receiver.as_object()) {
        result = "self";
    } else if (r->kind() == Value::Kind::Integer) {
        result = std::to_string(r->as_integer());
    } else if (r->is_object() && r->as_object().kind == ObjectKind::ArrayObject) {
        result = "idx:";
        const auto s = array_data(r->as_object()).array.borrow();
        // The index array holds integers in every slot; cutting the two characters "i:" from each
        // text gives a list such as "idx:1,2,0".
        for (uint64_t i = 0; i < s->length(); ++i) result += (i ? "," : "") + world.text(*s->get(i)).substr(2);
    } else {
        result = "?" + world.text(*r);
    }
    // The contents are read after failures as well, so a case can require that a failed sort left
    // the elements where they were.
    std::string after;
    if (method == "vsort") {
        for (const Value& v : vector_data(receiver.as_object()).vector.borrow()->storage)
            after += (after.empty() ? "" : " ") + world.text(v);
        if (after.empty()) after = "-";
    } else {
        after = world.array_text(receiver.as_object());
    }
    std::string calls;
    for (const std::string& c : comparator.calls) calls += (calls.empty() ? "" : " ") + c;
    return "R=" + result + " A=" + after + " C=" + (calls.empty() ? "-" : calls);
}

TEST(SortModel, EveryCaseGivesTheModelsResultAndCalls) {
    std::ifstream in(SORT_MODEL_CASES);
    ASSERT_TRUE(in) << SORT_MODEL_CASES;
    size_t count = 0, failed = 0;
    with_machine([&](Avm2& m) {
        for (std::string line; std::getline(in, line);) {
            // Each line of the file is a case, " => " and the expected text; the 4 below is the
            // length of that arrow.
            const size_t arrow = line.find(" => ");
            const std::string want = line.substr(arrow + 4);
            std::string got;
            // A token that does not parse throws from the standard library. Its message becomes
            // the result, so the case counts as a mismatch and the remaining lines still run.
            try {
                got = run_case(m, line.substr(0, arrow));
            } catch (const std::exception& e) {
                got = e.what();
            }
            ++count;
            // Every mismatch is counted, but only the first ten are printed, which keeps the
            // output short when a change breaks many cases.
            if (got != want && ++failed <= 10)
                ADD_FAILURE() << line.substr(0, arrow) << "\n want " << want << "\n got  " << got;
        }
    });
    EXPECT_EQ(failed, 0u);
    // A file with no cases would otherwise pass.
    EXPECT_GT(count, 0u);
}

// Cases written by hand from the documented behaviour, independent of the
// model. "C=*" leaves the comparator calls unchecked.
struct HandCase {
    const char* line;
    const char* want;
};

// Runs the cases on one machine. The suffix " C=*" is cut from the expected text and everything
// from " C=" on from the actual one, so the result and the contents are still compared exactly.
void expect_cases(std::span<const HandCase> cases) {
    with_machine([&](Avm2& m) {
        for (const HandCase& c : cases) {
            std::string got = run_case(m, c.line);
            std::string want = c.want;
            if (want.size() > 4 && want.substr(want.size() - 4) == " C=*") {
                want.resize(want.size() - 4);
                got.resize(got.find(" C="));
            }
            EXPECT_EQ(got, want) << c.line;
        }
    });
}

TEST(ArraySort, DocumentedOrdersAndResults) {
    // Options add up: 1 ignores case, 2 descends, 4 answers 0 if two elements are equal, 8 returns
    // positions, 16 compares numbers. So 5 finds "A" and "a" equal and returns 0 with the array
    // untouched. With 8, the elements 5 3 4 give 1,2,0, the positions of 3, 4 and 5. The answer
    // 4294967297 is 2^32 + 1 and truncates to 1, which swaps the pair. In sortOn on "length" the
    // four strings tie, so they end in the same 3 2 1 4 arrangement as under "eq".
    const HandCase cases[] = {
        // A comparator that always answers equal moves only the middle entry of four.
        {"sort 13 | fn:eq | i:3 i:1 i:2 | i:0", "R=self A=i:3 i:1 i:2 C=*"},
        {"sort 13 | fn:eq | i:1 i:2 i:3 i:4 | i:0", "R=self A=i:3 i:2 i:1 i:4 C=*"},
        {"sort 13 | none | i:10 i:9 i:1 | i:0", "R=self A=i:1 i:10 i:9 C=*"},
        {"sort 13 | num:i:16 | i:10 i:9 i:1 | i:0", "R=self A=i:1 i:9 i:10 C=*"},
        {"sort 13 | num:i:2 | i:1 u i:0 | i:0", "R=self A=i:1 i:0 u C=*"},
        {"sort 13 | num:i:2 | i:3 u i:1 | i:0", "R=self A=i:3 i:1 u C=*"},
        {"sort 13 | num:i:4 | i:2 i:1 | i:0", "R=self A=i:1 i:2 C=*"},
        {"sort 13 | num:i:4 | i:1 i:1 | i:0", "R=0 A=i:1 i:1 C=*"},
        {"sort 13 | num:i:8 | i:5 i:3 i:4 | i:0", "R=idx:1,2,0 A=i:5 i:3 i:4 C=*"},
        {"sort 13 | num:i:8 | s:c s:a s:b | i:0", "R=idx:1,2,0 A=s:c s:a s:b C=*"},
        {"sort 13 | num:i:16 | i:1 s:abc | i:0", "R=err:1034 A=i:1 s:abc C=*"},
        {"sort 13 | num:i:16 | i:1 h | i:0", "R=err:1034 A=i:1 h C=*"},
        {"sort 13 | num:i:16 | i:1 n:NaN i:0 | i:0", "R=self A=i:0 i:1 n:NaN C=*"},
        {"sort 13 | num:i:16 | i:2 z s:1 | i:0", "R=self A=z s:1 i:2 C=*"},
        {"sort 13 | num:i:1 | s:b s:A s:a | i:0", "R=self A=s:A s:a s:b C=*"},
        {"sort 13 | num:i:5 | s:b s:A s:a | i:0", "R=0 A=s:b s:A s:a C=*"},
        {"sort 13 | bad:s:x | i:1 | i:0", "R=err:1034 A=i:1 C=*"},
        {"sort 13 | bad:z | i:1 | i:0", "R=err:1034 A=i:1 C=*"},
        {"sort 13 | fn:eq:s:2 | i:1 | i:0", "R=err:1034 A=i:1 C=*"},
        // 0.5 is greater from version 13 on, equal (truncated) before.
        {"sort 13 | fn:rand | i:1 i:2 | n:0.5", "R=self A=i:2 i:1 C=i:1~i:2"},
        {"sort 12 | fn:rand | i:1 i:2 | n:0.5", "R=self A=i:1 i:2 C=i:1~i:2"},
        {"sort 12 | fn:rand | i:1 i:2 | n:4294967297", "R=self A=i:2 i:1 C=i:1~i:2"},
        // The older numeric order wraps for integers 2^28 or more apart.
        {"sort 10 | num:i:16 | i:268435455 i:-1 | i:0", "R=self A=i:268435455 i:-1 C=*"},
        {"sort 11 | num:i:16 | i:268435455 i:-1 | i:0", "R=self A=i:-1 i:268435455 C=*"},
        {"sort 10 | num:i:16 | i:268435455 i:-268435456 | i:0", "R=self A=i:268435455 i:-268435456 C=*"},
        {"sort 11 | num:i:16 | i:268435455 i:-268435456 | i:0", "R=self A=i:-268435456 i:268435455 C=*"},
        // A comparator that throws leaves the array as it was.
        {"sort 13 | fn:throw | i:4 i:3 i:2 i:1 i:0 | i:0", "R=err:1125 A=i:4 i:3 i:2 i:1 i:0 C=*"},
        // Undefined never reaches a comparator and ends last.
        {"sort 13 | fn:cons:i:2 | u i:1 h i:2 | i:0", "R=self A=i:2 i:1 u h C=i:2~i:1"},
        // sortOn: one field; primitives have an undefined key ("undefined" as text).
        {"sortOn 13 | names=s:f opts=i:0 | o:1:f=i:2 o:2:f=i:1 i:5 | i:0", "R=self A=o:2 o:1 i:5 C=*"},
        {"sortOn 13 | names=s:length opts=i:0 | s:a s:bb s:ccc s:dddd | i:0", "R=self A=s:ccc s:bb s:a s:dddd C=*"},
        // Two names with the options [16] use 0 for both; the single 16 for both.
        {"sortOn 13 | names=a:s:f,s:g opts=a:i:16 | o:1:f=i:10;g=i:1 o:2:f=i:9;g=i:2 | i:0", "R=self A=o:1 o:2 C=*"},
        {"sortOn 13 | names=a:s:f,s:g opts=i:16 | o:1:f=i:10;g=i:1 o:2:f=i:9;g=i:2 | i:0", "R=self A=o:2 o:1 C=*"},
        {"sortOn 13 | names=a:s:f,s:g opts=i:2 | o:1:f=i:1;g=i:1 o:2:f=i:1;g=i:2 | i:0", "R=self A=o:2 o:1 C=*"},
        // Vectors: no undefined rule, no indexed array, no 0.
        {"vsort 13 | num:i:8 | i:3 i:1 i:2 | i:0", "R=self A=i:3 i:1 i:2 C=*"},
        {"vsort 13 | num:i:4 | i:1 i:1 | i:0", "R=self A=i:1 i:1 C=*"},
        {"vsort 13 | num:i:2 | u i:1 z | i:0", "R=self A=u z i:1 C=*"},
        {"vsort 12 | fn:rand | i:1 i:2 | n:0.5", "R=self A=i:2 i:1 C=i:1~i:2"},
    };
    expect_cases(cases);
}

// gtest's ASSERT macros need a function that returns void, so a failed read is recorded with
// EXPECT and undefined is returned in its place.
Value prop(Avm2& m, Value o, const char* name) {
    auto r = get_property_value(m, o, name_of(m, name));
    EXPECT_TRUE(r);
    return r ? *r : Value::undefined();
}

TEST(ArraySort, BadArgumentsNameTheClassTheyFailedToBecome) {
    with_machine([](Avm2& m) {
        World world{m, {}};
        const Value a = world.array({"i:1"});
        // active is null in this test, so the sort has to reject the arguments before it would
        // call this function.
        const Value fn = Value::object(two_argument_function(m, &compare_fn));
        // The arguments, and the class that the message must name. An undefined given explicitly
        // as options fails, whereas leaving the options out is accepted.
        const std::vector<std::pair<std::vector<Value>, std::string>> cases = {
            {{world.value("s:x")}, "Function"},
            {{Value::null()}, "Function"},
            {{fn, world.value("s:2")}, "Number"},
            {{fn, Value::undefined()}, "Number"},
        };
        for (const auto& [args, to] : cases) {
            auto r = globals::array_sort(m.cx, a, args);
            ASSERT_FALSE(r);
            ASSERT_EQ(r.error().code(), 1034u);
            std::string text;
            for (uint32_t i = 0; i < r.error().message().len(); ++i)
                text.push_back(static_cast<char>(r.error().message().at(i)));
            // Both failures share the code 1034, so only the message tells them apart. The final
            // dot makes sure that the class name ends there.
            EXPECT_NE(text.find("to " + to + "."), std::string::npos) << text;
        }
    });
}

TEST(ArraySort, HolesReadThePrototypeAndTheArrayBecomesDense) {
    with_machine([](Avm2& m) {
        World world{m, {}};
        const Value a = world.array({"h", "i:2", "h", "i:1"});
        ASSERT_TRUE(globals::array_sort(m.cx, a, {}));
        // Nothing on the prototype fills positions 0 and 2 yet, so both holes move to the end.
        EXPECT_EQ(world.array_text(a.as_object()), "i:1 i:2 h h");

        // Sparse: values at 1 and 3 of 40.
        ArrayStorage sparse;
        ASSERT_TRUE(sparse.set(1, Value::integer(7)));
        ASSERT_TRUE(sparse.set(3, Value::integer(6)));
        ASSERT_TRUE(sparse.set_length(40));
        const Value c = world.array({});
        *array_data_mut(m.cx.mc(), c.as_object()).array.borrow_mut() = std::move(sparse);
        // Makes sure the storage really starts out sparse; otherwise the check for a dense result
        // below would prove nothing.
        ASSERT_TRUE(array_data(c.as_object()).array.borrow()->is_sparse());
        // Options of 0 compare as text, which puts 6 before 7 just as a numeric order would.
        const Value numeric[] = {Value::integer(0)};
        ASSERT_TRUE(globals::array_sort(m.cx, c, numeric));
        {
            const auto s = array_data(c.as_object()).array.borrow();
            EXPECT_FALSE(s->is_sparse());
            // The length stays 40 while the two values move to slots 0 and 1, leaving 38 holes
            // behind them.
            EXPECT_EQ(s->length(), 40u);
            EXPECT_EQ(s->occupied_count(), 2u);
            EXPECT_EQ(s->get(0)->as_integer(), 6);
            EXPECT_EQ(s->get(1)->as_integer(), 7);
        }

        const Value b = world.array({"h", "i:2", "h", "i:1"});
        // Arrays share this prototype, so it is changed only after the two sorts above, whose
        // holes at position 0 would otherwise read 5 as well.
        const Value proto = Value::object(*b.as_object().ptr->proto);
        ASSERT_TRUE(set_property_value(m, proto, name_of(m, "0"), Value::integer(5)));
        ASSERT_TRUE(globals::array_sort(m.cx, b, {}));
        // The hole at 0 reads 5 from the prototype and becomes a real element, while the hole at 2
        // finds nothing and stays a hole at the end.
        EXPECT_EQ(world.array_text(b.as_object()), "i:1 i:2 i:5 h");
        EXPECT_EQ(prop(m, proto, "0").as_integer(), 5);
    });
}

// Arrays of strings only sort on a prefix of their first units first; the
// order stays that of the code units where the prefixes tie, where one is a
// proper prefix, where units are zero and where narrow meet wide strings.
TEST(ArraySort, StringsOrderByTheirUnitsAcrossPrefixesAndWidths) {
    const std::vector<std::u16string> texts = {
        u"abcdefgh", u"abcdefghi", u"abcdefgh\0", u"abcdefgg\xff", u"abcdefgh\0\0a",
        u"",         u"\0",        u"a",          u"a\0",          u"a\0\0\0\0\0\0\0b",
        u"\xff",     u"\u0100",    u"a\u0100",    u"a\xff",        u"ab\u0100cdefgh",
        u"b",        u"abcdefgh",
    };
    // Strings are built unit by unit because some units, such as 0x100, do not fit in Latin-1.
    const auto make = [](Avm2& m, const std::u16string& t) {
        WString w;
        for (char16_t u : t) w.push(static_cast<uint16_t>(u));
        return Value::string(AvmString::make(m.cx.mc(), std::move(w)));
    };
    // Keeps all 16 bits of a unit, unlike World::text, so that wide strings can be compared with
    // the expected ones.
    const auto units = [](Value v) {
        std::u16string out;
        const WStr s = v.as_string().as_wstr();
        for (uint32_t i = 0; i < s.len(); ++i) out.push_back(static_cast<char16_t>(s.at(i)));
        return out;
    };
    // One pass sorts the full mix and the other only the strings whose units are all below 0x100,
    // so both the mixed and the purely narrow case are covered.
    for (bool narrow_only : {false, true}) {
        std::vector<std::u16string> input;
        for (const auto& t : texts)
            if (!narrow_only || std::all_of(t.begin(), t.end(), [](char16_t u) { return u < 0x100; }))
                input.push_back(t);
        std::vector<std::u16string> expected = input;
        // The standard library compares these strings by code unit and puts a proper prefix first,
        // which gives an expected order that owes nothing to the sort under test.
        std::sort(expected.begin(), expected.end());
        for (uint32_t options : {0u, 2u}) {
            with_machine([&](Avm2& m) {
                std::vector<Value> values;
                for (const auto& t : input) values.push_back(make(m, t));
                const Value a = Value::object(new_array(m, values));
                const Value args[] = {Value::integer(static_cast<int32_t>(options))};
                ASSERT_TRUE(globals::array_sort(m.cx, a, args));
                std::vector<std::u16string> got;
                const auto storage = array_data(a.as_object()).array.borrow();
                for (uint64_t i = 0; i < storage->length(); ++i) got.push_back(units(*storage->get(i)));
                std::vector<std::u16string> want = expected;
                // Reversing is enough for the descending order: strings that tie are identical, so
                // their order among themselves cannot be seen.
                if (options == 2u) std::reverse(want.begin(), want.end());
                EXPECT_EQ(got, want) << "narrow only " << narrow_only << ", options " << options;
            });
        }
        // UNIQUESORT sees the two equal strings however their keys tie.
        with_machine([&](Avm2& m) {
            std::vector<Value> values;
            for (const auto& t : input) values.push_back(make(m, t));
            const Value a = Value::object(new_array(m, values));
            const Value args[] = {Value::integer(4)};
            auto r = globals::array_sort(m.cx, a, args);
            ASSERT_TRUE(r);
            // "abcdefgh" is in the list twice and passes the narrow filter, so both passes must
            // answer the integer 0 instead of the array.
            EXPECT_TRUE(r->kind() == Value::Kind::Integer && r->as_integer() == 0);
        });
    }
}

TEST(ArraySort, AHugeSparseArrayEndsWithAnErrorAndStaysAsItWas) {
    with_machine([](Avm2& m) {
        World world{m, {}};
        for (const char* method : {"sort", "sortOn"}) {
            ArrayStorage sparse;
            ASSERT_TRUE(sparse.set(7, Value::integer(1)));
            // One value at position 7 and a length of 2^32 - 1: a dense copy would need over four
            // billion slots, so the sort has to give up with an error.
            ASSERT_TRUE(sparse.set_length(4294967295u));
            const Value a = world.array({});
            *array_data_mut(m.cx.mc(), a.as_object()).array.borrow_mut() = std::move(sparse);
            // sortOn needs a field name, whereas sort is called with no arguments.
            const Value on[] = {world.value("s:f")};
            auto r =
                std::string(method) == "sort" ? globals::array_sort(m.cx, a, {}) : globals::array_sort_on(m.cx, a, on);
            ASSERT_FALSE(r);
            // Either code is accepted, since the test asks that the sort stops and not which limit
            // stops it.
            EXPECT_TRUE(r.error().code() == 1000 || r.error().code() == 1502) << r.error().code();
            const auto s = array_data(a.as_object()).array.borrow();
            // The failed sort must not have shortened, filled or replaced the sparse storage.
            EXPECT_EQ(s->length(), 4294967295u);
            EXPECT_EQ(s->occupied_count(), 1u);
        }
    });
}

}  // namespace

namespace {

TEST(VectorClass, TheUnappliedClassCannotBeConstructed) {
    with_machine([](Avm2& m) {
        const auto vector = m.cx.system_classes.get(SystemClass::Vector);
        // run_case applies the Vector class to a type parameter before it constructs one. Here the
        // bare class is passed instead, and construction must fail with 1007.
        auto r = construct_value(m, Value::object(as_object(vector)), {});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), 1007u);
    });
}

}  // namespace

}  // namespace sort_model_test
