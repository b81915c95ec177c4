/*
 * Makes VP6 streams from random syntax rather than from pictures: each choice is drawn from a
 * seeded generator and coded at once, while the models are updated as a decoder would update its
 * own. Gen::run picks sizes and quantisers and calls stream once per frame, or twice with alpha;
 * stream writes the headers and model updates, then each macroblock and its six blocks. Models
 * last from frame to frame, so frames only make sense in order from a key frame. write_flv wraps
 * the result, and corpus_options and describe choose and name the corpus streams.
 */
#include "testlib/vp6gen/vp6_generator.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "video/vp6/tables.hpp"

// The format's constant tables are shared with the decoder; everything that
// reads or writes bits is this file's own.
namespace vp6gen {

namespace {

namespace T = vp6_duck::tables;

// Arithmetic coder writing decisions at 8-bit probabilities.
class BoolWriter {
public:
    // prob is the chance of a false bit in 256ths. The range is split in two: false keeps the
    // lower part, true the upper. From range 255 at prob 128 the split is 1 + (254 * 128 >> 8) =
    // 128, so false leaves 128 and true leaves 127, which is then doubled to 254.
    void put(bool bit, std::uint8_t prob) {
        const std::uint32_t split = 1 + (((range_ - 1) * prob) >> 8);
        if (bit) {
            low_ += split;
            range_ -= split;
        } else {
            range_ = split;
        }
        // Doubling until the range is at least 128 keeps enough precision for the next split; each
        // doubling moves one bit of low_ towards the output.
        while (range_ < 128) {
            range_ <<= 1;
            // A set top bit is about to be shifted out of the register. It is an overflow from the
            // additions above and belongs to the bytes already written, so it has to be added
            // there first.
            if (low_ & 0x80000000u) carry();
            low_ <<= 1;
            if (--count_ == 0) {
                out_.push_back(static_cast<std::uint8_t>(low_ >> 24));
                // The byte just written is removed from low_, so that bits reaching the top later
                // can only be carries.
                low_ &= 0xffffff;
                count_ = 8;
            }
        }
    }
    // Writes the n low bits of v, highest first, at even odds.
    void bits(std::uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) put((v >> i) & 1, 128);
    }
    // Ends the stream and moves the bytes out, so nothing may be written after it.
    std::vector<std::uint8_t> finish() {
        // Enough zero decisions to push every pending bit out, then padding.
        for (int i = 0; i < 32; ++i) put(false, 128);
        std::vector<std::uint8_t> r = std::move(out_);
        for (int i = 0; i < 16; ++i) r.push_back(0);
        return r;
    }

private:
    // Adds one to the written bytes as to one long number: 255 turns to 0 and passes the carry on
    // to the byte before it. 12 FF FF becomes 13 00 00.
    void carry() {
        for (std::size_t i = out_.size(); i-- > 0;) {
            if (out_[i] == 255) {
                out_[i] = 0;
            } else {
                ++out_[i];
                return;
            }
        }
    }
    std::vector<std::uint8_t> out_;
    std::uint32_t range_ = 255;
    std::uint32_t low_ = 0;
    // The first byte comes out after 24 doublings, when the first 8 bits have reached the top of
    // the register; after that one comes every 8.
    int count_ = 24;
};

// Plain bits, highest first, for the frame header and the Huffman partition, where no
// probabilities are involved.
class BitWriter {
public:
    void put(std::uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc_ = static_cast<std::uint8_t>((acc_ << 1) | ((v >> i) & 1));
            if (++n_ == 8) {
                out_.push_back(acc_);
                acc_ = 0;
                n_ = 0;
            }
        }
    }
    std::vector<std::uint8_t> finish() {
        // Zeros fill up a partial byte; with none pending, only the four padding bytes below are
        // added. stream cuts that padding off the frame header again.
        if (n_) put(0, 8 - n_);
        for (int i = 0; i < 4; ++i) out_.push_back(0);
        return std::move(out_);
    }

private:
    std::vector<std::uint8_t> out_;
    std::uint8_t acc_ = 0;
    int n_ = 0;
};

// A prefix code built the way the decoder builds its own from weights.
struct Code {
    // Codes are right-aligned: the low len bits are written, highest first. The array is sized for
    // the 12 tokens; run codes use the first 9.
    std::array<std::uint16_t, 12> bits{};
    std::array<std::uint8_t, 12> len{};
};

// Builds a Huffman tree in one sorted list and reads the codes off it. The order among equal
// weights decides which code a symbol gets, so it must match the decoder's. Weights 1, 1, 2 for
// symbols 0, 1, 2 give the codes 01, 00 and 1.
Code make_code(const std::uint8_t* w, int n) {
    struct N {
        int weight, sym, a, b;
    };
    std::vector<N> list;
    // Leaves go in from the last symbol down, each after those of equal weight, so of two equal
    // leaves the higher symbol comes first.
    for (int i = n - 1; i >= 0; --i) {
        auto it = std::find_if(list.begin(), list.end(), [&](const N& x) { return x.weight > w[i]; });
        list.insert(it, N{w[i], i, -1, -1});
    }
    // Each step joins the two lightest nodes not yet used. New nodes are inserted only behind that
    // pair, so the child indexes stored earlier stay valid, and after n - 1 steps the root is
    // last.
    for (int lo = 0, k = 0; k < n - 1; ++k, lo += 2) {
        N m{list[lo].weight + list[lo + 1].weight, -1, lo, lo + 1};
        // Unlike a leaf, a joined node goes before the nodes of equal weight.
        auto it = std::find_if(list.begin() + lo + 2, list.end(), [&](const N& x) { return x.weight >= m.weight; });
        list.insert(it, m);
    }
    Code c;
    struct Item {
        int node;
        std::uint16_t code;
        std::uint8_t len;
    };
    // Walks down from the root, adding a 0 bit for child a and a 1 bit for child b. The visiting
    // order does not affect the codes.
    std::vector<Item> stack{{static_cast<int>(list.size()) - 1, 0, 0}};
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        const N& nd = list[it.node];
        if (nd.sym >= 0) {
            c.bits[nd.sym] = it.code;
            c.len[nd.sym] = it.len;
        } else {
            stack.push_back({nd.a, static_cast<std::uint16_t>(it.code << 1), static_cast<std::uint8_t>(it.len + 1)});
            stack.push_back(
                {nd.b, static_cast<std::uint16_t>((it.code << 1) | 1), static_cast<std::uint8_t>(it.len + 1)});
        }
    }
    return c;
}

// Product of two 8-bit probabilities, back in 8 bits: 128 and 128 give 64. The minimum of 1 keeps
// a symbol from getting weight zero.
std::uint8_t wt(unsigned a, unsigned b) { return static_cast<std::uint8_t>(std::max(1u, (a * b) >> 8)); }

