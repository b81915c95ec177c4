/*
 * Feeds hand-written AMF0 bytes to the decoder and hand-built values to the writers, then checks
 * the outcome field by field or as hex text. Reads expected to succeed mostly go through read_one,
 * which also demands that no input is left; reads that should fail or leave bytes call
 * parse_single_element directly. A decoder carries reference and AMF3 tables from value to value,
 * so tests that inspect slots or errors start with a new one.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include "lso/amf0/read.hpp"
#include "lso/amf0/write.hpp"
#include "lso/tests/support.hpp"

namespace amf0_test {

using namespace lso_codec;
using namespace lso_test;

namespace {

// Uses EXPECT because ASSERT cannot return from a function with a result. A failed read gives
// null, while leftover bytes fail the test but still give the value.
Shared read_one(amf0::AMF0Decoder& d, const Buf& b) {
    auto r = d.parse_single_element(b);
    EXPECT_TRUE(r) << show(b) << ": " << (r ? "" : to_string(r.error()));
    if (!r) return nullptr;
    EXPECT_TRUE(r->first.empty()) << show(b);
    return r->second;
}

std::string written(const Value& v) {
    amf0::Buffer out;
    auto r = amf0::write_value(out, v);
    EXPECT_TRUE(r);
    return show(out);
}

}  // namespace

TEST(Amf0Read, Values) {
    amf0::AMF0Decoder d;
    // Marker 02 and a 16-bit length of 0: an empty string is a value, not an end of input.
    EXPECT_EQ(read_one(d, hex("02 00 00"))->get<val::String>()->value, "");
    // Any name before the end byte ends the object (and is dropped).
    auto o = read_one(d, hex("03 00 01 78 09"));
    ASSERT_TRUE(o->is<val::Object>());
    EXPECT_TRUE(o->get<val::Object>()->elements.empty());
    EXPECT_EQ(o->get<val::Object>()->id, ObjectId::INVALID);
    // Markers past 0x11 are unsupported values of one byte.
    Buf unsupported = hex("20 05");
    auto r = d.parse_single_element(unsupported);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->second->is<val::Unsupported>());
    // Only the marker 0x20 was consumed; the 05 behind it is still unread.
    EXPECT_EQ(r->first.size(), 1u);
    // A date always has its time zone.
    auto date = read_one(d, hex("0b 40 00 00 00 00 00 00 00 00 00"));
    // The eight bytes from 40 00 are the double 2.0. The two zero bytes after them give a zone of
    // 0, not an absent one.
    EXPECT_EQ(date->get<val::Date>()->time, 2.0);
    EXPECT_EQ(date->get<val::Date>()->time_zone, std::optional<std::uint16_t>(0));
    // Class name "P", member "x" holding 1.0 (3f f0 and six zero bytes), then the empty name and
    // 09 that close the object.
    auto typed = read_one(d, hex("10 00 01 50 00 01 78 00 3f f0 00 00 00 00 00 00 00 00 09"));
    auto* t = typed->get<val::Object>();
    ASSERT_TRUE(t && t->class_def);
    EXPECT_EQ(t->class_def->name, "P");
    ASSERT_EQ(t->elements.size(), 1u);
    auto ecma = read_one(d, hex("08 00 00 00 07 00 01 61 05 00 00 09"));
    // The length is the declared 7, although just one member follows.
    EXPECT_EQ(ecma->get<val::ECMAArray>()->length, 7u);
    EXPECT_EQ(ecma->get<val::ECMAArray>()->associative.size(), 1u);
    EXPECT_TRUE(read_one(d, hex("0f 00 00 00 04 3c 61 2f 3e"))->get<val::XML>()->is_e4x);
    EXPECT_EQ(read_one(d, hex("07 01 02"))->get<val::Reference>()->value.value, 0x0102);
}

TEST(Amf0Read, Failures) {
    struct Case {
        const char* input;
        // No kind means the error must be UnsupportedType carrying the marker below.
        std::optional<ParseErrorKind> kind;
        std::uint8_t marker;  // when UnsupportedType
    };
    // The second row declares three values with two bytes left, and expects TooLarge rather than
    // Eof. In the Conversion row, c3 opens a two-byte UTF-8 character that 28 cannot continue. In
    // the last row 11 switches to AMF3, so the marker reported is the inner 12.
    const Case cases[] = {
        {"", ParseErrorKind::Eof, 0},
        {"0a 00 00 00 03 05 05", ParseErrorKind::TooLarge, 0},
        {"09", std::nullopt, 0x09},
        {"04", std::nullopt, 0x04},
        {"0e", std::nullopt, 0x0E},
        {"00 00 00", ParseErrorKind::Eof, 0},
        {"02 00 05 61", ParseErrorKind::Eof, 0},
        {"02 00 02 c3 28", ParseErrorKind::Conversion, 0},
        {"03 00 01 61 05", ParseErrorKind::Eof, 0},
        {"03 00 01 61", ParseErrorKind::Eof, 0},
        {"11 12", std::nullopt, 0x12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        amf0::AMF0Decoder d;
        Buf b = hex(c.input);
        auto r = d.parse_single_element(b);
        ASSERT_FALSE(r);
        if (c.kind) {
            ASSERT_TRUE(r.error().get<err::Garbled>());
            EXPECT_EQ(r.error().get<err::Garbled>()->kind, *c.kind);
        } else {
            ASSERT_TRUE(r.error().get<err::UnsupportedType>());
            EXPECT_EQ(r.error().get<err::UnsupportedType>()->marker, c.marker);
        }
    }
}

TEST(Amf0Read, ReferenceTableAndIdentity) {
    // Object A whose first member refers back to A: A in slot 0, the reference in slot 1.
    amf0::AMF0Decoder d;
    // The object has to enter the table before its members are read, or reference 0 inside it
    // would have nothing to point at.
    auto a = read_one(d, hex("03 00 01 61 07 00 00 00 00 09"));
    ASSERT_EQ(d.cache.size(), 2u);
    EXPECT_EQ(d.cache[0], a);
    EXPECT_TRUE(d.cache[1]->is<val::Undefined>());
    EXPECT_EQ(amf0::AMF0Decoder::as_reference(d.cache, a), Reference{0});

    // Two distinct objects with equal members keep their own numbers.
    amf0::AMF0Decoder e;
    // The array itself takes slot 0, so its two empty objects are numbers 1 and 2.
    auto arr = read_one(e, hex("0a 00 00 00 02 03 00 00 09 03 00 00 09"));
    auto& values = arr->get<val::StrictArray>()->values;
    ASSERT_EQ(values.size(), 2u);
    // Equal contents are checked first, so the different numbers below can come only from
    // identity.
    EXPECT_EQ(*values[0], *values[1]);
    EXPECT_EQ(amf0::AMF0Decoder::as_reference(e.cache, values[0]), Reference{1});
    EXPECT_EQ(amf0::AMF0Decoder::as_reference(e.cache, values[1]), Reference{2});
    // An equal value that is not in the table has no number.
    EXPECT_EQ(amf0::AMF0Decoder::as_reference(e.cache, make(val::Object{ObjectId::INVALID, {}, nullptr})),
              std::nullopt);

    // Past 65,535 there is no 16-bit number.
    std::vector<Shared> table(70001, null());
    auto far = make(val::Object{ObjectId::INVALID, {}, nullptr});
    table[70000] = far;
    EXPECT_EQ(amf0::AMF0Decoder::as_reference(table, far), std::nullopt);
    // 65535 is the largest index that fits. The same object is still at 70000 as well, and the
    // lower slot supplies the number.
    table[65535] = far;
    EXPECT_EQ(amf0::AMF0Decoder::as_reference(table, far), Reference{65535});
}

TEST(Amf0Read, EmbeddedAmf3KeepsItsTablesAcrossTheDocument) {
    amf0::AMF0Decoder d;
    // In the first string 07 means three bytes inline (3 * 2 + 1). In the second, 00 has its low
    // bit clear and so refers to string 0, which resolves only if both AMF3 values use one string
    // table.
    auto arr = read_one(d, hex("0a 00 00 00 02 11 06 07 61 62 63 11 06 00"));
    auto& values = arr->get<val::StrictArray>()->values;
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1]->get<val::AMF3>()->value->get<val::String>()->value, "abc");
}

TEST(Amf0Read, DeepNestingIsAnErrorNotAStackOverflow) {
    for (const char* level : {"0a 00 00 00 01", "03 00 01 61", "08 00 00 00 00 00 01 61", "11 09 03 01"}) {
        SCOPED_TRACE(level);
        Buf one = hex(level), deep;
        // The containers are never closed, so a reader that got to the end of this input would
        // report Eof; TooDeep shows that it stopped on the way.
        for (int i = 0; i < 200000; ++i) deep.insert(deep.end(), one.begin(), one.end());
        amf0::AMF0Decoder d;
        auto r = d.parse_single_element(deep);
        ASSERT_FALSE(r);
        ASSERT_TRUE(r.error().get<err::Garbled>());
        EXPECT_EQ(r.error().get<err::Garbled>()->kind, ParseErrorKind::TooDeep);
    }
}

TEST(Amf0Write, Values) {
    // An Integer is written as the single marker 0d, without its number.
    EXPECT_EQ(written(Value{val::Integer{5}}), "0d");
    // Dense values become members named "0" and "1" (bytes 30 and 31), and the count written is
    // the stored length 7, not 2.
    EXPECT_EQ(written(Value{val::ECMAArray{ObjectId::INVALID, {num(1), null()}, {}, 7}}),
              "08 00 00 00 07 00 01 30 00 3f f0 00 00 00 00 00 00 00 01 31 05 00 00 09");
    // A missing zone is written as two zero bytes, so it would read back as 0 and not as missing.
    // The round-trip test therefore uses a date with a zone.
    EXPECT_EQ(written(Value{val::Date{0.0, std::nullopt}}), "0b 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(written(Value{val::XML{"<a/>", false}}), "0f 00 00 00 04 3c 61 2f 3e");
    // 300 is 2 * 128 + 44: the first byte is 2 with the continuation bit (82), the second is 44
    // (2c).
    EXPECT_EQ(written(Value{val::AMF3{integer(300)}}), "11 04 82 2c");
    EXPECT_EQ(written(Value{val::Reference{Reference{3}}}), "07 00 03");

    amf0::Buffer out;
    // 65,535 bytes is the longest string the 16-bit length of marker 02 can carry; one byte more
    // switches to marker 0c with a 32-bit length.
    ASSERT_TRUE(amf0::write_value(out, Value{val::String{std::string(65535, 'a')}}));
    EXPECT_EQ(out[0], 0x02);
    out.clear();
    ASSERT_TRUE(amf0::write_value(out, Value{val::String{std::string(65536, 'a')}}));
    EXPECT_EQ(out[0], 0x0C);
    EXPECT_EQ(show(Buf(out.begin(), out.begin() + 5)), "0c 00 01 00 00");
}

TEST(Amf0Write, NamesPastSixteenBitsAreRefused) {
    // One byte over the limit. Strings have a long form to fall back on, but member names and
    // class names do not, so both writes must fail.
    std::string long_name(65536, 'n');
    amf0::Buffer out;
    EXPECT_FALSE(amf0::write_value(out, Value{val::Object{ObjectId::INVALID, {Element{long_name, null()}}, nullptr}}));
    auto def = std::make_shared<const ClassDefinition>(ClassDefinition{long_name, {}, {}});
    out.clear();
    EXPECT_FALSE(amf0::write_value(out, Value{val::Object{ObjectId::INVALID, {}, def}}));
    // An AMF3 value the AMF3 writer refuses fails the AMF0 write.
    out.clear();
    EXPECT_FALSE(amf0::write_value(out, Value{val::AMF3{make(val::Reference{Reference{0}})}}));
}

TEST(Amf0Write, ObjectWritersGiveOutReferenceNumbers) {
    // An object holding itself: one Object whose member is Reference 0.
    {
        amf0::Amf0Writer root;
        // The argument identifies the source object. The first call with it opens a writer, and a
        // later call with the same one gives a Reference instead.
        auto opened = root.object(1);
        auto& child = std::get<amf0::ObjectWriter>(opened);
        EXPECT_EQ(child.given_reference(), Reference{0});
        // Works while the child is still open, because its number is given out on opening and not
        // on commit.
        auto self = child.object(1);
        ASSERT_TRUE(std::holds_alternative<Reference>(self));
        child.reference("self", std::get<Reference>(self));
        // commit uses the writer up, hence the move, and only now adds the object to root under
        // the name "o".
        std::move(child).commit("o");
        ASSERT_EQ(root.elements.size(), 1u);
        auto& o = *root.elements[0].value->get<val::Object>();
        ASSERT_EQ(o.elements.size(), 1u);
        EXPECT_EQ(o.elements[0].value->get<val::Reference>()->value, Reference{0});
    }
    // The same source under two names: an Object, then a Reference to its number.
    {
        amf0::Amf0Writer root;
        root.number("n", 1);
        auto first = root.object(9);
        auto& child = std::get<amf0::ObjectWriter>(first);
        EXPECT_EQ(child.given_reference(), Reference{1});  // after the number
        child.string("s", "x");
        std::move(child).commit("a");
        auto second = root.object(9);
        ASSERT_TRUE(std::holds_alternative<Reference>(second));
        root.reference("b", std::get<Reference>(second));
        auto arr = root.strict_array(10);
        EXPECT_EQ(std::get<amf0::StrictArrayWriter>(arr).given_reference(), Reference{3});
        // A strict array stores values without names, so the name passed here is dropped.
        std::get<amf0::StrictArrayWriter>(arr).null("ignored");
        std::move(std::get<amf0::StrictArrayWriter>(arr)).commit("c");
        auto typed = root.typed_object("T", 11);
        std::move(std::get<amf0::TypedObjectWriter>(typed)).commit("d");
        auto ecma = root.array(12);
        // The length 4 is given by the caller; no member was written to this array.
        std::move(std::get<amf0::ArrayWriter>(ecma)).commit("e", 4);
        ASSERT_EQ(root.elements.size(), 6u);
        EXPECT_EQ(root.elements[2].value->get<val::Reference>()->value, Reference{1});
        EXPECT_EQ(root.elements[3].value->get<val::StrictArray>()->values.size(), 1u);
        EXPECT_EQ(root.elements[4].value->get<val::Object>()->class_def->name, "T");
        EXPECT_EQ(root.elements[5].value->get<val::ECMAArray>()->length, 4u);
        // The strict array took 3; the null inside it, "d" and "e" take 4, 5 and 6. Numbers used
        // inside a child therefore have to reach root on commit.
        EXPECT_EQ(root.next_reference, 7);
    }
}

TEST(Amf0, RoundTrips) {
    // Each value is one that reading reproduces exactly: the date has a zone, the XML is marked
    // e4x, and AMF0 containers carry ObjectId::INVALID as the reader sets it. The object with two
    // members named "a" shows that duplicates are kept in order.
    const std::vector<Value> values = {
        Value{val::Number{-2.5}},
        Value{val::Bool{true}},
        Value{val::String{"ünïcode"}},
        Value{val::Null{}},
        Value{val::Undefined{}},
        Value{val::Date{1e12, 60}},
        Value{val::Object{ObjectId::INVALID, {Element{"a", num(1)}, Element{"a", str("dup")}}, nullptr}},
        Value{val::ECMAArray{ObjectId::INVALID, {}, {Element{"k", null()}}, 3}},
        Value{val::StrictArray{ObjectId::INVALID, {num(1), make(val::StrictArray{ObjectId::INVALID, {}})}}},
        Value{val::XML{"<r/>", true}},
        Value{val::AMF3{make(val::StrictArray{ObjectId{1}, {integer(1)}})}},
    };
    for (const auto& v : values) {
        amf0::Buffer out;
        ASSERT_TRUE(amf0::write_value(out, v));
        amf0::AMF0Decoder d;
        auto back = read_one(d, out);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, v) << to_string(*back);
    }
}

TEST(Amf0Write, Amf3ValuesOfOneDocumentShareTheirTables) {
    // Two AMF3 values with the same string: the second is written as a
    // reference, and the reader, which keeps one AMF3 state per document,
    // resolves it to the same text.
    Value doc{val::StrictArray{
        ObjectId::INVALID, {make(val::AMF3{str("first")}), make(val::AMF3{str("zz")}), make(val::AMF3{str("zz")})}}};
    amf0::Buffer out;
    ASSERT_TRUE(amf0::write_value(out, doc));
    // 0b is 5 * 2 + 1, "first" inline; 05 is 2 * 2 + 1, "zz" inline; the last 02 is 1 * 2, a
    // reference to string 1. Having "first" in front makes that index differ from 0.
    EXPECT_EQ(show(out), "0a 00 00 00 03 11 06 0b 66 69 72 73 74 11 06 05 7a 7a 11 06 02");
    amf0::AMF0Decoder d;
    auto back = read_one(d, out);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, doc) << to_string(*back);
}

namespace {

// Carries the input into the thread and the outcome back, so that the expectation is checked in
// the test's own thread.
struct DeepRead {
    Buf input;
    bool too_deep = false;
};

void* read_deep(void* arg) {
    auto* job = static_cast<DeepRead*>(arg);
    amf0::AMF0Decoder d;
    auto r = d.parse_single_element(job->input);
    job->too_deep =
        !r && r.error().get<err::Garbled>() && r.error().get<err::Garbled>()->kind == ParseErrorKind::TooDeep;
    return nullptr;
}

}  // namespace

TEST(Amf0Read, NestingStopsBeforeASmallThreadStackRunsOut) {
    DeepRead job;
    // Five thousand nested arrays of one element, closed by the null below. The input is complete,
    // so the nesting is the only ground for refusing it.
    for (int i = 0; i < 5000; ++i) job.input.insert(job.input.end(), {0x0A, 0, 0, 0, 1});
    job.input.push_back(0x05);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Half of these 512 KiB equals MIN_FREE_STACK, so DepthGuard has to stop the reader while that
    // half is still free.
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, read_deep, &job), 0);
    // The thread works on job, which lives in this frame, so it must have ended before too_deep is
    // read or the test returns.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_TRUE(job.too_deep);
}

}  // namespace amf0_test
