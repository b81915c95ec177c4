// The VP6 core's pieces on worked values: buffers and the pool, the bool
// decoder, Huffman codes, the inverse transform, writing blocks, the edge
// filter, the sub-pixel filters and vector prediction.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "video/vp6/decoder.hpp"
#include "video/vp6/entropy.hpp"
#include "video/vp6/frame.hpp"
#include "video/vp6/models.hpp"
#include "video/vp6/recon.hpp"
#include "video/vp6/tables.hpp"

namespace vp6_units_test {

namespace {

using namespace vp6_core;
using namespace vp6_duck;

PictureInfo info(std::size_t w, std::size_t h, bool alpha, bool flip = true) {
    return PictureInfo{w, h, flip, alpha ? yuva420_format() : yuv420_format()};
}

TEST(Vp6Buffers, PlanarLayoutsAlignToMacroblocks) {
    struct Case {
        std::size_t w, h;
        bool alpha;
        std::size_t bytes;
        std::vector<std::size_t> offsets, strides;
    };
    const Case cases[] = {
        {20, 20, false, 1536, {0, 1024, 1280}, {32, 16, 16}},
        {20, 20, true, 2560, {0, 1024, 1280, 1536}, {32, 16, 16, 32}},
        {640, 480, false, 460800, {0, 307200, 384000}, {640, 320, 320}},
        {1, 1, true, 256 + 128 + 256, {0, 256, 320, 384}, {16, 8, 8, 16}},
    };
    for (const auto& c : cases) {
        auto p = alloc_video_buffer(info(c.w, c.h, c.alpha));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->kind, PictureBufferKind::Video);
        ASSERT_TRUE(p->buffer);
        EXPECT_EQ(p->buffer->data.size(), c.bytes) << c.w << "x" << c.h;
        EXPECT_EQ(p->buffer->offsets, c.offsets);
        EXPECT_EQ(p->buffer->strides, c.strides);
        EXPECT_TRUE(std::all_of(p->buffer->data.begin(), p->buffer->data.end(), [](auto b) { return b == 0; }));
    }
}

TEST(Vp6Buffers, AllocatorRefusesAbsentComponentsAndOverflow) {
    PictureInfo bad = info(16, 16, false);
    bad.format.comp_info[1].reset();
    EXPECT_EQ(alloc_video_buffer(bad).error(), AllocatorError::FormatError);
    EXPECT_EQ(allocator_error_name(AllocatorError::FormatError), "FormatError");
    auto huge = alloc_video_buffer(info(~std::size_t{0} >> 1, ~std::size_t{0} >> 1, false));
    EXPECT_EQ(huge.error(), AllocatorError::TooLargeDimensions);
}

TEST(Vp6Buffers, PoolHandsOutOnlyBuffersNobodyElseHolds) {
    PvVideoBufferPool pool;
    pool.set_extra_count(3);
    ASSERT_TRUE(pool.prealloc_video(info(32, 32, false)));
    EXPECT_EQ(pool.size(), 3u);
    // A handle held outside the pool makes its buffer busy.
    std::vector<PvBufferRef> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(pool.get_free());
        ASSERT_TRUE(held.back());
    }
    EXPECT_NE(held[0], held[1]);
    EXPECT_NE(held[1], held[2]);
    EXPECT_FALSE(pool.get_free());
    held[1]->data[5] = 77;
    PvVideoBuffer* second = held[1].get();
    held[1].reset();
    PvBufferRef again = pool.get_free();
    ASSERT_TRUE(again);
    EXPECT_EQ(again.get(), second);
    EXPECT_EQ(again->data[5], 77);
    EXPECT_FALSE(pool.get_copy(*held[0]));
    again.reset();
    held[0]->data[9] = 5;
    PvBufferRef copy = pool.get_copy(*held[0]);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->data[9], 5);
    EXPECT_NE(copy, held[0]);
    // Released by the pool, buffers live on with their holders.
    pool.release_all();
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(copy->data[9], 5);
}

