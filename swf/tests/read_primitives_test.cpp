// Reader primitives, the bit reader and the bit-packed basic records.
#include <gtest/gtest.h>

#include <vector>

#include "swf/read.hpp"

namespace swf::read::read_primitives_test {
namespace {

using types::ColorTransform;
using types::Fixed8;
using types::Twips;

// Runs hand-built byte strings through the reader and checks both the decoded value and, in many
// cases, how many bytes are left, because a record that stops at the wrong byte would spoil
// whatever follows it. Bit-packed records are assembled with local put lambdas that append the
// most significant bit first, and bytes placed after the record show where reading ended. The
// bytes stay in a named local for as long as the reader over them is used. The last two tests need
// no reader: they check the arithmetic, rounding and text forms of the value types.
Reader reader_of(const std::vector<std::uint8_t>& bytes, std::uint8_t version = 10) { return Reader(bytes, version); }

TEST(BitReader, SignedAndUnsignedWidths) {
    std::vector<std::uint8_t> ones(8, 0xFF);
    struct Case {
        std::uint32_t width;
        bool is_signed;
        std::int64_t expected;
    };
    // The input is all ones, so a signed field is -1 at width 1 as well as at width 32. Width 0
    // must give 0 without looking at the data.
    for (Case c : {Case{1, true, -1}, Case{32, true, -1}, Case{32, false, 4294967295LL}, Case{0, true, 0},
                   Case{0, false, 0}, Case{7, false, 127}}) {
        BitReader bits(ones);
        // Both results widen to 64 bits before the conditional joins them; as 32-bit signed and
        // unsigned values they would meet as unsigned, and -1 would turn into 4294967295.
        std::int64_t got =
            c.is_signed ? std::int64_t{*bits.read_sbits(c.width)} : std::int64_t{*bits.read_ubits(c.width)};
        EXPECT_EQ(got, c.expected) << "width " << c.width;
    }
}

TEST(BitReader, FieldsSpanRefillsAndEndPrecisely) {
    // 13 bytes: fields of 5, 31, 31, 31 and 2 bits cross every 8-byte refill.
    std::vector<std::uint8_t> bytes = {0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xFE, 0xDC, 0xBA, 0x98, 0x76};
    // Reference: read bit by bit.
    auto bit_at = [&](std::size_t i) { return (bytes[i / 8] >> (7 - i % 8)) & 1; };
    BitReader bits(bytes);
    std::size_t pos = 0;
    // The fields end at bits 5, 36, 67, 98 and 100, so the third one straddles bit 64. The first
    // takes the top five bits of 0xAB, 10101, which is 21.
    for (std::uint32_t w : {5u, 31u, 31u, 31u, 2u}) {
        std::uint32_t want = 0;
        for (std::uint32_t i = 0; i < w; ++i) want = (want << 1) | bit_at(pos++);
        EXPECT_EQ(*bits.read_ubits(w), want) << "at bit " << pos;
    }
    EXPECT_EQ(bits.remaining().size(), 0u);  // 100 bits: the 13th byte is partly used
    // Of 104 bits, 100 are used. Four are left although remaining() reports no whole byte, so 5 is
    // the smallest width that must fail.
    auto more = bits.read_ubits(5);
    ASSERT_FALSE(more);
    EXPECT_TRUE(more.error().is_eof());
}

TEST(Reader, RectangleWidths) {
    // nbits 0: one byte.
    std::vector<std::uint8_t> zero = {0x00, 0x77};
    auto r = reader_of(zero);
    auto rect = *r.read_rectangle();
    EXPECT_EQ(rect, (Rectangle<Twips>{}));
    EXPECT_EQ(r.remaining(), 1u);

    // nbits 31 with values -1, 2^30-1, -2^30, 5: 5 + 124 bits = 17 bytes.
    std::vector<std::int32_t> values = {-1, (1 << 30) - 1, -(1 << 30), 5};
    std::vector<std::uint8_t> bytes(18, 0);
    std::size_t pos = 0;
    // This put can set bits but not clear them, so the buffer has to start as zeros.
    auto put = [&](std::uint32_t v, int w) {
        for (int i = w - 1; i >= 0; --i, ++pos)
            if ((v >> i) & 1) bytes[pos / 8] |= 0x80 >> (pos % 8);
    };
    put(31, 5);
    for (auto v : values) put(static_cast<std::uint32_t>(v), 31);
    // The record's 129 bits end one bit into byte 16. Reading 0x42 next shows that the other seven
    // bits were skipped as padding.
    bytes[17] = 0x42;
    auto r31 = reader_of(bytes);
    auto big = *r31.read_rectangle();
    EXPECT_EQ(big.x_min.get(), -1);
    EXPECT_EQ(big.x_max.get(), (1 << 30) - 1);
    EXPECT_EQ(big.y_min.get(), -(1 << 30));
    EXPECT_EQ(big.y_max.get(), 5);
    EXPECT_EQ(r31.remaining(), 1u);
    EXPECT_EQ(*r31.read_u8(), 0x42);
}

TEST(Reader, MatrixIdentityAndFull) {
    std::vector<std::uint8_t> identity = {0x00, 0x99};
    auto r = reader_of(identity);
    EXPECT_EQ(*r.read_matrix(), types::Matrix::identity());
    EXPECT_EQ(r.remaining(), 1u);

    // has scale, nbits 18: a = 2.0 (0x20000), d = -1.0; has rotate, nbits 2: b = 1, c = -2;
    // translate nbits 5: tx = 3, ty = -4.
    std::vector<std::uint8_t> bytes(16, 0);
    std::size_t pos = 0;
    auto put = [&](std::uint32_t v, int w) {
        for (int i = w - 1; i >= 0; --i, ++pos)
            if ((v >> i) & 1) bytes[pos / 8] |= 0x80 >> (pos % 8);
    };
    // The scale fields are 19 bits wide, because 0x20000 is 2^17 and needs 18 bits plus a sign. In
    // 18 bits its top bit would be the sign and it would read as -131072.
    put(1, 1), put(19, 5), put(0x20000, 19), put(static_cast<std::uint32_t>(-65536), 19);
    put(1, 1), put(3, 5), put(1, 3), put(static_cast<std::uint32_t>(-2), 3);
    put(5, 5), put(3, 5), put(static_cast<std::uint32_t>(-4), 5);
    auto r2 = reader_of(bytes);
    auto m = *r2.read_matrix();
    EXPECT_EQ(m.a.get(), 0x20000);
    EXPECT_EQ(m.d.get(), -65536);
    EXPECT_EQ(m.b.get(), 1);
    EXPECT_EQ(m.c.get(), -2);
    EXPECT_EQ(m.tx.get(), 3);
    EXPECT_EQ(m.ty.get(), -4);
    // The fields add up to 71 bits, which round up to 9 bytes and leave 7 of the 16.
    EXPECT_EQ(r2.remaining(), bytes.size() - (pos + 7) / 8);
}

TEST(Reader, ColorTransformWithoutAlphaKeepsAlphaIdentity) {
    // has-add 0, has-mult 1, nbits 9; r,g,b multipliers 0x100, 0x80, -0x100; then set bits.
    std::vector<std::uint8_t> bytes(8, 0xFF);
    std::fill(bytes.begin(), bytes.begin() + 5, 0);
    std::size_t pos = 0;
    auto put = [&](std::uint32_t v, int w) {
        for (int i = w - 1; i >= 0; --i, ++pos) {
            if ((v >> i) & 1) bytes[pos / 8] |= 0x80 >> (pos % 8);
            else bytes[pos / 8] &= ~(0x80 >> (pos % 8));
        }
    };
    put(0, 1), put(1, 1), put(9, 4), put(0x100, 9), put(0x80, 9), put(0x100, 9);
    auto r = reader_of(bytes);
    // The three multipliers end at bit 33. A reader that also took an alpha multiplier would get
    // seven zero bits and two ones, that is 3, and would use six bytes instead of five.
    auto ct = *r.read_color_transform(false);
    EXPECT_EQ(ct.r_multiply.get(), -256);  // 9-bit 0x100 is negative
    EXPECT_EQ(ct.g_multiply.get(), 0x80);
    EXPECT_EQ(ct.b_multiply.get(), -256);
    EXPECT_EQ(ct.a_multiply, Fixed8::one());
    EXPECT_EQ(ct.a_add, 0);
    EXPECT_EQ(r.remaining(), 8u - 5u);
}

TEST(Reader, EncodedU32) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint32_t value;
        std::size_t consumed;
    };
    // Seven bits come from each byte, lowest first: 0x80 0x01 is 0 + (1 << 7) = 128. Reading stops
    // after five bytes even if the fifth has its continuation bit set, so the third case leaves
    // 0x01 unread.
    for (const auto& c : {Case{{0x80, 0x01}, 128, 2}, Case{{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 4294967295u, 5},
                          Case{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 4294967295u, 5}, Case{{0x05, 0x80}, 5, 1}}) {
        auto r = reader_of(c.bytes);
        EXPECT_EQ(*r.read_encoded_u32(), c.value);
        EXPECT_EQ(c.bytes.size() - r.remaining(), c.consumed);
    }
    std::vector<std::uint8_t> cut = {0x80, 0x80};
    auto r = reader_of(cut);
    EXPECT_TRUE(r.read_encoded_u32().error().is_eof());
}

TEST(Reader, StringsStopAtNulOrConsumeNothing) {
    std::vector<std::uint8_t> bytes = {'a', 'b', 0, 'c', 'd'};
    auto r = reader_of(bytes);
    auto s = r.read_str();
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, "ab");
    EXPECT_EQ(*r.read_u8(), 'c');

