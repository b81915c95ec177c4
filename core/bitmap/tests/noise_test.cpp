/*
 * Checks perlin_noise and noise byte for byte against plain generators written out here. For
 * Perlin noise, reference::perlin fills the tables from the seed with init, then for each pixel
 * and channel calls turbulence, which sums octaves taken from noise2. For plain noise,
 * noise_reference draws its values one after another. Both give r, g, b, a bytes, which bytes_of
 * also makes from a bitmap, so whole pictures compare directly. The random draws must keep their
 * order, as each value depends on the one before. Further tests cover the limits: octave counts,
 * gradients without direction and a pending GPU draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/bitmap/noise.hpp"
#include "core/bitmap/pixel_ops.hpp"
#include "fake_renderer.hpp"

namespace pennon_bitmap::noise_test {
namespace {

// A plain transcription of the generator as the classic C reference writes it.
namespace reference {

// RAND_q and RAND_r are the quotient and remainder of RAND_m / RAND_a: 127773 x 16807 + 2836 =
// 2147483647.
constexpr long long RAND_m = 2147483647, RAND_a = 16807, RAND_q = 127773, RAND_r = 2836;
constexpr int BSize = 0x100, BM = 0xff, PerlinN = 0x1000;

// Gives seed x 16807 modulo RAND_m without forming the full product. Seed 127773 gives 0 - 2836,
// which is not positive, so RAND_m is added: 2147480811.
long long random_step(long long seed) {
    long long result = RAND_a * (seed % RAND_q) - RAND_r * (seed / RAND_q);
    if (result <= 0) result += RAND_m;
    return result;
}

// Twice 256 entries and two more, so that a lattice value plus a masked coordinate, at most 255 +
// 255, can index without another mask.
struct Tables {
    int lattice[BSize + BSize + 2];
    double gradient[4][BSize + BSize + 2][2];
};

void init(Tables& t, long long seed) {
    // Brings any seed into 1 to RAND_m - 1, as a seed of 0 would repeat for ever. Here 0 becomes 1
    // and -7 becomes 8. Taking the remainder before negating keeps the smallest 64-bit value from
    // overflowing.
    if (seed <= 0) seed = -(seed % (RAND_m - 1)) + 1;
    if (seed > RAND_m - 1) seed = RAND_m - 1;
    for (int k = 0; k < 4; k++) {
        for (int i = 0; i < BSize; i++) {
            t.lattice[i] = i;
            // Each component is a draw from 0 to 511 moved to the range from -1 to just under 1.
            // Seed 1 first draws 16807, which is 423 modulo 512, giving 167 / 256.
            for (int j = 0; j < 2; j++)
                t.gradient[k][i][j] = (double)(((seed = random_step(seed)) % (BSize + BSize)) - BSize) / BSize;
            double s = std::sqrt(t.gradient[k][i][0] * t.gradient[k][i][0] + t.gradient[k][i][1] * t.gradient[k][i][1]);
            // Both draws were 256, so the vector has no length. Dividing by it would put NaN into
            // the table, and from there into the noise.
            if (s == 0) {
                t.gradient[k][i][0] = t.gradient[k][i][1] = 0;
            } else {
                t.gradient[k][i][0] /= s;
                t.gradient[k][i][1] /= s;
            }
        }
    }
    // Shuffles with the same running seed that filled the gradients, so the shuffle depends on
    // every draw before it. The partner j comes from all 256 places, not only those up to i.
    for (int i = BSize - 1; i > 0; i--) {
        int k = t.lattice[i];
        int j = (int)((seed = random_step(seed)) % BSize);
        t.lattice[i] = t.lattice[j];
        t.lattice[j] = k;
    }
    // Repeats the start of each table behind it. This has to follow the shuffle, or the copy would
    // hold the unshuffled order.
    for (int i = 0; i < BSize + 2; i++) {
        t.lattice[BSize + i] = t.lattice[i];
        for (int k = 0; k < 4; k++)
            for (int j = 0; j < 2; j++) t.gradient[k][BSize + i][j] = t.gradient[k][i][j];
    }
}

// The period of the pattern in lattice cells, and the first cell past its end on each axis.
struct StitchInfo {
    long long w, h, wrapX, wrapY;
};

// Converts with saturation: NaN becomes 0 and values out of range stop at the 32-bit limits, where
// a plain cast would be undefined.
long long to_int(double v) {
    if (v != v) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483648LL;
    return (long long)v;
}

double s_curve(double t) { return t * t * (3. - 2. * t); }
double lerp(double t, double a, double b) { return a + t * (b - a); }

// The lattice cell and the place in it; the cell in 64 bits, so that a far
// coordinate still sits inside its cell. Unsigned for the wrapping sums.
unsigned long long cell(double v) {
    // Written as a negated comparison so that NaN also ends here. A cast of NaN or of a value from
    // 2^63 up would be undefined.
    if (!(std::fabs(v) < 9223372036854775808.0)) return 0;
    return (unsigned long long)(long long)v;
}
// Truncates as the cast in cell does, so that cell and place add up to the coordinate. Infinity
// minus itself would be NaN, hence the 0.
double place(double v) { return std::isinf(v) ? 0 : v - std::trunc(v); }

double noise2(const Tables& T, int k, double vx, double vy, StitchInfo* st) {
    unsigned long long bx0 = cell(vx), by0 = cell(vy);
    unsigned long long bx1 = bx0 + 1, by1 = by0 + 1;
    double rx0 = place(vx), ry0 = place(vy), rx1 = rx0 - 1.0, ry1 = ry0 - 1.0;
    // Wraps cells past the edge back to the start. With a period of 2 and an edge at 4098, x
    // 4097.9 lies between cells 4097 and 4098, and the second becomes 4096, the pattern's first.
    // The comparison is signed, the subtraction wraps unsigned.
    if (st) {
        if ((long long)bx0 >= st->wrapX) bx0 -= st->w;
        if ((long long)bx1 >= st->wrapX) bx1 -= st->w;
        if ((long long)by0 >= st->wrapY) by0 -= st->h;
        if ((long long)by1 >= st->wrapY) by1 -= st->h;
    }
    bx0 &= BM;
    bx1 &= BM;
    by0 &= BM;
    by1 &= BM;
    // Two chained look-ups hash each corner of the cell to a gradient. The dot products with the
    // corner distances are then blended along x and finally along y.
    int i = T.lattice[bx0], j = T.lattice[bx1];
    int b00 = T.lattice[i + by0], b10 = T.lattice[j + by0], b01 = T.lattice[i + by1], b11 = T.lattice[j + by1];
    double sx = s_curve(rx0), sy = s_curve(ry0);
    const double* q = T.gradient[k][b00];
    double u = rx0 * q[0] + ry0 * q[1];
    q = T.gradient[k][b10];
    double v = rx1 * q[0] + ry0 * q[1];
    double a = lerp(sx, u, v);
    q = T.gradient[k][b01];
    u = rx0 * q[0] + ry1 * q[1];
    q = T.gradient[k][b11];
    v = rx1 * q[0] + ry1 * q[1];
    double b = lerp(sx, u, v);
    return lerp(sy, a, b);
}

double turbulence(const Tables& T, int k, double x, double y, double fx, double fy, int octaves, bool fractal,
                  bool stitch, double tw, double th, const std::vector<std::pair<double, double>>& offsets) {
    StitchInfo st{};
    StitchInfo* pst = nullptr;
    if (stitch) {
        // Moves the frequency to the nearer one, by ratio, that fits whole periods into the width.
        // For width 37 and base 20, 37 / 20 = 1.85 lies between 1 and 2, and 2 / 37 wins. Below
        // one period lo is 0, the ratio is infinite and hi is taken. A frequency of 0 is left
        // alone.
        if (fx != 0.0) {
            double lo = std::floor(tw * fx) / tw, hi = std::ceil(tw * fx) / tw;
            fx = (fx / lo < hi / fx) ? lo : hi;
        }
        if (fy != 0.0) {
            double lo = std::floor(th * fy) / th, hi = std::ceil(th * fy) / th;
            fy = (fy / lo < hi / fy) ? lo : hi;
        }
        pst = &st;
        st.w = to_int(tw * fx + 0.5);
        st.h = to_int(th * fy + 0.5);
        st.wrapX = to_int(0 * fx) + PerlinN + st.w;
        st.wrapY = to_int(0 * fy) + PerlinN + st.h;
    }
    double sum = 0, ratio = 1;
    for (int n = 0; n < octaves; n++) {
        // Doubling from 1 reaches infinity after 1,024 steps, so octaves 0 to 1023 are the most
        // that run.
        if (std::isinf(ratio)) break;
        // Octaves beyond the end of the list use an offset of 0.
        double ox = n < (int)offsets.size() ? offsets[n].first : 0,
               oy = n < (int)offsets.size() ? offsets[n].second : 0;
        // Adding 4096 lifts moderately negative coordinates above zero, where truncation finds the
        // cell below as a floor would.
        double vx = (ox + x) * fx * ratio + PerlinN, vy = (oy + y) * fy * ratio + PerlinN;
        double r = noise2(T, k, vx, vy, pst);
        // Fractal noise keeps the sign and is centred later in perlin. The other kind adds
        // magnitudes and so never falls below 0.
        sum += fractal ? r / ratio : std::fabs(r) / ratio;
        ratio *= 2;
        if (stitch) {
            // Wrapping, as the doubled values leave the 64-bit range.
            auto twice = [](long long v) { return (long long)((unsigned long long)v * 2); };
            st.w = twice(st.w);
            // The edge is 4096 plus the period, so doubling it counts 4096 twice and one has to
            // come off. Period 2 with edge 4098 becomes period 4 with edge 4100.
            st.wrapX = (long long)((unsigned long long)twice(st.wrapX) - PerlinN);
            st.h = twice(st.h);
            st.wrapY = (long long)((unsigned long long)twice(st.wrapY) - PerlinN);
        }
    }
    return sum;
}

// Cuts off the fraction, so the callers add the rounding term themselves. NaN becomes 0.
int clamp_byte(double v) {
    if (v != v) return 0;
    if (v < 0) return 0;
    if (v > 255) return 255;
    return (int)v;
}

// Pixels as r, g, b, a bytes, premultiplied.
std::vector<std::uint8_t> perlin(int w, int h, bool transparent, double bx, double by, int octaves, long long seed,
                                 bool stitch, bool fractal, int channels, bool gray,
                                 const std::vector<std::pair<double, double>>& offsets) {
    Tables T;
    init(T, seed);
    double fx = bx != 0 ? 1 / bx : 0, fy = by != 0 ? 1 / by : 0;
    std::vector<std::uint8_t> out;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // The values for channels not asked for: -1 ends as byte 0 and alpha 255 as 255,
            // through both the fractal and the plain formula.
            double c[4] = {-1, -1, -1, 255};
            // Gradient tables are handed out in the order channels are used, not by channel
            // number. Gray takes table 0 for all three colours and leaves table 1 to alpha.
            int next = 0;
            if (gray) {
                c[0] = c[1] = c[2] = turbulence(T, 0, x, y, fx, fy, octaves, fractal, stitch, w, h, offsets);
                next = 1;
            } else {
                for (int i = 0; i < 3; i++)
                    if (channels & (1 << i))
                        c[i] = turbulence(T, next++, x, y, fx, fy, octaves, fractal, stitch, w, h, offsets);
            }
            if (channels & 8) c[3] = turbulence(T, next, x, y, fx, fy, octaves, fractal, stitch, w, h, offsets) * 255;
            int a = fractal ? clamp_byte((c[3] + 255 + 0.5) * 0.5) : clamp_byte(c[3] + 0.5);
            // The alpha noise is still worked out for an opaque bitmap and then replaced, before
            // the colours are multiplied by it.
            if (!transparent) a = 255;
            for (int i = 0; i < 3; i++) {
                int v = fractal ? clamp_byte((c[i] * 255 + 255 + 0.5) * 0.5) : clamp_byte(c[i] * 255 + 0.5);
                // Premultiplies with rounding: 127 under alpha 128 is (16256 + 127) / 255 = 64.
                out.push_back((std::uint8_t)((v * a + 127) / 255));
            }
            out.push_back((std::uint8_t)a);
        }
    return out;
}

}  // namespace reference

// Takes the stored premultiplied colours as they are, in the byte order the references write.
std::vector<std::uint8_t> bytes_of(const BitmapData& bd) {
    std::vector<std::uint8_t> out;
    for (Color c : bd->pixels()) out.insert(out.end(), {c.r, c.g, c.b, c.a});
    return out;
}

TEST(PerlinNoise, EqualsPlainReference) {
    // Besides ordinary settings the cases take the edges: a base of 0, no octaves, a base of
    // 1e-300 that throws coordinates past the 64-bit range, 2000 octaves where 1,024 can run, and
    // seeds of 0, below 0 and at the 64-bit minimum.
    struct Case {
        int w, h;
        bool transparent;
        double bx, by;
        int octaves;
        long long seed;
        bool stitch, fractal;
        int channels;
        bool gray;
        std::vector<std::pair<double, double>> offsets;
    } cases[] = {
        {37, 23, true, 20, 15, 3, 42, false, true, 15, false, {{1.5, -2}, {0, 3}, {7, 7}}},
        {37, 23, true, 20, 15, 3, 42, true, false, 15, false, {{1.5, -2}}},  // short offsets
        {16, 16, false, 8, 0, 5, -7, true, true, 6, false, {}},
        {20, 9, true, 0.5, 33, 2, 0, false, false, 9, true, {}},
        {12, 12, true, 4, 4, 0, 99, false, true, 15, false, {}},
        {12, 12, true, 1e-300, 3, 1, 5, false, true, 7, false, {}},
        {9, 7, true, 10, 10, 2000, 1234567, false, true, 15, false, {}},
        {9, 7, true, 64, 64, 4, -9223372036854775807LL - 1, true, false, 12, false, {}},
    };
    for (const auto& c : cases) {
        auto bd = *BitmapData::try_new(c.w, c.h, c.transparent, 0);
        perlin_noise(bd, c.bx, c.by, c.octaves, c.seed, c.stitch, c.fractal, c.channels, c.gray, c.offsets);
        EXPECT_EQ(bytes_of(bd), reference::perlin(c.w, c.h, c.transparent, c.bx, c.by, c.octaves, c.seed, c.stitch,
                                                  c.fractal, c.channels, c.gray, c.offsets))
            << c.seed << " octaves " << c.octaves;
    }
}

TEST(PerlinNoise, ZeroOctavesAndZeroFrequency) {
    auto bd = *BitmapData::try_new(5, 5, false, 0);
    perlin_noise(bd, 10, 10, 0, 1, false, true, 7, false, {});
    // Without octaves the sum is 0. Fractal noise centres it to 127.75, cut to 127, while the
    // plain kind gives 0.5, cut to 0.
    EXPECT_EQ(bd->pixel(3, 3), (Color{127, 127, 127, 255}));
    perlin_noise(bd, 10, 10, 0, 1, false, false, 7, false, {});
    EXPECT_EQ(bd->pixel(3, 3), (Color{0, 0, 0, 255}));
    // A base of 0 means frequency 0 across x, so each row is one colour, also with stitching on.
    perlin_noise(bd, 0, 7, 3, 1, true, true, 7, false, {});
    for (std::uint32_t y = 0; y < 5; ++y)
        for (std::uint32_t x = 1; x < 5; ++x) EXPECT_EQ(bd->pixel(x, y), bd->pixel(0, y));
    // Green and blue alone take the first two gradient tables.
    auto gb = *BitmapData::try_new(6, 6, false, 0);
    auto rg = *BitmapData::try_new(6, 6, false, 0);
    perlin_noise(gb, 5, 5, 2, 3, false, true, 6, false, {});
    perlin_noise(rg, 5, 5, 2, 3, false, true, 3, false, {});
    for (std::uint32_t i = 0; i < 36; ++i) {
        EXPECT_EQ(gb->pixels()[i].g, rg->pixels()[i].r);
        EXPECT_EQ(gb->pixels()[i].b, rg->pixels()[i].g);
    }
}

// Stitched noise with every octave that can run (the stitch values pass the
// 64-bit range after some 60 doublings and wrap): no octave past the 1,024th
// runs, so the largest count draws the 1,024-octave picture. The sanitizer
// build replays the fuzz input that found the overflow.
TEST(PerlinNoise, StitchedThroughAllOctaves) {
    auto all = *BitmapData::try_new(9, 7, true, 0);
    auto some = *BitmapData::try_new(9, 7, true, 0);
    perlin_noise(all, 6, 5, 4294967295u, 11, true, true, 15, false, {});
    perlin_noise(some, 6, 5, 1024, 11, true, true, 15, false, {});
    EXPECT_TRUE(std::equal(all->pixels().begin(), all->pixels().end(), some->pixels().begin()));
}

// Octaves past the 32nd take lattice coordinates beyond the 32-bit range;
// each still adds its share halved, so 64 octaves draw the 32-octave
// picture (to within a rounding step) rather than white.
TEST(PerlinNoise, ManyOctavesStayNoise) {
    struct Case {
        double bx, by;
        bool stitch, fractal;
    } cases[] = {{20, 20, false, true}, {20, 20, false, false}, {7, 30, true, true}, {7, 30, true, false}};
    const std::vector<std::pair<double, double>> offsets = {{3, -4}};
    for (const auto& c : cases) {
        auto many = *BitmapData::try_new(24, 16, true, 0);
        auto some = *BitmapData::try_new(24, 16, true, 0);
        perlin_noise(many, c.bx, c.by, 64, 7, c.stitch, c.fractal, 15, false, offsets);
        perlin_noise(some, c.bx, c.by, 32, 7, c.stitch, c.fractal, 15, false, offsets);
        const auto got = bytes_of(many);
        EXPECT_EQ(got, reference::perlin(24, 16, true, c.bx, c.by, 64, 7, c.stitch, c.fractal, 15, false, offsets));
        const auto near = bytes_of(some);
        long long total = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Octaves past the 32nd add less than one part in 2^31 together, which can at most tip
            // a value over a rounding edge.
            ASSERT_LE(std::abs(got[i] - near[i]), 1) << "byte " << i << " fractal " << c.fractal;
            total += got[i];
        }
        // White would put the mean at 255.
        EXPECT_LT(total / static_cast<long long>(got.size()), 200) << c.fractal;
    }
}

// Seeds that draw a gradient of length 0 give finite noise everywhere.
TEST(PerlinNoise, DirectionlessGradientGivesNoNaN) {
    int directionless = 0;
    for (long long seed = 1; seed <= 1500; ++seed) {
        long long s = seed;
        bool zero = false;
        // Replays the draws that fill the gradients: 4 tables of 256 vectors, two draws each. A
        // draw of 256 modulo 512 is a component of 0, so both together mean a vector without
        // length.
        for (int i = 0; i < 1024; ++i) {
            const long long r1 = s = reference::random_step(s);
            const long long r2 = s = reference::random_step(s);
            zero = zero || (r1 % 512 == 256 && r2 % 512 == 256);
        }
        if (!zero) continue;
        ++directionless;
        const Turbulence t(seed);
        // The reference's shuffled lattice holds each number once, so 256 neighbouring cells in
        // one row reach each gradient of a table.
        for (int k = 0; k < 4; ++k)
            for (int x = 0; x < 256; ++x)
                for (double y : {0.25, 0.75})
                    ASSERT_TRUE(std::isfinite(t.turbulence(k, x + 0.5, y, 1, 1, 1, true, false, {}, {}))) << seed;
    }
    // Makes sure the range held at least one such seed, as the loop would otherwise pass without
    // checking anything.
    EXPECT_GT(directionless, 0);
}

// Every value drawn straight from the Park-Miller sequence.
std::vector<std::uint8_t> noise_reference(int w, int h, bool transparent, long long seed, int low, int high,
                                          int channels, bool gray) {
    // Seeds of 0 or less are mirrored above zero: 0 becomes 1 and -5 becomes 6. The 64-bit type
    // leaves room for INT32_MIN and for the product below.
    unsigned long long s = seed > 0 ? seed : 1 - seed;
    // The range wraps through 255 when low exceeds high. From 200 to 100 there are 157 values: 200
    // to 255, then 0 to 100. Equal bounds leave one.
    int m = ((high - low) & 255) + 1;
    auto next = [&] {
        s = s * 16807 % 2147483647ULL;
        return (int)((low + s % m) % 256);
    };
    std::vector<std::uint8_t> out;
    for (int i = 0; i < w * h; i++) {
        int c[3] = {0, 0, 0};
        // Gray spends one draw for all three colours, otherwise each chosen channel spends one in
        // the order red, green, blue. A skipped channel stays 0 and spends none, which shifts the
        // values that follow.
        if (gray) c[0] = c[1] = c[2] = next();
        else
            for (int k = 0; k < 3; k++)
                if (channels & (1 << k)) c[k] = next();
        // An opaque bitmap spends no draw on alpha, so its alpha bit can't shift the colours of
        // later pixels.
        int a = (channels & 8) && transparent ? next() : 255;
        for (int k = 0; k < 3; k++) out.push_back((std::uint8_t)((c[k] * a + 127) / 255));
        out.push_back((std::uint8_t)a);
    }
    return out;
}

TEST(Noise, EqualsPlainReference) {
    struct Case {
        bool transparent;
        std::int32_t seed;
        int low, high, channels;
        bool gray;
    } cases[] = {{true, 1, 0, 255, 15, false},     {true, 0, 0, 255, 15, false},  {true, -5, 10, 20, 7, false},
                 {true, 77, 200, 100, 9, false},   {false, 3, 0, 255, 15, false}, {true, INT32_MIN, 0, 255, 15, true},
                 {true, INT32_MAX, 5, 5, 2, false}};
    for (const auto& c : cases) {
        auto bd = *BitmapData::try_new(13, 11, c.transparent, 0);
        noise(bd, c.seed, c.low, c.high, c.channels, c.gray);
        EXPECT_EQ(bytes_of(bd), noise_reference(13, 11, c.transparent, c.seed, c.low, c.high, c.channels, c.gray))
            << c.seed;
    }
    // Seed 0 and 1 agree; an opaque bitmap with the alpha bit equals one without.
    auto a = *BitmapData::try_new(8, 8, true, 0), b = *BitmapData::try_new(8, 8, true, 0);
    noise(a, 0, 0, 255, 7, false);
    noise(b, 1, 0, 255, 7, false);
    EXPECT_EQ(bytes_of(a), bytes_of(b));
    auto o1 = *BitmapData::try_new(8, 8, false, 0), o2 = *BitmapData::try_new(8, 8, false, 0);
    noise(o1, 9, 0, 255, 15, false);
    noise(o2, 9, 0, 255, 7, false);
    EXPECT_EQ(bytes_of(o1), bytes_of(o2));
}

TEST(Noise, CancelsGpuDrawInsteadOfReadingBack) {
    pennon_bitmap_test::RecordingRenderer r;
    auto bd = *BitmapData::try_new(4, 4, true, 0);
    // The pending draw covers the whole bitmap, and noise replaces every one of those pixels, so
    // its result is no longer needed.
    bd->set_gpu_dirty(std::make_unique<pennon_bitmap_test::FakeSync>(), {0, 0, 4, 4});
    noise(bd, 1, 0, 255, 15, false);
    EXPECT_EQ(r.readbacks, 0);
    EXPECT_EQ(bd->pixels().size(), 16u);
    // The new pixels are on the CPU side alone, and the state must say so for a texture to be
    // brought up to date.
    EXPECT_EQ(bd->sync_state(), SyncState::CpuAhead);
}

}  // namespace
}  // namespace pennon_bitmap::noise_test