TEST(Vp6Buffers, InfosDifferingInFlipAreUnequal) {
    EXPECT_FALSE(info(16, 16, false, true) == info(16, 16, false, false));
    EXPECT_TRUE(info(16, 16, true) == info(16, 16, true));
    EXPECT_FALSE(info(16, 16, true) == info(16, 16, false));
}

TEST(Vp6Buffers, FrameViewTakesPlaneSizesFromTheInfo) {
    auto p = alloc_video_buffer(info(21, 15, false));
    auto v = PvSimpleVideoFrame::from_video_buf(*p->buffer);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->width, (std::array<std::size_t, 4>{21, 11, 11, 0}));
    EXPECT_EQ(v->height, (std::array<std::size_t, 4>{15, 8, 8, 0}));
    EXPECT_EQ(v->stride, (std::array<std::size_t, 4>{32, 16, 16, 0}));
    EXPECT_EQ(v->offset, (std::array<std::size_t, 4>{0, 512, 640, 0}));
    EXPECT_EQ(v->components, 3u);
}

TEST(Vp6Entropy, BoolDecoderNeedsFourBytesThenReadsZeros) {
    const std::uint8_t three[] = {1, 2, 3};
    EXPECT_EQ(BoolCoder::make(three).error(), DecoderError::ShortData);
    const std::uint8_t four[] = {0x55, 0x55, 0x55, 0x55};
    auto bc = BoolCoder::make(four);
    ASSERT_TRUE(bc);
    int ones = 0;
    for (int i = 0; i < 20; ++i) ones += bc->read_bool();
    EXPECT_GT(ones, 0);
    // Past its bytes the value drains to zero and only zeros come out.
    for (int i = 0; i < 100; ++i) bc->read_bool();
    int late = 0;
    for (int i = 0; i < 100; ++i) late += bc->read_bool();
    EXPECT_EQ(late, 0);
    const std::uint8_t zeros[] = {0, 0, 0, 0};
    auto z = BoolCoder::make(zeros);
    EXPECT_EQ(z->read_probability(), 1);  // a 7-bit zero is probability 1
}

TEST(Vp6Entropy, BitReaderFailsPastTheEndButPeeksZeros) {
    const std::uint8_t bytes[] = {0xa5, 0x0f};
    BitReader br(bytes);
    EXPECT_EQ(*br.read(4), 0xau);
    EXPECT_EQ(br.peek16(), 0x50f0u);
    EXPECT_EQ(*br.read(12), 0x50fu);
    EXPECT_EQ(br.read(1).error(), DecoderError::ShortData);
}

// Both readers against plain ones taking a byte at a time, over lengths where
// the wide loads, the tail and the zeros past the end all come into play.
struct PlainBool {
    explicit PlainBool(const std::vector<std::uint8_t>& d) : data(d), value(d[0] << 8 | d[1]), pos(2) {}
    bool read(std::uint8_t p) {
        const std::uint32_t split = 1 + (((range - 1) * p) >> 8);
        const bool bit = value >= split << 8;
        if (bit) range -= split, value -= split << 8;
        else range = split;
        while (range < 128) {
            value <<= 1, range <<= 1;
            if (++bits == 8) bits = 0, value |= pos < data.size() ? data[pos++] : 0;
        }
        return bit;
    }
    const std::vector<std::uint8_t>& data;
    std::uint32_t value, range = 255;
    std::size_t pos;
    int bits = 0;
};

std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return v;
}

