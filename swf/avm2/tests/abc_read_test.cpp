// The ABC reader on small hand-written files: number encodings, pools, records
// and every error with its text.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "swf/avm2/read.hpp"
#include "swf/avm2/tests/abc_bytes.hpp"

namespace abc_read_test {

namespace {

using namespace swf::avm2::types;
using bytecode_test::AbcBytes;
using swf::avm2::read::Reader;
using swf::error::AbcParseError;

// Each call starts a fresh Reader at byte 0, so a test can read the same bytes again after adding
// to them. The error comes back as a value, which lets callers compare its kind, its payload and
// its text.
std::expected<AbcFile, AbcParseError> read(const AbcBytes& b) {
    Reader r(b.bytes);
    return r.read();
}

// Each byte gives seven bits, lowest group first, and the top bit says that another byte follows.
// Five groups would make 35 bits, so only the low four bits of the fifth byte fit in the 32-bit
// result.
TEST(AbcNumbers, U30TakesFiveBytesAtMostAndKeepsAll32Bits) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint32_t value;
        std::size_t consumed;
    };
    // In the second row 0x80 adds 0 and asks for more, then 0x01 shifted left by 7 gives 128. In
    // the fourth row 0x7F is shifted by 28, and the bits above bit 31 drop off, which leaves
    // 0xF0000000.
    const Case cases[] = {
        {{0x7F}, 127, 1},
        {{0x80, 0x01}, 128, 2},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 0xFFFFFFFFu, 5},
        {{0x80, 0x80, 0x80, 0x80, 0x7F}, 0xF0000000u, 5},
        // The fifth byte's continuation bit is ignored; the sixth is the next field.
        {{0x80, 0x80, 0x80, 0x80, 0xFF, 0x05}, 0xF0000000u, 5},
    };
    for (const auto& c : cases) {
        Reader r(c.bytes);
        auto v = r.read_u30();
        ASSERT_TRUE(v);
        EXPECT_EQ(*v, c.value);
        // The difference between the size and what remains is the number of bytes taken. It
        // matters most in the last row, where 0x05 has to stay unread although the byte before it
        // has its top bit set.
        EXPECT_EQ(c.bytes.size() - r.remaining(), c.consumed);
    }
    // Both bytes have the continuation bit set, so the decoder needs a third byte that is not
    // there. A partial value must not come back as a success.
    const std::vector<std::uint8_t> cut = {0x80, 0x80};
    Reader r(cut);
    EXPECT_TRUE(r.read_u30().error().is<AbcParseError::UnexpectedEof>());
}

// The 32-bit form uses the same seven-bit groups and just reinterprets the 32 bits as signed. A
// lone 0x40 has the top bit of its group set, yet it reads as 64 and not -64; -1 needs all 32 bits
// spelled out in five bytes.
TEST(AbcNumbers, S32IsNeverSignExtendedAndS24Is) {
    const std::vector<std::uint8_t> s32a = {0x7F}, s32b = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, s32c = {0x40};
    EXPECT_EQ(*Reader(s32a).read_i32(), 127);
    EXPECT_EQ(*Reader(s32b).read_i32(), -1);
    EXPECT_EQ(*Reader(s32c).read_i32(), 64);
    // The three bytes come lowest first and bit 23 is the sign. So 00 00 80 is 0x800000, which
    // reads as -8388608, and FF FF 7F is the largest value, 8388607. The two-byte input is too
    // short and has to fail.
    const std::vector<std::uint8_t> a = {0xFF, 0xFF, 0xFF}, b = {0x00, 0x00, 0x80}, c = {0xFF, 0xFF, 0x7F},
                                    d = {0x01, 0x02};
    EXPECT_EQ(*Reader(a).read_i24(), -1);
    EXPECT_EQ(*Reader(b).read_i24(), -8388608);
    EXPECT_EQ(*Reader(c).read_i24(), 8388607);
    EXPECT_FALSE(Reader(d).read_i24());
}