    std::vector<std::uint8_t> open = {'a', 'b'};
    auto r2 = reader_of(open);
    EXPECT_FALSE(r2.read_str());
    EXPECT_EQ(r2.remaining(), 2u);
    EXPECT_EQ(fmt::format("{}", error::UnexpectedEof{}), "unexpected end of SWF or tag");
}

TEST(Reader, ShortReadsFailWithEndOfData) {
    std::vector<std::uint8_t> three = {1, 2, 3};
    auto r = reader_of(three);
    auto v = r.read_u32();
    ASSERT_FALSE(v);
    EXPECT_TRUE(v.error().is_eof());
    EXPECT_FALSE(v.error().is_out_of_memory());
    // The failed four-byte read consumed nothing, so the first two bytes are still there, low byte
    // first.
    EXPECT_EQ(*r.read_u16(), 0x0201);
    EXPECT_TRUE(r.read_rgb().error().is_eof());
}

TEST(Values, ColorTransformOfColor) {
    struct Case {
        Fixed8 mul;
        std::int16_t add;
        std::uint8_t in;
        std::uint8_t out;
    };
    // The result is in * mul / 256 + add, clamped to 0..255: 100 * -1 + 255 = 155, and 3 * 0.5 =
    // 1.5 drops to 1. The fifth case reaches 32639 + 32767 = 65406, which 16-bit arithmetic would
    // wrap to -130 and clamp to 0 instead of 255.
    for (Case c :
         {Case{Fixed8{512}, 0, 200, 255}, Case{Fixed8{-256}, 255, 100, 155}, Case{Fixed8{128}, 0, 3, 1},
          Case{Fixed8{-1}, 0, 1, 0}, Case{Fixed8{32767}, 32767, 255, 255}, Case{Fixed8{-32768}, -32768, 255, 0}}) {
        ColorTransform ct;
        ct.r_multiply = c.mul;
        ct.r_add = c.add;
        auto got = ct * Color{c.in, 7, 7, 255};
        EXPECT_EQ(got.r, c.out) << c.mul.get() << " " << c.add << " " << int(c.in);
        EXPECT_EQ(got.g, 7);
    }
    ColorTransform wild;
    wild.r_add = wild.g_add = wild.b_add = wild.a_add = 100;
    // A colour with alpha 0 passes through unchanged; the additions would otherwise give 110, 120,
    // 130, 100.
    EXPECT_EQ((wild * Color{10, 20, 30, 0}), (Color{10, 20, 30, 0}));
}

TEST(Values, TwipsConversionsAndForms) {
    EXPECT_EQ(fmt::format("{}", Twips{250}), "12.5");
    // At 20 twips to the pixel, 0.07 is 1.4 twips. The negative twin must give -1, where rounding
    // down would give -2. NaN becomes 0 and huge values stop at the 32-bit limits.
    EXPECT_EQ(Twips::from_pixels(0.07).get(), 1);
    EXPECT_EQ(Twips::from_pixels(-0.07).get(), -1);
    EXPECT_EQ(Twips::from_pixels(std::nan("")).get(), 0);
    EXPECT_EQ(Twips::from_pixels(1e300).get(), 2147483647);
    EXPECT_EQ(Twips::from_pixels(-1e300).get(), -2147483647 - 1);
    EXPECT_EQ(types::debug_string(Color{255, 0, 0, 255}), "Color(0xff0000ff)");
    EXPECT_EQ(types::debug_string((Rectangle<Twips>{Twips{0}, Twips{20}, Twips{-1}, Twips{5}})),
              "Rectangle(x=Twips(0)..Twips(20), y=Twips(-1)..Twips(5))");
}

}  // namespace
}  // namespace swf::read::read_primitives_test