// Multiplies the probabilities along each path of the decision tree that token_bool codes, giving
// a weight per token. Token 0 is a zero, 1 to 4 are magnitudes, 5 to 10 the categories of larger
// ones and 11 the end of the block. With all probabilities at 128, the end weighs 128 * 128 >> 8 =
// 64 and a zero 128 * 127 >> 8 = 63.
Code token_code(const std::uint8_t* p) {
    std::uint8_t w[12];
    // The weight of the true branch; p itself is that of the false one.
    auto q = [&](int i) { return 255u - p[i]; };
    w[11] = wt(p[0], p[1]);
    w[0] = wt(p[0], q(1));
    w[1] = wt(q(0), p[2]);
    unsigned r1 = wt(q(0), q(2)), r2 = wt(r1, p[3]), r3 = wt(r1, q(3));
    w[2] = wt(r2, p[4]);
    unsigned r4 = wt(r2, q(4));
    w[3] = wt(r4, p[5]);
    w[4] = wt(r4, q(5));
    unsigned r5 = wt(r3, p[6]), r6 = wt(r3, q(6));
    w[5] = wt(r5, p[7]);
    w[6] = wt(r5, q(7));
    unsigned r7 = wt(r6, p[8]), r8 = wt(r6, q(8));
    w[7] = wt(r7, p[9]);
    w[8] = wt(r7, q(9));
    w[9] = wt(r8, p[10]);
    w[10] = wt(r8, q(10));
    return make_code(w, 12);
}

// The same for zero runs, following the tree of run_bool. Symbols 0 to 7 are the runs themselves
// and 8 stands for a longer run, whose excess follows as plain bits. Only the first eight
// probabilities are used.
Code run_code(const std::uint8_t* z) {
    std::uint8_t w[9];
    auto q = [&](int i) { return 255u - z[i]; };
    unsigned a = wt(z[0], z[1]), b = wt(z[0], q(1)), c = wt(q(0), z[4]), d = wt(c, z[5]), e = wt(c, q(5));
    w[0] = wt(a, z[2]);
    w[1] = wt(a, q(2));
    w[2] = wt(b, z[3]);
    w[3] = wt(b, q(3));
    w[4] = wt(d, z[6]);
    w[5] = wt(d, q(6));
    w[6] = wt(e, z[7]);
    w[7] = wt(e, q(7));
    w[8] = wt(q(0), q(4));
    return make_code(w, 9);
}

struct Mv {
    int x = 0, y = 0;
    bool operator==(const Mv&) const = default;
};

// Kinds in model order: 0 prev zero, 1 intra, 2 prev coded, 3 prev nearest,
// 4 prev near, 5 gold zero, 6 gold coded, 7 split, 8 gold nearest, 9 gold near.
constexpr int kBlockBudget = 6000;

// The reference a kind predicts from: 0 none, 1 the previous frame, 2 the golden frame. Split
// counts as the previous frame.
int ref_of(int kind) {
    if (kind == 1) return 0;
    if (kind == 5 || kind == 6 || kind == 8 || kind == 9) return 2;
    return 1;
}

// The adaptive state of one stream; colour and alpha each have their own. Some members are
// derived: kind_probs from stats, dc_tok from dc_val, and the prefix codes from the coefficient
// and run probabilities. They have to be rebuilt when their sources change.
struct Models {
    std::uint8_t is_long[2], sign[2], long_bits[2][8], short_tree[2][7];
    // Pairs per kind: entry 2 * i weighs kind i coded after another kind, entry 2 * i + 1 the same
    // kind repeated.
    std::uint8_t stats[3][20];
    // Indexed by neighbour context, then by the kind of the macroblock before.
    std::uint8_t kind_probs[3][10][10];
    std::uint8_t dc_val[2][11];
    std::uint8_t ac_val[3][2][6][11];  // [mode][plane kind][band]
    // Indexed by plane kind (0 luma, 1 chroma), then by how many of the left and upper neighbours
    // have a nonzero DC.
    std::uint8_t dc_tok[2][3][5];
    std::uint8_t runs[2][14];
    Code dc_code[2], ac_code[3][2][6], run_codes[2];
    // Stays set from the first frame that reorders the scan until the next key frame.
    bool custom_scan = false;
};

// What later macroblocks need of an earlier one to predict their vectors. The default, intra with
// a zero vector, never serves as a candidate.
struct Record {
    int kind = 1;
    Mv mv;
};

class Gen {
public:
    explicit Gen(const StreamOptions& o) : o_(o), rng_(o.seed) {}