TEST(AbcFileReader, ShortInputsRunOutAndSixteenBytesAreTheSmallestFile) {
    AbcBytes full;
    // The version takes four bytes. The twelve zeros are one count each: seven constant pools,
    // then methods, metadata, classes, scripts and bodies. Version 46.16 has no float pool count,
    // otherwise the smallest file would be a byte longer.
    full.version().zeros(12);
    ASSERT_EQ(full.bytes.size(), 16u);
    // Each cut from 0 to 15 bytes must fail, so no count may be taken as zero just because the
    // input has ended.
    for (std::size_t n = 0; n < full.bytes.size(); ++n) {
        Reader r{std::span(full.bytes).first(n)};
        auto f = r.read();
        ASSERT_FALSE(f) << n;
        EXPECT_TRUE(f.error().is<AbcParseError::UnexpectedEof>()) << n;
        EXPECT_EQ(f.error().to_string(), "Unexpected end of bytecode");
    }
    auto f = read(full);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->major_version, 46);
    EXPECT_EQ(f->minor_version, 16);
    EXPECT_TRUE(f->methods.empty() && f->scripts.empty() && f->constant_pool.strings.empty());
    // Trailing bytes are ignored.
    full.raw({1, 2, 3});
    EXPECT_TRUE(read(full));
}

// A pool count is one more than the number of stored entries, because index 0 stands for an entry
// that is not in the file. Count 3 therefore brings two values, while counts 0 and 1 both bring
// none.
TEST(AbcFileReader, PoolCountsIncludeTheImplicitEntry) {
    AbcBytes b;
    b.version();
    b.u30(3).u30(127).raw({0xFF, 0xFF, 0xFF, 0xFF, 0x0F});  // ints: 2 entries
    b.u30(1);                                               // uints: count 1, empty
    // The eight bytes are a little-endian IEEE double: read from the last byte back they are
    // 0x3FF8000000000000, which is 1.5.
    b.u30(2).raw({0, 0, 0, 0, 0, 0, 0xF8, 0x3F});           // doubles: 1.5
    b.u30(3).str("pkg").str("Name");                        // strings
    b.u30(2).u8(0x16).u30(1);                               // namespaces: package "pkg"
    b.u30(2).u30(2).u30(1).u30(1);                          // namespace sets: {1, 1}
    b.u30(0);                                               // multinames: count 0, empty
    // Zero counts for methods, metadata, classes, scripts and bodies. Without them the read would
    // run out after the pools and no pool could be checked.
    b.zeros(5);
    auto f = read(b);
    ASSERT_TRUE(f) << f.error().to_string();
    const auto& p = f->constant_pool;
    EXPECT_EQ(p.ints, (std::vector<std::int32_t>{127, -1}));
    EXPECT_TRUE(p.uints.empty());
    EXPECT_EQ(p.doubles, std::vector<double>{1.5});
    EXPECT_EQ(p.strings, (std::vector<std::string>{"pkg", "Name"}));
    ASSERT_EQ(p.namespaces.size(), 1u);
    // The name index stays 1 as in the file. It means "pkg", which sits at element 0 of the
    // strings vector, so a lookup has to subtract one.
    EXPECT_EQ(p.namespaces[0], (Namespace{Namespace::Kind::Package, Index<String>(1)}));
    ASSERT_EQ(p.namespace_sets.size(), 1u);
    // The set lists namespace 1 twice and both entries are kept; the reader does not remove
    // duplicates.
    EXPECT_EQ(p.namespace_sets[0].namespaces.size(), 2u);
    EXPECT_TRUE(p.multinames.empty());
}

