/*
 * Checks parse_shader against kernels written out byte by byte. One test feeds it broken or
 * incomplete input and compares the error's kind and full text; another parses one long valid
 * kernel and inspects the resulting records in order; a small one calls read_dst_reg directly. The
 * helpers only join, encode and parse bytes, so the expectations themselves pin down byte order,
 * masks and swizzles.
 */
#include "render/pixel_bender/parse.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace pennon_pixel_bender {
namespace {

using Bytes = std::vector<std::uint8_t>;
using K = PixelBenderParsingError::Kind;
using C = PixelBenderRegChannel;

// The left side is taken by value and returned, so records can be chained in one expression
// without altering constants such as OUT.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An output float4 parameter "dst" in register 0, so a kernel parses.
const Bytes OUT = {0xa1, 2, 4, 0x00, 0x00, 0xF, 'd', 's', 't', 0};

// Encodes a two-operand instruction. Register numbers go low byte first, with 0x8000 marking an
// int register. The control byte holds the destination mask in its high nibble; in the low one,
// bits 0-1 are the source channel count minus one and bits 2-3 select a matrix operand, 0x08 being
// 3x3. So 0x82 means mask R and three source channels.
Bytes normal(std::uint8_t op, std::uint16_t dst, std::uint8_t control, std::uint16_t src, std::uint8_t swizzle) {
    return {op, std::uint8_t(dst), std::uint8_t(dst >> 8), control, std::uint8_t(src), std::uint8_t(src >> 8), swizzle,
            0};
}

// The check is non-fatal, so an empty shader is returned instead of reading a value that is not
// there; the caller's ASSERT_EQ on sizes then stops the test before it indexes.
PixelBenderShader parse_ok(const Bytes& b) {
    auto s = parse_shader(b);
    EXPECT_TRUE(s.has_value()) << (s ? "" : s.error().text());
    return s ? *s : PixelBenderShader{};
}

// Cases that start with OUT have their output parameter, so the record after it causes the error.
// In "source operand cut" the instruction ends after the source register number: the swizzle byte
// is required, unlike the byte that follows it.
TEST(PixelBenderParse, Failures) {
    struct Case {
        const char* name;
        Bytes bytes;
        K kind;
        // Compared in full, so a change of wording in the parser's messages fails the test.
        std::string text;
    } cases[] = {
        {"empty", {}, K::MissingOutputParameter, "Missing output parameter"},
        {"input only", {0xa1, 1, 1, 0, 0, 8, 'x', 0}, K::MissingOutputParameter, "Missing output parameter"},
        {"source operand cut", OUT + Bytes{0x01, 0, 0, 0xF0, 0, 0}, K::Io, "IO error: failed to fill whole buffer"},
        {"string unterminated", Bytes{0xa1, 2, 4, 0, 0, 0xF, 'd'}, K::Io, "IO error: failed to fill whole buffer"},
        {"sign on int", OUT + normal(0x19, 0x8000, 0x80, 0x0001, 0), K::UnsupportedRegisterKinds,
         "Unsupported register kinds for opcode"},
        {"ceil on int source", OUT + normal(0x1b, 0x0000, 0x80, 0x8001, 0), K::UnsupportedRegisterKinds,
         "Unsupported register kinds for opcode"},
        {"select float condition", OUT + Bytes{0x33, 0, 0, 0x80, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0},
         K::InvalidConditionalRegisterKind, "Invalid conditional register kind"},
        {"select mixed kinds", OUT + Bytes{0x33, 0, 0, 0x80, 1, 0x80, 0, 0, 2, 0x80, 0, 0, 3, 0, 0, 0},
         K::IncompatibleRegisterKinds, "Incompatible register kinds"},
        {"if float condition", OUT + Bytes{0x34, 0, 0, 0, 1, 0, 0, 0}, K::InvalidConditionalRegisterKind,
         "Invalid conditional register kind"},
        {"bad name", OUT + Bytes{0xa4, 2, 0, 0xC3, 0x28}, K::Utf8,
         "UTF-8 error: invalid utf-8 sequence of 1 bytes from index 0"},
        {"unknown opcode", OUT + Bytes{0x3f}, K::Malformed, "Unknown opcode"},
        {"nop not zero", OUT + Bytes{0x00, 0, 0, 1, 0, 0, 0}, K::Malformed, "Nop with non-zero fields"},
        {"meta type 17", Bytes{0xa0, 17, 'k', 0}, K::Malformed, "Unexpected meta type 17"},
        {"param type 0", Bytes{0xa1, 2, 0, 0, 0, 0xF, 'd', 0}, K::Malformed, "Unexpected param type 0"},
        {"matrix mask", Bytes{0xa1, 2, 6, 0, 0, 2, 'm', 0}, K::Malformed,
         "Matrix parameter with a mask other than its size"},
        {"mask high nibble", Bytes{0xa1, 2, 4, 0, 0, 0x1F, 'd', 0}, K::Malformed,
         "Parameter mask with a non-zero high nibble"},
        {"matrix operand swizzle", OUT + normal(0x03, 0, 0x04, 1, 0x1B), K::Malformed,
         "Matrix operand with a swizzle or channel count"},
        {"meta after texture", OUT + Bytes{0xa3, 0, 4, 's', 0, 0xa0, 8, 'k', 0, 1, 0}, K::Malformed,
         "Tried to apply metadata to texture parameter s"},
        {"load control nibble", OUT + Bytes{0x32, 0, 0, 0x81, 0, 0, 0, 0}, K::Malformed,
         "LoadIntOrFloat control byte with a non-zero low nibble"},
    };
    for (const auto& c : cases) {
        auto s = parse_shader(c.bytes);
        // Calling error() is only valid when there is no value, hence the fatal check first. It
        // ends the whole test, so cases after a kernel that unexpectedly parses do not run.
        ASSERT_FALSE(s.has_value()) << c.name;
        EXPECT_EQ(s.error().kind, c.kind) << c.name;
        EXPECT_EQ(s.error().text(), c.text) << c.name;
    }
}

TEST(PixelBenderParse, RecordsAndRegisters) {
    Bytes b = Bytes{0xa5, 7, 0, 0, 0, 0xa4, 3, 0, 'k', 'e', 'r'} + Bytes{0xa0, 12, 'v', 0, 'x', 0xE9, 0} + OUT +
              Bytes{0xa2, 1, 'm', 'i', 'n', 0, 0x3F, 0x80, 0, 0} + Bytes{0x00, 0, 0, 0, 0, 0, 0} +
              normal(0x01, 0x0001, 0x80 | 0x02, 0x0002, 0x1B) +        // add, mask R, 3 source channels
              normal(0x1d, 0x0003, 0xF0 | 0x03, 0x0004, 0xE4) +        // mov, mask RGBA, 4 channels
              normal(0x21, 0x0005, 0x08, 0x0006, 0x00) +               // vec*mat3x3, zero mask
              normal(0x18, 0x8001, 0x80, 0x8002, 0x00) +               // abs on ints parses
              Bytes{0x32, 0x07, 0x00, 0x80, 0x3F, 0x80, 0x00, 0x00} +  // float 1.0
              Bytes{0x32, 0x08, 0x80, 0x80, 0x01, 0x00, 0x00, 0x00} +  // int 1
              Bytes{0xa1, 0, 6, 0x05, 0x80, 3, 'm', 0} + Bytes{0xa1, 3, 3, 0x05, 0x80, 0xE, 'v', 0} +
              Bytes{0xa3, 1, 4, 'i', 'n', 0} + Bytes{0x30, 0x09, 0x00, 0xF0, 0x0A, 0x00, 0x1B, 0x01} +
              Bytes{0x34, 0, 0, 0, 0x01, 0x80, 0x00, 0} + Bytes{0x35, 0, 0, 0, 0, 0, 0, 0} +
              Bytes{0x36, 0, 0, 0, 0, 0, 0, 0} + normal(0x1d, 0x0001, 0x80, 0x0002, 0x00);
    b.pop_back();  // the last instruction's ignored byte may be missing
    auto s = parse_ok(b);
    EXPECT_EQ(s.version, 7);
    EXPECT_EQ(s.name, "ker");
    ASSERT_EQ(s.metadata.size(), 1u);
    // The lone byte 0xE9 is not valid UTF-8; metadata text turns it into the pair C3 A9, whereas
    // invalid UTF-8 in the kernel name is an error, as in the "bad name" case.
    EXPECT_EQ(std::get<TString>(s.metadata[0].value).text, "x\xC3\xA9");
    EXPECT_FALSE(s.metadata[0].is_meta2);
    ASSERT_EQ(s.params.size(), 4u);
    const auto& out = std::get<NormalParam>(s.params[0]);
    EXPECT_EQ(out.qualifier, PixelBenderParamQualifier::Output);
    // Metadata ahead of the first parameter went to the shader; the 0xa2 record right after OUT
    // attaches to that parameter.
    ASSERT_EQ(out.metadata.size(), 1u);
    EXPECT_TRUE(out.metadata[0].is_meta2);
    // Float bytes run high byte first, so 3F 80 00 00 is 1.0. Register numbers and LoadInt values
    // run low byte first.
    EXPECT_EQ(std::get<TFloat>(out.metadata[0].value).v[0], 1.0f);
    const auto& m = std::get<NormalParam>(s.params[1]);
    EXPECT_EQ(m.qualifier, PixelBenderParamQualifier::Input);
    // For a matrix, the register bytes 05 80 stay whole as index 0x8005 of kind Float; the vector
    // below has the same bytes and becomes int register 5.
    EXPECT_EQ(m.reg, (PixelBenderReg{0x8005, {C::M3x3}, PixelBenderRegKind::Float}));
    const auto& v = std::get<NormalParam>(s.params[2]);
    EXPECT_EQ(v.qualifier, PixelBenderParamQualifier::Input);
    // Mask 0xE is 1110 with the highest bit for R, which sets R, G and B.
    EXPECT_EQ(v.reg, (PixelBenderReg{5, {C::R, C::G, C::B}, PixelBenderRegKind::Int}));
    EXPECT_EQ(std::get<TextureParam>(s.params[3]), (TextureParam{1, 4, "in"}));

    // Twelve includes the closing mov whose last byte was removed, so the count also shows that
    // the shortened instruction is kept.
    ASSERT_EQ(s.operations.size(), 12u);
    EXPECT_TRUE(std::holds_alternative<op::Nop>(s.operations[0]));
    const auto& add = std::get<op::Normal>(s.operations[1]);
    EXPECT_EQ(add.dst.channels, (std::vector<C>{C::R}));
    EXPECT_EQ(add.src.channels, (std::vector<C>{C::R, C::G, C::B}));
    // Swizzles are read two bits at a time from the top: 0xE4 is 11 10 01 00, giving A, B, G, R,
    // while 0x1B above starts 00 01 10, giving R, G, B.
    EXPECT_EQ(std::get<op::Normal>(s.operations[2]).src.channels, (std::vector<C>{C::A, C::B, C::G, C::R}));
    EXPECT_EQ(std::get<op::Normal>(s.operations[2]).dst.channels, (std::vector<C>{C::R, C::G, C::B, C::A}));
    const auto& vm = std::get<op::Normal>(s.operations[3]);
    // With a zero mask the matrix bits 0x08 decide the destination too, so both operands come out
    // as 3x3.
    EXPECT_EQ(vm.dst, (PixelBenderReg{5, {C::M3x3}, PixelBenderRegKind::Float}));
    EXPECT_EQ(vm.src, (PixelBenderReg{6, {C::M3x3}, PixelBenderRegKind::Float}));
    EXPECT_EQ(std::get<op::Normal>(s.operations[4]).dst.kind, PixelBenderRegKind::Int);
    EXPECT_EQ(std::get<op::LoadFloat>(s.operations[5]).val, 1.0f);
    EXPECT_EQ(std::get<op::LoadInt>(s.operations[6]).val, 1);
    const auto& sample = std::get<op::SampleNearest>(s.operations[7]);
    EXPECT_EQ(sample.tf, 1);
    // Two coordinate channels are read although the control byte's low nibble is 0; the top bits
    // of 0x1B give R and G.
    EXPECT_EQ(sample.src, (PixelBenderReg{10, {C::R, C::G}, PixelBenderRegKind::Float}));
    EXPECT_EQ(std::get<op::If>(s.operations[8]).src, (PixelBenderReg{1, {C::R}, PixelBenderRegKind::Int}));
    EXPECT_TRUE(std::holds_alternative<op::Else>(s.operations[9]));
    EXPECT_TRUE(std::holds_alternative<op::EndIf>(s.operations[10]));
    EXPECT_STREQ(type_text(PixelBenderTypeCode::TFloat3x3), "matrix3x3");
}

TEST(PixelBenderParse, ReadDstReg) {
    // A zero mask yields no channels rather than an error.
    EXPECT_EQ(read_dst_reg(0x8003, 0), (PixelBenderReg{3, {}, PixelBenderRegKind::Int}));
    EXPECT_EQ(read_dst_reg(0x0003, 0x9).channels, (std::vector<C>{C::R, C::A}));
}

}  // namespace
}  // namespace pennon_pixel_bender