    std::vector<Frame> run();

private:
    // A value from 0 to n - 1; n must be positive. A plain remainder is used instead of a library
    // distribution, whose results may differ between standard libraries, so a seed gives the same
    // stream everywhere.
    int rnd(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    bool chance(int percent) { return rnd(100) < percent; }
    // A decision drawn mostly as the model expects it, sometimes evenly.
    bool draw(std::uint8_t p) { return chance(15) ? chance(50) : rnd(256) >= p; }

    std::vector<std::uint8_t> stream(bool key, bool golden, std::uint8_t quant, Models& m, bool alpha_pass);
    void header_filters(BoolWriter& w, bool key);
    void key_defaults(Models& m);
    void update_modes(BoolWriter& w, Models& m);
    void update_vectors(BoolWriter& w, Models& m);
    void update_coefficients(BoolWriter& w, Models& m, bool key);
    void derive_kind_probs(Models& m);
    void macroblock(BoolWriter& w, BoolWriter* cw, BitWriter* hw, Models& m, bool key, int x, int y);
    void block_bool(BoolWriter& w, Models& m, int k, int ctx_row, std::uint8_t& above);
    void block_huff(BitWriter& w, Models& m, int k);
    void vector_delta(BoolWriter& w, Models& m, int c, int v);
    std::array<Mv, 3> predict(int x, int y, int ref, int& count) const;
    int coefficient_value(bool nonzero);
    int dc_value();
    int block_length(const Models& m);
    void token_bool(BoolWriter& w, const std::uint8_t* probs, std::uint8_t p34, const std::uint8_t* cat_probs, int v,
                    bool dc, bool zero_coded);
    void run_bool(BoolWriter& w, const std::uint8_t* z, int run);
    void token_huff(BitWriter& w, const Code& c, int v);
    void eob_run_huff(BitWriter& w, int r);

    StreamOptions o_;
    std::mt19937 rng_;
    std::uint8_t mb_w_ = 0, mb_h_ = 0;
    Models colour_{}, alpha_{};
    // One per macroblock in raster order, overwritten in each pass.
    std::vector<Record> records_;
    int last_kind_ = 0;
    std::uint8_t interlace_prob_ = 128;
    bool mb_interlaced_ = false;
    // Nonzero-DC flags of the blocks to the left: two luma rows, then the two chroma planes.
    std::uint8_t left_ctx_[4] = {};
    std::vector<std::uint8_t> above_[4];
    // Blocks still to come, per plane kind, whose zero DC or empty AC part has already been
    // announced by a run code.
    int dc_run_[2] = {}, ac_run_[2] = {};
    bool huffman_ = false, multistream_ = false;
    bool filter_info_follows_ = false;
    int quant_ = 0;
    // What the current block may still spend on dequantised AC values.
    int budget_ = 0;
};

// Loads the defaults for vectors, zero runs and kind statistics. The coefficient probabilities are
// not touched: update_coefficients sets them on the same key frame, so it has to follow.
void Gen::key_defaults(Models& m) {
    for (int c = 0; c < 2; ++c) {
        m.is_long[c] = T::kDefaultIsLong[c];
        m.sign[c] = T::kDefaultSign[c];
        std::memcpy(m.long_bits[c], T::kDefaultLongBits[c], 8);
        std::memcpy(m.short_tree[c], T::kDefaultShortTree[c], 7);
    }
    std::memcpy(m.runs, T::kDefaultZeroRun, sizeof m.runs);
    std::memcpy(m.stats, T::kDefaultModeStats, sizeof m.stats);
}

// Turns the kind weights into the ten branch probabilities that macroblock codes with. Each is the
// share of the false branch, and the 1 added to each denominator keeps the result between 1 and
// 255 even when all weights are zero.
void Gen::derive_kind_probs(Models& m) {
    for (int ctx = 0; ctx < 3; ++ctx) {
        const std::uint8_t* s = m.stats[ctx];
        for (int j = 0; j < 10; ++j) {
            int c[10];
            int total = 0;
            // The last kind j counts as zero here, because repeating it has a flag of its own.
            for (int i = 0; i < 10; ++i) total += c[i] = i == j ? 0 : 100 * s[2 * i];
            auto ratio = [](int num, int den) { return static_cast<std::uint8_t>(1 + 255 * num / den); };
            std::uint8_t* p = m.kind_probs[ctx][j];
            p[0] = ratio(c[0] + c[2] + c[3] + c[4], total + 1);
            p[1] = ratio(c[0] + c[2], c[0] + c[2] + c[3] + c[4] + 1);
            p[2] = ratio(c[1] + c[7], c[1] + c[7] + c[5] + c[6] + c[8] + c[9] + 1);
            p[3] = ratio(c[0], c[0] + c[2] + 1);
            p[4] = ratio(c[3], c[3] + c[4] + 1);
            p[5] = ratio(c[1], c[1] + c[7] + 1);
            p[6] = ratio(c[5] + c[6], c[5] + c[6] + c[8] + c[9] + 1);
            p[7] = ratio(c[5], c[5] + c[6] + 1);
            p[8] = ratio(c[8], c[8] + c[9] + 1);
            // The chance that the kind is not repeated. Weights 10 for a change and 30 for a
            // repeat give 255 - 255 * 30 / 41 = 69.
            p[9] = static_cast<std::uint8_t>(255 - 255 * s[2 * j + 1] / (s[2 * j] + s[2 * j + 1] + 1));
        }
    }
}

// For each context, optionally replaces the statistics with a table row, then optionally adjusts
// single entries in steps of 4. Each change is written and applied to the model together.
void Gen::update_modes(BoolWriter& w, Models& m) {
    for (int ctx = 0; ctx < 3; ++ctx) {
        const bool pick = chance(20);
        w.put(pick, 174);
        if (pick) {
            const int v = rnd(16);
            w.bits(static_cast<std::uint32_t>(v), 4);
            // The order within a pair is swapped in the bitstream: entry 0 goes to index 1 and
            // entry 1 to index 0.
            for (int i = 0; i < 20; ++i) m.stats[ctx][i ^ 1] = T::kModeVq[ctx][v][i];
        }
        const bool adjust = chance(15);
        w.put(adjust, 254);
        if (!adjust) continue;
        for (int i = 0; i < 20; ++i) {
            std::uint8_t& e = m.stats[ctx][i ^ 1];
            const bool change = chance(25);
            w.put(change, 205);
            if (!change) continue;
            int mag = chance(70) ? 1 + rnd(6) : rnd(64);
            bool negative = chance(50);
            // Keeps the byte from wrapping: first the sign is turned round, and if neither
            // direction fits the step becomes 0. At 100, a step of -30 (that is, -120) becomes +30
            // and gives 220; a step of 60 fits neither way.
            if (negative && e - 4 * mag < 0) negative = false;
            if (!negative && e + 4 * mag > 255) negative = true;
            if (negative && e - 4 * mag < 0) mag = 0, negative = false;
            w.put(negative, 128);
            // Steps of 1 to 6 have short codes and others take seven plain bits. A step of 0 has
            // no short code, so it ends in the long form; 3 to 6 sometimes use it too, so that
            // both forms occur.
            if (mag == 1 || mag == 2) {
                w.put(false, 171);
                w.put(mag == 1, 83);
            } else if (mag >= 3 && mag <= 6 && chance(80)) {
                w.put(true, 171);
                w.put(false, 199);
                w.put(mag == 3, 140);
                if (mag != 3) {
                    w.put(mag == 4, 125);
                    if (mag != 4) w.put(mag == 5, 104);
                }
            } else {
                w.put(true, 171);
                w.put(true, 199);
                w.bits(static_cast<std::uint32_t>(mag), 7);
            }
            e = static_cast<std::uint8_t>(e + (negative ? -4 * mag : 4 * mag));
        }
    }
    // Needed even when nothing changed above, since a key frame may have reset the statistics
    // without deriving the probabilities.
    derive_kind_probs(m);
}

// Component 0 is x and 1 is y. The order of the updates is that of the bitstream.
void Gen::update_vectors(BoolWriter& w, Models& m) {
    auto update = [&](std::uint8_t& e, std::uint8_t p) {
        const bool u = chance(10);
        w.put(u, p);
        if (!u) return;
        const int v = rnd(128);
        w.bits(static_cast<std::uint32_t>(v), 7);
        // Seven bits carry the probability halved: 40 stands for 80, and 0 becomes 1 so that no
        // probability is zero.
        e = static_cast<std::uint8_t>(v ? 2 * v : 1);
    };
    update(m.is_long[0], 237);
    update(m.sign[0], 246);
    update(m.is_long[1], 231);
    update(m.sign[1], 243);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 7; ++i) update(m.short_tree[c][i], T::kMvUpdateShortTree[c][i]);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i) update(m.long_bits[c][i], T::kMvUpdateLongBits[c][i]);
}