TEST(Vp6Entropy, ReadersGiveTheBitsOfPlainByteAtATimeReaders) {
    for (const std::size_t length : {4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 64u, 257u}) {
        SCOPED_TRACE(length);
        const auto data = random_bytes(length, static_cast<std::uint32_t>(length));
        auto bc = BoolCoder::make(data);
        ASSERT_TRUE(bc);
        PlainBool want(data);
        std::uint32_t seed = 7;
        for (std::size_t i = 0; i < 8 * length + 200; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Skewed probabilities too, whose decisions shift many bits at once.
            const auto p = static_cast<std::uint8_t>(i % 3 == 0 ? 1 + (seed >> 31) : 1 + (seed >> 24) % 255);
            ASSERT_EQ(bc->read_with_prob(p), want.read(p)) << "bit " << i;
        }
        BitReader br(data);
        std::size_t at = 0;
        auto bit = [&](std::size_t i) { return i < 8 * length ? (data[i / 8] >> (7 - i % 8)) & 1u : 0u; };
        for (int n = 1; at < 8 * length; n = n % 32 + 1) {
            std::uint32_t peek = 0;
            for (std::size_t i = 0; i < 16; ++i) peek = peek << 1 | bit(at + i);
            ASSERT_EQ(br.peek16(), peek) << "at " << at;
            const auto got = br.read(n);
            if (at + static_cast<std::size_t>(n) > 8 * length) {
                EXPECT_EQ(got.error(), DecoderError::ShortData);
                break;
            }
            std::uint32_t v = 0;
            for (int i = 0; i < n; ++i) v = v << 1 | bit(at + static_cast<std::size_t>(i));
            ASSERT_EQ(got.value_or(~0u), v) << "at " << at << " width " << n;
            at += static_cast<std::size_t>(n);
        }
    }
}

TEST(Vp6Huffman, WeightsOfEvenProbabilitiesAndTheirCodes) {
    std::uint8_t p[11];
    std::fill(std::begin(p), std::end(p), 128);
    std::uint8_t w[12];
    token_weights(p, w);
    const std::uint8_t want[12] = {63, 63, 15, 7, 7, 7, 7, 3, 3, 3, 3, 64};
    EXPECT_TRUE(std::equal(w, w + 12, want));
    VP6Huff tree;
    tree.build(w);
    // Prefix-free and complete: the Kraft sum of the lengths is exactly 1.
    double kraft = 0;
    for (int s = 0; s < 12; ++s) {
        ASSERT_GT(tree.lengths[s], 0);
        ASSERT_LE(tree.lengths[s], 11);
        kraft += 1.0 / (1 << tree.lengths[s]);
        for (int t = 0; t < 12; ++t) {
            if (t == s || tree.lengths[t] < tree.lengths[s]) continue;
            EXPECT_NE(tree.codes[t] >> (tree.lengths[t] - tree.lengths[s]), tree.codes[s]) << s << " prefixes " << t;
        }
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0);
    // Heavier symbols never get longer codes.
    EXPECT_LE(tree.lengths[11], tree.lengths[2]);
    EXPECT_LE(tree.lengths[0], tree.lengths[7]);
    // Every code reads back as its symbol.
    for (int s = 0; s < 12; ++s) {
        const std::uint32_t bits = std::uint32_t{tree.codes[s]} << (16 - tree.lengths[s]);
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
        BitReader br(bytes);
        EXPECT_EQ(*read_huff(br, tree), s);
    }
}

TEST(Vp6Huffman, EqualWeightsKeepInsertionOrder) {
    // Symbols 1 and 0 weigh the same; 1 is inserted first and so sits first,
    // which makes it the first child of their merge: code ...0.
    const std::uint8_t w[9] = {10, 10, 200, 200, 200, 200, 200, 200, 200};
    VP6Huff tree;
    tree.build(w);
    EXPECT_EQ(tree.lengths[0], tree.lengths[1]);
    EXPECT_EQ(tree.codes[1] + 1, tree.codes[0]);
}

