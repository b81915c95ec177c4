/*
 * Decodes a frame into a buffer from the pool and keeps it as a reference for later ones. A
 * frame's header is parsed first, then one pass decodes the colour planes and, for streams with
 * alpha, a second pass with its own parser and models decodes the alpha plane. A macroblock is
 * predicted from a reference before its blocks are decoded and added on top. Neighbour records, DC
 * rows and coefficient contexts are shared between macroblocks, so these must be visited in raster
 * order. The references move on only after the passes have succeeded, and init has to come before
 * the first frame.
 */
#include "video/vp6/decoder.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/try.hpp"
#include "video/vp6/recon.hpp"
#include "video/vp6/tables.hpp"

namespace vp6_duck {

using vp6_core::PictureInfo;

namespace {

// Matches no reference index, since those also index an array and are not negative.
constexpr std::int8_t kNone = -1;

// Row and column offsets in search order. They reach only macroblocks already decoded: to the left
// in this row, or in the two rows above. The first two, above and left, are also the ones that may
// supply the base for coded vectors.
constexpr std::array<std::array<int, 2>, 12> kCandidates = {
    {{-1, 0}, {0, -1}, {-1, -1}, {-1, 1}, {-2, 0}, {0, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}, {-2, -2}, {-2, 2}}};

}  // namespace

// Translates a kind's enum value to its place in the probability tables, whose order differs.
int model_index(MbKind kind) {
    static constexpr int kIndex[10] = {1, 0, 2, 3, 4, 7, 5, 6, 8, 9};
    return kIndex[static_cast<int>(kind)];
}

MV split_chroma_vector(const std::array<MV, 4>& mvs) {
    auto one = [](std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d) {
        const std::int16_t s = static_cast<std::int16_t>(a + b + c + d);
        // Rounds a quarter of the sum to the nearest, with halves going away from zero: 6 gives 8
        // >> 2 = 2, and -6 gives -5 >> 2 = -2.
        return static_cast<std::int16_t>((s + 2 - (s < 0 ? 1 : 0)) >> 2);
    };
    return MV{one(mvs[0].x, mvs[1].x, mvs[2].x, mvs[3].x), one(mvs[0].y, mvs[1].y, mvs[2].y, mvs[3].y)};
}

// Luma has two blocks per macroblock, chroma one. Positions start at 1, leaving a border entry at
// either end.
void VP56Decoder::DcRows::resize(std::size_t mb_w) {
    luma_dc.assign(2 * mb_w + 2, 0);
    u_dc.assign(mb_w + 2, 0);
    v_dc.assign(mb_w + 2, 0);
    luma_ref.assign(2 * mb_w + 2, kNone);
    chroma_ref.assign(mb_w + 2, kNone);
}

void VP56Decoder::DcRows::new_frame() {
    new_row();
    // With no reference marked above, the first row cannot predict from the last frame's bottom
    // row. The DC values may stay, as they are read only where the reference matches. Entry 0 is
    // never written after resize.
    std::fill(luma_ref.begin() + 1, luma_ref.end(), kNone);
    std::fill(chroma_ref.begin() + 1, chroma_ref.end(), kNone);
}

// Returns to the left edge and forgets the left neighbour. The arrays keep their contents, which
// now describe the row above.
void VP56Decoder::DcRows::new_row() {
    luma_pos = chroma_pos = 1;
    std::fill(std::begin(left_dc), std::end(left_dc), 0);
    left_ref = kNone;
}

VP56Decoder::VP56Decoder(bool has_alpha) : has_alpha_(has_alpha) {}

PictureInfo VP56Decoder::wanted_info() const {
    return PictureInfo{width_, height_, flip_, has_alpha_ ? vp6_core::yuva420_format() : vp6_core::yuv420_format()};
}

std::expected<void, DecoderError> VP56Decoder::init(PvVideoBufferPool& pool, std::size_t width, std::size_t height) {
    // With alpha, decode_frame may need one more buffer for a golden picture merged from two
    // others.
    pool.set_extra_count(has_alpha_ ? 4 : 3);
    width_ = width;
    height_ = height;
    if (!pool.prealloc_video(wanted_info())) return std::unexpected(DecoderError::AllocError);
    // Must come before the DC rows are sized, as it sets the macroblock count they use.
    set_dimensions(width, height);
    dc_.resize(mb_w_);
    return {};
}

void VP56Decoder::set_dimensions(std::size_t width, std::size_t height) {
    width_ = width;
    height_ = height;
    // Rounds up to whole macroblocks: a width of 50 takes 4.
    mb_w_ = (width + 15) / 16;
    mb_h_ = (height + 15) / 16;
    // Two spare columns on either side and two spare rows match the furthest candidates, so the
    // vector search needs no bounds checks.
    mb_records_.assign((mb_w_ + 4) * (mb_h_ + 2), MbRecord{});
    // Turns row and column steps into one index step. At 20 macroblocks across a row has 24
    // records, so two up and two right is -48 + 2 = -46.
    for (std::size_t k = 0; k < kCandidates.size(); ++k)
        candidate_offsets_[k] = kCandidates[k][0] * static_cast<std::ptrdiff_t>(mb_w_ + 4) + kCandidates[k][1];
    above_flags_[0].assign(2 * mb_w_, 0);
    above_flags_[1].assign(mb_w_, 0);
    above_flags_[2].assign(mb_w_, 0);
    above_flags_[3].assign(2 * mb_w_, 0);
}

std::expected<std::pair<PvBufferRef, bool>, DecoderError> VP56Decoder::decode_frame(PvVideoBufferPool& pool,
                                                                                    std::span<const std::uint8_t> data,
                                                                                    VP6BR& br) {
    std::size_t alpha_len = 0;
    std::span<const std::uint8_t> colour = data;
    if (has_alpha_) {
        // Having more than six bytes also keeps the subtraction below from wrapping.
        if (data.size() <= 6) return std::unexpected(DecoderError::InvalidData);
        // Despite its name this is the length of the colour part, which follows these three bytes;
        // the alpha part takes the rest. In a 100-byte packet with 60 here, colour is bytes 3 to
        // 62 and alpha starts at 63.
        alpha_len = std::size_t{data[0]} << 16 | std::size_t{data[1]} << 8 | data[2];
        if (alpha_len == 0 || alpha_len >= data.size() - 3) return std::unexpected(DecoderError::InvalidData);
        colour = data.subspan(3, alpha_len);
    } else if (data.size() <= 3) {
        return std::unexpected(DecoderError::InvalidData);
    }
    auto bc = PENNON_TRY(BoolCoder::make(data.subspan(has_alpha_ ? 3 : 0)));
    auto hdr = PENNON_TRY(br.parse_header(colour, bc));
    // Tested here because decode_planes cuts the stream at this offset without checking.
    if (hdr.part2_offset >= colour.size()) return std::unexpected(DecoderError::InvalidData);
    // A header without a size has 0 here. When the macroblock count is unchanged the exact size
    // from init stays; a new count gives sides that are multiples of 16.
    if (hdr.mb_w != 0 && (hdr.mb_w != mb_w_ || hdr.mb_h != mb_h_)) {
        set_dimensions(std::size_t{hdr.mb_w} * 16, std::size_t{hdr.mb_h} * 16);
        dc_.resize(mb_w_);
    }
    const PictureInfo want = wanted_info();
    PvBufferRef buf = pool.get_free();
    if (!buf) return std::unexpected(DecoderError::AllocError);
    // The pool still holds pictures of another size. This buffer and the references are let go
    // before the pool is rebuilt, so an inter frame arriving with a new size then fails for want
    // of a reference.
    if (!(buf->info == want)) {
        buf.reset();
        refs_.clear();
        pool.release_all();
        if (!pool.prealloc_video(want)) return std::unexpected(DecoderError::AllocError);
        buf = pool.get_free();
        if (!buf) return std::unexpected(DecoderError::AllocError);
    }
    auto view = PvSimpleVideoFrame::from_video_buf(*buf);
    if (!view) return std::unexpected(DecoderError::Bug);
    // A keyframe predicts from nothing, so the old references go. For other frames this check is
    // what lets decode_mb use the previous picture without testing it.
    if (hdr.is_intra) refs_.clear();
    else if (!refs_.previous) return std::unexpected(DecoderError::MissingReference);

    active_ = &models_;
    PENNON_TRY_VOID(decode_planes(br, *view, bc, hdr, colour, false));

    if (has_alpha_) {
        auto alpha = data.subspan(3 + alpha_len);
        auto abc = PENNON_TRY(BoolCoder::make(alpha));
        auto ahdr = PENNON_TRY(alpha_parser_.parse_header(alpha, abc));
        // The per-macroblock arrays were sized for the colour part, and the alpha pass uses them
        // again.
        if (ahdr.mb_w != hdr.mb_w || ahdr.mb_h != hdr.mb_h) return std::unexpected(DecoderError::InvalidData);
        if (ahdr.part2_offset >= alpha.size()) return std::unexpected(DecoderError::InvalidData);
        active_ = &alpha_models_;
        // The result is held until the colour models are active again, so an error cannot leave
        // the alpha models selected.
        auto r = decode_planes(alpha_parser_, *view, abc, ahdr, alpha, true);
        active_ = &models_;
        PENNON_TRY_VOID(r);
        const bool c = hdr.is_golden, g = ahdr.is_golden;
        const std::size_t a_off = buf->offset(3);
        const std::size_t a_len = buf->stride(3) * 16 * mb_h_;
        if (c && g) {
            refs_.golden = buf;
        } else if (c || g) {
            // Only one part is marked golden, so the new golden picture takes its colour and its
            // alpha from different buffers. If there was no golden picture yet, the current one
            // serves for both.
            const PvBufferRef& colour_src = c ? buf : refs_.golden;
            const PvBufferRef& alpha_src = c ? refs_.golden : buf;
            if (!colour_src || !alpha_src) {
                refs_.golden = buf;
            } else {
                // Merged in a copy, because both sources may still be in use as references or by
                // the caller.
                PvBufferRef copy = pool.get_copy(*colour_src);
                if (!copy) return std::unexpected(DecoderError::AllocError);
                std::memcpy(copy->data.data() + a_off, alpha_src->data.data() + a_off, a_len);
                refs_.golden = std::move(copy);
            }
        }
    } else if (hdr.is_golden) {
        refs_.golden = buf;
    }
    // From here the references and the caller share this buffer.
    refs_.previous = buf;
    return std::pair{buf, hdr.is_intra};
}

std::expected<void, DecoderError> VP56Decoder::decode_planes(VP6BR& br, PvSimpleVideoFrame& frame, BoolCoder& bc,
                                                             const FrameHeader& hdr,
                                                             std::span<const std::uint8_t> stream, bool alpha) {
    ModelSet& m = *active_;
    // These own the second partition's reader while src points into them, so they must live until
    // the macroblock loop ends. With a single partition the coefficients come from the same coder
    // as the modes and vectors.
    std::optional<BoolCoder> part_bc;
    std::optional<BitReader> part_bits;
    CoefSource src{&bc, nullptr};
    if (hdr.multistream) {
        auto part = stream.subspan(hdr.part2_offset);
        if (hdr.use_huffman) {
            part_bits.emplace(part);
            src = CoefSource{nullptr, &*part_bits};
        } else {
            auto c = PENNON_TRY(BoolCoder::make(part));
            part_bc = c;
            src = CoefSource{&*part_bc, nullptr};
        }
    }
    // A keyframe starts from default models; other frames adjust those the frames before left
    // behind. The reads that follow share one coder, so their order is fixed by the stream.
    if (hdr.is_intra) {
        set_key_frame_defaults(m, br.interlaced);
    } else {
        if (auto r = decode_mode_stats(bc, m); !r) return r;
        decode_mv_models(bc, m);
    }
    decode_coeff_models(bc, m, hdr.is_intra);
    // Must follow the coefficient model update, since the trees are built from those models.
    if (src.bits) build_huffman_trees(m);
    if (hdr.interlaced) interlace_prob_ = static_cast<std::uint8_t>(bc.read_bits(8));

    block_ = BlockState{};
    block_.dc_quant = static_cast<std::int16_t>(4 * tables::kDcQuant[hdr.quant]);
    block_.ac_quant = static_cast<std::int16_t>(4 * tables::kAcQuant[hdr.quant]);
    loop_strength_ = tables::kLoopStrength[hdr.quant];
    last_mb_kind_ = MbKind::PrevZero;
    for (auto& a : above_flags_) std::fill(a.begin(), a.end(), 0);
    // These predict a DC when no neighbour shares its reference. They start at 0, except for both
    // chroma planes of reference 0.
    std::memset(last_dc_by_ref_, 0, sizeof last_dc_by_ref_);
    last_dc_by_ref_[0][1] = last_dc_by_ref_[0][2] = 128;
    dc_.new_frame();
    mb_interlaced_ = false;

    for (std::size_t y = 0; y < mb_h_; ++y) {
        std::fill(std::begin(block_.left_ctx), std::end(block_.left_ctx), 0);
        // Above zero, so the full transform is used until a block stores its own end.
        std::fill(std::begin(block_.block_end), std::end(block_.block_end), 24);
        for (std::size_t x = 0; x < mb_w_; ++x) {
            if (auto r = decode_mb(br, frame, bc, src, hdr, x, y, alpha); !r) return r;
            dc_.luma_pos += 2;
            dc_.chroma_pos += 1;
        }
        dc_.new_row();
    }
    return {};
}

// Zero vectors and other references are skipped. If above has (4, 0), left has (0, 0) and
// above-left has (8, 0), nearest and pred become (4, 0), near (8, 0) and count 2. A first match
// further away than above or left leaves pred at zero.
MvPrediction VP56Decoder::find_mv_pred(std::size_t x, std::size_t y, int reference) const {
    MvPrediction p;
    // The candidates lie in the two rows above and two columns either side,
    // outside the picture on the intra records about it.
    const MbRecord* here = mb_records_.data() + record_index(x, y);
    for (std::size_t k = 0; k < kCandidates.size(); ++k) {
        const MbRecord& rec = here[candidate_offsets_[k]];
        if (reference_of(rec.kind) != reference || rec.mv == MV{}) continue;
        if (p.count == 0) {
            p.nearest = rec.mv;
            p.count = 1;
            if (k < 2) p.pred = rec.mv;
        } else if (!(rec.mv == p.nearest)) {
            p.near = rec.mv;
            p.count = 2;
            break;
        }
    }
    return p;
}

namespace {

std::int16_t decode_mv_component(BoolCoder& bc, const MvModel& m) {
    int v;
    if (!bc.read_with_prob(m.is_long_prob)) {
        // The short form is a tree of three decisions giving 0 to 7.
        const std::uint8_t* t = m.short_tree_probs;
        if (!bc.read_with_prob(t[0]))
            v = !bc.read_with_prob(t[1]) ? bc.read_with_prob(t[2]) : 2 + bc.read_with_prob(t[3]);
        else v = !bc.read_with_prob(t[4]) ? 4 + bc.read_with_prob(t[5]) : 6 + bc.read_with_prob(t[6]);
    } else {
        v = 0;
        static constexpr int kOrder[7] = {0, 1, 2, 7, 6, 5, 4};
        for (int i : kOrder) v |= static_cast<int>(bc.read_with_prob(m.long_bit_probs[i])) << i;
        // Bit 3 comes last, and only if a higher bit is set. Otherwise it must be 1, since values
        // below 8 have the short form: low bits of 5 with nothing above make 13.
        if (v & 0xF0) v |= static_cast<int>(bc.read_with_prob(m.long_bit_probs[3])) << 3;
        else v |= 8;
    }
    // Zero has no sign, so no bit is read for it.
    if (v != 0 && bc.read_with_prob(m.sign_prob)) v = -v;
    return static_cast<std::int16_t>(v);
}

// Walks a binary tree over p[0] to p[8]; the caller has already used p[9] to ask whether the last
// kind repeats. The answers 0, 1, 1 lead to PrevNear.
MbKind read_kind(BoolCoder& bc, const std::uint8_t* p) {
    if (!bc.read_with_prob(p[0])) {
        if (!bc.read_with_prob(p[1])) return bc.read_with_prob(p[3]) ? MbKind::PrevCoded : MbKind::PrevZero;
        return bc.read_with_prob(p[4]) ? MbKind::PrevNear : MbKind::PrevNearest;
    }
    if (!bc.read_with_prob(p[2])) return bc.read_with_prob(p[5]) ? MbKind::PrevSplit : MbKind::Intra;
    if (!bc.read_with_prob(p[6])) return bc.read_with_prob(p[7]) ? MbKind::GoldCoded : MbKind::GoldZero;
    return bc.read_with_prob(p[8]) ? MbKind::GoldNear : MbKind::GoldNearest;
}

}  // namespace

std::expected<void, DecoderError> VP56Decoder::decode_mb(VP6BR& br, PvSimpleVideoFrame& frame, BoolCoder& bc,
                                                         CoefSource& src, const FrameHeader& hdr, std::size_t x,
                                                         std::size_t y, bool alpha) {
    ModelSet& m = *active_;
    // The block decoders skip zero coefficients without writing them, so values from the
    // macroblock before would show through.
    std::memset(coeffs_, 0, sizeof coeffs_);
    if (hdr.interlaced) {
        int p = interlace_prob_;
        // Past the first column the probability leans on the left neighbour: 100 becomes 50 after
        // an interlaced macroblock and 178 after one that was not.
        if (x > 0) p = mb_interlaced_ ? p - (p >> 1) : p + ((256 - p) >> 1);
        mb_interlaced_ = bc.read_with_prob(static_cast<std::uint8_t>(p));
    }
    MbRecord& rec = mb_records_[record_index(x, y)];
    MbKind kind = MbKind::Intra;
    std::array<MV, 4> split{};
    MV mv;
    if (!hdr.is_intra) {
        const MvPrediction prev = find_mv_pred(x, y, 1);
        // The table is chosen by how many distinct vectors the neighbours offered, with 0, 1 and 2
        // mapped to 1, 2 and 0, and by the kind decoded last.
        const std::uint8_t* probs = m.mb_type_probs[(prev.count + 1) % 3][model_index(last_mb_kind_)];
        kind = bc.read_with_prob(probs[9]) ? last_mb_kind_ : read_kind(bc, probs);
        last_mb_kind_ = kind;
        auto coded = [&](MV pred) {
            const std::int16_t dx = decode_mv_component(bc, m.mv[0]);
            const std::int16_t dy = decode_mv_component(bc, m.mv[1]);
            return pred + MV{dx, dy};
        };
        switch (kind) {
            case MbKind::PrevCoded: mv = coded(prev.pred); break;
            case MbKind::PrevNearest: mv = prev.nearest; break;
            case MbKind::PrevNear: mv = prev.near; break;
            case MbKind::PrevSplit: {
                std::uint32_t sub[4];
                // The four 2-bit choices precede the vector differences in the stream, so they are
                // read in a loop of their own.
                for (auto& s : sub) s = bc.read_bits(2);
                for (int b = 0; b < 4; ++b) {
                    switch (sub[b]) {
                        case 0: split[b] = MV{}; break;
                        case 1: split[b] = coded(prev.pred); break;
                        case 2: split[b] = prev.nearest; break;
                        default: split[b] = prev.near; break;
                    }
                }
                // The last block's vector stands for the whole macroblock when later neighbours
                // search for candidates.
                mv = split[3];
                break;
            }
            case MbKind::GoldZero:
            case MbKind::GoldCoded:
            case MbKind::GoldNearest:
            case MbKind::GoldNear: {
                // Golden candidates are looked up only when needed; the search reads nothing from
                // the stream.
                const MvPrediction gold = find_mv_pred(x, y, 2);
                if (kind == MbKind::GoldCoded) mv = coded(gold.pred);
                else if (kind == MbKind::GoldNearest) mv = gold.nearest;
                else if (kind == MbKind::GoldNear) mv = gold.near;
                break;
            }
            // Intra and PrevZero keep the zero vector.
            default: break;
        }
    }
    // Stored for intra macroblocks too, or the record would still describe an earlier frame or
    // pass.
    rec.kind = kind;
    rec.mv = mv;

    const int luma = alpha ? 3 : 0;
    if (kind != MbKind::Intra) {
        // Without a golden picture the previous one is used, which decode_frame has made sure
        // exists.
        const PvVideoBuffer& ref = reference_of(kind) == 2 && refs_.golden ? *refs_.golden : *refs_.previous;
        if (kind == MbKind::PrevSplit) {
            for (int b = 0; b < 4; ++b)
                mc_block(br, frame, ref, luma, 16 * x + 8 * (b & 1), 16 * y + 8 * (b >> 1), split[b]);
            if (!alpha) {
                // Chroma has one block for the whole macroblock, so it moves by the average of the
                // four luma vectors.
                const MV c = split_chroma_vector(split);
                mc_block(br, frame, ref, 1, 8 * x, 8 * y, c);
                mc_block(br, frame, ref, 2, 8 * x, 8 * y, c);
            }
        } else {
            for (int b = 0; b < 4; ++b) mc_block(br, frame, ref, luma, 16 * x + 8 * (b & 1), 16 * y + 8 * (b >> 1), mv);
            if (!alpha) {
                mc_block(br, frame, ref, 1, 8 * x, 8 * y, mv);
                mc_block(br, frame, ref, 2, 8 * x, 8 * y, mv);
            }
        }
    }

    const bool intra = kind == MbKind::Intra;
    // Four luma or alpha blocks, then one for each chroma plane. The alpha pass reads the chroma
    // blocks too, which keeps the coder and contexts in step, but does not draw them.
    for (int b = 0; b < 6; ++b) {
        const int plane = b < 4 ? luma : b - 3;
        block_.plane = plane;
        // Gives 0, 0, 1, 1, 2, 3: the upper and lower luma rows, then a slot for each chroma
        // plane.
        block_.ctx_row = b < 4 ? b >> 1 : b - 2;
        std::uint8_t& above = b < 4 ? above_flags_[plane][2 * x + (b & 1)] : above_flags_[plane][x];
        block_.above_ctx = above;
        const int k = b < 4 ? 0 : 1;
        auto r = src.bits ? decode_block_huff(*src.bits, coeffs_[b], m, block_, k)
                          : decode_block(*src.bool_coder, coeffs_[b], m, block_, k);
        if (!r) return r;
        // Kept for the block below, in the next row of blocks.
        above = block_.above_ctx;
        // Has to run between decoding and drawing, since it replaces the coded difference with the
        // full dequantised DC.
        predict_dc(kind, b);
        if (b < 4) {
            reconstruct(frame, plane, 16 * x + 8 * (b & 1), 16 * y + 8 * (b >> 1), b, intra, mb_interlaced_);
        } else if (!alpha) {
            reconstruct(frame, plane, 8 * x, 8 * y, b, intra, false);
        }
    }
    return {};
}

void VP56Decoder::reconstruct(PvSimpleVideoFrame& frame, int plane, std::size_t px, std::size_t py, int b, bool intra,
                              bool interlaced_lines) {
    std::int16_t* blk = coeffs_[b];
    const std::size_t stride = frame.stride[plane];
    if (interlaced_lines) {
        // Luma of an interlaced macroblock: the block's rows go to every other
        // line of the macroblock.
        const std::size_t col = px;
        const std::size_t line = py - 8 * ((b >> 1) & 1) + (b >> 1);
        std::uint8_t* dst = frame.data.data() + frame.offset[plane] + line * stride + col;
        if (intra) idct_put(blk, dst, 2 * stride);
        else idct_add(blk, dst, 2 * stride);
        return;
    }
    std::uint8_t* dst = frame.data.data() + frame.offset[plane] + py * stride + px;
    // With no AC the block is one flat value and needs no full transform. Intra blocks overwrite
    // the picture; others add to the prediction already there.
    if (block_.block_end[block_.ctx_row] > 0) {
        if (intra) idct_put(blk, dst, stride);
        else idct_add(blk, dst, stride);
    } else {
        const std::int16_t v = idct_dc_value(blk[0]);
        if (intra) put_block_dc(v, dst, stride);
        else add_block_dc(v, dst, stride);
    }
}

void VP56Decoder::predict_dc(MbKind kind, int b) {
    const std::int8_t R = static_cast<std::int8_t>(reference_of(kind));
    std::int16_t* values;
    std::int8_t* refs;
    std::size_t i;
    int plane_index;
    int left_slot;
    if (b < 4) {
        values = dc_.luma_dc.data();
        refs = dc_.luma_ref.data();
        // For the lower luma blocks this entry was just written by the block above them in the
        // same macroblock.
        i = dc_.luma_pos + (b & 1);
        plane_index = 0;
        left_slot = b >> 1;
    } else if (b == 4) {
        values = dc_.u_dc.data();
        refs = dc_.chroma_ref.data();
        i = dc_.chroma_pos;
        plane_index = 1;
        left_slot = 2;
    } else {
        values = dc_.v_dc.data();
        refs = dc_.chroma_ref.data();
        i = dc_.chroma_pos;
        plane_index = 2;
        left_slot = 3;
    }
    int sum = 0, n = 0;
    // The right-hand luma blocks have their left neighbour in the same macroblock, so its
    // reference matches without asking; left_ref still describes the macroblock before.
    if (b == 1 || b == 3 || dc_.left_ref == R) {
        sum += dc_.left_dc[left_slot];
        ++n;
    }
    if (refs[i] == R) {
        sum += values[i];
        ++n;
    }
    std::int16_t prediction;
    // With no matching neighbour the last DC of this plane and reference is used. Two neighbours
    // are averaged toward zero: 7 and -12 sum to -5 and give -2.
    if (n == 0) prediction = last_dc_by_ref_[R][plane_index];
    else if (n == 1) prediction = static_cast<std::int16_t>(sum);
    else prediction = static_cast<std::int16_t>(static_cast<std::int16_t>(sum) / 2);
    const std::int16_t dc = static_cast<std::int16_t>(coeffs_[b][0] + prediction);
    // The two chroma planes share these marks. Writing them at block 4 would make block 5 see its
    // own macroblock instead of the one above.
    if (b != 4) refs[i] = R;
    dc_.left_dc[left_slot] = dc;
    // Set after the last block, as the blocks before still compare with the macroblock to the
    // left.
    if (b == 5) dc_.left_ref = R;
    values[i] = dc;
    last_dc_by_ref_[R][plane_index] = dc;
    // Neighbours predict from the value before scaling; only the coefficient passed to the
    // transform is dequantised.
    coeffs_[b][0] = static_cast<std::int16_t>(dc * block_.dc_quant);
}

void VP56Decoder::mc_block(const VP6BR& br, PvSimpleVideoFrame& frame, const PvVideoBuffer& ref, int plane,
                           std::size_t x, std::size_t y, MV mv) {
    const bool luma = plane == 0 || plane == 3;
    // Whole steps rounded down, the remainder in eighths, and whole steps rounded toward zero. A
    // luma x of -5 quarter pixels gives ix = -2 and fx = 6, together -1.25, and tx = -1. The same
    // number counts eighths in chroma, whose planes are half as wide and high.
    int ix, iy, fx, fy, tx, ty;
    if (luma) {
        ix = mv.x >> 2, iy = mv.y >> 2;
        fx = 2 * (mv.x & 3), fy = 2 * (mv.y & 3);
        tx = mv.x / 4, ty = mv.y / 4;
    } else {
        ix = mv.x >> 3, iy = mv.y >> 3;
        fx = mv.x & 7, fy = mv.y & 7;
        tx = mv.x / 8, ty = mv.y / 8;
    }
    const auto& comp = *ref.info.format.comp_info[plane];
    const std::ptrdiff_t pw = static_cast<std::ptrdiff_t>(comp.plane_width(ref.info.width));
    const std::ptrdiff_t ph = static_cast<std::ptrdiff_t>(comp.plane_height(ref.info.height));
    const std::size_t rstride = ref.stride(plane);
    const std::uint8_t* rp = ref.data.data() + ref.offset(plane);
    // The area is 12 x 12: the 8 x 8 block with two pixels around it for the interpolation
    // filters.
    const std::ptrdiff_t sx = static_cast<std::ptrdiff_t>(x) + ix - 2;
    const std::ptrdiff_t sy = static_cast<std::ptrdiff_t>(y) + iy - 2;
    const bool inside = sx >= 0 && sy >= 0 && sx + 12 <= pw && sy + 12 <= ph;
    // A displacement that is no multiple of 8 lays the area across a block edge of the reference.
    // That edge is smoothed in the scratch copy, so the reference itself stays as decoded.
    const bool filter_x = br.loop_filter_on && (tx & 7) != 0;
    const bool filter_y = br.loop_filter_on && (ty & 7) != 0;
    std::uint8_t* dst = frame.data.data() + frame.offset[plane] + y * frame.stride[plane] + x;
    // The block and its margin: read in place when they lie inside the
    // reference and no edge is filtered, else gathered into the scratch block.
    const std::uint8_t* area;
    std::size_t area_stride;
    if (inside && !filter_x && !filter_y) {
        area = rp + sy * rstride + sx;
        area_stride = rstride;
    } else {
        std::uint8_t* s = mc_scratch_.data();
        if (inside) {
            for (int r = 0; r < 12; ++r) std::memcpy(s + 16 * r, rp + (sy + r) * rstride + sx, 12);
        } else {
            // Each row's columns before the picture take its first pixel,
            // those past it its last (left + right is at most 12).
            const std::ptrdiff_t left = std::clamp<std::ptrdiff_t>(-sx, 0, 12);
            const std::ptrdiff_t right = std::clamp<std::ptrdiff_t>(sx + 12 - pw, 0, 12);
            // In a plane 64 wide, sx = 58 gives right = 6 and mid = 6, and sx = -3 gives left = 3
            // and mid = 9.
            const std::ptrdiff_t mid = 12 - left - right;
            for (int r = 0; r < 12; ++r) {
                // Rows above or below the picture repeat its first or last row.
                const std::uint8_t* row = rp + std::clamp<std::ptrdiff_t>(sy + r, 0, ph - 1) * rstride;
                std::uint8_t* out = s + 16 * r;
                std::memset(out, row[0], static_cast<std::size_t>(left));
                // With no column inside, sx + left may lie outside the row.
                if (mid > 0) std::memcpy(out + left, row + sx + left, static_cast<std::size_t>(mid));
                std::memset(out + left + mid, row[pw - 1], static_cast<std::size_t>(right));
            }
        }
        // The block starts at scratch column 2 and callers pass x as a multiple of 8, so the next
        // edge is 8 - (ix & 7) further on. With ix = 3 that is column 7, five pixels into the
        // block.
        if (filter_x) vp31_loop_filter_columns(s + 10 - (ix & 7), 16, loop_strength_);
        if (filter_y) vp31_loop_filter_rows(s + 16 * (10 - (iy & 7)), 16, loop_strength_);
        area = s;
        area_stride = 16;
    }
    // Steps over the two-pixel margin to the block itself.
    const std::uint8_t* block = area + 2 * area_stride + 2;
    if (fx == 0 && fy == 0) {
        copy_8x8(block, area_stride, dst, frame.stride[plane]);
        return;
    }
    // Luma filter: the header's choice, or with automatic choice bicubic for
    // short vectors over a busy reference block, measured where the vector
    // truncated toward zero points.
    bool bicubic = false;
    if (luma && br.profile == 3) {
        if (!br.auto_filter) {
            bicubic = br.use_bicubic;
        } else {
            // In quarter pixels: 3 limit bits allow 16, a move of four pixels each way.
            const int limit = 1 << (br.mv_limit_bits + 1);
            if (std::abs(mv.x) <= limit && std::abs(mv.y) <= limit) {
                // Steps from the rounded-down position to the one rounded toward zero, at most one
                // pixel right and down, so the 8 x 8 sample stays inside the gathered area.
                const std::uint8_t* o = block + (tx - ix) + static_cast<std::ptrdiff_t>(area_stride) * (ty - iy);
                bicubic = sample_variance(o, area_stride) >= br.variance_threshold;
            }
        }
    } else if (luma) {
        bicubic = br.use_bicubic;
    }
    // Chroma never sets the flag and so takes the bilinear filter.
    if (bicubic) bicubic_8x8(block, area_stride, dst, frame.stride[plane], tables::kBicubic[br.bicubic_set], fx, fy);
    else bilinear_8x8(block, area_stride, dst, frame.stride[plane], fx, fy);
}

}  // namespace vp6_duck