// Updates the coefficient and run probabilities and the scan order, then derives the DC token
// probabilities from the new values.
void Gen::update_coefficients(BoolWriter& w, Models& m, bool key) {
    // The last value sent at each index, shared by the DC and AC sets below. On a key frame an
    // entry that is not sent takes it: if index 3 was sent as 80 for luma DC, chroma DC gets 80
    // there unless it is sent too. On other frames the entry keeps its old value.
    std::uint8_t d[11];
    std::memset(d, 128, sizeof d);
    // Most frames change little and some change much; drawing this once per frame keeps the two
    // apart.
    const int often = chance(30) ? 30 : 4;
    auto update = [&](std::uint8_t& e, int i, std::uint8_t p) {
        const bool u = chance(often);
        w.put(u, p);
        if (u) {
            const int v = rnd(128);
            w.bits(static_cast<std::uint32_t>(v), 7);
            d[i] = static_cast<std::uint8_t>(v ? 2 * v : 1);
            e = d[i];
        } else if (key) {
            e = d[i];
        }
    };
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 11; ++i) update(m.dc_val[k][i], i, T::kDcUpdate[k][i]);
    const bool scan = chance(25);
    if (key) m.custom_scan = false;
    // A frame without a new order keeps the one before it, so the flag is only cleared by a key
    // frame.
    m.custom_scan = m.custom_scan || scan;
    w.put(scan, 128);
    if (scan)
        for (int pos = 1; pos < 64; ++pos) {
            const bool u = chance(20);
            w.put(u, T::kScanUpdate[pos]);
            if (u) w.bits(static_cast<std::uint32_t>(rnd(16)), 4);
        }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 14; ++i) {
            const bool u = chance(often);
            w.put(u, T::kZeroRunUpdate[c][i]);
            if (u) {
                const int v = rnd(128);
                w.bits(static_cast<std::uint32_t>(v), 7);
                // Runs have no fallback to the last value sent; key_defaults has already set them
                // on a key frame.
                m.runs[c][i] = static_cast<std::uint8_t>(v ? 2 * v : 1);
            }
        }
    for (int mode = 0; mode < 3; ++mode)
        for (int k = 0; k < 2; ++k)
            for (int band = 0; band < 6; ++band)
                for (int i = 0; i < 11; ++i) update(m.ac_val[mode][k][band][i], i, T::kAcUpdate[mode][k][band][i]);
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 3; ++c)
            for (int e = 0; e < 5; ++e) {
                // A linear function of the DC probability, rounded and held within 1 to 255, as a
                // probability of 0 is not allowed.
                const int v = ((m.dc_val[k][e] * T::kDcTokenAB[e][c][0] + 128) >> 8) + T::kDcTokenAB[e][c][1];
                m.dc_tok[k][c][e] = static_cast<std::uint8_t>(std::clamp(v, 1, 255));
            }
}

// Only profile 3 has these fields. A key frame carries the filter settings in any case; another
// frame carries them only when version 8 announces them.
void Gen::header_filters(BoolWriter& w, bool key) {
    if (o_.profile != 3) return;
    if (!key) {
        const bool lf = o_.loop_filter && chance(60);
        w.put(lf, 128);
        if (lf) w.put(false, 128);
        if (o_.version == 8) {
            filter_info_follows_ = chance(50);
            w.put(filter_info_follows_, 128);
        }
    }
    if (key || filter_info_follows_) {
        // Mode 2 mixes the automatic choice with both fixed ones; modes 0 and 1 write a fixed
        // choice of off or on.
        const bool automatic = o_.filter_mode == 2 ? chance(70) : false;
        w.put(automatic, 128);
        if (automatic) {
            w.bits(static_cast<std::uint32_t>(rnd(32)), 5);
            w.bits(static_cast<std::uint32_t>(rnd(8)), 3);
        } else {
            w.put(o_.filter_mode == 1 || (o_.filter_mode == 2 && chance(50)), 128);
        }
        if (o_.version == 8) w.bits(static_cast<std::uint32_t>(rnd(16)), 4);
    }
}

// Looks through twelve neighbours for nonzero vectors with the same reference. The first found is
// nearest, and the first that differs from it is near, so equal vectors do not raise count. All
// offsets point to macroblocks earlier in raster order, so records left over from the frame or
// pass before are not read.
std::array<Mv, 3> Gen::predict(int x, int y, int ref, int& count) const {
    static const int kOff[12][2] = {{-1, 0},  {0, -1},  {-1, -1}, {-1, 1}, {-2, 0},  {0, -2},
                                    {-1, -2}, {-2, -1}, {-2, 1},  {-1, 2}, {-2, -2}, {-2, 2}};
    std::array<Mv, 3> r{};  // nearest, near, pred
    count = 0;
    for (int k = 0; k < 12; ++k) {
        const int yy = y + kOff[k][0], xx = x + kOff[k][1];
        // No check for the bottom edge is needed, since no offset goes down.
        if (yy < 0 || xx < 0 || xx >= mb_w_) continue;
        const Record& rec = records_[static_cast<std::size_t>(yy * mb_w_ + xx)];
        if (ref_of(rec.kind) != ref || rec.mv == Mv{}) continue;
        if (count == 0) {
            r[0] = rec.mv;
            // Only the macroblocks above and to the left give a base for coded vectors. If nearest
            // comes from further away, the base stays zero.
            if (k < 2) r[2] = rec.mv;
            count = 1;
        } else if (!(rec.mv == r[0])) {
            r[1] = rec.mv;
            count = 2;
            break;
        }
    }
    return r;
}

// Codes one component of a vector difference: magnitudes below 8 by a small tree, others bit by
// bit. Coded vectors lie within 120 of zero and the predictions are copies of them, so a
// difference is at most 240 and fits eight bits.
void Gen::vector_delta(BoolWriter& w, Models& m, int c, int v) {
    const int mag = v < 0 ? -v : v;
    if (mag < 8) {
        w.put(false, m.is_long[c]);
        const std::uint8_t* t = m.short_tree[c];
        w.put(mag >= 4, t[0]);
        if (mag < 4) {
            w.put(mag >= 2, t[1]);
            w.put(mag & 1, mag < 2 ? t[2] : t[3]);
        } else {
            w.put(mag >= 6, t[4]);
            w.put(mag & 1, mag < 6 ? t[5] : t[6]);
        }
    } else {
        w.put(true, m.is_long[c]);
        for (int i : {0, 1, 2, 7, 6, 5, 4}) w.put((mag >> i) & 1, m.long_bits[c][i]);
        // Bit 3 comes last and only when a higher bit is set. Without one, a magnitude of at least
        // 8 must have it: 9 is sent as the bits 1, 0, 0, 0, 0, 0, 0 and the reader adds the 8.
        if (mag & 0xf0) w.put((mag >> 3) & 1, m.long_bits[c][3]);
    }
    // A zero has no sign, so none is written.
    if (mag != 0) w.put(v < 0, m.sign[c]);
}

