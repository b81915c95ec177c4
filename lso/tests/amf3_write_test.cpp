/*
 * Checks the AMF3 encoder against exact bytes, against refusals and by reading its output back. An
 * encoder carries its string, object and trait tables from value to value, so a repeated value may
 * come out as an index; tests that expect references write their values through one encoder. Round
 * trips decode the bytes, compare the values and encode them again, so reader and writer have to
 * number their tables alike. The last test bounds the time spent on table lookups.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "lso/amf3/read.hpp"
#include "lso/amf3/write.hpp"
#include "lso/tests/support.hpp"

namespace amf3_write_test {

using namespace lso_codec;
using namespace lso_test;

namespace {

// A single encoder writes the whole list, so later values can refer to earlier ones.
Buf write_all(const std::vector<Value>& values) {
    amf3::AMF3Encoder e;
    Buf out;
    for (const auto& v : values) {
        auto r = e.write_value(out, v);
        EXPECT_TRUE(r) << (r ? "" : to_string(r.error()));
    }
    return out;
}

// Each call builds a new definition, so a test that expects two such objects to share traits
// depends on the encoder comparing definitions by content.
ClassDefPtr anonymous_dynamic() {
    return std::make_shared<const ClassDefinition>(ClassDefinition{"", Attributes{}.set(Attribute::Dynamic), {}});
}

// Empty on success, the bare message for an IoError, and the full error text otherwise.
std::string refusal(const std::expected<void, Error>& r) {
    if (r) return "";
    auto* io = r.error().get<err::IoError>();
    return io ? io->message : to_string(r.error());
}

}  // namespace

TEST(Amf3Write, Integers) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "00"},
        {127, "7f"},
        {128, "81 00"},
        {16383, "ff 7f"},
        {16384, "81 80 00"},
        {2097151, "ff ff 7f"},
        {2097152, "80 c0 80 00"},
        {268435455, "bf ff ff ff"},
        {-1, "ff ff ff ff"},
        {-268435456, "c0 80 80 00"},
    };
    for (auto [v, text] : cases) {
        Buf out;
        ASSERT_TRUE(amf3::AMF3Encoder::write_int(out, v));
        EXPECT_EQ(show(out), text) << v;
    }
    // The range is -2^28 to 2^28 - 1; one step past either end is refused before a byte goes out.
    Buf out;
    EXPECT_FALSE(amf3::AMF3Encoder::write_int(out, 268435456));
    EXPECT_FALSE(amf3::AMF3Encoder::write_int(out, -268435457));
    EXPECT_TRUE(out.empty());
}

TEST(Amf3Write, ValuesAsBytes) {
    // Container ids do not appear in the bytes; they serve to match a later Amf3ObjectReference.
    auto strict = [](std::vector<Shared> vs) { return Value{val::StrictArray{ObjectId{1}, std::move(vs)}}; };
    auto object = [](std::vector<Element> es, ClassDefPtr def) {
        return Value{val::Object{ObjectId{7}, std::move(es), std::move(def)}};
    };
    struct Case {
        const char* what;
        std::vector<Value> values;
        const char* bytes;
    };
    // The first two dates give the same bytes, as AMF3 carries no time zone, but they differ as
    // values, so the second is written out; the third equals it and becomes 08 02, index 1. In the
    // next case the date takes index 0, so object id 7 maps to index 1 and its reference is 0a 02.
    // Equal objects are not merged: the second goes out inline as 0a 01, reusing trait entry 0 and
    // string entry 0. The ECMA array's length of 9 is not sent; header 03 counts its one dense
    // value.
    const Case cases[] = {
        {"strings",
         {Value{val::String{"abc"}}, Value{val::String{""}}, Value{val::String{"abc"}}},
         "06 07 61 62 63 06 01 06 00"},
        {"integer", {Value{val::Integer{300}}}, "04 82 2c"},
        {"number", {Value{val::Number{1.5}}}, "05 3f f8 00 00 00 00 00 00"},
        {"integer past 29 bits goes as a number", {Value{val::Integer{268435456}}}, "05 41 b0 00 00 00 00 00 00"},
        {"negative integer past 29 bits", {Value{val::Integer{-268435457}}}, "05 c1 b0 00 00 01 00 00 00"},
        {"strict array", {strict({integer(1), integer(2)})}, "09 05 01 04 01 04 02"},
        {"empty strict array", {strict({})}, "09 01 01"},
        {"ecma array",
         {Value{val::ECMAArray{ObjectId{1}, {integer(2)}, {Element{"a", integer(1)}}, 9}}},
         "09 03 03 61 04 01 01 04 02"},
        {"equal dates",
         {Value{val::Date{0, std::nullopt}}, Value{val::Date{0, 5}}, Value{val::Date{0, 5}}},
         "08 01 00 00 00 00 00 00 00 00 08 01 00 00 00 00 00 00 00 00 08 02"},
        {"object after a date, then a reference to it",
         {Value{val::Date{0, std::nullopt}}, object({}, anonymous_dynamic()),
          Value{val::Amf3ObjectReference{ObjectId{7}}}},
         "08 01 00 00 00 00 00 00 00 00 0a 0b 01 01 0a 02"},
        {"two equal anonymous dynamic objects",
         {object({Element{"a", integer(1)}}, anonymous_dynamic()),
          object({Element{"a", integer(1)}}, anonymous_dynamic())},
         "0a 0b 01 03 61 04 01 01 0a 01 00 04 01 01"},
        {"xml kinds",
         {Value{val::XML{"<a/>", true}}, Value{val::XML{"<a/>", false}}},
         "0b 09 3c 61 2f 3e 07 09 3c 61 2f 3e"},
        {"object without a class", {object({Element{"a", integer(1)}}, nullptr)}, "0a 03 0d 4f 62 6a 65 63 74"},
        {"unsupported as undefined", {Value{val::Unsupported{}}}, "00"},
        {"amf3 wrapper", {Value{val::AMF3{null()}}}, "01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(show(write_all(c.values)), c.bytes);
    }
}

TEST(Amf3Write, Refusals) {
    auto external =
        std::make_shared<const ClassDefinition>(ClassDefinition{"Ext", Attributes{}.set(Attribute::External), {}});
    // Sealed values are sent by position without their names, so an object that supplies x but not
    // y cannot be written.
    auto sealed = std::make_shared<const ClassDefinition>(ClassDefinition{"P", {}, {"x", "y"}});
    struct Case {
        const char* what;
        Value value;
        const char* message;  // empty: any refusal
    };
    // An empty name marks the end of the named entries, so an entry called "" would cut the list
    // short for a reader.
    const Case cases[] = {
        {"amf0 reference", Value{val::Reference{Reference{0}}}, "not implemented"},
        {"unknown object reference", Value{val::Amf3ObjectReference{ObjectId{42}}}, "Invalid reference"},
        {"custom", Value{val::Custom{{}, {}, external}}, "not implemented"},
        {"externalizable object", Value{val::Object{ObjectId{1}, {}, external}}, "not implemented"},
        {"empty dynamic member name", Value{val::Object{ObjectId{1}, {Element{"", integer(1)}}, anonymous_dynamic()}},
         ""},
        {"empty array key", Value{val::ECMAArray{ObjectId{1}, {}, {Element{"", integer(1)}}, 1}}, ""},
        {"sealed value missing", Value{val::Object{ObjectId{1}, {Element{"x", integer(1)}}, sealed}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        amf3::AMF3Encoder e;
        Buf out;
        auto r = e.write_value(out, c.value);
        ASSERT_FALSE(r);
        if (*c.message) {
            EXPECT_EQ(refusal(r), c.message);
        }
    }
}

TEST(Amf3Write, LengthsPastTheHeaderAreRefused) {
    // 2^28 bytes: one more than a header can carry. The bytes are never read,
    // so the pages are left untouched.
    const std::size_t size = std::size_t{1} << 28;
    // The array is left uninitialized, so the length has to be checked before the string is
    // hashed, looked up or copied.
    std::unique_ptr<char[]> storage(new char[size]);
    std::string_view big(storage.get(), size);
    amf3::AMF3Encoder e;
    Buf out;
    auto r = e.write_byte_string(out, big);
    ASSERT_FALSE(r);
    // A refusal leaves neither a partial header nor a table entry, which would shift the indices
    // of later strings.
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(e.string_reference_table.empty());
}

namespace {

struct RoundTrip {
    const char* what;
    std::vector<Value> values;
};

}  // namespace

TEST(Amf3Write, RoundTripsKeepValuesReferencesAndTraits) {
    auto point = std::make_shared<const ClassDefinition>(
        ClassDefinition{"Point", Attributes{}.set(Attribute::Dynamic), {"x", "y"}});
    auto pt = [&](ObjectId id, double x, double y, std::vector<Element> extra) {
        // x and y come first, in the order of the class's names, and the dynamic members follow.
        std::vector<Element> es = {Element{"x", num(x)}, Element{"y", num(y)}};
        es.insert(es.end(), extra.begin(), extra.end());
        return make(val::Object{id, es, point});
    };
    auto bytes = make(val::ByteArray{{1, 2, 3}});
    // Expected values have to match what the reader builds. Ids count from 1 in written order,
    // outer before inner, so the nested case runs from 1 to 5 and ends with a reference to its own
    // outer array, still open at that point. The ECMAArray length equals its dense count because
    // length is not sent. The two dates are separate but equal values, while bytes is one pointer
    // used twice.
    const RoundTrip cases[] = {
        {"scalars",
         {Value{val::Undefined{}}, Value{val::Null{}}, Value{val::Bool{true}}, Value{val::Bool{false}},
          Value{val::Integer{-268435456}}, Value{val::Integer{268435455}}, Value{val::Number{-0.25}},
          Value{val::String{"héllo"}}, Value{val::String{"héllo"}}, Value{val::String{""}}}},
        {"typed objects sharing a class",
         {*pt(ObjectId{1}, 1, 2, {}), *pt(ObjectId{2}, 3, 4, {Element{"z", str("q")}})}},
        {"nested containers",
         {Value{val::StrictArray{ObjectId{1},
                                 {make(val::ECMAArray{ObjectId{2}, {num(1)}, {Element{"k", str("v")}}, 1}),
                                  make(val::VectorObject{ObjectId{3}, {pt(ObjectId{4}, 0, 0, {})}, "Point", true}),
                                  make(val::Dictionary{ObjectId{5}, {{str("key"), num(2)}, {num(1), null()}}, true}),
                                  make(val::Amf3ObjectReference{ObjectId{1}})}}}}},
        {"shared by equality",
         {Value{val::StrictArray{
             ObjectId{1}, {bytes, bytes, make(val::Date{12.5, std::nullopt}), make(val::Date{12.5, std::nullopt})}}}}},
        {"vectors",
         {Value{val::VectorInt{{1, -2, 3}, true}}, Value{val::VectorUInt{{0xFFFFFFFFu}, false}},
          Value{val::VectorDouble{{0.5, -1e300}, false}}, Value{val::XML{"<x/>", false}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Buf bytes_out = write_all(c.values);
        amf3::AMF3Decoder d;
        Bytes in(bytes_out);
        for (const auto& expected : c.values) {
            auto r = d.parse_single_element(in);
            ASSERT_TRUE(r) << to_string(r.error());
            in = r->first;
            EXPECT_EQ(*r->second, expected) << to_string(*r->second) << "\n" << to_string(expected);
        }
        EXPECT_TRUE(in.empty());
        // Writing what was read gives the same bytes.
        amf3::AMF3Decoder again;
        // Reading starts over with a fresh decoder, because table indices count from the start of
        // the bytes.
        Bytes in2(bytes_out);
        amf3::AMF3Encoder e;
        Buf rewritten;
        while (!in2.empty()) {
            auto r = again.parse_single_element(in2);
            ASSERT_TRUE(r);
            in2 = r->first;
            ASSERT_TRUE(e.write_value(rewritten, *r->second));
        }
        // Equal bytes show more than equal values do: repeated strings, shared entries and traits
        // became references again at the same places.
        EXPECT_EQ(show(rewritten), show(bytes_out));
    }
}

// 93 bytes: 16 strict arrays each holding the next twice (the reader shares a
// strict array it is referred to again), around one date whose time is NaN,
// equal to no date. Written out that is 2^16 dates among 2^17 arrays; each
// date was compared with every entry before it (26 s), found by a hash it is
// written at once.
TEST(Amf3Write, ManyEntriesAreWrittenInLinearTime) {
    const int levels = 16;
    Buf in;
    for (int k = 0; k < levels; ++k) in.insert(in.end(), {0x09, 0x05, 0x01});
    in.insert(in.end(), {0x09, 0x03, 0x01, 0x08, 0x01, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0});
    // Fills the second slot of each level from the inside out. The outermost array is index 0 and
    // the innermost is 16, so the first reference is 16 << 1 = 32 and the last is 1 << 1 = 2.
    for (int k = 0; k < levels; ++k) in.insert(in.end(), {0x09, static_cast<std::uint8_t>((levels - k) << 1)});
    amf3::AMF3Decoder d;
    auto r = d.parse_single_element(Bytes(in));
    ASSERT_TRUE(r) << to_string(r.error());
    const auto start = std::chrono::steady_clock::now();
    amf3::AMF3Encoder e;
    Buf out;
    ASSERT_TRUE(e.write_value(out, *r->second));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Writing expands the sharing: 2^17 - 1 arrays and 2^16 dates make 196607 entries. NaN equals
    // nothing, so no date is replaced by a reference to an earlier one.
    EXPECT_EQ(e.object_reference_table.size(), (std::size_t{3} << levels) - 1);  // arrays and dates
    EXPECT_LT(took, 5.0) << "writing took " << took << " s";
}

}  // namespace amf3_write_test
