/*
 * Parses frame headers and keeps the adaptive probabilities up to date between frames. A key
 * frame's defaults must be in place before the stream's updates are read, since an update may
 * leave entries as they were. Each decoder reads its flags and values in stream order, so
 * reordering the loops would misread everything after them. The derived tables and Huffman trees
 * are computed from the updated probabilities, so they have to be rebuilt after those change.
 */
#include "video/vp6/models.hpp"

#include <algorithm>
#include <cstring>

#include "video/vp6/tables.hpp"

namespace vp6_duck {

using namespace tables;

std::expected<FrameHeader, DecoderError> VP6BR::parse_header(std::span<const std::uint8_t> data, BoolCoder& bc) {
    FrameHeader h;
    BitReader br(data);
    auto bits = [&](int n) { return br.read(n).value_or(0); };
    // Two bytes cover all the fixed raw bits of a key frame (1 + 6 + 1 + 5 + 2 + 1 = 16), so the
    // zero fallback in bits is not reached past this check.
    if (data.size() < 2) return std::unexpected(DecoderError::ShortData);
    h.is_intra = bits(1) == 0;
    h.quant = static_cast<std::uint8_t>(bits(6));
    h.multistream = bits(1) != 0;
    std::size_t raw = 1;
    if (h.is_intra) {
        h.version = static_cast<std::uint8_t>(bits(5));
        if (h.version < 6 || h.version > 8) return std::unexpected(DecoderError::InvalidData);
        h.profile = static_cast<std::uint8_t>(bits(2));
        if (h.profile == 1 || h.profile == 2) return std::unexpected(DecoderError::InvalidData);
        h.interlaced = bits(1) != 0;
        raw = 2;
    } else {
        // Inter frames do not carry these fields and take them from the last key frame whose
        // header parsed. Their mb_w and mb_h stay zero.
        h.version = version;
        h.profile = profile;
        h.interlaced = interlaced;
    }
    // Profile 0 has a second partition even when the flag is clear, so the flag is set below to
    // match.
    if (h.multistream || h.profile == 0) {
        auto off = br.read(16);
        if (!off) return std::unexpected(DecoderError::ShortData);
        h.part2_offset = static_cast<std::uint16_t>(*off);
        if (h.part2_offset <= (h.is_intra ? 6 : 2)) return std::unexpected(DecoderError::InvalidData);
        h.multistream = true;
        raw += 2;
    }
    // Skips the raw bytes before the first coded bit: 2 on a key frame or 1 otherwise, plus 2 when
    // an offset is present.
    bc.advance_bytes(raw);
    if (h.is_intra) {
        h.mb_h = static_cast<std::uint8_t>(bc.read_bits(8));
        h.mb_w = static_cast<std::uint8_t>(bc.read_bits(8));
        h.disp_h = static_cast<std::uint8_t>(bc.read_bits(8));
        h.disp_w = static_cast<std::uint8_t>(bc.read_bits(8));
        if (h.mb_h == 0 || h.mb_w == 0) return std::unexpected(DecoderError::InvalidData);
        h.scale = static_cast<std::uint8_t>(bc.read_bits(2));
        h.is_golden = true;
    } else {
        h.is_golden = bc.read_bool();
        if (h.profile == 3) {
            loop_filter_on = bc.read_bool() ? 1 : 0;
            if (loop_filter_on && bc.read_bool()) return std::unexpected(DecoderError::InvalidData);
            if (h.version == 8) filter_info_follows = bc.read_bool();
        }
    }
    // On inter frames only version 8 sends the follow flag; otherwise these settings persist from
    // earlier frames.
    if (h.profile == 3 && (h.is_intra || filter_info_follows)) {
        auto_filter = bc.read_bool();
        if (auto_filter) {
            // Before version 8 the five bits are scaled by 32, so a coded 3 becomes 96.
            variance_threshold = static_cast<std::uint16_t>(bc.read_bits(5) << (h.version == 8 ? 0 : 5));
            mv_limit_bits = static_cast<std::uint8_t>(bc.read_bits(3));
        } else {
            use_bicubic = bc.read_bool();
        }
        // Older versions use set 16, just past the 0 to 15 that four bits can select.
        bicubic_set = h.version == 8 ? bc.read_bits(4) : 16;
    }
    h.use_huffman = bc.read_bool();
    // Saved only once the header has been accepted, so a refused key frame does not change how
    // later inter frames are read.
    if (h.is_intra) {
        version = h.version;
        profile = h.profile;
        interlaced = h.interlaced;
    }
    return h;
}

// The scan starts as the identity; the default bands affect the order only when rebuild_scan next
// runs.
void reset_scan(ModelSet& m, bool interlaced) {
    std::memcpy(m.scan_bands, interlaced ? kBandsInterlaced : kBandsProgressive, 64);
    for (int i = 0; i < 64; ++i) {
        m.scan[i] = static_cast<std::uint8_t>(i);
        m.coef_order[i] = kZigzag[i];
    }
}

// Position 0 stays first. If positions 1, 2 and 3 have bands 1, 0 and 1 and the rest are higher,
// the scan begins 0, 2, 1, 3. Bands must be below 16, or a position would be left out.
void rebuild_scan(ModelSet& m) {
    int n = 1;
    m.scan[0] = 0;
    for (int b = 0; b < 16; ++b)
        for (int p = 1; p < 64; ++p)
            if (m.scan_bands[p] == b) m.scan[n++] = static_cast<std::uint8_t>(p);
    m.coef_order[0] = kZigzag[0];
    for (int i = 1; i < 64; ++i) m.coef_order[i] = kZigzag[m.scan[i]];
}

// The DC and AC value probabilities are not set here; decode_coeff_models fills them on a key
// frame.
void set_key_frame_defaults(ModelSet& m, bool interlaced) {
    for (int c = 0; c < 2; ++c) {
        m.mv[c].is_long_prob = kDefaultIsLong[c];
        m.mv[c].sign_prob = kDefaultSign[c];
        std::memcpy(m.mv[c].long_bit_probs, kDefaultLongBits[c], 8);
        std::memcpy(m.mv[c].short_tree_probs, kDefaultShortTree[c], 7);
    }
    std::memcpy(m.zero_run_probs, kDefaultZeroRun, sizeof m.zero_run_probs);
    reset_scan(m, interlaced);
    std::memcpy(m.mode_stats, kDefaultModeStats, sizeof m.mode_stats);
}

// Each context may first be replaced by one of 16 stored sets and then adjusted entry by entry.
// The stream holds each pair with its odd slot first, hence the i ^ 1.
std::expected<void, DecoderError> decode_mode_stats(BoolCoder& bc, ModelSet& m) {
    for (int ctx = 0; ctx < 3; ++ctx) {
        if (bc.read_with_prob(174)) {
            const std::uint32_t v = bc.read_bits(4);
            for (int i = 0; i < 20; ++i) m.mode_stats[ctx][i ^ 1] = kModeVq[ctx][v][i];
        }
        if (bc.read_with_prob(254)) {
            for (int i = 0; i < 20; ++i) {
                if (!bc.read_with_prob(205)) continue;
                const bool negative = bc.read_bool();
                int mag;
                if (!bc.read_with_prob(171)) {
                    mag = bc.read_with_prob(83) ? 1 : 2;
                } else if (!bc.read_with_prob(199)) {
                    if (bc.read_with_prob(140)) mag = 3;
                    else if (bc.read_with_prob(125)) mag = 4;
                    else mag = bc.read_with_prob(104) ? 5 : 6;
                } else {
                    mag = static_cast<int>(bc.read_bits(7));
                    // Steps are multiples of 4, so a magnitude of 64 would move an entry by 256,
                    // more than a byte can absorb.
                    if (mag >= 64) return std::unexpected(DecoderError::InvalidData);
                }
                // For example, 100 with a negative magnitude of 3 becomes 88.
                const int v = m.mode_stats[ctx][i ^ 1] + (negative ? -4 * mag : 4 * mag);
                if (v < 0 || v > 255) return std::unexpected(DecoderError::InvalidData);
                m.mode_stats[ctx][i ^ 1] = static_cast<std::uint8_t>(v);
            }
        }
    }
    derive_mb_type_probs(m);
    return {};
}

void derive_mb_type_probs(ModelSet& m) {
    for (int ctx = 0; ctx < 3; ++ctx) {
        const std::uint8_t* s = m.mode_stats[ctx];
        for (int j = 0; j < 10; ++j) {
            unsigned c[10];
            unsigned total = 0;
            for (int i = 0; i < 10; ++i) {
                // Type j is left out of the weights because p[9] already deals with repeating it.
                c[i] = i == j ? 0 : 100u * s[2 * i];
                total += c[i];
            }
            std::uint8_t* p = m.mb_type_probs[ctx][j];
            // Even slots count towards type i being chosen, odd slots towards a repeat. An even
            // slot of 20 and an odd one of 79 give 255 - 20145 / 100 = 54.
            p[9] = static_cast<std::uint8_t>(255 - (255u * s[2 * j + 1]) / (s[2 * j] + s[2 * j + 1] + 1u));
            // Each node compares the weight of its first branch with the total of both. The 1 in
            // the divisor prevents division by zero, and with the leading 1 the result stays
            // within 1 to 255. Weights of 300 for type 0 and 100 for type 1 give 1 + 76500 / 401 =
            // 191.
            p[0] = static_cast<std::uint8_t>(1 + 255u * (c[0] + c[2] + c[3] + c[4]) / (total + 1));
            p[1] = static_cast<std::uint8_t>(1 + 255u * (c[0] + c[2]) / (c[0] + c[2] + c[3] + c[4] + 1));
            p[2] = static_cast<std::uint8_t>(1 + 255u * (c[1] + c[7]) / (c[1] + c[7] + c[5] + c[6] + c[8] + c[9] + 1));
            p[3] = static_cast<std::uint8_t>(1 + 255u * c[0] / (c[0] + c[2] + 1));
            p[4] = static_cast<std::uint8_t>(1 + 255u * c[3] / (c[3] + c[4] + 1));
            p[5] = static_cast<std::uint8_t>(1 + 255u * c[1] / (c[1] + c[7] + 1));
            p[6] = static_cast<std::uint8_t>(1 + 255u * (c[5] + c[6]) / (c[5] + c[6] + c[8] + c[9] + 1));
            p[7] = static_cast<std::uint8_t>(1 + 255u * c[5] / (c[5] + c[6] + 1));
            p[8] = static_cast<std::uint8_t>(1 + 255u * c[8] / (c[8] + c[9] + 1));
        }
    }
}

// Entries without an update keep their value from the previous frame or the key-frame defaults.
void decode_mv_models(BoolCoder& bc, ModelSet& m) {
    auto update = [&](std::uint8_t& entry, std::uint8_t p) {
        if (bc.read_with_prob(p)) entry = bc.read_probability();
    };
    update(m.mv[0].is_long_prob, kMvUpdateIsLongSign[0]);
    update(m.mv[0].sign_prob, kMvUpdateIsLongSign[1]);
    update(m.mv[1].is_long_prob, kMvUpdateIsLongSign[2]);
    update(m.mv[1].sign_prob, kMvUpdateIsLongSign[3]);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 7; ++i) update(m.mv[c].short_tree_probs[i], kMvUpdateShortTree[c][i]);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i) update(m.mv[c].long_bit_probs[i], kMvUpdateLongBits[c][i]);
}

