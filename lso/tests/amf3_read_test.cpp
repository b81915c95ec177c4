/*
 * Feeds hand-written AMF3 bytes to the decoder and checks the values, errors and table entries
 * that come back. A parse returns the unread rest together with the value, so a caller goes on by
 * passing that rest back in. A decoder keeps its string, object and trait tables between calls,
 * which is why tests of references across values reuse one decoder. Later tests build large inputs
 * in code to check the nesting limit, the sharing of repeated data and truncated input.
 */
#include <gtest/gtest.h>

#include "lso/amf3/read.hpp"
#include "lso/tests/support.hpp"

namespace amf3_read_test {

using namespace lso_codec;
using namespace lso_test;

namespace {

// Reads every value of the input with one decoder.
std::vector<Shared> read_all(amf3::AMF3Decoder& d, const Buf& bytes) {
    std::vector<Shared> out;
    Bytes in(bytes);
    // The unread rest becomes the next input while d keeps its tables, so a later value may refer
    // to an earlier one. A failed parse gives no new position, so the loop ends.
    while (!in.empty()) {
        auto r = d.parse_single_element(in);
        EXPECT_TRUE(r) << (r ? "" : to_string(r.error()));
        if (!r) break;
        in = r->first;
        out.push_back(r->second);
    }
    return out;
}

// Starts with empty tables and requires that the one value uses up the input. A failed parse is
// recorded and gives null.
Shared read_one(const std::string& text) {
    amf3::AMF3Decoder d;
    Buf b = hex(text);
    auto r = d.parse_single_element(b);
    EXPECT_TRUE(r) << text;
    if (!r) return nullptr;
    EXPECT_TRUE(r->first.empty()) << text;
    return r->second;
}

const err::Garbled* garbled_of(const Error& e) { return e.get<err::Garbled>(); }

}  // namespace

TEST(Amf3Read, Integers) {
    // The first three bytes carry 7 bits each and a fourth carries 8, 29 in total: 82 2c is (2 <<
    // 7) | 0x2c = 300. Bit 28 is the sign, so c0 80 80 00 is 2^28 - 2^29 = -268435456.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"04 ff ff ff ff", -1},
        {"04 bf ff ff ff", 268435455},
        {"04 c0 80 80 00", -268435456},
        {"04 7f", 127},
        {"04 81 00", 128},
        {"04 82 2c", 300},
        {"04 ff ff 7f", 2097151},
        {"04 80 c0 80 00", 2097152},
    };
    for (auto [text, value] : cases) {
        auto v = read_one(text);
        ASSERT_TRUE(v) << text;
        EXPECT_EQ(v->get<val::Integer>()->value, value) << text;
    }
}

TEST(Amf3Read, StringsAndTheStringTable) {
    amf3::AMF3Decoder d;
    // Header 07 is (3 << 1) | 1, three inline bytes; header 00 has its low bit clear and names
    // table entry 0.
    auto vs = read_all(d, hex("06 07 61 62 63 06 00"));
    ASSERT_EQ(vs.size(), 2u);
    EXPECT_EQ(vs[0]->get<val::String>()->value, "abc");
    EXPECT_EQ(vs[1]->get<val::String>()->value, "abc");
    // A reference shares the table entry rather than copying it.
    EXPECT_TRUE(vs[1]->get<val::String>()->value.same_buffer(vs[0]->get<val::String>()->value));

    // Empty strings never enter the table; a four-byte header of value 1 is inline and empty.
    amf3::AMF3Decoder e;
    vs = read_all(e, hex("06 01 06 80 80 80 01 06 03 61 06 00"));
    ASSERT_EQ(vs.size(), 4u);
    EXPECT_EQ(vs[1]->get<val::String>()->value, "");
    // Index 0 is "a", which holds because neither empty string before it took a slot.
    EXPECT_EQ(vs[3]->get<val::String>()->value, "a");
    EXPECT_EQ(e.string_reference_table.size(), 1u);
}

TEST(Amf3Read, Arrays) {
    auto empty = read_one("09 01 01");
    ASSERT_TRUE(empty->is<val::StrictArray>());
    EXPECT_EQ(empty->get<val::StrictArray>()->id, ObjectId{1});
    EXPECT_TRUE(empty->get<val::StrictArray>()->values.empty());

    // Header 03 announces one dense value. The pair "a" = 1 comes first, then the empty name 01
    // that ends the named part, then the dense 2. The named entry makes this an ECMAArray, and
    // length counts the dense part alone.
    auto mixed = read_one("09 03 03 61 04 01 01 04 02");
    auto* a = mixed->get<val::ECMAArray>();
    ASSERT_TRUE(a);
    ASSERT_EQ(a->dense.size(), 1u);
    EXPECT_EQ(a->dense[0]->get<val::Integer>()->value, 2);
    ASSERT_EQ(a->associative.size(), 1u);
    EXPECT_EQ(a->associative[0].name, "a");
    EXPECT_EQ(a->associative[0].value->get<val::Integer>()->value, 1);
    EXPECT_EQ(a->length, 1u);
}