// Draws a signed AC value and takes its cost off the budget. With nonzero set the caller has no
// way to code a zero, so at least 1 comes back.
int Gen::coefficient_value(bool nonzero) {
    if (!nonzero && chance(35)) return 0;
    // A block's dequantised values stay within a budget that keeps every
    // intermediate of the inverse transform inside 16 bits, where all
    // decoders agree.
    const int step = 4 * T::kAcQuant[quant_];
    // If a step is 200, the full budget of 6000 allows magnitudes up to 30. The lower bound of 1
    // also applies once the budget is used up.
    const int limit = std::clamp(budget_ / step, 1, 2114);
    int mag;
    const int r = rnd(100);
    if (r < o_.big_coefficients && limit > 66) mag = 67 + rnd(limit - 66);
    else if (r < 70 || limit <= 4) mag = 1 + rnd(std::min(limit, 4));
    else mag = 5 + rnd(std::min(limit, 66) - 4);
    budget_ -= mag * step;
    return chance(50) ? -mag : mag;
}

// Where a block's coefficients end. Under a reordered scan, blocks end after
// the first ten indices or at the DC: ffmpeg transforms blocks that end
// earlier with a shortcut that drops coefficients the order moved out of its
// corner (a difference of ffmpeg's, not a format rule).
int Gen::block_length(const Models& m) {
    // A length of 1 means that no AC value follows the DC.
    if (chance(30)) return 1;
    const int length = chance(50) ? 1 + rnd(10) : 1 + rnd(63);
    return m.custom_scan && length < 11 ? 11 + rnd(53) : length;
}

// Half are zero; the rest lie between 1 and 10 in magnitude, mostly at most 4.
int Gen::dc_value() {
    if (chance(50)) return 0;
    const int mag = chance(80) ? 1 + rnd(4) : 5 + rnd(6);
    return chance(50) ? -mag : mag;
}

// Walks the token tree from zero, through one and the small values, to the categories. p34 and
// cat_probs are separate because DC takes its first five probabilities from the context-dependent
// set and the others from the plain one.
void Gen::token_bool(BoolWriter& w, const std::uint8_t* probs, std::uint8_t p34, const std::uint8_t* cat_probs, int v,
                     bool dc, bool zero_coded) {
    const int mag = v < 0 ? -v : v;
    if (zero_coded) {
        w.put(mag != 0, probs[0]);
        if (mag == 0) {
            // For AC a false first decision is shared by zero and end of block, and this one tells
            // them apart. A DC has no such end here.
            if (!dc) w.put(true, probs[1]);
            return;
        }
    }
    w.put(mag != 1, probs[2]);
    if (mag == 1) {
        w.put(v < 0, 128);
        return;
    }
    w.put(mag > 4, probs[3]);
    if (mag <= 4) {
        w.put(mag != 2, probs[4]);
        if (mag != 2) w.put(mag == 4, p34);
    } else {
        // Finds the last category whose base is not above the magnitude. The distance from the
        // base follows as extra bits, highest first, each with its own probability.
        int cat = 0;
        while (cat < 5 && mag >= T::kCategoryBase[cat + 1]) ++cat;
        w.put(cat >= 2, cat_probs[6]);
        if (cat < 2) {
            w.put(cat == 1, cat_probs[7]);
        } else {
            w.put(cat >= 4, cat_probs[8]);
            if (cat < 4) w.put(cat == 3, cat_probs[9]);
            else w.put(cat == 5, cat_probs[10]);
        }
        const int extra = mag - T::kCategoryBase[cat];
        const int n = T::kCategoryBits[cat];
        for (int i = 0; i < n; ++i) w.put((extra >> (n - 1 - i)) & 1, T::kCategoryProbs[cat][i]);
    }
    w.put(v < 0, 128);
}

// run counts the zeros after the one just coded, so 0 is a single zero. From 8 on, the excess goes
// out in six bits, lowest first.
void Gen::run_bool(BoolWriter& w, const std::uint8_t* z, int run) {
    w.put(run >= 4, z[0]);
    if (run < 4) {
        w.put(run >= 2, z[1]);
        w.put(run & 1, run < 2 ? z[2] : z[3]);
        return;
    }
    w.put(run >= 8, z[4]);
    if (run < 8) {
        w.put(run >= 6, z[5]);
        w.put(run & 1, run < 6 ? z[6] : z[7]);
        return;
    }
    for (int i = 0; i < 6; ++i) w.put(((run - 8) >> i) & 1, z[8 + i]);
}

// Codes one block arithmetically: the DC, then AC values until the drawn length is reached or all
// 64 positions are used. Reaching position 64 needs no end mark.
void Gen::block_bool(BoolWriter& w, Models& m, int k, int ctx_row, std::uint8_t& above) {
    const int c = left_ctx_[ctx_row] + above;
    const int dc = dc_value();
    budget_ = kBlockBudget;
    token_bool(w, m.dc_tok[k][c], m.dc_val[k][5], m.dc_val[k], dc, true, true);
    // The flag serves the blocks to the right and below as context. It has to be set after the DC
    // is coded, as the context above comes from the old values.
    left_ctx_[ctx_row] = above = dc != 0;
    const int length = block_length(m);
    int idx = 1, last = dc;
    while (idx < 64) {
        // The model follows the size of the last value: 0, 1, or 2 and more.
        const int mode = std::min(last < 0 ? -last : last, 2);
        const std::uint8_t* probs = m.ac_val[mode][k][T::kCoefBand[idx]];
        // The run after a zero covers all zeros in a row, so the next value is known not to be
        // zero and neither a zero nor an end can be coded there. The block then goes on past its
        // drawn length for one more value.
        const bool zero_coded = idx == 1 || last != 0;
        if (zero_coded && idx >= length) {
            w.put(false, probs[0]);
            w.put(false, probs[1]);
            return;
        }
        const int v = coefficient_value(!zero_coded);
        token_bool(w, probs, probs[5], probs, v, false, zero_coded);
        // The run's model depends on the position of the zero itself, so it is kept before idx
        // moves on. A zero at 3 with a run of 2 makes 6 the next coded position.
        const int at = idx++;
        last = v;
        if (v == 0) {
            // The run may reach the end of the block exactly but not go beyond it.
            const int room = 64 - idx;
            const int run = chance(70) ? std::min(room, rnd(4)) : rnd(room + 1);
            run_bool(w, m.runs[at >= 6 ? 1 : 0], run);
            idx += run;
        }
    }
}

// Writes the token's prefix code, then for a category its extra bits as one plain number, then a
// sign bit. A zero has no sign.
void Gen::token_huff(BitWriter& w, const Code& c, int v) {
    const int mag = v < 0 ? -v : v;
    if (mag == 0) {
        w.put(c.bits[0], c.len[0]);
        return;
    }
    if (mag <= 4) {
        w.put(c.bits[mag], c.len[mag]);
    } else {
        int cat = 0;
        while (cat < 5 && mag >= T::kCategoryBase[cat + 1]) ++cat;
        w.put(c.bits[5 + cat], c.len[5 + cat]);
        w.put(static_cast<std::uint32_t>(mag - T::kCategoryBase[cat]), T::kCategoryBits[cat]);
    }
    w.put(v < 0, 1);
}