void decode_coeff_models(BoolCoder& bc, ModelSet& m, bool is_intra) {
    // Holds the latest value sent for each of the 11 nodes, starting at 128. On a key frame an
    // entry without an update takes it, and it carries over from DC to AC: a 90 sent for node 3 is
    // reused until another value replaces it.
    std::uint8_t d[11];
    std::memset(d, 128, sizeof d);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 11; ++i) {
            if (bc.read_with_prob(kDcUpdate[k][i])) {
                d[i] = bc.read_probability();
                m.dc_value_probs[k][i] = d[i];
            } else if (is_intra) {
                m.dc_value_probs[k][i] = d[i];
            }
        }
    if (bc.read_bool()) {
        // Starts at 1 because the DC position has no band to change.
        for (int pos = 1; pos < 64; ++pos)
            if (bc.read_with_prob(kScanUpdate[pos])) m.scan_bands[pos] = static_cast<std::uint8_t>(bc.read_bits(4));
        rebuild_scan(m);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 14; ++i)
            if (bc.read_with_prob(kZeroRunUpdate[c][i])) m.zero_run_probs[c][i] = bc.read_probability();
    for (int mode = 0; mode < 3; ++mode)
        for (int k = 0; k < 2; ++k)
            for (int band = 0; band < 6; ++band)
                for (int i = 0; i < 11; ++i) {
                    // The update table is indexed mode first and the model plane first; the loops
                    // follow the stream, so mode stays outermost.
                    if (bc.read_with_prob(kAcUpdate[mode][k][band][i])) {
                        d[i] = bc.read_probability();
                        m.ac_value_probs[k][mode][band][i] = d[i];
                    } else if (is_intra) {
                        m.ac_value_probs[k][mode][band][i] = d[i];
                    }
                }
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 3; ++c)
            for (int e = 0; e < 5; ++e) {
                const int p = m.dc_value_probs[k][e];
                // A rounded linear map from the DC probability: a pair of 128 and 20 would turn
                // 100 into 50 + 20 = 70. The clamp keeps the result a non-zero byte.
                const int v = ((p * kDcTokenAB[e][c][0] + 128) >> 8) + kDcTokenAB[e][c][1];
                m.dc_token_probs[k][c][e] = static_cast<std::uint8_t>(std::clamp(v, 1, 255));
            }
}