TEST(Vp6Transform, DcOnlyBlocksAndClamping) {
    struct Case {
        std::int16_t dc;
        std::uint8_t put;
    };
    for (auto c : {Case{64, 130}, Case{16, 128}, Case{-64, 126}, Case{8000, 255}}) {
        std::int16_t block[64] = {};
        block[0] = c.dc;
        std::uint8_t full[64], dc_only[64];
        std::int16_t copy[64];
        std::copy(block, block + 64, copy);
        vp_idct(copy);
        put_block(copy, full, 8);
        put_block_dc(idct_dc_value(c.dc), dc_only, 8);
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(full[i], c.put) << c.dc;
            EXPECT_EQ(dc_only[i], c.put) << c.dc;
        }
    }
    std::int16_t low[64];
    std::fill(std::begin(low), std::end(low), -200);
    std::uint8_t px[64];
    put_block(low, px, 8);
    EXPECT_EQ(px[0], 0);
    std::int16_t high[64];
    std::fill(std::begin(high), std::end(high), 300);
    std::fill(std::begin(px), std::end(px), 200);
    add_block(high, px, 8);
    EXPECT_EQ(px[63], 255);
    std::fill(std::begin(px), std::end(px), 10);
    add_block_dc(-20, px, 8);
    EXPECT_EQ(px[7], 0);
}

TEST(Vp6Transform, OneCoefficientGivesTheCosineShape) {
    std::int16_t block[64] = {};
    block[1] = 1000;  // first horizontal frequency
    vp_idct(block);
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(block[8 * r], block[0]);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(block[8 * r + c], -block[8 * r + 7 - c]);
    }
    EXPECT_GT(block[0], block[1]);
    EXPECT_GT(block[1], block[2]);
    EXPECT_GT(block[2], block[3]);
    EXPECT_GT(block[3], 0);
}

TEST(Vp6LoopFilter, StrengthBoundsTheCorrection) {
    struct Case {
        std::uint8_t a, b, c, d;
        int strength;
        std::uint8_t b_out, c_out;
    };
    const Case cases[] = {
        // delta = ((a - d) + 3 (c - b) + 4) >> 3
        {100, 100, 108, 108, 8, 102, 106},  // delta 2 < L: applied as is
        {100, 100, 140, 140, 8, 106, 134},  // delta 10 in [L, 2L): 2L - 10 = 6
        {100, 100, 160, 160, 8, 101, 159},  // delta 15: 2L - 15 = 1
        {100, 100, 200, 200, 8, 100, 200},  // delta 25 >= 2L: untouched
        {160, 160, 100, 100, 8, 159, 101},  // delta -15 (arithmetic shift): -2L + 15 = -1
        {50, 50, 50, 50, 4, 50, 50},        // flat: delta 0
    };
    for (const auto& k : cases) {
        std::uint8_t px[16 * 12] = {};
        for (int r = 0; r < 12; ++r) {
            px[16 * r + 2] = k.a;
            px[16 * r + 3] = k.b;
            px[16 * r + 4] = k.c;
            px[16 * r + 5] = k.d;
        }
        vp31_loop_filter(px + 4, 1, 16, k.strength);
        for (int r = 0; r < 12; ++r) {
            EXPECT_EQ(px[16 * r + 3], k.b_out) << int(k.a) << " " << int(k.c);
            EXPECT_EQ(px[16 * r + 4], k.c_out) << int(k.a) << " " << int(k.c);
            EXPECT_EQ(px[16 * r + 2], k.a);
            EXPECT_EQ(px[16 * r + 5], k.d);
        }
    }
}

TEST(Vp6Filters, BilinearAndBicubicOnARamp) {
    // A horizontal ramp 0, 8, 16, ...: every filter of a linear ramp keeps it
    // linear, so a half-pixel step lands halfway.
    std::uint8_t scratch[16 * 12];
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 16; ++c) scratch[16 * r + c] = static_cast<std::uint8_t>(8 * c);
    std::uint8_t out[8 * 8];
    bilinear_8x8(scratch + 34, 16, out, 8, 4, 0);
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(out[7], 76);
    bicubic_8x8(scratch + 34, 16, out, 8, tables::kBicubic[16], 4, 0);
    EXPECT_EQ(out[0], 20);
    bicubic_8x8(scratch + 34, 16, out, 8, tables::kBicubic[16], 4, 4);
    EXPECT_EQ(out[9], 28);
    bilinear_8x8(scratch + 34, 16, out, 8, 0, 4);
    EXPECT_EQ(out[0], 16);
    // Overshoot at a step is clamped.
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 16; ++c) scratch[16 * r + c] = c < 6 ? 0 : 255;
    bicubic_8x8(scratch + 34, 16, out, 8, tables::kBicubic[15], 4, 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[4], 255);
}