// Four ranges with growing codes: 0 and 1 take two bits, 2 to 5 four, 6 to 9 five and 10 to 73
// nine. A run of 7 is written as 11, 0, 01.
void Gen::eob_run_huff(BitWriter& w, int r) {
    if (r < 2) {
        w.put(static_cast<std::uint32_t>(r), 2);
    } else if (r < 6) {
        w.put(2, 2);
        w.put(static_cast<std::uint32_t>(r - 2), 2);
    } else if (r < 10) {
        w.put(3, 2);
        w.put(0, 1);
        w.put(static_cast<std::uint32_t>(r - 6), 2);
    } else {
        w.put(3, 2);
        w.put(1, 1);
        w.put(static_cast<std::uint32_t>(r - 10), 6);
    }
}

// Favours short runs but reaches the longest that eob_run_huff can write, 73.
int eob_run_choice(std::mt19937& rng) {
    const int r = static_cast<int>(rng() % 100);
    return r < 50 ? static_cast<int>(rng() % 2) : r < 80 ? static_cast<int>(rng() % 10) : static_cast<int>(rng() % 74);
}

// The Huffman form of a block. It differs from block_bool in that no neighbour context is used, a
// zero or an end may follow a zero, and runs of blocks with zero DC or without AC are announced in
// advance.
void Gen::block_huff(BitWriter& w, Models& m, int k) {
    int dc = 0;
    budget_ = kBlockBudget;
    // The DC was announced as zero by an earlier block, so nothing is written for it and dc stays
    // 0.
    if (dc_run_[k] > 0) {
        --dc_run_[k];
    } else {
        if (chance(3)) {
            // An end token in place of the DC empties the whole block. The AC run is left as it
            // is, since the AC part is not reached.
            w.put(m.dc_code[k].bits[11], m.dc_code[k].len[11]);
            return;
        }
        dc = dc_value();
        token_huff(w, m.dc_code[k], dc);
        if (dc == 0) {
            dc_run_[k] = eob_run_choice(rng_);
            eob_run_huff(w, dc_run_[k]);
        }
    }
    // Counts down only in blocks that get this far; the AC part is then empty without any bits.
    if (ac_run_[k] > 0) {
        --ac_run_[k];
        return;
    }
    const int length = block_length(m);
    int idx = 1, last = dc;
    while (idx < 64) {
        const int mode = std::min(last < 0 ? -last : last, 2);
        // Bands from 3 up share the code of band 3.
        const Code& c = m.ac_code[mode][k][std::min<int>(T::kCoefBand[idx], 3)];
        if (idx >= length) {
            w.put(c.bits[11], c.len[11]);
            // An end at the first AC position also carries the number of following blocks without
            // AC values.
            if (idx == 1) {
                ac_run_[k] = eob_run_choice(rng_);
                eob_run_huff(w, ac_run_[k]);
            }
            return;
        }
        const int v = coefficient_value(false);
        token_huff(w, c, v);
        const int at = idx++;
        last = v;
        if (v == 0) {
            const int room = 64 - idx;
            const int run = chance(70) ? std::min(room, rnd(4)) : rnd(room + 1);
            const Code& rc = m.run_codes[at >= 6 ? 1 : 0];
            if (run < 8) {
                w.put(rc.bits[run], rc.len[run]);
            } else {
                // A run of 8 or more is symbol 8 and then the excess in six bits: 20 is written as
                // symbol 8 and 12.
                w.put(rc.bits[8], rc.len[8]);
                w.put(static_cast<std::uint32_t>(run - 8), 6);
            }
            idx += run;
        }
    }
}

// Writes the kind and vectors to w and the coefficients to hw if given, else to cw if given, else
// to w as well. On a key frame the macroblock is intra and no kind is written.
void Gen::macroblock(BoolWriter& w, BoolWriter* cw, BitWriter* hw, Models& m, bool key, int x, int y) {
    if (o_.interlaced) {
        int p = interlace_prob_;
        // The macroblock to the left shifts the odds towards its own choice: from 128 the chance
        // of a false flag falls to 64 after an interlaced one and rises to 192 otherwise.
        if (x > 0) p = mb_interlaced_ ? p - (p >> 1) : p + ((256 - p) >> 1);
        mb_interlaced_ = chance(40);
        w.put(mb_interlaced_, static_cast<std::uint8_t>(p));
    }
    Record& rec = records_[static_cast<std::size_t>(y * mb_w_ + x)];
    int kind = 1;
    Mv mv;
    if (!key) {
        int count = 0;
        const auto prev = predict(x, y, 1, count);
        // The row depends on how many distinct vectors predict found: none gives 1, one gives 2,
        // two give 0.
        const std::uint8_t* p = m.kind_probs[(count + 1) % 3][last_kind_];
        kind = rnd(10);
        // A kind equal to the last is coded by the repeat flag, because the tree's probabilities
        // were derived with that kind's weight at zero.
        if (kind == last_kind_ || chance(20)) {
            kind = last_kind_;
            w.put(true, p[9]);
        } else {
            w.put(false, p[9]);
            // The upper half holds intra, split and the golden kinds; the lower one holds the four
            // that use one vector from the previous frame.
            const bool upper = kind == 1 || kind >= 5;
            w.put(upper, p[0]);
            if (!upper) {
                const bool near_kinds = kind == 3 || kind == 4;
                w.put(near_kinds, p[1]);
                if (!near_kinds) w.put(kind == 2, p[3]);
                else w.put(kind == 4, p[4]);
            } else {
                const bool gold = kind != 1 && kind != 7;
                w.put(gold, p[2]);
                if (!gold) {
                    w.put(kind == 7, p[5]);
                } else {
                    const bool near_kinds = kind == 8 || kind == 9;
                    w.put(near_kinds, p[6]);
                    if (!near_kinds) w.put(kind == 6, p[7]);
                    else w.put(kind == 9, p[8]);
                }
            }
        }
        last_kind_ = kind;
        const int range = chance(10) ? 120 : 24;
        auto coded = [&](Mv pred) {
            // The braces fix the order of the two draws, x before y, which a repeatable stream
            // depends on. The target is drawn directly, and only its distance from the prediction
            // is written.
            Mv target{rnd(2 * range + 1) - range, rnd(2 * range + 1) - range};
            vector_delta(w, m, 0, target.x - pred.x);
            vector_delta(w, m, 1, target.y - pred.y);
            return target;
        };
        switch (kind) {
            case 2: mv = coded(prev[2]); break;
            case 3: mv = prev[0]; break;
            case 4: mv = prev[1]; break;
            case 7: {
                // The kinds of the four parts are all written before the first vector. The vector
                // of the last part is the one recorded for the macroblock.
                int sub[4];
                for (int& s : sub) {
                    s = rnd(4);
                    w.bits(static_cast<std::uint32_t>(s), 2);
                }
                for (int b = 0; b < 4; ++b) {
                    if (sub[b] == 0) mv = Mv{};
                    else if (sub[b] == 1) mv = coded(prev[2]);
                    else mv = prev[sub[b] == 2 ? 0 : 1];
                }
                break;
            }
            case 5:
            case 6:
            case 8:
            case 9: {
                // Golden kinds predict from neighbours that also use the golden frame, so the
                // candidates are searched again.
                int gc = 0;
                const auto gold = predict(x, y, 2, gc);
                if (kind == 6) mv = coded(gold[2]);
                else if (kind == 8) mv = gold[0];
                else if (kind == 9) mv = gold[1];
                break;
            }
            default: break;
        }
    }
    // Stored only now, after the predictions, for the macroblocks that follow. Key frames store
    // theirs too.
    rec.kind = kind;
    rec.mv = mv;
    for (int b = 0; b < 6; ++b) {
        const int k = b < 4 ? 0 : 1;
        // Blocks 0 to 3 are luma, two by two, and 4 and 5 are chroma. Block 3 uses left row 1 and
        // column 2 * x + 1 above; block 5 uses left entry 3 and column x of the third row array.
        const int ctx_row = b < 4 ? b >> 1 : b - 2;
        std::uint8_t& above =
            b < 4 ? above_[0][static_cast<std::size_t>(2 * x + (b & 1))] : above_[b - 3][static_cast<std::size_t>(x)];
        if (hw) block_huff(*hw, m, k);
        else block_bool(cw ? *cw : w, m, k, ctx_row, above);
    }
}