// From 47.16 on a float pool count follows the doubles; before, that byte
// is already the string pool's count.
TEST(AbcFileReader, LaterVersionsCarryAFloatPoolThatMustBeEmpty) {
    // refused_count is the number of entries the error reports, one less than the count in the
    // file. It has no meaning in rows that read.
    struct Case {
        std::uint16_t minor, major;
        std::vector<std::uint8_t> float_pool;  // bytes between doubles and strings
        bool reads;
        std::uint32_t refused_count;
    };
    // 48.0 carries the pool although its minor number is below 16, so the major number decides
    // before the minor one. The bytes 0x83 0x01 make the count 3 + 128 = 131, which is refused as
    // 130 entries.
    const Case cases[] = {
        {16, 47, {0}, true, 0},
        {16, 47, {1}, true, 0},
        {17, 47, {0}, true, 0},
        {0, 48, {1}, true, 0},
        {16, 47, {2, 0, 0, 0x80, 0x3F}, false, 1},
        {16, 47, {0x83, 0x01}, false, 130},
        {16, 46, {}, true, 0},
        {15, 47, {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " pool bytes " << c.float_pool.size());
        AbcBytes b;
        // Both version halves are little-endian 16-bit numbers with the minor one first; 47.16
        // becomes 10 00 2F 00.
        b.raw({static_cast<std::uint8_t>(c.minor), static_cast<std::uint8_t>(c.minor >> 8),
               static_cast<std::uint8_t>(c.major), static_cast<std::uint8_t>(c.major >> 8)});
        b.zeros(2);
        b.u30(2).raw({0, 0, 0, 0, 0, 0, 0xF8, 0x3F});  // doubles: 1.5
        // For the older versions nothing is inserted, so the string count 2 comes right after the
        // doubles. A reader that looked for a float pool there would take that 2 as a pool with
        // one entry and refuse the file.
        b.bytes.insert(b.bytes.end(), c.float_pool.begin(), c.float_pool.end());
        b.u30(2).str("after");  // strings
        // Three empty pools (namespaces, namespace sets, multinames) and then the five counts
        // after the pools.
        b.zeros(8);
        auto f = read(b);
        if (c.reads) {
            ASSERT_TRUE(f) << f.error().to_string();
            EXPECT_EQ(f->constant_pool.doubles, std::vector<double>{1.5});
            EXPECT_EQ(f->constant_pool.strings, std::vector<std::string>{"after"});
        } else {
            ASSERT_FALSE(f);
            EXPECT_EQ(f.error(), AbcParseError(AbcParseError::FloatPoolNotEmpty{c.refused_count}));
            EXPECT_EQ(f.error().to_string(),
                      fmt::format("The float constant pool holds {} entries; float constants are not supported",
                                  c.refused_count));
        }
    }
}

// A file with one string pool entry and the given multinames, then `rest`.
AbcBytes with_multinames(const std::vector<std::vector<std::uint8_t>>& multinames) {
    // The result stops right after the multinames. A caller that expects success has to append the
    // five zero counts of the remaining lists; a caller that expects a refused kind can leave them
    // out, since reading stops earlier.
    AbcBytes b;
    b.version().zeros(3);
    b.u30(2).str("x");
    b.zeros(2);
    // The count includes the implicit entry, so twelve multinames are announced as 13.
    b.u30(static_cast<std::uint32_t>(multinames.size() + 1));
    for (const auto& m : multinames) b.bytes.insert(b.bytes.end(), m.begin(), m.end());
    return b;
}

TEST(AbcFileReader, EveryMultinameKindReadsItsFields) {
    // Field order depends on the kind: a QName has its namespace before its name, a Multiname its
    // name before its set. The namespace and set pools of this file are empty, yet indices into
    // them read fine, so code that follows an index has to check it.
    auto b = with_multinames({
        {0x07, 1, 1},        // QName ns 1, name 1
        {0x0D, 2, 1},        // QNameA
        {0x0F, 1},           // RTQName
        {0x10, 1},           // RTQNameA
        {0x11},              // RTQNameL
        {0x12},              // RTQNameLA
        {0x09, 1, 3},        // Multiname name 1, set 3
        {0x0E, 1, 4},        // MultinameA
        {0x1B, 5},           // MultinameL set 5
        {0x1C, 6},           // MultinameLA
        {0x1D, 1, 2, 7, 8},  // TypeName base 1, two parameters
        {0x1D, 1, 0},        // TypeName without parameters
    });
    b.zeros(5);
    auto f = read(b);
    ASSERT_TRUE(f) << f.error().to_string();
    const auto& m = f->constant_pool.multinames;
    ASSERT_EQ(m.size(), 12u);
    using K = Multiname::Kind;
    EXPECT_EQ(m[0].kind, K::QName);
    EXPECT_EQ(m[0].namespace_.value, 1u);
    EXPECT_EQ(m[1].kind, K::QNameA);
    EXPECT_EQ(m[1].namespace_.value, 2u);
    EXPECT_EQ(m[2].kind, K::RTQName);
    EXPECT_EQ(m[3].kind, K::RTQNameA);
    EXPECT_EQ(m[4].kind, K::RTQNameL);
    EXPECT_EQ(m[5].kind, K::RTQNameLA);
    EXPECT_EQ(m[6].kind, K::Multiname);
    EXPECT_EQ(m[6].name.value, 1u);
    EXPECT_EQ(m[6].namespace_set.value, 3u);
    EXPECT_EQ(m[7].kind, K::MultinameA);
    EXPECT_EQ(m[7].namespace_set.value, 4u);
    EXPECT_EQ(m[8].kind, K::MultinameL);
    EXPECT_EQ(m[8].namespace_set.value, 5u);
    EXPECT_EQ(m[9].kind, K::MultinameLA);
    EXPECT_EQ(m[10].kind, K::TypeName);
    EXPECT_EQ(m[10].base_type.value, 1u);
    // The bytes after the kind are base type 1, then the count 2, then parameters 7 and 8. This
    // count is a plain one without an implicit entry, as the count 0 of the last record shows.
    EXPECT_EQ(m[10].parameters, (std::vector<Index<Multiname>>{Index<Multiname>(7), Index<Multiname>(8)}));
    EXPECT_TRUE(m[11].parameters.empty());
}

// A file whose only content is `records` in the method list, then the rest.
AbcBytes file_with_method(std::initializer_list<std::uint8_t> method) {
    AbcBytes b;
    // Seven empty pools and a method count of 1 come before the record, and four zero counts for
    // metadata, classes, scripts and bodies after it. A record that takes one byte too many or too
    // few shifts these counts.
    b.version().zeros(7).u30(1).raw(method).zeros(4);
    return b;
}

// The record holds the parameter count, the return type, one type for each parameter, the name and
// the flags. Optional values follow if 0x08 is set, each as an index and then a kind byte, and
// names follow if 0x80 is set.
TEST(AbcFileReader, MethodsReadOptionalValuesAndParameterNames) {
    // Three parameters, all optional; flag 0x88 adds names.
    auto f = read(file_with_method({3, 0, 1, 2, 3, 0, 0x88, 3, 0, 0x03, 5, 0x0B, 7, 0x08, 1, 2, 3}));
    ASSERT_TRUE(f) << f.error().to_string();
    const Method& m = f->methods.at(0);
    EXPECT_EQ(m.flags, 0x88);
    ASSERT_EQ(m.params.size(), 3u);
    EXPECT_EQ(m.params[0].type_name.value, 1u);
    // Index 0 with kind Int is still a present default value. Whether a parameter is optional
    // shows in the std::optional, not in the index.
    EXPECT_EQ(m.params[0].default_value, (DefaultValue{DefaultValue::Kind::Int, 0}));
    EXPECT_EQ(m.params[1].default_value, (DefaultValue{DefaultValue::Kind::True, 5}));
    EXPECT_EQ(m.params[2].default_value, (DefaultValue{DefaultValue::Kind::Namespace, 7}));
    EXPECT_EQ(m.params[2].name, Index<String>(3));
    EXPECT_FALSE(m.body);

    // Only the last of three parameters is optional.
    f = read(file_with_method({3, 0, 1, 2, 3, 0, 0x08, 1, 4, 0x01}));
    ASSERT_TRUE(f);
    // Default values belong to the last parameters. With three parameters and one value the first
    // one filled is 3 - 1 = 2, so parameters 0 and 1 stay without.
    EXPECT_FALSE(f->methods[0].params[1].default_value);
    EXPECT_EQ(f->methods[0].params[2].default_value, (DefaultValue{DefaultValue::Kind::String, 4}));

    // Names without parameters read nothing: the next byte is the metadata count.
    f = read(file_with_method({0, 0, 0, 0x80}));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->methods[0].params.empty());
}