TEST(Amf3Read, ReferencesFollowTheKindOfTheEntry) {
    // An array holding a reference to itself, then a later reference to it.
    amf3::AMF3Decoder d;
    auto vs = read_all(d, hex("09 03 01 09 00 09 00"));
    ASSERT_EQ(vs.size(), 2u);
    auto* arr = vs[0]->get<val::StrictArray>();
    ASSERT_TRUE(arr);
    ASSERT_EQ(arr->values.size(), 1u);
    // The inner 09 00 is read while its array is still open, so there is no finished value to
    // share and the id stands in for it.
    EXPECT_EQ(arr->values[0]->get<val::Amf3ObjectReference>()->id, arr->id);
    EXPECT_EQ(vs[1], vs[0]);  // a finished strict array is shared

    // A date marker naming a byte array's index gives the byte array.
    amf3::AMF3Decoder e;
    vs = read_all(e, hex("0c 03 aa 08 00"));
    ASSERT_EQ(vs.size(), 2u);
    EXPECT_EQ(vs[1], vs[0]);
    EXPECT_TRUE(vs[1]->is<val::ByteArray>());

    // An object referenced later is named by its id.
    amf3::AMF3Decoder f;
    vs = read_all(f, hex("0a 0b 01 01 0a 00"));
    ASSERT_EQ(vs.size(), 2u);
    // The object is finished by then, yet unlike a strict array it comes back as a reference that
    // the caller has to resolve.
    EXPECT_EQ(vs[1]->get<val::Amf3ObjectReference>()->id, vs[0]->get<val::Object>()->id);
}

TEST(Amf3Read, ObjectsAndTraits) {
    auto dynamic = read_one("0a 0b 01 03 61 04 01 01");
    auto* o = dynamic->get<val::Object>();
    ASSERT_TRUE(o);
    ASSERT_TRUE(o->class_def);
    EXPECT_EQ(o->class_def->name, "");
    EXPECT_TRUE(o->class_def->attributes.has(Attribute::Dynamic));
    ASSERT_EQ(o->elements.size(), 1u);
    EXPECT_EQ(o->elements[0].name, "a");

    // Sealed member "x" of class "P", then a second object by trait reference 0.
    amf3::AMF3Decoder d;
    // Header 13 is binary 1 0011: inline object, inline traits, not externalizable, not dynamic,
    // one sealed member. Header 01 is an inline object that takes its traits from entry 0, so its
    // value follows at once.
    auto vs = read_all(d, hex("0a 13 03 50 03 78 04 05 0a 01 04 06"));
    ASSERT_EQ(vs.size(), 2u);
    auto* first = vs[0]->get<val::Object>();
    auto* second = vs[1]->get<val::Object>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->class_def->name, "P");
    EXPECT_EQ(second->class_def, first->class_def);  // shared, not copied
    ASSERT_EQ(second->elements.size(), 1u);
    EXPECT_EQ(second->elements[0].name, "x");
    EXPECT_EQ(second->elements[0].value->get<val::Integer>()->value, 6);
    // Ids count from 1 while table indices count from 0.
    EXPECT_EQ(second->id, ObjectId{2});
}

TEST(Amf3Read, NumericVectors) {
    auto v = read_one("0d 05 00 00 00 00 01 ff ff ff ff");
    auto* ints = v->get<val::VectorInt>();
    ASSERT_TRUE(ints);
    EXPECT_EQ(ints->values, (std::vector<std::int32_t>{1, -1}));
    EXPECT_FALSE(ints->fixed_length);
    // A flag byte of 2 does not count as fixed; 1 does.
    EXPECT_FALSE(read_one("0d 03 02 00 00 00 07")->get<val::VectorInt>()->fixed_length);
    EXPECT_TRUE(read_one("0d 03 01 00 00 00 07")->get<val::VectorInt>()->fixed_length);
    auto doubles = read_one("0f 03 00 3f f8 00 00 00 00 00 00");
    EXPECT_EQ(doubles->get<val::VectorDouble>()->values, std::vector<double>{1.5});
}