// Writes one pass over a frame, colour or alpha, with the models given. The steps follow the order
// in which the reader needs them: size or golden flag, filters, coefficient coding, model updates,
// then macroblocks.
std::vector<std::uint8_t> Gen::stream(bool key, bool golden, std::uint8_t quant, Models& m, bool alpha_pass) {
    (void)alpha_pass;
    quant_ = quant;
    BoolWriter w;
    // Profile 0 keeps the coefficients in a second partition throughout. Huffman coding needs that
    // partition too, as it cannot share the arithmetic coder's bytes.
    const bool two = o_.profile == 0 || (o_.multistream && chance(85));
    multistream_ = two;
    huffman_ =
        two && (o_.coefficients == Coefficients::Huffman || (o_.coefficients == Coefficients::Mixed && chance(50)));
    if (key) {
        // The size in macroblocks is written twice, rows before columns.
        w.bits(mb_h_, 8);
        w.bits(mb_w_, 8);
        w.bits(mb_h_, 8);
        w.bits(mb_w_, 8);
        w.bits(0, 2);
    } else {
        w.put(golden, 128);
    }
    header_filters(w, key);
    w.put(huffman_, 128);
    if (key) {
        // The defaults have to be in place before update_coefficients changes the runs on top of
        // them.
        key_defaults(m);
    } else {
        update_modes(w, m);
        update_vectors(w, m);
    }
    update_coefficients(w, m, key);
    if (huffman_) {
        // The codes come from the probabilities just updated, so they are built after the updates
        // and before the first block.
        for (int k = 0; k < 2; ++k) {
            m.dc_code[k] = token_code(m.dc_val[k]);
            for (int mode = 0; mode < 3; ++mode)
                for (int band = 0; band < 6; ++band) m.ac_code[mode][k][band] = token_code(m.ac_val[mode][k][band]);
        }
        for (int c = 0; c < 2; ++c) m.run_codes[c] = run_code(m.runs[c]);
    }
    if (o_.interlaced) {
        interlace_prob_ = static_cast<std::uint8_t>(rnd(256));
        w.bits(interlace_prob_, 8);
    }
    // The contexts start afresh in each pass, so nothing carries over from the frame before or
    // from colour to alpha. The left flags are cleared again for each row.
    last_kind_ = 0;
    mb_interlaced_ = false;
    for (auto& a : above_) std::fill(a.begin(), a.end(), 0);
    dc_run_[0] = dc_run_[1] = ac_run_[0] = ac_run_[1] = 0;
    BoolWriter cw;
    BitWriter hw;
    for (int y = 0; y < mb_h_; ++y) {
        std::memset(left_ctx_, 0, sizeof left_ctx_);
        for (int x = 0; x < mb_w_; ++x)
            macroblock(w, two && !huffman_ ? &cw : nullptr, huffman_ ? &hw : nullptr, m, key, x, y);
    }
    // Finished before the header is built, because the header holds its size.
    std::vector<std::uint8_t> part1 = w.finish();
    BitWriter raw;
    raw.put(key ? 0 : 1, 1);
    raw.put(quant, 6);
    // Only profile 3 reads this bit as the sign of a second partition. Profile 0 has one
    // regardless, so its bit is random.
    raw.put(o_.profile == 3 ? two : chance(50), 1);
    std::size_t raw_bytes = 1;
    if (key) {
        raw.put(o_.version, 5);
        raw.put(o_.profile, 2);
        raw.put(o_.interlaced, 1);
        raw_bytes = 2;
    }
    if (two) raw_bytes += 2;
    // Where the second partition starts, counted from the first byte of the frame. A key frame
    // with 100 bytes in part one has 2 + 2 header bytes, so it is 104.
    if (two) raw.put(static_cast<std::uint32_t>(raw_bytes + part1.size()), 16);
    std::vector<std::uint8_t> out = raw.finish();
    // The header is a whole number of bytes, so this removes just the padding that finish added.
    out.resize(raw_bytes);
    out.insert(out.end(), part1.begin(), part1.end());
    if (two) {
        std::vector<std::uint8_t> part2 = huffman_ ? hw.finish() : cw.finish();
        out.insert(out.end(), part2.begin(), part2.end());
    }
    return out;
}