TEST(AbcFileReader, EveryDefaultValueKindMaps) {
    using K = DefaultValue::Kind;
    // These bytes are a different list from the namespace kinds of the pool, though they overlap.
    // 0x00 is Undefined here, while the namespace pool refuses it.
    const std::pair<std::uint8_t, K> kinds[] = {
        {0x03, K::Int},
        {0x04, K::Uint},
        {0x06, K::Double},
        {0x01, K::String},
        {0x0B, K::True},
        {0x0A, K::False},
        {0x0C, K::Null},
        {0x00, K::Undefined},
        {0x08, K::Namespace},
        {0x16, K::Package},
        {0x17, K::PackageInternal},
        {0x18, K::Protected},
        {0x19, K::Explicit},
        {0x1A, K::StaticProtected},
        {0x05, K::Private},
    };
    for (auto [byte, kind] : kinds) {
        // One parameter, return type 0, parameter type 0, name 0, flag 0x08, one value, then index
        // 9 and the kind. The index stays 9 for kinds that use no pool, such as True, and is not
        // checked against the empty pools for the others.
        auto f = read(file_with_method({1, 0, 0, 0, 0x08, 1, 9, byte}));
        ASSERT_TRUE(f) << int(byte);
        EXPECT_EQ(f->methods[0].params[0].default_value, (DefaultValue{kind, 9})) << int(byte);
    }
}