TEST(Amf3Read, Failures) {
    struct Case {
        const char* input;
        std::optional<ParseErrorKind> kind;  // none: UnsupportedType
    };
    // In 08 c0 80 80 02 the top of the 29 bits is set, and the header must still end as a missing
    // index. In 11 05 00 04 two pairs cannot fit in the one byte left. In 06 05 c3 28 the c3 opens
    // a two-byte UTF-8 sequence that 28 cannot continue.
    const Case cases[] = {
        {"", ParseErrorKind::Eof},
        {"12", std::nullopt},
        {"08 c0 80 80 02", ParseErrorKind::MissingEntry},
        {"06 02", ParseErrorKind::MissingEntry},
        {"0a 01", ParseErrorKind::MissingEntry},                   // trait reference into an empty table
        {"0d 05 00 00 00 00 00 00 00", ParseErrorKind::TooLarge},  // count 2, 7 bytes left
        {"0d 05 00 00 00 00 00 00 00 00", ParseErrorKind::Eof},    // 8 bytes: no room for the fixed byte too
        {"09 ff ff ff 7f", ParseErrorKind::TooLarge},
        {"11 05 00 04", ParseErrorKind::TooLarge},
        {"06 05 c3 28", ParseErrorKind::Conversion},
        {"0a 07 03 41", ParseErrorKind::Tag},  // externalizable class "A"
        {"05 00 00 00", ParseErrorKind::Eof},
        {"04 ff ff", ParseErrorKind::Eof},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        amf3::AMF3Decoder d;
        Buf b = hex(c.input);
        auto r = d.parse_single_element(b);
        ASSERT_FALSE(r);
        if (c.kind) {
            ASSERT_TRUE(garbled_of(r.error()));
            EXPECT_EQ(garbled_of(r.error())->kind, *c.kind);
        } else {
            ASSERT_TRUE(r.error().get<err::UnsupportedType>());
            EXPECT_EQ(r.error().get<err::UnsupportedType>()->marker, 0x12);
        }
    }
}

TEST(Amf3Read, DeepNestingIsAnErrorNotAStackOverflow) {
    // Each level opens one container and leaves its value to the next level. Nothing is closed, so
    // the depth limit has to trigger before the data runs out, or the kind would be Eof.
    for (const char* level : {"09 03 01", "0a 0b 01 03 61", "10 03 00 01", "11 03 00 04 00"}) {
        SCOPED_TRACE(level);
        Buf one = hex(level);
        Buf deep;
        for (int i = 0; i < 200000; ++i) deep.insert(deep.end(), one.begin(), one.end());
        amf3::AMF3Decoder d;
        auto r = d.parse_single_element(deep);
        ASSERT_FALSE(r);
        ASSERT_TRUE(garbled_of(r.error()));
        EXPECT_EQ(garbled_of(r.error())->kind, ParseErrorKind::TooDeep);
    }
    // Just inside the limit: arrays around one null.
    Buf ok;
    for (std::size_t i = 1; i < MAX_NESTING; ++i) ok.insert(ok.end(), {0x09, 0x03, 0x01});
    ok.push_back(0x01);
    amf3::AMF3Decoder d;
    EXPECT_TRUE(d.parse_single_element(ok));
}