TEST(Vp6Tables, BicubicSetsAreNormalised) {
    for (int s = 0; s < 17; ++s)
        for (int f = 0; f < 8; ++f) {
            const auto* k = tables::kBicubic[s][f];
            EXPECT_EQ(k[0] + k[1] + k[2] + k[3], 128) << s << "/" << f;
        }
    EXPECT_EQ(tables::kBicubic[16][1][1], 118);
    EXPECT_EQ(tables::kBicubic[0][7][2], 122);
    EXPECT_EQ(tables::kModeVq[1][0][16], 98);
    EXPECT_EQ(tables::kAcUpdate[2][0][0][0], 225);
}

TEST(Vp6Vectors, SplitChromaVectorRoundsHalvesAwayFromZero) {
    struct Case {
        std::array<std::int16_t, 4> x;
        std::int16_t want;
    };
    const Case cases[] = {{{1, 1, 0, 0}, 1}, {{-1, -1, 0, 0}, -1}, {{-2, 0, 0, 0}, -1}, {{2, 0, 0, 0}, 1},
                          {{1, 0, 0, 0}, 0}, {{-1, 0, 0, 0}, 0},   {{3, 3, 3, 3}, 3},   {{-6, 0, 0, 0}, -2}};
    for (const auto& c : cases) {
        std::array<MV, 4> v;
        for (int i = 0; i < 4; ++i) v[i] = MV{c.x[i], static_cast<std::int16_t>(-c.x[i])};
        const MV m = split_chroma_vector(v);
        EXPECT_EQ(m.x, c.want);
        EXPECT_EQ(m.y, static_cast<std::int16_t>(-c.want));
    }
}

