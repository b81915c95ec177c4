/*
 * Turns one packed block into samples in four steps: band exponents are read, a bit count for each
 * coefficient is derived from them, the coefficients are dequantized, and two inverse transforms
 * are overlapped and added. The bit counts are not stored in the block, so the integer arithmetic
 * that derives them must keep its exact rounding and wrapping, or the detail bits are split in the
 * wrong places. Between blocks only the overlap is carried; the transform's tables are built once
 * and shared.
 */
#include "core/audio/nellymoser/block.hpp"

#include <kiss_fft.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>

namespace nellymoser_decoder {

namespace {

// Exponents are in steps of 1/2048 of a power of two: 2048 more doubles the amplitude. The first
// band's 6-bit code picks its exponent here.
constexpr std::uint16_t EXPONENT_START_TABLE[64] = {
    3134,  5342,  6870,  7792,  8569,  9185,  9744,  10191, 10631, 11061, 11434, 11770, 12116, 12513, 12925, 13300,
    13674, 14027, 14352, 14716, 15117, 15477, 15824, 16157, 16513, 16804, 17090, 17401, 17679, 17948, 18238, 18520,
    18764, 19078, 19381, 19640, 19921, 20205, 20500, 20813, 21162, 21465, 21794, 22137, 22453, 22756, 23067, 23350,
    23636, 23926, 24227, 24521, 24819, 25107, 25414, 25730, 26120, 26497, 26895, 27344, 27877, 28463, 29426, 31355};

// Each later band adds one of these, picked by a 5-bit code, to the exponent of the band before
// it.
constexpr std::int16_t EXPONENT_DELTA_TABLE[32] = {
    -11725, -9420, -7910, -6801, -5948, -5233, -4599, -4039, -3507, -3030, -2596, -2170, -1774, -1383, -1016, -660,
    -329,   -1,    337,   696,   1085,  1512,  1962,  2433,  2968,  3569,  4314,  5279,  6622,  8154,  10076, 12975};

// The widths add up to FILL_LEN, so the bands cover exactly the coefficients that can be given
// bits.
constexpr std::uint8_t BAND_WIDTHS[23] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 7, 8, 9, 10, 12, 14, 15};

// The levels for every code width in one run: those for n bits start at index 2^n - 1, so 1 bit
// uses entries 1 and 2, and 6 bits use 63 to 126.
constexpr float DEQUANT_TABLE[127] = {
    0.0000000000f,  -0.8472560048f, 0.7224709988f,  -1.5247479677f, -0.4531480074f, 0.3753609955f,  1.4717899561f,
    -1.9822579622f, -1.1929379702f, -0.5829370022f, -0.0693780035f, 0.3909569979f,  0.9069200158f,  1.4862740040f,
    2.2215409279f,  -2.3887870312f, -1.8067539930f, -1.4105420113f, -1.0773609877f, -0.7995010018f, -0.5558109879f,
    -0.3334020078f, -0.1324490011f, 0.0568020009f,  0.2548770010f,  0.4773550034f,  0.7386850119f,  1.0443060398f,
    1.3954459429f,  1.8098750114f,  2.3918759823f,  -2.3893830776f, -1.9884680510f, -1.7514040470f, -1.5643119812f,
    -1.3922129869f, -1.2164649963f, -1.0469499826f, -0.8905100226f, -0.7645580173f, -0.6454579830f, -0.5259280205f,
    -0.4059549868f, -0.3029719889f, -0.2096900046f, -0.1239869967f, -0.0479229987f, 0.0257730000f,  0.1001340002f,
    0.1737180054f,  0.2585540116f,  0.3522900045f,  0.4569880068f,  0.5767750144f,  0.7003160119f,  0.8425520062f,
    1.0093879700f,  1.1821349859f,  1.3534560204f,  1.5320819616f,  1.7332619429f,  1.9722349644f,  2.3978140354f,
    -2.5756309032f, -2.0573320389f, -1.8984919786f, -1.7727810144f, -1.6662600040f, -1.5742180347f, -1.4993319511f,
    -1.4316639900f, -1.3652280569f, -1.3000990152f, -1.2280930281f, -1.1588579416f, -1.0921250582f, -1.0135740042f,
    -0.9202849865f, -0.8287050128f, -0.7374889851f, -0.6447759867f, -0.5590940118f, -0.4857139885f, -0.4110319912f,
    -0.3459700048f, -0.2851159871f, -0.2341620028f, -0.1870580018f, -0.1442500055f, -0.1107169986f, -0.0739680007f,
    -0.0365610011f, -0.0073290002f, 0.0203610007f,  0.0479039997f,  0.0751969963f,  0.0980999991f,  0.1220389977f,
    0.1458999962f,  0.1694349945f,  0.1970459968f,  0.2252430022f,  0.2556869984f,  0.2870100141f,  0.3197099864f,
    0.3525829911f,  0.3889069855f,  0.4334920049f,  0.4769459963f,  0.5204820037f,  0.5644530058f,  0.6122040153f,
    0.6685929894f,  0.7341650128f,  0.8032159805f,  0.8784040213f,  0.9566209912f,  1.0397069454f,  1.1293770075f,
    1.2211159468f,  1.3080279827f,  1.4024800062f,  1.5056819916f,  1.6227730513f,  1.7724959850f,  1.9430880547f,
    2.2903931141f};

// Two's-complement arithmetic that wraps; shift counts taken modulo 32.
inline std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
inline std::int32_t shl(std::int32_t v, std::int32_t c) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << (static_cast<std::uint32_t>(c) & 31));
}
inline std::int32_t sar(std::int32_t v, std::int32_t c) { return v >> (static_cast<std::uint32_t>(c) & 31); }
// Needs a value above zero; both uses in bit_allocation test for zero first.
inline std::int32_t floor_log2(std::uint32_t v) { return 31 - std::countl_zero(v); }