TEST(Amf3Read, ReferencesDoNotMultiplyMemory) {
    // One 1 MiB string, then a strict array of 100,000 references to it: a copy
    // per use would need 100 GB.
    const std::size_t big = 1 << 20;
    Buf input = {0x09};
    // Writes v in the shortest form. The four-byte form ends in a full 8-bit byte, hence the
    // shifts of 22, 15 and 8: (2^20 << 1) | 1 = 2097153 becomes 80 c0 80 01.
    auto u29 = [&](std::uint32_t v) {
        if (v < 0x80) input.push_back(std::uint8_t(v));
        else if (v < 0x4000) input.insert(input.end(), {std::uint8_t((v >> 7) | 0x80), std::uint8_t(v & 0x7F)});
        else if (v < 0x200000)
            input.insert(input.end(),
                         {std::uint8_t((v >> 14) | 0x80), std::uint8_t((v >> 7) | 0x80), std::uint8_t(v & 0x7F)});
        else
            input.insert(input.end(), {std::uint8_t((v >> 22) | 0x80), std::uint8_t((v >> 15) | 0x80),
                                       std::uint8_t((v >> 8) | 0x80), std::uint8_t(v)});
    };
    const std::uint32_t uses = 100000;
    u29(((uses + 1) << 1) | 1);
    input.push_back(0x01);
    input.push_back(0x06);
    u29((big << 1) | 1);
    input.insert(input.end(), big, 'a');
    for (std::uint32_t i = 0; i < uses; ++i) input.insert(input.end(), {0x06, 0x00});
    amf3::AMF3Decoder d;
    auto r = d.parse_single_element(input);
    ASSERT_TRUE(r);
    auto& values = r->second->get<val::StrictArray>()->values;
    ASSERT_EQ(values.size(), uses + 1);
    const SharedStr& first = values[0]->get<val::String>()->value;
    EXPECT_EQ(first.size(), big);
    // Equality would not be enough here, as a copied string compares equal too.
    for (const auto& v : values) ASSERT_TRUE(v->get<val::String>()->value.same_buffer(first));

    // Class definitions with many sealed names are shared by trait references too.
    Buf objects = hex("09");
    input.swap(objects);
    const std::uint32_t count = 2000;
    u29(((count + 1) << 1) | 1);
    input.push_back(0x01);
    input.push_back(0x0A);
    // 200 sealed names; the low bits 0011 mean inline object, inline traits, neither
    // externalizable nor dynamic. The 01 after it is the empty class name.
    u29((200 << 4) | 0b0011);
    input.push_back(0x01);
    for (int i = 0; i < 200; ++i) {
        std::string n = "name" + std::to_string(i);
        u29(std::uint32_t(n.size() << 1) | 1);
        input.insert(input.end(), n.begin(), n.end());
    }
    input.insert(input.end(), 200, 0x01);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Trait entry 0 supplies the names, so just the 200 null values follow.
        input.insert(input.end(), {0x0A, 0x01});
        input.insert(input.end(), 200, 0x01);
    }
    amf3::AMF3Decoder e;
    r = e.parse_single_element(input);
    ASSERT_TRUE(r);
    auto& objs = r->second->get<val::StrictArray>()->values;
    ASSERT_EQ(objs.size(), count + 1);
    // Pointer equality with the table entry shows that the 2001 objects share one definition
    // instead of holding 200 names each.
    for (const auto& o : objs) ASSERT_EQ(o->get<val::Object>()->class_def, e.trait_reference_table[0]);
}

TEST(Amf3Read, TruncationAtEveryOffsetFailsCleanly) {
    // References count containers too: in the object vector, 0b 02 names index 1 because the
    // vector took index 0 before its elements were read.
    const char* samples[] = {
        "09 05 03 61 04 01 01 06 07 61 62 63 0a 0b 01 03 62 06 00 01",
        "0a 13 03 50 03 78 0d 05 01 00 00 00 01 00 00 00 02",
        "11 05 00 06 03 6b 08 01 3f f0 00 00 00 00 00 00 06 00 0c 03 ff",
        "10 05 00 03 54 0b 09 3c 61 2f 3e 0b 02",
        "0f 05 01 3f f8 00 00 00 00 00 00 3f f8 00 00 00 00 00 00",
    };
    for (const char* s : samples) {
        Buf full = hex(s);
        amf3::AMF3Decoder whole;
        auto ok = whole.parse_single_element(full);
        ASSERT_TRUE(ok) << s;
        EXPECT_TRUE(ok->first.empty()) << s;
        // Stops short of the full size, so each cut drops at least one needed byte. A new decoder
        // per cut keeps leftover table entries from resolving a reference.
        for (std::size_t n = 0; n < full.size(); ++n) {
            amf3::AMF3Decoder d;
            auto r = d.parse_single_element(Bytes(full).first(n));
            EXPECT_FALSE(r) << s << " cut at " << n;
        }
    }
}

TEST(Amf3Read, RepeatedArraysAreSharedNotExpanded) {
    // X1 = [null], then Xk = [X(k-1), X(k-1)] by reference: 60 levels would be
    // 2^60 values if references were copies.
    Buf input = hex("09 79 01");  // outer array of 60 values
    input.insert(input.end(), {0x09, 0x03, 0x01, 0x01});
    // The outer array is table entry 0 and Xk is entry k, so X(k-1) is written as (k - 1) << 1. At
    // k = 60 that is 118, still below 0x80 and so a single byte.
    for (std::uint8_t k = 2; k <= 60; ++k)
        input.insert(input.end(),
                     {0x09, 0x05, 0x01, 0x09, std::uint8_t((k - 1) << 1), 0x09, std::uint8_t((k - 1) << 1)});
    amf3::AMF3Decoder d;
    auto r = d.parse_single_element(input);
    ASSERT_TRUE(r) << to_string(r.error());
    EXPECT_TRUE(r->first.empty());
    auto& levels = r->second->get<val::StrictArray>()->values;
    ASSERT_EQ(levels.size(), 60u);
    auto* top = levels[59]->get<val::StrictArray>();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->values[0], top->values[1]);
    EXPECT_EQ(top->values[0], levels[58]);
}

}  // namespace amf3_read_test