// Makes the frames in order. Frame 0 is a key frame, which sets the size and loads the models that
// later ones depend on; key_interval must not be 0.
std::vector<Frame> Gen::run() {
    std::vector<Frame> frames;
    int keys = 0;
    for (int f = 0; f < o_.frames; ++f) {
        const bool key = f % o_.key_interval == 0;
        if (key) {
            std::uint8_t w = o_.mb_w, h = o_.mb_h;
            // Sizes alternate in groups of resize_every key frames. With 1, the second key frame
            // is small, the third full again: 10 x 7 becomes 5 x 4.
            if (o_.resize_every > 0 && keys % (2 * o_.resize_every) >= o_.resize_every) {
                w = static_cast<std::uint8_t>(std::max(1, w / 2));
                h = static_cast<std::uint8_t>(std::max(1, h / 2 + 1));
            }
            ++keys;
            // The size starts at 0 x 0, so the first key frame allocates the buffers. They are
            // kept as long as the size stays the same.
            if (w != mb_w_ || h != mb_h_) {
                mb_w_ = w;
                mb_h_ = h;
                records_.assign(static_cast<std::size_t>(w) * h, Record{});
                above_[0].assign(2u * w, 0);
                above_[1].assign(w, 0);
                above_[2].assign(w, 0);
                above_[3].assign(2u * w, 0);
            }
        }
        // Both ends of the range can occur, and the header has six bits for the value, so
        // quant_max must not exceed 63.
        const auto quant = static_cast<std::uint8_t>(o_.quant_min + rnd(o_.quant_max - o_.quant_min + 1));
        Frame fr;
        fr.key = key;
        fr.mb_w = mb_w_;
        fr.mb_h = mb_h_;
        const bool golden = !key && chance(25);
        std::vector<std::uint8_t> colour = stream(key, golden, quant, colour_, false);
        if (o_.alpha) {
            // The alpha pass has its own golden flag, which half the time simply follows the
            // colour one.
            const bool alpha_golden = !key && (chance(50) ? golden : chance(25));
            std::vector<std::uint8_t> alpha = stream(key, alpha_golden, quant, alpha_, true);
            const std::size_t a = colour.size();
            // The colour size in three bytes, highest first, tells the reader where the alpha data
            // begins.
            fr.data = {static_cast<std::uint8_t>(a >> 16), static_cast<std::uint8_t>(a >> 8),
                       static_cast<std::uint8_t>(a)};
            fr.data.insert(fr.data.end(), colour.begin(), colour.end());
            fr.data.insert(fr.data.end(), alpha.begin(), alpha.end());
        } else {
            fr.data = std::move(colour);
        }
        frames.push_back(std::move(fr));
    }
    return frames;
}

void put24(std::vector<std::uint8_t>& o, std::uint32_t v) {
    o.push_back(static_cast<std::uint8_t>(v >> 16));
    o.push_back(static_cast<std::uint8_t>(v >> 8));
    o.push_back(static_cast<std::uint8_t>(v));
}
void put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    o.push_back(static_cast<std::uint8_t>(v >> 24));
    put24(o, v);
}

}  // namespace

// The same options give the same frames, as all choices come from the seed.
std::vector<Frame> generate(const StreamOptions& options) { return Gen(options).run(); }

// Writes an FLV file with video only: the file header, then a tag per frame, each followed by its
// own size. Numbers are big-endian.
std::vector<std::uint8_t> write_flv(const std::vector<Frame>& frames, const StreamOptions& o) {
    std::vector<std::uint8_t> out = {'F', 'L', 'V', 1, 1};
    put32(out, 9);
    put32(out, 0);
    std::uint32_t t = 0;
    for (const auto& f : frames) {
        // Counts the frame-type and crop bytes besides the data. The size after the tag adds its
        // 11-byte header: 100 bytes of data give 102 here and 113 there.
        const std::uint32_t size = static_cast<std::uint32_t>(f.data.size() + 2);
        out.push_back(9);
        put24(out, size);
        put24(out, t);
        // The timestamp's top byte comes after the lower three.
        out.push_back(static_cast<std::uint8_t>(t >> 24));
        put24(out, 0);
        out.push_back(static_cast<std::uint8_t>((f.key ? 0x10 : 0x20) | (o.alpha ? 5 : 4)));
        // Each crop has four bits, so both must be below 16.
        out.push_back(static_cast<std::uint8_t>(o.crop_w << 4 | o.crop_h));
        out.insert(out.end(), f.data.begin(), f.data.end());
        put32(out, size + 11);
        // Milliseconds, which makes 25 frames a second.
        t += 40;
    }
    return out;
}

// Replaces the bytes from position keep on with random ones, on a copy. Sizes stay the same, and a
// frame no longer than keep is unchanged.
std::vector<Frame> scramble(const std::vector<Frame>& frames, std::uint32_t seed, std::size_t keep) {
    std::mt19937 rng(seed);
    std::vector<Frame> out = frames;
    for (auto& f : out)
        for (std::size_t i = keep; i < f.data.size(); ++i) f.data[i] = static_cast<std::uint8_t>(rng());
    return out;
}

// Derives a stream's options from its index alone. The draws share one generator, so adding or
// moving one changes the options drawn after it and with them the corpus.
StreamOptions corpus_options(int index) {
    std::mt19937 rng(static_cast<std::uint32_t>(index) * 2654435761u + 7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
    StreamOptions o;
    o.seed = static_cast<std::uint32_t>(index) + 1000;
    o.alpha = index % 3 == 2;
    o.profile = index % 2 ? 3 : 0;
    o.version = static_cast<std::uint8_t>(6 + pick(3));
    o.multistream = pick(4) != 0;
    o.coefficients = static_cast<Coefficients>(pick(3));
    static const std::uint8_t kSizes[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 2}, {5, 3}, {7, 4}, {4, 7}, {10, 7}};
    const auto& s = kSizes[pick(9)];
    o.mb_w = s[0];
    o.mb_h = s[1];
    // One stream in 25 is 640 x 480. The small size has already been drawn, so the later draws are
    // not shifted.
    if (index % 25 == 24) {
        o.mb_w = 40;
        o.mb_h = 30;
    }
    o.crop_w = static_cast<std::uint8_t>(pick(std::min(16, 16 * o.mb_w)));
    o.crop_h = static_cast<std::uint8_t>(pick(std::min(16, 16 * o.mb_h)));
    const int q = pick(4);
    // One of four bands, 0 to 15 up to 48 to 63, which together cover the six-bit range.
    o.quant_min = static_cast<std::uint8_t>(q * 16);
    o.quant_max = static_cast<std::uint8_t>(q * 16 + 15);
    o.frames = 4 + pick(9);
    o.key_interval = 2 + pick(8);
    o.loop_filter = pick(3) != 0;
    o.filter_mode = pick(3);
    o.big_coefficients = pick(2) ? 0 : 3;
    return o;
}

// A name such as vp6a_p0v7_3x2_mixed_q16_s1002. The coefficient form is named only where a second
// partition can occur, and the seed keeps names apart when all else is equal.
std::string describe(const StreamOptions& o) {
    std::string s = o.alpha ? "vp6a" : "vp6";
    s += "_p" + std::to_string(o.profile) + "v" + std::to_string(o.version);
    s += "_" + std::to_string(o.mb_w) + "x" + std::to_string(o.mb_h);
    s += o.profile == 0 || o.multistream ? (o.coefficients == Coefficients::Huffman ? "_huff"
                                            : o.coefficients == Coefficients::Mixed ? "_mixed"
                                                                                    : "_two")
                                         : "_one";
    if (o.interlaced) s += "_il";
    s += "_q" + std::to_string(o.quant_min);
    s += "_s" + std::to_string(o.seed);
    return s;
}

}  // namespace vp6gen