struct Allocation {
    std::int32_t q[FILL_LEN];
    std::int32_t shift;  // s + 10

    // The bits handed out at a given offset: each coefficient gets (q - offset) / 2^(shift + 1),
    // rounded to nearest and held to 0..6. With shift 10, a difference of 5000 goes 4, 5, 2, so 2
    // bits. A higher offset gives fewer bits, which is what the search relies on.
    std::int32_t count(std::int32_t offset) const {
        std::int32_t x16 = static_cast<std::int16_t>(offset);
        std::int32_t total = 0;
        for (std::size_t j = 0; j < FILL_LEN; ++j)
            total += std::clamp(sar(sar(wrap(std::int64_t{q[j]} - x16), shift) + 1, 1), 0, 6);
        return total;
    }
};

// Tables for computing the 128-coefficient transform with a 64-point complex FFT: the rotations
// before and after it, and the sine window with the 1/8 scale folded in.
struct Plan {
    kiss_fft_cfg fft;
    std::complex<float> pre[64];
    std::complex<float> post[64];
    float window[BLOCK_SAMPLES];

    Plan() {
        fft = kiss_fft_alloc(64, 0, nullptr, nullptr);
        for (int n = 0; n < 64; ++n) {
            pre[n] = std::complex<float>(std::polar(1.0, -M_PI * (n + 0.25) / 128.0));
            post[n] = std::complex<float>(std::polar(1.0, -M_PI * n / 128.0));
        }
        for (std::size_t n = 0; n < BLOCK_SAMPLES; ++n)
            window[n] = static_cast<float>(std::sin(M_PI * (n + 0.5) / 256.0) / 8.0);
    }
};

// Built on first use and never destroyed: decoders on any thread share it.
const Plan& plan() {
    static const Plan* p = new Plan();
    return *p;
}

// The transform without the window.
void inverse_mdct_unwindowed(std::span<const float, COEFFICIENTS> x, float* y) {
    const Plan& p = plan();
    kiss_fft_cpx in[64], out[64];
    for (int n = 0; n < 64; ++n) {
        // Packs 128 real inputs into 64 complex ones, even indexes rising as real parts and odd
        // indexes falling as imaginary parts.
        std::complex<float> v = std::complex<float>(x[2 * n], x[127 - 2 * n]) * p.pre[n];
        in[n].r = v.real();
        in[n].i = v.imag();
    }
    kiss_fft(p.fft, in, out);
    float u[128];
    for (int k = 0; k < 64; ++k) {
        std::complex<float> w = std::complex<float>(out[k].r, out[k].i) * p.post[k];
        // Unpacks in the same pattern: k = 1 fills u[2] and u[125].
        u[2 * k] = w.real();
        u[127 - 2 * k] = -w.imag();
    }
    // The other half of the 256 outputs follows from symmetry: samples 0 to 127 are odd about
    // their middle and 128 to 255 even about theirs, so 128 computed values are enough.
    for (int n = 0; n < 64; ++n) y[n] = u[n + 64];
    for (int n = 64; n < 192; ++n) y[n] = -u[191 - n];
    for (int n = 192; n < 256; ++n) y[n] = -u[n - 192];
}

// Bits of the block as a little-endian bit string; bits past the end read as 0.
struct BitString {
    std::uint8_t bytes[BLOCK_BYTES + 8] = {};
    std::uint32_t read(std::uint32_t pos, std::uint32_t n) const {
        // The index stops at BLOCK_BYTES and the array has 8 zero bytes after the block, so the
        // 8-byte load stays inside it.
        std::uint32_t byte = std::min<std::uint32_t>(pos / 8, BLOCK_BYTES);
        std::uint64_t word;
        std::memcpy(&word, bytes + byte, 8);
        return static_cast<std::uint32_t>((word >> (pos % 8)) & ((1u << n) - 1));
    }
};

}  // namespace