// Walks the token tree, multiplying the probabilities along each path, with 255 - p for the second
// branch. With every p at 128, w[11] is 64 and w[0] is 63. Each product is floored at 1, so even
// an unlikely token still gets a weight.
void token_weights(const std::uint8_t p[11], std::uint8_t w[12]) {
    auto f = huff_weight;
    auto n = [](std::uint8_t v) { return 255u - v; };
    w[11] = f(p[0], p[1]);
    w[0] = f(p[0], n(p[1]));
    w[1] = f(n(p[0]), p[2]);
    const unsigned r1 = f(n(p[0]), n(p[2]));
    const unsigned r2 = f(r1, p[3]);
    const unsigned r3 = f(r1, n(p[3]));
    w[2] = f(r2, p[4]);
    const unsigned r4 = f(r2, n(p[4]));
    w[3] = f(r4, p[5]);
    w[4] = f(r4, n(p[5]));
    const unsigned r5 = f(r3, p[6]);
    const unsigned r6 = f(r3, n(p[6]));
    w[5] = f(r5, p[7]);
    w[6] = f(r5, n(p[7]));
    const unsigned r7 = f(r6, p[8]);
    const unsigned r8 = f(r6, n(p[8]));
    w[7] = f(r7, p[9]);
    w[8] = f(r7, n(p[9]));
    w[9] = f(r8, p[10]);
    w[10] = f(r8, n(p[10]));
}