TEST(AbcFileReader, KindBytesOutsideTheirListsFailWithTheirText) {
    struct Case {
        AbcBytes file;
        AbcParseError error;
        const char* text;
    };
    AbcBytes bad_ns;
    bad_ns.version().zeros(4).u30(2).u8(0x07).u30(0);
    AbcBytes ok_ns_then_bad;
    // The first namespace is valid and the second has kind 0x00, so the error has to come from a
    // later entry and not just from the first.
    ok_ns_then_bad.version().zeros(4).u30(3).u8(0x08).u30(0).u8(0x00).u30(1);
    // In the last row only four bytes follow the optional count 3, too few for three values of two
    // bytes. The count must be compared with the two parameters before the values are read, or the
    // input would run out first.
    const Case cases[] = {
        {file_with_method({1, 0, 0, 0, 0x08, 1, 0, 0x02}), AbcParseError::InvalidDefaultValue{2},
         "Invalid default value kind 0x2"},
        {bad_ns, AbcParseError::InvalidNamespace{7}, "Invalid namespace kind 0x7"},
        {ok_ns_then_bad, AbcParseError::InvalidNamespace{0}, "Invalid namespace kind 0x0"},
        {with_multinames({{0x1E, 1, 1}}), AbcParseError::InvalidMultiname{0x1E}, "Invalid multiname kind 0x1e"},
        {file_with_method({2, 0, 0, 0, 0, 0x08, 3}), AbcParseError::TooManyOptionalParams{2, 3},
         "Method declares 3 optional parameters but only has 2 parameters in total"},
    };
    for (const auto& c : cases) {
        auto f = read(c.file);
        ASSERT_FALSE(f) << c.text;
        EXPECT_EQ(f.error(), c.error) << c.text;
        EXPECT_EQ(f.error().to_string(), c.text);
    }
    // The namespace name index is read before the kind is refused: cut there,
    // the same bytes run out instead.
    AbcBytes cut;
    cut.version().zeros(4).u30(2).u8(0x07);
    EXPECT_TRUE(read(cut).error().is<AbcParseError::UnexpectedEof>());
}

// A file with one method, one class (instance + class) holding `traits`.
AbcBytes file_with_instance_traits(std::initializer_list<std::uint8_t> traits_bytes, std::uint32_t count) {
    // The caller passes the trait count apart from the bytes because traits differ in length. The
    // two have to agree: a wrong count makes the reader take trait bytes for the class record, or
    // the other way round.
    AbcBytes b;
    b.version().zeros(7);
    b.u30(1).raw({0, 0, 0, 0});       // one method
    b.u30(0);                         // metadata
    b.u30(1);                         // one class
    // In order: name 1, super name 0, flags 0x0B, namespace 2, interface count 1, interface 2,
    // init method 0. The flags are 0x01 sealed + 0x02 final + 0x08, and only with 0x08 set is the
    // namespace in the file.
    b.raw({1, 0, 0x0B, 2, 1, 2, 0});  // instance: sealed, final, protected ns 2, 1 interface, init 0
    b.u30(count).raw(traits_bytes);
    b.raw({0, 0});  // class: init 0, no traits
    b.zeros(2);     // scripts, bodies
    return b;
}