// Finds the offset whose total bit count comes nearest to DETAIL_BITS: a first estimate that
// ignores the 0..6 limits, steps until the total crosses the target, then bisection. The counts
// are finally cut so that their sum cannot exceed the target.
void bit_allocation(const std::array<std::int32_t, COEFFICIENTS>& exponents,
                    std::array<std::int32_t, COEFFICIENTS>& bits) {
    std::int32_t m = 0;
    for (std::int32_t e : exponents) m = std::max(m, e);
    // Scales the largest exponent to between 16384 and 32767, so that it fills 16 bits: 9000 gives
    // s = 1 and becomes 18000.
    std::int32_t s = m == 0 ? 15 : 14 - floor_log2(static_cast<std::uint32_t>(m));

    Allocation a;
    a.shift = s + 10;
    std::int32_t sum = 0;
    for (std::size_t j = 0; j < FILL_LEN; ++j) {
        std::int32_t v = exponents[j];
        std::int32_t w = static_cast<std::int16_t>(s > 0 ? shl(v, s) : sar(v, -s));
        a.q[j] = static_cast<std::int16_t>((w * 3) >> 2);
        sum = wrap(std::int64_t{sum} + a.q[j]);
    }
    // One bit is worth 2^(s + 11) in units of q. What remains of the sum after paying for the
    // target, divided by FILL_LEN, is the offset that would meet it if no count were clamped.
    sum = wrap(std::int64_t{sum} - shl(DETAIL_BITS, s + 11));

    std::int32_t offset = 0;
    if (sum != 0) {
        std::uint32_t magnitude = sum < 0 ? 0u - static_cast<std::uint32_t>(sum) : static_cast<std::uint32_t>(sum);
        std::int32_t l = floor_log2(magnitude);
        // Divides by 124 as a multiplication by 4228 / 2^19, on a value first normalized to keep
        // its precision: a sum of 124000 becomes 31000, then 3999, and ends as 999.
        offset = wrap(std::int64_t{sar(shl(sum, 30 - l), 16)} * 4228) >> 15;
        offset = l >= 19 ? shl(offset, l - 18) : sar(offset, 18 - l);
    }

    std::int32_t total = a.count(offset);
    std::int32_t chosen = total;
    if (total != DETAIL_BITS) {
        std::int32_t d = total - DETAIL_BITS;
        std::int32_t k = 0;
        // Ends only because d is not zero, which the test above ensures. The step is the surplus
        // shared over 124 coefficients: with s = 0 and d = 2, k is 13, delta is 2114 and then 33.
        // A surplus raises the offset.
        while (std::abs(d) <= 16383) {
            d *= 2;
            ++k;
        }
        std::int32_t delta = (d * 4228) >> 15;
        std::int32_t r = s + 7 - k;
        delta = r > 0 ? shl(delta, r) : sar(delta, -r);

        std::int32_t prev_offset = offset, prev_total = total;
        int n = 0;
        // The product stays positive while both totals lie on the same side of the target; a hit
        // or a crossing ends the walk, as does the 19th step.
        do {
            prev_offset = offset;
            offset = wrap(std::int64_t{offset} + delta);
            prev_total = total;
            total = a.count(offset);
            ++n;
        } while ((total - DETAIL_BITS) * (prev_total - DETAIL_BITS) > 0 && n != 19);

        std::int32_t hi_o, hi_t, lo_o, lo_t;
        // hi and lo go by the total, not by the offset: after a crossing, hi_t is above the target
        // and hi_o is the smaller offset.
        if (total > DETAIL_BITS) {
            hi_o = offset, hi_t = total, lo_o = prev_offset, lo_t = prev_total;
        } else {
            hi_o = prev_offset, hi_t = prev_total, lo_o = offset, lo_t = total;
        }
        if (total != DETAIL_BITS) {
            for (;;) {
                std::int32_t mid = wrap(std::int64_t{hi_o} + lo_o) >> 1;
                std::int32_t c = a.count(mid);
                if (c > DETAIL_BITS) hi_o = mid, hi_t = c;
                else lo_o = mid, lo_t = c;
                // n carries on from the walk, so steps and halvings share one limit. Changing that
                // limit can change the offset found, and with it the bit layout.
                if (c == DETAIL_BITS || n >= 19) break;
                ++n;
            }
        }
        // On a tie the side with fewer bits wins.
        if (std::abs(hi_t - DETAIL_BITS) < std::abs(lo_t - DETAIL_BITS)) offset = hi_o, chosen = hi_t;
        else offset = lo_o, chosen = lo_t;
    }
    (void)chosen;

    std::int32_t actual = 0;
    for (std::size_t j = 0; j < FILL_LEN; ++j) {
        // Counted afresh with the whole offset, where count() narrows it to 16 bits, so the sum is
        // taken here and not from the search.
        bits[j] = std::clamp(sar(sar(wrap(std::int64_t{a.q[j]} - offset), a.shift) + 1, 1), 0, 6);
        actual += bits[j];
    }
    for (std::size_t j = FILL_LEN; j < COEFFICIENTS; ++j) bits[j] = 0;
    // Counts past a half-block's bits would read beyond it: cut them at 198.
    if (actual > DETAIL_BITS) {
        std::int32_t running = 0;
        for (std::size_t j = 0; j < FILL_LEN; ++j) {
            if (running + bits[j] >= DETAIL_BITS) {
                // With 195 bits already given, a count of 5 becomes 3 and every later one 0.
                bits[j] = DETAIL_BITS - running;
                for (std::size_t k = j + 1; k < FILL_LEN; ++k) bits[k] = 0;
                break;
            }
            running += bits[j];
        }
    }
}