TEST(Vp6Vectors, PredictionFromNeighbours) {
    VP56Decoder d(false);
    d.set_dimensions(64, 48);  // 4 x 3 macroblocks
    auto at = [&](int x, int y) -> MbRecord& {
        return d.mb_record(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
    };
    // Top-left corner: nothing to look at.
    auto p = d.find_mv_pred(0, 0, 1);
    EXPECT_EQ(p.count, 0);
    EXPECT_EQ(p.nearest, MV{});
    // Above and left carry the same vector: counted once.
    at(2, 1) = {MbKind::PrevCoded, MV{4, 2}};
    at(1, 2) = {MbKind::PrevNearest, MV{4, 2}};
    p = d.find_mv_pred(2, 2, 1);
    EXPECT_EQ(p.count, 1);
    EXPECT_EQ(p.nearest, (MV{4, 2}));
    EXPECT_EQ(p.pred, (MV{4, 2}));
    // A different vector further out becomes near; golden records don't count.
    at(1, 1) = {MbKind::GoldCoded, MV{9, 9}};
    at(3, 1) = {MbKind::PrevSplit, MV{-3, 1}};
    p = d.find_mv_pred(2, 2, 1);
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(p.near, (MV{-3, 1}));
    // Only the third candidate on: nearest but not pred.
    at(2, 1) = {MbKind::Intra, MV{}};
    at(1, 2) = {MbKind::PrevZero, MV{}};
    p = d.find_mv_pred(2, 2, 1);
    EXPECT_EQ(p.count, 1);
    EXPECT_EQ(p.nearest, (MV{-3, 1}));
    EXPECT_EQ(p.pred, MV{});
    p = d.find_mv_pred(2, 2, 2);
    EXPECT_EQ(p.nearest, (MV{9, 9}));
    EXPECT_EQ(p.pred, MV{});
    // Candidates past the picture's sides are none, not the records of the row's other end.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) at(x, y) = {};
    at(0, 1) = {MbKind::PrevCoded, MV{7, 7}};
    EXPECT_EQ(d.find_mv_pred(3, 1, 1).count, 0);  // up and right of (3, 1)
    at(0, 1) = {};
    at(3, 1) = {MbKind::PrevCoded, MV{6, 6}};
    EXPECT_EQ(d.find_mv_pred(0, 2, 1).count, 0);  // left of (0, 2)
    EXPECT_EQ(d.find_mv_pred(3, 2, 1).nearest, (MV{6, 6}));
}

TEST(Vp6Models, KeyFrameUpdateWithoutBitsMakesEveryValueProbabilityEven) {
    // All-zero data answers 0 to every update question.
    std::vector<std::uint8_t> zeros(64, 0);
    auto bc = BoolCoder::make(zeros);
    ModelSet m;
    decode_coeff_models(*bc, m, true);
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 11; ++i) EXPECT_EQ(m.dc_value_probs[k][i], 128);
        for (int mode = 0; mode < 3; ++mode)
            for (int b = 0; b < 6; ++b)
                for (int i = 0; i < 11; ++i) EXPECT_EQ(m.ac_value_probs[k][mode][b][i], 128);
    }
    EXPECT_EQ(m.dc_token_probs[0][0][0], ((128 * 122 + 128) >> 8) + 133);
    EXPECT_EQ(m.dc_token_probs[0][0][1], 1);
    EXPECT_EQ(m.dc_token_probs[1][2][2], std::min(255, ((128 * 221 + 128) >> 8) - 30));
}

TEST(Vp6Models, ScanOrderFollowsBandsAndOutlivesFramesWithoutAnUpdate) {
    ModelSet m;
    reset_scan(m, false);
    EXPECT_EQ(m.coef_order[2], 8);  // plain zigzag
    // Zigzag index 3 moved to band 15 goes behind every lower band, and before
    // 58..63, which share band 15 and come later in zigzag order.
    m.scan_bands[3] = 15;
    rebuild_scan(m);
    EXPECT_EQ(m.scan[1], 1);
    EXPECT_EQ(m.scan[2], 2);
    EXPECT_EQ(m.scan[3], 4);
    EXPECT_EQ(m.scan[56], 57);
    EXPECT_EQ(m.scan[57], 3);
    EXPECT_EQ(m.scan[58], 58);
    EXPECT_EQ(m.coef_order[57], tables::kZigzag[3]);
    // An inter frame whose order bit is 0 keeps the order.
    std::vector<std::uint8_t> zeros(64, 0);
    auto bc = BoolCoder::make(zeros);
    decode_coeff_models(*bc, m, false);
    EXPECT_EQ(m.scan[57], 3);
    // A key frame's defaults reset it.
    set_key_frame_defaults(m, false);
    EXPECT_EQ(m.scan[3], 3);
    // Interlaced defaults differ in their bands only: the order stays zigzag.
    reset_scan(m, true);
    EXPECT_EQ(m.scan_bands[1], 1);
    EXPECT_EQ(m.coef_order[3], 16);
}

TEST(Vp6Models, ModeProbabilitiesFromDefaultStatistics) {
    ModelSet m;
    set_key_frame_defaults(m, false);
    derive_mb_type_probs(m);
    // Context 0, previous kind 0: repeat probability from the stored pair
    // (42, 69): 255 - 255 * 69 / 112.
    EXPECT_EQ(m.mb_type_probs[0][0][9], 255 - 255 * 69 / 112);
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 9; ++i) EXPECT_GE(m.mb_type_probs[c][j][i], 1);
}

}  // namespace

}  // namespace vp6_units_test