// The low four bits of the byte after the name give the kind and the high bits the attributes:
// 0x10 final, 0x20 override, 0x40 metadata. So 0x51 is 0x40 + 0x10 + 1, a final method whose
// metadata list comes last in the record.
TEST(AbcFileReader, TraitsReadEveryKindAndAttribute) {
    auto f = read(file_with_instance_traits(
        {
            1, 0x00, 1, 2, 0,           // slot 1 of type 2, no value (no kind byte)
            1, 0x06, 2, 2, 3, 0x06,     // const with double 3
            1, 0x51, 4, 0, 2, 7,    8,  // final method, metadata 7 and 8
            1, 0x22, 5, 0,              // override getter
            1, 0x03, 6, 0,              // setter
            1, 0x04, 3, 0,              // class in slot 3
            1, 0x05, 4, 6,              // function 6 in slot 4
            1, 0x56, 9, 1, 1, 0x0C, 0,  // const, final, metadata list of 0
            1, 0x81, 1, 0,              // 0x80 ignored: a method
        },
        9));
    ASSERT_TRUE(f) << f.error().to_string();
    const Instance& inst = f->instances.at(0);
    EXPECT_TRUE(inst.is_sealed && inst.is_final && !inst.is_interface);
    EXPECT_EQ(inst.protected_namespace, Index<Namespace>(2));
    EXPECT_EQ(inst.interfaces, std::vector<Index<Multiname>>{Index<Multiname>(2)});
    const auto& t = inst.traits;
    ASSERT_EQ(t.size(), 9u);
    using K = TraitKind::Kind;
    EXPECT_EQ(t[0].kind.kind, K::Slot);
    EXPECT_EQ(t[0].kind.slot_id, 1u);
    EXPECT_EQ(t[0].kind.type_name.value, 2u);
    // A value index of 0 means no value, and then no kind byte follows. Reading one anyway would
    // shift each trait behind it, so the checks on the later traits cover this too.
    EXPECT_FALSE(t[0].kind.value);
    EXPECT_EQ(t[1].kind.kind, K::Const);
    EXPECT_EQ(t[1].kind.value, (DefaultValue{DefaultValue::Kind::Double, 3}));
    EXPECT_EQ(t[2].kind.kind, K::Method);
    EXPECT_EQ(t[2].kind.disp_id, 4u);
    EXPECT_TRUE(t[2].is_final && !t[2].is_override);
    EXPECT_EQ(t[2].metadata, (std::vector<Index<Metadata>>{Index<Metadata>(7), Index<Metadata>(8)}));
    EXPECT_EQ(t[3].kind.kind, K::Getter);
    EXPECT_TRUE(t[3].is_override && !t[3].is_final);
    EXPECT_EQ(t[4].kind.kind, K::Setter);
    EXPECT_EQ(t[5].kind.kind, K::Class);
    EXPECT_EQ(t[5].kind.slot_id, 3u);
    EXPECT_EQ(t[6].kind.kind, K::Function);
    EXPECT_EQ(t[6].kind.slot_id, 4u);
    // The file has one method, yet function index 6 is kept as read. Trait indices are not checked
    // against the method list here.
    EXPECT_EQ(t[6].kind.function.value, 6u);
    EXPECT_EQ(t[7].kind.kind, K::Const);
    EXPECT_TRUE(t[7].is_final && t[7].metadata.empty());
    // A null value still needs a nonzero index so that its kind byte is read. The 1 is kept but
    // points at nothing.
    EXPECT_EQ(t[7].kind.value, (DefaultValue{DefaultValue::Kind::Null, 1}));
    EXPECT_EQ(t[8].kind.kind, K::Method);
    EXPECT_FALSE(t[8].is_final || t[8].is_override);

    // 0x47 is the metadata attribute with kind 7. The error reports 7 and not 0x47, because the
    // attribute bits are taken off first.
    auto bad = read(file_with_instance_traits({1, 0x47, 0, 0}, 1));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), AbcParseError(AbcParseError::InvalidTraitKind{7}));
    EXPECT_EQ(bad.error().to_string(), "Invalid trait kind 0x7");
    EXPECT_EQ(bad.error().debug_string(), "InvalidTraitKind { kind: 7 }");
}

TEST(AbcFileReader, OneCountServesInstancesAndClassesAndMetadataPairsKeysWithValues) {
    AbcBytes b;
    b.version().zeros(7).u30(1).raw({0, 0, 0, 0});
    // The file stores all keys and then all values. The bytes 1 2 3 4 therefore pair up as (1, 3)
    // and (2, 4), not as (1, 2) and (3, 4).
    b.u30(1).u30(5).u30(2).raw({1, 2, 3, 4});  // metadata "5": (1,3), (2,4)
    b.u30(2);
    // Flags 0x04 mark an interface. As 0x08 is not set, no namespace byte follows, and the last
    // three zeros are the interface count, the init method and the trait count.
    b.raw({1, 0, 0x04, 0, 0, 0});  // interface instance
    b.raw({2, 1, 0x00, 0, 0, 0});
    // Each class takes two bytes, its init method and its trait count. Their number is the
    // instance count 2 from above; a count byte here would be read as part of the first class.
    b.raw({0, 0, 0, 0});   // two classes, no count between
    b.u30(1).raw({0, 0});  // one script
    b.u30(0);
    auto f = read(b);
    ASSERT_TRUE(f) << f.error().to_string();
    ASSERT_EQ(f->metadata.size(), 1u);
    EXPECT_EQ(f->metadata[0].name.value, 5u);
    EXPECT_EQ(f->metadata[0].items,
              (std::vector<MetadataItem>{{Index<String>(1), Index<String>(3)}, {Index<String>(2), Index<String>(4)}}));
    ASSERT_EQ(f->instances.size(), 2u);
    ASSERT_EQ(f->classes.size(), 2u);
    EXPECT_TRUE(f->instances[0].is_interface);
    EXPECT_EQ(f->instances[1].super_name.value, 1u);
    ASSERT_EQ(f->scripts.size(), 1u);
}

