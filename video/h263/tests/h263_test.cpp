// The H.263 decoder's pieces on hand-written bits: reader, code tables, picture
// headers, coefficients, vectors, prediction, inverse DCT and the deblocking
// filter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "strata/common/simd/level.hpp"
#include "video/h263/deblock.hpp"
#include "video/h263/decoder.hpp"
#include "video/h263/macroblock.hpp"
#include "video/h263/picture.hpp"
#include "video/h263/recon.hpp"
#include "video/h263/recon_level.hpp"
#include "video/h263/vlc.hpp"

namespace h263_test {

namespace {

namespace hd = h263_decoder;
using hd::error::Kind;
using hd::parser::H263Reader;
using hd::types::MotionVector;
using PT = hd::types::PictureTypeCode::Kind;

// Bits written as '0'/'1' characters (spaces ignored), padded with zeros.
std::vector<std::uint8_t> bits(const std::string& s) {
    std::vector<std::uint8_t> out;
    int n = 0;
    for (char c : s) {
        if (c != '0' && c != '1') continue;
        // A new zero byte begins at every eighth bit, so the bits not written in the last byte
        // stay 0: "101" gives the single byte 0xA0. The count n moves only on '0' and '1', which
        // lets the strings below be spaced by field.
        if (n % 8 == 0) out.push_back(0);
        if (c == '1') out.back() |= static_cast<std::uint8_t>(0x80 >> (n % 8));
        ++n;
    }
    return out;
}

std::string binary(std::uint32_t v, int n) {
    // Most significant bit first, in exactly n digits: binary(5, 8) is "00000101". Bits of v above
    // the lowest n are dropped.
    std::string s;
    for (int i = n - 1; i >= 0; --i) s += ((v >> i) & 1) ? '1' : '0';
    return s;
}

// Sixteen zeros and a one, 17 bits. The five bits that the tests append next are the Sorenson
// version or the standard's group number, so a header's fields do not fall on byte boundaries.
const std::string kStart = "0000 0000 0000 0000 1";

// Kraft sum of a tree table's valid leaves: 1 minus the share of invalid codes.
template <class T, class Valid>
double coded_share(std::span<const hd::parser::VlcEntry<T>> table, Valid valid, std::size_t at = 0, int depth = 0) {
    const auto& e = table[at];
    // A leaf at depth d takes 2^-d of all bit strings, and a fork takes the sum of its two
    // children. With every leaf valid the total is exactly 1. The terms are powers of two, so the
    // sums carry no rounding error.
    if (!e.is_fork) return valid(e.value) ? std::ldexp(1.0, -depth) : 0.0;
    return coded_share(table, valid, e.zero, depth + 1) + coded_share(table, valid, e.one, depth + 1);
}

TEST(H263Tables, EveryCodeButTheInvalidOnesIsTaken) {
    using hd::parser::vlc::Code;
    auto not_invalid = [](const auto& v) { return v.code != Code::Invalid; };
    // Only 0000 001, 0000 0001 and 0000 0000 0 are free in the intra table.
    EXPECT_DOUBLE_EQ(coded_share(std::span(hd::parser::vlc::mcbpc_i().tree), not_invalid),
                     1 - 1.0 / 128 - 1.0 / 256 - 1.0 / 512);
    // The free share here is 1/1024 + 1/8192 = 9/8192. A leaf wrongly marked valid or invalid at
    // any depth changes the sum.
    EXPECT_DOUBLE_EQ(coded_share(std::span(hd::parser::vlc::mcbpc_p().tree), not_invalid), 1 - 1.0 / 1024 - 1.0 / 8192);
    EXPECT_DOUBLE_EQ(coded_share(std::span(hd::parser::vlc::cbpy().tree), not_invalid), 1 - 1.0 / 32);
    EXPECT_DOUBLE_EQ(coded_share(std::span(hd::parser::vlc::mvd().tree), not_invalid), 1 - 1.0 / 2048 - 1.0 / 8192);
    // TCOEF codes carry a sign bit; only 0000 0000 0 is free.
    double tcoef = 0;
    // A std::function because the lambda calls itself by name. A fork returns after walking both
    // children, so its value is never looked at.
    std::function<void(std::size_t, int)> walk = [&](std::size_t at, int depth) {
        const auto& e = hd::parser::vlc::tcoef().tree[at];
        if (e.is_fork) return walk(e.zero, depth + 1), walk(e.one, depth + 1);
        // The sign bit after a valid code makes two codes of depth + 1, and together they weigh
        // 2^-depth, the same as the leaf. An escape has no sign bit and is counted at its own
        // depth.
        if (e.value.code == Code::Valid) tcoef += std::ldexp(1.0, -(depth + 1)) * 2;
        if (e.value.code == Code::Escape) tcoef += std::ldexp(1.0, -depth);
    };
    walk(0, 0);
    EXPECT_DOUBLE_EQ(tcoef, 1 - 1.0 / 512);
}

TEST(H263Reader, StartCodeSearchReachesOneBitPastTheByte) {
    struct Case {
        std::string prefix;  // bits before the search begins
        std::string gap;     // zero bits before the start code
        int expected;        // -1: none
    };
    // The reach is the bits left in the current byte plus one. On a byte boundary a gap of 1 is
    // found and a gap of 2 is not; after three bits, five remain in the byte, so a gap of 6 is
    // still found. The start code itself may begin at any bit.
    std::vector<Case> cases = {{"", "", 0}, {"", "0", 1}, {"", "00", -1}, {"101", "000000", 6}, {"101", "", 0}};
    for (const auto& c : cases) {
        auto data = bits(c.prefix + c.gap + kStart + "11111111 11111111");
        H263Reader r(data);
        ASSERT_TRUE(r.skip_bits(c.prefix.size()));
        // Two levels of result: the outer one tells whether the read succeeded, the inner one
        // whether there is a start code in reach. "None" is therefore a success with an empty
        // value, which the test maps to -1.
        auto found = r.recognize_start_code();
        ASSERT_TRUE(found);
        EXPECT_EQ(found->has_value() ? int(**found) : -1, c.expected) << c.prefix << "|" << c.gap;
        // The search only looks ahead. The position is the same afterwards whether or not a code
        // was found, so the caller has to skip the gap itself.
        EXPECT_EQ(r.position(), c.prefix.size());
    }
}

TEST(H263Reader, AnnexDVectors) {
    // A lone 1 is zero. Otherwise, after the leading 0, each data bit is followed by 1 to go on or
    // 0 to stop, and the last data bit is the sign. The magnitude is an implied 1 followed by the
    // other data bits: 01110 has data bits 1 and 1, so the magnitude is binary 11 = 3 and the sign
    // is negative, giving -3.
    std::vector<std::pair<std::string, int>> cases = {{"000", 1}, {"010", -1}, {"00100", 2}, {"01110", -3}, {"1", 0}};
    for (const auto& [code, value] : cases) {
        auto data = bits(code);
        H263Reader r(data);
        auto v = r.read_umv();
        ASSERT_TRUE(v) << code;
        EXPECT_EQ(*v, value) << code;
        EXPECT_EQ(r.position(), code.size());
    }
    // Twelve data bits of 0, each with its "go on" bit, then sign 0 and a stop. The code is
    // complete and would mean 4096, so the error comes from its length and not from the data
    // running out.
    std::string too_long = "0";
    for (int i = 0; i < 12; ++i) too_long += "01";
    auto data = bits(too_long + "00");
    H263Reader r(data);
    EXPECT_EQ(r.read_umv().error().kind, Kind::InvalidMvd);
}

// Parses one Sorenson header. On failure it also checks that the reader is back at bit 0, so each
// failing case below tests the rollback too. On success both the result and the optional inside it
// are unwrapped, so the input has to be a picture or an error, not a group start.
std::optional<hd::types::Picture> sorenson(const std::string& s, hd::error::Error* error = nullptr) {
    auto data = bits(s);
    H263Reader r(data);
    auto p = hd::parser::decode_picture(r, hd::types::decoder_modes::SORENSON_SPARK, nullptr);
    if (!p) {
        if (error) *error = p.error();
        EXPECT_EQ(r.position(), 0u);
        return std::nullopt;
    }
    return **p;
}

TEST(H263Picture, SorensonHeaders) {
    struct Case {
        std::string format_bits;
        int width, height;
    };
    // Format 000 is followed by an 8-bit width and height, 001 by 16-bit ones; the other codes
    // stand for a fixed size and have no bits after them. 00010000 and 00001100 are 16 and 12.
    std::vector<Case> cases = {{"000 00010000 00001100", 16, 12},
                               {"001 0000000100000000 0000000011110000", 256, 240},
                               {"101", 320, 240},
                               {"110", 160, 120},
                               {"011", 176, 144},
                               {"100", 128, 96},
                               {"010", 352, 288}};
    for (const auto& c : cases) {
        for (std::uint32_t version : {0u, 1u, 31u}) {
            // Field by field: version in 5 bits, temporal reference 3 in 8, format, picture type
            // 01 (P), deblocking flag 1, quantizer 00101 = 5, then a 1 that announces the extra
            // byte 0xAA and a 0 that ends the list.
            auto p = sorenson(kStart + binary(version, 5) + "00000011" + c.format_bits + "01 1 00101 1 10101010 0");
            ASSERT_TRUE(p) << c.format_bits;
            EXPECT_EQ(*p->version, version);
            EXPECT_EQ(p->temporal_reference, 3);
            auto size = p->format->size();
            EXPECT_EQ(size->first, c.width);
            EXPECT_EQ(size->second, c.height);
            EXPECT_TRUE(p->picture_type.is(PT::PFrame));
            EXPECT_EQ(p->options, hd::types::modes::SORENSON_DEBLOCKING);
            EXPECT_EQ(p->quantizer, 5);
            EXPECT_EQ(p->extra, std::vector<std::uint8_t>{0xAA});
        }
    }
    // Type 11 is not an error for the header parser; it is kept as a reserved type with its
    // number, and the caller decides what to do with it.
    auto reserved = sorenson(kStart + "00001" + "00000000" + "011" + "11 0 00001 0");
    ASSERT_TRUE(reserved);
    EXPECT_EQ(reserved->picture_type.debug(), "Reserved(3)");
    // Every extra byte has its own leading 1, and the first 0 in that place ends the list, so 1
    // 00000001 1 00000010 0 yields the bytes 1 and 2 in order.
    auto two = sorenson(kStart + "00001" + "00000000" + "011" + "10 0 00001 1 00000001 1 00000010 0");
    EXPECT_TRUE(two->picture_type.is(PT::DisposablePFrame));
    EXPECT_EQ(two->extra, (std::vector<std::uint8_t>{1, 2}));

    hd::error::Error e;
    // The start code's 17 bits are padded to 24, which leaves seven zeros. The version takes five
    // of them and the 8-bit temporal reference finds only two, so the header ends early.
    EXPECT_FALSE(sorenson(kStart, &e));
    EXPECT_TRUE(e.is_eof_error());
    EXPECT_EQ(e.text(), "an I/O error occured: failed to fill whole buffer");
    EXPECT_FALSE(sorenson("11111111 11111111 11111111 11111111", &e));
    EXPECT_EQ(e.kind, Kind::MiddleOfBitstream);
}

TEST(H263Picture, StandardHeaders) {
    // Mode 0 selects the standard header syntax. The `previous` picture matters only to the
    // extended header, which can take options over from it.
    auto parse = [](const std::string& s, const hd::types::Picture* previous = nullptr) {
        auto data = bits(s);
        H263Reader r(data);
        return hd::parser::decode_picture(r, 0, previous);
    };
    // PTYPE: marker 10, no split/camera/freeze, QCIF; then coding type and options.
    auto i_frame = parse(kStart + "00000" + "00000001" + "10 000 010" + "0 0 0 0 0" + "00111 0 0");
    // Both levels are tested: the parse has to succeed and has to hold a picture, because a group
    // start code succeeds with an empty value.
    ASSERT_TRUE(i_frame && *i_frame);
    EXPECT_TRUE((*i_frame)->picture_type.is(PT::IFrame));
    EXPECT_EQ((*i_frame)->quantizer, 7);
    // The last of the five bits is the PB flag, and it decides the type although the coding type
    // bit is still 0. It also adds fields: "000 00" are the 3-bit and 2-bit ones that a PB frame
    // has between the CPM bit and the extra-data flag.
    auto pb = parse(kStart + "00000" + "00000001" + "10 000 010" + "0 0 0 0 1" + "00111 0" + "000 00" + "0");
    ASSERT_TRUE(pb && *pb);
    EXPECT_TRUE((*pb)->picture_type.is(PT::PbFrame));
    // Here the marker is 11 instead of 10, and on the next line the source format is 000, which
    // the standard forbids. Both are refused as an invalid PTYPE.
    EXPECT_EQ(parse(kStart + "00000" + "00000001" + "11 000 010").error().kind, Kind::InvalidPType);
    EXPECT_EQ(parse(kStart + "00000" + "00000001" + "10 000 000").error().kind, Kind::InvalidPType);
    // A group start code is no picture.
    auto group = parse(kStart + "00011" + "00000000 00000000");
    ASSERT_TRUE(group);
    EXPECT_FALSE(*group);
    // PLUSPTYPE with a custom format: CPFMT with PWI 87 and PHI 72 is 352 x 288;
    // PHI 288 gives 1152.
    auto custom = [&](int phi) {
        // Source format 111 brings in the extended header. UFEP 001 says the 18 option bits
        // follow, and their first three, 110, ask for a custom size. After the 9-bit type field
        // and the CPM bit comes CPFMT: 4 bits of aspect ratio, PWI, a marker 1 and PHI. The width
        // is (87 + 1) * 4 = 352 and the height 72 * 4 = 288; only the width is stored less one.
        return parse(kStart + "00000" + "00000001" + "10 000 111" + "001" + "110 0 0000000000 1000" + "000 000 001" +
                     "0" + "0001" + binary(87, 9) + "1" + binary(phi, 9) + "00101" + "0");
    };
    auto cif = custom(72);
    ASSERT_TRUE(cif && *cif) << (cif ? "" : cif.error().text());
    EXPECT_EQ((*cif)->format->size()->first, 352);
    EXPECT_EQ((*cif)->format->size()->second, 288);
    EXPECT_EQ((*custom(288))->format->size()->second, 1152);
    // UFEP 0 carries the previous picture's options and has no format.
    hd::types::Picture previous = **cif;
    previous.options = hd::types::modes::UNRESTRICTED_MOTION_VECTORS | hd::types::modes::SPLIT_SCREEN;
    previous.format.reset();
    auto carried =
        parse(kStart + "00000" + "00000010" + "10 000 111" + "000" + "001 000 001" + "0" + "00101" + "0", &previous);
    ASSERT_TRUE(carried && *carried) << (carried ? "" : carried.error().text());
    EXPECT_FALSE((*carried)->format);
    // Split screen was set in the previous picture but is gone here: that flag comes from this
    // header's own PTYPE bits, which are 0, so only the unrestricted-vector option is taken over.
    EXPECT_EQ((*carried)->options, hd::types::modes::UNRESTRICTED_MOTION_VECTORS);
    EXPECT_TRUE((*carried)->picture_type.is(PT::PFrame));
}

TEST(H263Blocks, SorensonEscapeWidths) {
    hd::types::Picture v1;
    v1.version = 1;
    hd::types::Picture v0;
    v0.version = 0;
    hd::parser::Block block;
    // Read as version 1: the escape 0000011, a 1 that selects the 11-bit level, LAST 1, RUN 000011
    // = 3, and eleven ones, which are -1 in two's complement.
    auto data = bits(
        "0000011"
        "1"
        "1"
        "000011"
        "11111111111");
    H263Reader r1(data);
    ASSERT_TRUE(hd::parser::decode_block(r1, hd::types::decoder_modes::SORENSON_SPARK, v1,
                                         hd::types::MacroblockType::Inter, true, block));
    ASSERT_EQ(block.coefficients.size(), 1u);
    EXPECT_EQ(block.coefficients[0].run, 3);
    EXPECT_EQ(block.coefficients[0].level, -1);
    EXPECT_FALSE(block.coefficients[0].is_short);
    // Version 0 reads LAST, RUN and an 8-bit LEVEL from the same bits.
    H263Reader r0(data);
    ASSERT_TRUE(hd::parser::decode_block(r0, hd::types::decoder_modes::SORENSON_SPARK, v0,
                                         hd::types::MacroblockType::Inter, true, block));
    // Version 0 has no width bit, so every field starts one bit earlier: LAST takes the first 1,
    // RUN is 100001 = 33, and the next eight ones are -1. The block still held the run of 3 from
    // the first parse, so this also shows that parsing replaces the old coefficients.
    EXPECT_EQ(block.coefficients[0].run, 33);
    EXPECT_EQ(block.coefficients[0].level, -1);
    // Intra DC codes 0 and 128 are invalid; an uncoded intra block still has one.
    for (auto [dc, ok] : {std::pair{0, false}, {128, false}, {1, true}, {255, true}}) {
        auto d = bits(binary(dc, 8));
        H263Reader r(d);
        // Passing `coded` as false leaves the eight DC bits as the only input, which is all that
        // the data holds.
        auto res = hd::parser::decode_block(r, hd::types::decoder_modes::SORENSON_SPARK, v0,
                                            hd::types::MacroblockType::Intra, false, block);
        EXPECT_EQ(bool(res), ok) << dc;
        if (ok) {
            EXPECT_EQ(*block.intradc, dc);
        }
    }
}

// A plane of whole blocks with a border, over its own samples.
struct OwnedPlane {
    // `plane` points into this vector's storage. A copied OwnedPlane would still point at the
    // samples of the one it was copied from.
    std::vector<std::uint8_t> samples;
    hd::decoder::Plane plane;
    OwnedPlane(std::uint32_t width, std::uint32_t height, std::uint32_t border, std::uint8_t fill = 0) {
        const std::size_t stride = width + 2 * border;
        samples.assign(stride * (height + 2 * border), fill);
        // The origin lies `border` rows down and `border` samples in. For 8x8 with a border of 4
        // the stride is 16, the storage 256 samples and the origin sample 68.
        plane = {samples.data() + border * stride + border, stride, width, height, border};
    }
    std::uint8_t at(std::size_t x, std::size_t y) const { return plane.row(y)[x]; }
    // The picture's samples row by row without the border, so a comparison doesn't depend on the
    // stride or on what the border holds.
    std::vector<std::uint8_t> inside() const {
        std::vector<std::uint8_t> out;
        for (std::size_t y = 0; y < plane.height; ++y) out.insert(out.end(), plane.row(y), plane.row(y) + plane.width);
        return out;
    }
};

hd::decoder::DctBlock::Kind dequantised(const hd::parser::Block& b, hd::decoder::DctBlock& out, int quantizer) {
    return hd::decoder::dequantise(b, out, static_cast<std::uint8_t>(quantizer));
}

TEST(H263Reconstruction, Dequantisation) {
    struct Case {
        std::uint8_t quantizer;
        std::int16_t level;
        float value;
    };
    // The value is q * (2 * |level| + 1), less 1 when q is even, with the level's sign and limited
    // to -2048..2047. So q = 4 with level -2 gives -(4 * 5 - 1) = -19, and q = 31 with level 127
    // gives 7905, which is cut to 2047.
    for (auto c : std::vector<Case>{{1, 1, 3}, {2, 1, 5}, {31, 127, 2047}, {31, -1023, -2048}, {4, -2, -19}}) {
        hd::parser::Block b;
        b.coefficients.push_back({c.level, 0, true});
        hd::decoder::DctBlock block{};
        EXPECT_EQ(dequantised(b, block, c.quantizer), hd::decoder::DctBlock::Kind::Dc);
        EXPECT_EQ(block.coeffs[0], c.value) << int(c.quantizer) << " " << c.level;
    }
    // A run past the 64th coefficient leaves the block empty, and so do more
    // than 64 coefficients.
    hd::parser::Block b;
    // The run of 60 puts the first coefficient at position 60, which is valid. The next would land
    // at 61 + 5 = 66, past 63, and then the whole block counts as empty, the first coefficient
    // included.
    b.coefficients.push_back({1, 60, true});
    b.coefficients.push_back({1, 5, true});
    hd::decoder::DctBlock block{};
    EXPECT_EQ(dequantised(b, block, 1), hd::decoder::DctBlock::Kind::Zero);
    hd::parser::Block many;
    // With runs of 0 these would fill positions 0 to 64, one too many. The list still reports a
    // size of 65, and that is how the overflow can be told from a full block.
    for (int i = 0; i < 65; ++i) many.coefficients.push_back({1, 0, true});
    EXPECT_TRUE(many.coefficients.overflowed());
    EXPECT_EQ(many.coefficients.size(), 65u);
    EXPECT_EQ(dequantised(many, block, 1), hd::decoder::DctBlock::Kind::Zero);
}

// Parsing and dequantising in one pass equals parsing the run/level pairs and
// dequantising them, on random bits: short and long codes, escapes of both
// versions, runs past the block, invalid codes and frames that end mid-block.
TEST(H263Reconstruction, FusedParsingEqualsParsingThenDequantising) {
    std::uint32_t seed = 11;
    auto rnd = [&](std::uint32_t n) {
        // A linear congruential generator whose unsigned arithmetic wraps. The fixed seed gives
        // the same data on each run, so a failing round number can be reproduced. The low 8 bits
        // are dropped because they repeat with short periods; n must not be 0.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int outcomes[6] = {};  // failed, then the five kinds
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::uint8_t> data(1 + rnd(rnd(4) == 0 ? 8 : 40));
        // Runs of zero bits make long codes and escapes likelier.
        for (auto& b : data) b = static_cast<std::uint8_t>(rnd(3) == 0 ? rnd(256) & rnd(256) & rnd(256) : rnd(256));
        hd::types::Picture picture;
        picture.version = static_cast<std::uint8_t>(rnd(2));
        const auto type = rnd(2) ? hd::types::MacroblockType::Intra : hd::types::MacroblockType::Inter;
        const bool coded = rnd(8) != 0;
        const auto q = static_cast<std::uint8_t>(1 + rnd(31));
        const std::uint32_t modes = hd::types::decoder_modes::SORENSON_SPARK;
        // Starting 0 to 7 bits in makes codes straddle bytes in every way. The data has at least
        // one byte, so skipping up to 7 bits can't run out and the results of both skips are
        // ignored.
        const std::uint64_t start = rnd(8);

        H263Reader plain_reader(data);
        (void)plain_reader.skip_bits(start);
        hd::parser::Block parsed;
        auto plain_parse = hd::parser::decode_block(plain_reader, modes, picture, type, coded, parsed);
        hd::decoder::DctBlock plain{};
        hd::decoder::DctBlock::Kind plain_kind{};
        if (plain_parse) plain_kind = dequantised(parsed, plain, q);

        H263Reader fused_reader(data);
        (void)fused_reader.skip_bits(start);
        hd::decoder::DctBlock fused{};
        auto fused_kind = hd::decoder::decode_dequantised_block(fused_reader, modes, picture, type, coded, q, fused);

        // Both ways have to fail on the same input with the same kind of error. After a failure
        // the positions are not compared, so callers can't count on where either reader stands
        // then.
        ASSERT_EQ(bool(plain_parse), bool(fused_kind)) << round;
        if (!plain_parse) {
            EXPECT_EQ(plain_parse.error().kind, fused_kind.error().kind) << round;
            ++outcomes[0];
            continue;
        }
        EXPECT_EQ(plain_reader.position(), fused_reader.position()) << round;
        ASSERT_EQ(plain_kind, *fused_kind) << round;
        // Slot 0 holds the failures, so the kinds Zero to Full go to slots 1 to 5.
        ++outcomes[1 + static_cast<int>(plain_kind)];
        using K = hd::decoder::DctBlock::Kind;
        if (plain_kind == K::Zero) continue;
        if (plain_kind == K::Dc) {
            EXPECT_EQ(plain.coeffs[0], fused.coeffs[0]) << round;
            continue;
        }
        for (int cell = 0; cell < 64; ++cell) {
            // Only the cells that the kind names are compared: the first eight for Horizontal,
            // every eighth for Vertical, all for Full. The others are unspecified and may differ
            // between the two ways.
            const bool read = plain_kind == K::Full || (plain_kind == K::Horizontal ? cell < 8 : cell % 8 == 0);
            if (read) {
                EXPECT_EQ(plain.coeffs[cell], fused.coeffs[cell]) << round << " " << cell;
            }
        }
    }
    // Guards the random data itself: if a change to the generator made one of the six outcomes
    // rare, the comparison above would pass without testing it.
    for (int outcome : outcomes) EXPECT_GT(outcome, 100);
}

TEST(H263Reconstruction, IntraDcGivesFlatBlocks) {
    // A DC coefficient alone adds an eighth of itself to every sample. Code 100 means 800 and
    // gives 100; code 255 is the exception that means 1024 and gives 128.
    for (auto [code, flat] : {std::pair{255, 128}, {1, 1}, {100, 100}}) {
        hd::parser::Block b;
        b.intradc = static_cast<std::uint8_t>(code);
        hd::decoder::DctBlock block{};
        auto kind = dequantised(b, block, 5);
        OwnedPlane plane(8, 8, 4);
        hd::decoder::idct_block(block, kind, plane.plane, 0, 0);
        EXPECT_EQ(plane.inside(), std::vector<std::uint8_t>(64, static_cast<std::uint8_t>(flat))) << code;
        // The border is not the block's.
        EXPECT_EQ(plane.at(8, 0), 0);
    }
}

TEST(H263Reconstruction, FullInverseTransformMatchesTheDefinition) {
    hd::parser::Block b;
    b.intradc = 128;
    // With the DC at position 0, the runs put these at positions 1, 3, 7, 15 and 36, which the
    // zigzag order maps to cells 1, 16, 10, 5 and 57. They lie in several rows and several
    // columns, so the kind is Full.
    for (auto c : {hd::types::TCoefficient{3, 0, true}, {-2, 1, true}, {5, 3, true}, {-1, 7, true}, {2, 20, true}})
        b.coefficients.push_back(c);
    hd::decoder::DctBlock block{};
    auto kind = dequantised(b, block, 3);
    ASSERT_EQ(kind, hd::decoder::DctBlock::Kind::Full);
    const float* F = block.coeffs;
    // The transform adds to what is already there; starting from zeros, the plane ends up holding
    // the block itself, clamped to 0..255.
    OwnedPlane plane(8, 8, 0);
    hd::decoder::idct_block(block, kind, plane.plane, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            double f = 0;
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) {
                    // The zero frequency is scaled by the square root of one half in each
                    // direction. Together with the division by 4 below this is the textbook
                    // inverse DCT in double precision.
                    double cu = u ? 1 : std::sqrt(0.5), cv = v ? 1 : std::sqrt(0.5);
                    f += cu * cv * F[v * 8 + u] * std::cos((2 * x + 1) * u * M_PI / 16) *
                         std::cos((2 * y + 1) * v * M_PI / 16);
                }
            f /= 4;
            int expected = std::clamp(int(std::lround(f)), 0, 255);
            // One step of difference is allowed because the single-precision transform can round
            // the other way when the exact value is near a half.
            EXPECT_NEAR(plane.at(x, y), expected, 1) << x << "," << y;
        }
}

// Every level's kernels equal the plain (fallback) ones bit for bit: the
// transform of random blocks of every kind added to random samples, and
// prediction of both widths at every half-pixel phase.
TEST(H263Reconstruction, EveryLevelEqualsThePlainKernels) {
    namespace dd = hd::decoder;
    using Level = strata_common::simd::Level;
    // Returns a pointer to the kernel. The fallback case leaves the switch and gets the plain
    // kernel from the last return.
    auto idct_of = [](Level l) {
        switch (l) {
            case Level::Avx2: return dd::avx2::idct_add;
            case Level::Sse42: return dd::sse42::idct_add;
            case Level::Fallback: break;
        }
        return dd::fallback::idct_add;
    };
    auto predict_of = [](Level l) {
        switch (l) {
            case Level::Avx2: return dd::avx2::predict;
            case Level::Sse42: return dd::sse42::predict;
            case Level::Fallback: break;
        }
        return dd::fallback::predict;
    };
    std::uint32_t seed = 7;
    auto rnd = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int kinds[5] = {};
    for (Level level : strata_common::simd::supported_levels()) {
        // The seed is set back for each level, so all of them see the same blocks and samples, and
        // a round number means the same input at every level.
        seed = 7;
        for (int round = 0; round < 2000; ++round) {
            hd::parser::Block b;
            if (rnd(2)) b.intradc = static_cast<std::uint8_t>(1 + rnd(254));
            // Some blocks of one row or one column, some of large levels.
            const std::uint32_t shape = rnd(4);
            // Long runs can pass the 64th position, and the block then comes out as Zero. The
            // count after the loops therefore starts at kind 1.
            for (std::uint32_t n = rnd(20); n > 0; --n) {
                const int magnitude = rnd(8) == 0 ? 1000 : 60;
                // Setting the lowest bit keeps the level from being 0: a magnitude of 60 gives odd
                // values from -59 to 59. The magnitude of 1000 drives coefficients and samples
                // into their limits.
                b.coefficients.push_back({static_cast<std::int16_t>((int(rnd(2 * magnitude)) - magnitude) | 1),
                                          std::uint8_t(shape == 0 ? 0 : rnd(shape == 1 ? 3 : 8)), true});
            }
            dd::DctBlock block{};
            const auto kind = dequantised(b, block, static_cast<int>(1 + rnd(31)));
            ++kinds[static_cast<int>(kind)];
            std::uint8_t samples[16 * 8];
            for (auto& p : samples) p = static_cast<std::uint8_t>(rnd(256));
            std::uint8_t plain[16 * 8], vector[16 * 8];
            std::memcpy(plain, samples, sizeof samples);
            std::memcpy(vector, samples, sizeof samples);
            const auto k = static_cast<std::uint8_t>(kind);
            // The block starts 3 samples into rows of 16, so it isn't aligned, and the comparison
            // takes in the whole buffer: a kernel that writes beside its 8 columns fails too.
            dd::fallback::idct_add(block.coeffs, k, dd::idct_basis(), plain + 3, 16);
            idct_of(level)(block.coeffs, k, dd::idct_basis(), vector + 3, 16);
            ASSERT_EQ(std::memcmp(plain, vector, sizeof plain), 0) << strata_common::simd::name(level) << " " << round;
        }
        for (int round = 0; round < 400; ++round) {
            // A 16x16 prediction with both half-sample flags reads 17 columns and 17 rows; the
            // stride of 18 leaves one column more. For width 8 the rest of the zeroed output has
            // to stay untouched.
            std::uint8_t source[18 * 17];
            for (auto& p : source) p = static_cast<std::uint8_t>(rnd(256));
            const int width = rnd(2) ? 16 : 8;
            const bool hx = rnd(2), hy = rnd(2);
            std::uint8_t plain[16 * 16] = {}, vector[16 * 16] = {};
            dd::fallback::predict(source, 18, hx, hy, plain, 16, width, width);
            predict_of(level)(source, 18, hx, hy, vector, 16, width, width);
            ASSERT_EQ(std::memcmp(plain, vector, sizeof plain), 0)
                << strata_common::simd::name(level) << " " << width << " " << hx << hy;
        }
    }
    for (int kind = 1; kind < 5; ++kind) EXPECT_GT(kinds[kind], 20) << kind;
}

TEST(H263Reconstruction, HalfPixelPrediction) {
    // A 16 x 16 ramp, s(x, y) = 10x + y, with its border extended.
    OwnedPlane ref(16, 16, 8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ref.plane.row(y)[x] = static_cast<std::uint8_t>(10 * x + y);
    hd::decoder::extend_border(ref.plane);
    // The border runs from -8 to 23. A corner repeats the nearest corner sample, (15, 15) = 165,
    // and a place above the picture repeats row 0 of its column, 10 * 5 = 50.
    EXPECT_EQ(ref.plane.row(-8)[-8], 0);
    EXPECT_EQ(ref.plane.row(23)[23], 165);
    EXPECT_EQ(ref.plane.row(-3)[5], 50);
    // Predicts the 8x8 block at (8, 8) with a vector in half samples and returns the sample x, y
    // within that block.
    auto predict = [&](MotionVector mv, int x, int y) {
        OwnedPlane out(16, 16, 0);
        hd::decoder::gather_block(ref.plane, 8, 8, mv, out.plane);
        return int(out.at(8 + x, 8 + y));
    };
    EXPECT_EQ(predict({0, 0}, 0, 0), 88);
    EXPECT_EQ(predict({1, 1}, 0, 0), (88 + 98 + 89 + 99 + 2) >> 2);
    // -1 is half a sample to the left, so the whole part is -1 and the half flag is set: the mean
    // of columns 7 and 8, 78 and 88, rounded up to 83.
    EXPECT_EQ(predict({-1, 0}, 0, 0), (78 + 88 + 1) >> 1);
    // Past the edge, inside the border and beyond it: edge samples repeat.
    EXPECT_EQ(predict({-200, -200}, 3, 3), 0);
    EXPECT_EQ(predict({200, 200}, 0, 0), 165);
    EXPECT_EQ(predict({15, 0}, 7, 7), 150 + 15);
    // The vector moves the block 8 down and adds a half step, so its last row needs row 24, one
    // past the border's last row 23. Such a block can't be read from the border alone.
    EXPECT_EQ(predict({16, 17}, 7, 0), (150 + 15 + 150 + 15 + 1) >> 1);
    // Every vector reaching into the border predicts what clamped reads give.
    for (int vy = -40; vy <= 40; vy += 3)
        for (int vx = -40; vx <= 40; vx += 5)
            for (int j = 0; j < 8; j += 7)
                for (int i = 0; i < 8; i += 7) {
                    // The expected value clamps coordinates into the picture and never reads the
                    // border, so it doesn't depend on extend_border being right. Only the block's
                    // four corners are checked, since those reach furthest out.
                    auto s = [&](int x, int y) { return int(ref.at(std::clamp(x, 0, 15), std::clamp(y, 0, 15))); };
                    // The shift rounds down, so the half flag is an addition for negative vectors
                    // too: -3 becomes -2 plus a half, which is -1.5 samples.
                    int x = 8 + i + (vx >> 1), y = 8 + j + (vy >> 1);
                    // One formula serves all four phases. Without a half step it is (4a + 2) >> 2
                    // = a, and with one it is (2a + 2b + 2) >> 2, which equals (a + b + 1) >> 1.
                    int expected =
                        (s(x, y) + s(x + (vx & 1), y) + s(x, y + (vy & 1)) + s(x + (vx & 1), y + (vy & 1)) + 2) >> 2;
                    EXPECT_EQ(predict({std::int16_t(vx), std::int16_t(vy)}, i, j), expected) << vx << "," << vy;
                }
}

TEST(H263Reconstruction, VectorsAndChroma) {
    // Predictor and difference are added and brought back into range by 64: 31 + 2 = 33 becomes
    // -31, and -33 becomes 31 on the next line.
    EXPECT_EQ(hd::decoder::mv_decode_component(0, false, std::nullopt, 176, true, 31, 2), -31);
    EXPECT_EQ(hd::decoder::mv_decode_component(0, false, std::nullopt, 176, true, -31, -2), 31);
    EXPECT_EQ(hd::decoder::mv_decode_component(0, false, std::nullopt, 176, true, 10, 5), 15);
    using hd::types::modes::UNRESTRICTED_MOTION_VECTORS;
    EXPECT_EQ(hd::decoder::mv_decode_component(UNRESTRICTED_MOTION_VECTORS, false, std::nullopt, 176, true, 31, 20),
              51);
    // Unrestricted vectors have a wider range: the 51 above is kept, while 40 + 30 = 70 is over it
    // and becomes 70 - 64 = 6.
    EXPECT_EQ(hd::decoder::mv_decode_component(UNRESTRICTED_MOTION_VECTORS, false, std::nullopt, 176, true, 40, 30), 6);
    // With four equal vectors the sum is 4v. Each whole 16 in it gives 2, and a remainder of 4, 8
    // or 12 gives 1: v = 5 sums to 20, so 2 + 1 = 3. Negative sums mirror positive ones.
    for (auto [v, c] : {std::pair{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {-1, -1}, {0, 0}}) {
        MotionVector four[4] = {{std::int16_t(v), 0}, {std::int16_t(v), 0}, {std::int16_t(v), 0}, {std::int16_t(v), 0}};
        EXPECT_EQ(hd::decoder::chroma_vector(four).x, c) << v;
    }
}

TEST(H263Deblock, WorkedEdges) {
    auto plane = [](int a, int b, int c, int d) {
        // One row of 16: the edge at x = 8 between b (x = 7) and c (x = 8).
        std::vector<std::uint8_t> row(16, 0);
        for (int x = 0; x < 16; ++x) row[x] = static_cast<std::uint8_t>(x < 7 ? a : (x == 7 ? b : (x == 8 ? c : d)));
        return row;
    };
    // The step is (a - 4b + 4c - d) / 8 = 30 / 8 = 3, below the strength of 4, so b and c move
    // towards each other by 3. The outer two move by at most half of that, here 1.
    auto r = h263_deblock::deblock(plane(100, 100, 110, 110), 16, 4);
    EXPECT_EQ((std::vector<int>{r[6], r[7], r[8], r[9]}), (std::vector<int>{101, 103, 107, 109}));
    // The step is now 60 / 8 = 7. Above the strength the correction falls off again, 7 - 2 * (7 -
    // 4) = 1, so a real edge in the picture is mostly kept, and half of 1 leaves the outer samples
    // alone.
    r = h263_deblock::deblock(plane(100, 100, 120, 120), 16, 4);
    EXPECT_EQ((std::vector<int>{r[6], r[7], r[8], r[9]}), (std::vector<int>{100, 101, 119, 120}));
    EXPECT_EQ(h263_deblock::deblock(plane(100, 100, 110, 110), 16, 0), plane(100, 100, 110, 110));
    // Planes too small for an edge in a direction are left alone.
    std::vector<std::uint8_t> narrow(9 * 20);
    // The filter needs two samples on each side of an edge. At a width of 9 the edge at x = 8 has
    // only one to its right, so no filtering is done across columns.
    for (std::size_t i = 0; i < narrow.size(); ++i) narrow[i] = static_cast<std::uint8_t>(i * 37);
    auto rows_only = h263_deblock::deblock(narrow, 9, 12);
    std::vector<std::uint8_t> flat(8 * 8, 77);
    EXPECT_EQ(h263_deblock::deblock(flat, 8, 12), flat);
    EXPECT_EQ(hd::decoder::deblocking_strength(1), 1);
    EXPECT_EQ(hd::decoder::deblocking_strength(31), 12);
    EXPECT_NE(rows_only, narrow);  // 20 rows: the edge at y = 8 is filtered
}

TEST(H263State, DisposablePicturesAreNeverReferences) {
    // Three tiny Sorenson QCIF-free pictures (16 x 16 custom): an I picture of
    // DC 100, a disposable P of DC +50 over it, then a P picture with no
    // residual: it shows the I picture again.
    auto picture = [](int type, int tr, const std::string& mb) {
        // A 16x16 picture is one macroblock, so `mb` is all of the picture's data. The fields
        // before it are type, deblocking off, quantizer 1 and no extra bytes.
        return bits(kStart + "00000" + binary(tr, 8) + "000" + "00010000" + "00010000" + binary(type, 2) + "0" +
                    "00001" + "0" + mb);
    };
    hd::decoder::H263State state(hd::types::decoder_modes::SORENSON_SPARK);
    // I picture: MCBPC "1" (intra, no chroma), CBPY "0011" (no luma coded), six DC codes of 100.
    std::string dcs;
    // One DC for each of the macroblock's four luma and two chroma blocks; intra blocks carry it
    // even when nothing else is coded.
    for (int i = 0; i < 6; ++i) dcs += binary(100, 8);
    auto i_pic = picture(0, 0,
                         "1"
                         "0011" +
                             dcs);
    H263Reader r1(i_pic);
    ASSERT_TRUE(state.decode_next_picture(r1));
    EXPECT_EQ(state.get_last_picture()->sample(0, 0, 0), 100);
    // Disposable P: COD 0, MCBPC intra "0001 1", CBPY "0011", DCs of 150.
    std::string dcs2;
    for (int i = 0; i < 6; ++i) dcs2 += binary(150, 8);
    auto d_pic = picture(2, 1,
                         "0"
                         "00011"
                         "0011" +
                             dcs2);
    H263Reader r2(d_pic);
    ASSERT_TRUE(state.decode_next_picture(r2));
    // The disposable picture is the last one for output; only its use as a reference is ruled out,
    // which the next picture shows.
    EXPECT_EQ(state.get_last_picture()->sample(0, 0, 0), 150);
    // P picture made of one uncoded macroblock: a copy of the I picture.
    auto p_pic = picture(1, 2, "1");
    H263Reader r3(p_pic);
    ASSERT_TRUE(state.decode_next_picture(r3));
    // An uncoded macroblock copies the reference. 150 here would mean that the disposable picture
    // had become one.
    EXPECT_EQ(state.get_last_picture()->sample(0, 0, 0), 100);
    EXPECT_LE(state.stored_pictures(), 2u);
    // A P picture first in a stream has nothing to predict from.
    hd::decoder::H263State fresh(hd::types::decoder_modes::SORENSON_SPARK);
    H263Reader r4(p_pic);
    // The same bits that decoded above fail in a state without a reference, and the failed picture
    // isn't kept as the last one.
    EXPECT_EQ(fresh.decode_next_picture(r4).error().kind, Kind::UncodedIFrameBlocks);
    EXPECT_EQ(fresh.get_last_picture(), nullptr);
}

TEST(H263State, RefusesEmptyAndHugePictures) {
    // The sizes are 0 x 16 in the 8-bit form and 4097 x 16 in the 16-bit form. The header is well
    // formed in both, so the refusal comes from the size.
    for (std::string size :
         {std::string("000 00000000 00010000"), std::string("001 0001000000000001 0000000000010000")}) {
        auto data = bits(kStart + "00000" + "00000000" + size + "00" + "0" + "00001" + "0" + "1");
        H263Reader r(data);
        hd::decoder::H263State state(hd::types::decoder_modes::SORENSON_SPARK);
        EXPECT_EQ(state.decode_next_picture(r).error().kind, Kind::PictureFormatInvalid) << size;
    }
}

}  // namespace

}  // namespace h263_test