// Costs 32768 cosines a call, in double precision, and applies the same window and scale as the
// fast path.
void inverse_mdct_reference(std::span<const float, COEFFICIENTS> in, std::span<float, BLOCK_SAMPLES> out) {
    for (std::size_t n = 0; n < BLOCK_SAMPLES; ++n) {
        double sum = 0;
        for (std::size_t k = 0; k < COEFFICIENTS; ++k)
            sum += in[k] * std::cos(M_PI / 128.0 * (n + 0.5 + 64.0) * (k + 0.5));
        out[n] = static_cast<float>(sum * (std::sin(M_PI * (n + 0.5) / 256.0) / 8.0));
    }
}

void inverse_mdct(std::span<const float, COEFFICIENTS> in, std::span<float, BLOCK_SAMPLES> out) {
    inverse_mdct_unwindowed(in, out.data());
    const Plan& p = plan();
    for (std::size_t n = 0; n < BLOCK_SAMPLES; ++n) out[n] *= p.window[n];
}

// The block is 6 bits for the first band, 22 times 5 for the others, then two runs of 198 detail
// bits: 116 + 396 = 512 bits. Both halves share one set of exponents and bit counts.
void BlockDecoder::decode(std::span<const std::uint8_t, BLOCK_BYTES> block, std::span<float, BLOCK_SAMPLES> out) {
    BitString b;
    std::memcpy(b.bytes, block.data(), BLOCK_BYTES);

    std::array<std::int32_t, COEFFICIENTS> exponents{};
    float amplitude[COEFFICIENTS] = {};
    std::uint32_t pos = 0;
    float e = EXPONENT_START_TABLE[b.read(pos, 6)];
    pos += 6;
    std::size_t j = 0;
    for (std::size_t band = 0; band < 23; ++band) {
        if (band > 0) {
            e += EXPONENT_DELTA_TABLE[b.read(pos, 5)];
            pos += 5;
        }
        float a = std::exp2(e * (1.0f / 2048.0f));
        for (std::size_t w = 0; w < BAND_WIDTHS[band]; ++w, ++j) {
            exponents[j] = static_cast<std::int32_t>(e);
            amplitude[j] = a;
        }
    }

    std::array<std::int32_t, COEFFICIENTS> bits;
    bit_allocation(exponents, bits);

    float x[COEFFICIENTS];
    float y[BLOCK_SAMPLES];
    for (int half = 0; half < 2; ++half) {
        // Each half starts at a fixed bit, so one that uses fewer than 198 does not shift the
        // other.
        pos = half == 0 ? 116 : 314;
        for (std::size_t k = 0; k < COEFFICIENTS; ++k) {
            if (k >= FILL_LEN) {
                x[k] = 0.0f;
            } else if (bits[k] == 0) {
                // A coefficient without bits still gets a fixed share of its band's amplitude and
                // is not left silent.
                x[k] = 0.70710677f * amplitude[k];
            } else {
                std::uint32_t v = b.read(pos, static_cast<std::uint32_t>(bits[k]));
                pos += static_cast<std::uint32_t>(bits[k]);
                // For 3 bits and code 5 the index is 7 + 5 = 12, a level of about 0.907.
                x[k] = DEQUANT_TABLE[(1u << bits[k]) - 1 + v] * amplitude[k];
            }
        }
        inverse_mdct(std::span<const float, COEFFICIENTS>(x), std::span<float, BLOCK_SAMPLES>(y));
        float* o = out.data() + half * 128;
        for (std::size_t n = 0; n < 128; ++n) {
            // The saved tail must be added before it is overwritten with this transform's second
            // half. The second pass uses the tail of the first, and the next block uses that of
            // the second.
            o[n] = overlap_[n] + y[n];
            overlap_[n] = y[128 + n];
        }
    }
}

}  // namespace nellymoser_decoder