// A file with `methods` empty methods and the given method bodies (method index each).
AbcBytes file_with_bodies(std::uint32_t methods, std::initializer_list<std::uint32_t> bodies) {
    AbcBytes b;
    b.version().zeros(7).u30(methods);
    for (std::uint32_t i = 0; i < methods; ++i) b.raw({0, 0, 0, 0});
    // No metadata, no classes and no scripts, so the body count comes next.
    b.zeros(3);
    b.u30(static_cast<std::uint32_t>(bodies.size()));
    for (auto m : bodies) {
        b.u30(m).raw({1, 2, 3, 4});     // max stack, locals, scope depths
        b.u30(2).raw({0xD0, 0x47});     // code: getlocal_0, returnvoid
        // One exception with from 0, to 1, target 1 and type and variable name 0. The zero on the
        // following line is the body's trait count.
        b.u30(1).raw({0, 1, 1, 0, 0});  // one exception
        b.u30(0);
    }
    return b;
}

TEST(AbcFileReader, BodiesLinkToTheirMethods) {
    // Body 0 names method 2 and body 1 names method 0, so the links cross and a mix-up of body
    // order and method order would show. Method and body indices count from 0, unlike pool
    // indices.
    auto f = read(file_with_bodies(3, {2, 0}));
    ASSERT_TRUE(f) << f.error().to_string();
    EXPECT_EQ(f->methods[0].body, Index<MethodBody>(1));
    EXPECT_FALSE(f->methods[1].body);
    EXPECT_EQ(f->methods[2].body, Index<MethodBody>(0));
    const MethodBody& body = f->method_bodies[0];
    EXPECT_EQ(body.max_stack, 1u);
    EXPECT_EQ(body.num_locals, 2u);
    EXPECT_EQ(body.init_scope_depth, 3u);
    EXPECT_EQ(body.max_scope_depth, 4u);
    EXPECT_EQ(body.code, (std::vector<std::uint8_t>{0xD0, 0x47}));
    ASSERT_EQ(body.exceptions.size(), 1u);
    EXPECT_EQ(body.exceptions[0].to_offset, 1u);
    EXPECT_EQ(body.exceptions[0].target_offset, 1u);

    // Both bodies name method 0. The second one is refused instead of replacing the link made by
    // the first.
    auto dup = read(file_with_bodies(3, {0, 0}));
    ASSERT_FALSE(dup);
    EXPECT_EQ(dup.error(), AbcParseError(AbcParseError::DuplicateMethodBody{Index<Method>(0)}));
    EXPECT_EQ(dup.error().to_string(), "Duplicate method body for method #0");

    // With three methods the valid indices are 0 to 2. The error carries both the number of
    // methods and the index asked for.
    auto oob = read(file_with_bodies(3, {5}));
    ASSERT_FALSE(oob);
    EXPECT_EQ(oob.error(), AbcParseError(AbcParseError::MethodInfoOutOfBounds{3, Index<Method>(5)}));
    EXPECT_EQ(oob.error().to_string(), "Method body refers to index 5 but there are only 3 method infos");
}

TEST(AbcFileReader, ErrorsReachThePackageErrorWithTheirPrefix) {
    // The error is built by hand because reading a file leaves method code undecoded and so never
    // meets an opcode. What counts here is that the conversion sets the kind and puts the prefix
    // before the unchanged text.
    const auto e = swf::error::to_swf_error(AbcParseError(AbcParseError::IllegalOpcode{0xFF}));
    EXPECT_EQ(e.kind(), swf::Error::Kind::AbcParseError);
    EXPECT_EQ(e.to_string(), "Error parsing ABC: Illegal opcode 0xff");
}

}  // namespace

}  // namespace abc_read_test