// The same path products for nine run symbols; only the first eight of the 14 probabilities take
// part.
void zero_run_weights(const std::uint8_t z[14], std::uint8_t w[9]) {
    auto f = huff_weight;
    auto n = [](std::uint8_t v) { return 255u - v; };
    const unsigned a = f(z[0], z[1]);
    w[0] = f(a, z[2]);
    w[1] = f(a, n(z[2]));
    const unsigned b = f(z[0], n(z[1]));
    w[2] = f(b, z[3]);
    w[3] = f(b, n(z[3]));
    const unsigned c = f(n(z[0]), z[4]);
    const unsigned d = f(c, z[5]);
    w[4] = f(d, z[6]);
    w[5] = f(d, n(z[6]));
    const unsigned e = f(c, n(z[5]));
    w[6] = f(e, z[7]);
    w[7] = f(e, n(z[7]));
    w[8] = f(n(z[0]), n(z[4]));
}

// Needs the probabilities left by decode_coeff_models for the current frame.
void build_huffman_trees(ModelSet& m) {
    std::uint8_t w[12];
    for (int k = 0; k < 2; ++k) {
        token_weights(m.dc_value_probs[k], w);
        m.dc_tree[k].build(w);
        for (int mode = 0; mode < 3; ++mode)
            for (int band = 0; band < 6; ++band) {
                token_weights(m.ac_value_probs[k][mode][band], w);
                m.ac_tree[k][mode][band].build(w);
            }
    }
    for (int c = 0; c < 2; ++c) {
        zero_run_weights(m.zero_run_probs[c], w);
        // The span is cut to nine because w still holds token weights in its last three entries,
        // which would otherwise become extra symbols.
        m.zero_run_tree[c].build(std::span<const std::uint8_t>(w, 9));
    }
}

}  // namespace vp6_duck
