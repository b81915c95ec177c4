/*
 * Decodes H.263 and Sorenson Spark pictures one at a time into bordered planes and keeps the
 * pictures that later ones need. decode_next_picture parses the header, settles size and
 * reference, then parses, predicts and completes each macroblock in turn. Motion vectors are
 * rebuilt from neighbours already decoded, so macroblocks must be handled in raster order. The
 * stored pictures, their keys and the reader's position change only after the whole picture has
 * succeeded.
 */
#include "video/h263/decoder.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/try.hpp"
#include "memory/alloc_admission.hpp"
#include "video/h263/macroblock.hpp"
#include "video/h263/picture.hpp"

namespace h263_decoder::decoder {

namespace {

using error::Error;
using error::Kind;
using types::MacroblockType;
using types::MotionVector;
using PT = types::PictureTypeCode::Kind;
using Vectors = std::array<MotionVector, 4>;

// Pictures this large ask memory admission before their planes are made.
constexpr std::size_t kAdmissionFloor = std::size_t{1} << 20;

// Limits c to the range between a and b: for 3, 7 and 5 this is max(3, min(7, 5)) = 5.
std::int16_t median(std::int16_t a, std::int16_t b, std::int16_t c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

MotionVector median(MotionVector a, MotionVector b, MotionVector c) {
    return MotionVector{median(a.x, b.x, c.x), median(a.y, b.y, c.y)};
}

// The predictor of block k of the macroblock at (col, row), from the vectors
// decoded so far and the blocks of this macroblock before k.
MotionVector predictor(const std::vector<Vectors>& mvs, const Vectors& cur, std::size_t col, std::size_t row,
                       std::size_t mb_width, int k) {
    const std::size_t i = row * mb_width + col;
    const bool first_col = col == 0;
    const bool last_col = col + 1 == mb_width;
    const bool first_row = row == 0;
    const MotionVector zero{};
    MotionVector left, above, above_right;
    switch (k) {
        case 0:
            left = first_col ? zero : mvs[i - 1][1];
            if (first_row) {
                // With left and above equal, the median is that vector whatever the third one is,
                // so the first row is predicted from the left alone.
                above = above_right = left;
            } else {
                above = mvs[i - mb_width][2];
                // mvs ends before macroblock i. In the last column, i - mb_width + 1 would be the
                // first macroblock of the current row and not one above, so zero is used.
                above_right = last_col ? zero : mvs[i - mb_width + 1][2];
            }
            break;
        case 1:
            left = cur[0];
            if (first_row) {
                above = above_right = cur[0];
            } else {
                above = mvs[i - mb_width][3];
                above_right = last_col ? zero : mvs[i - mb_width + 1][2];
            }
            // In the first row this replaces cur[0] with zero, but left and above are both cur[0],
            // so the median does not change.
            if (last_col) above_right = zero;
            break;
        case 2:
            left = first_col ? zero : mvs[i - 1][3];
            above = cur[0];
            above_right = cur[1];
            break;
        default:
            // The last block uses only vectors of its own macroblock, which is why cur must be
            // filled in block order.
            left = cur[2];
            above = cur[0];
            above_right = cur[1];
            break;
    }
    return median(left, above, above_right);
}

std::int16_t wrap16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

// Gives the bound for one component, which then lies from -limit to limit - 1. The steps differ by
// direction: a size of 352 gives 64 for a width and 128 for a height.
std::int32_t umv_limit(std::uint32_t size, bool horizontal) {
    if (horizontal) {
        if (size <= 352) return 64;
        if (size <= 704) return 128;
        if (size <= 1408) return 256;
        return 512;
    }
    if (size <= 288) return 64;
    if (size <= 576) return 128;
    return 256;
}

// Ends a macroblock loop that failed: true when the picture ends normally.
parser::Result<bool> end_of_picture(parser::H263Reader& r, const Error& e, std::uint32_t decoder_modes) {
    // Sorenson streams are not searched for a start code: running out of data ends the picture,
    // and other errors are passed on.
    const bool sorenson = decoder_modes & types::decoder_modes::SORENSON_SPARK;
    if (sorenson || (e.kind != Kind::InvalidMacroblockHeader && e.kind != Kind::InvalidMacroblockCodedBits)) {
        if (e.is_eof_error()) return true;
        return std::unexpected(e);
    }
    auto found = r.recognize_start_code();
    if (!found) {
        if (found.error().is_eof_error()) return true;
        return std::unexpected(found.error());
    }
    if (!*found) return true;
    auto group = r.with_lookahead([&](parser::H263Reader& r) -> parser::Result<std::uint32_t> {
        // found is the distance in bits to the start code. The code itself has 17 bits, sixteen
        // zeros and a one, and the five bits after it are the group number.
        PENNON_TRY_VOID(r.skip_bits(**found + 17));
        return r.read_bits(5);
    });
    if (!group) {
        if (group.error().is_eof_error()) return true;
        return std::unexpected(group.error());
    }
    if (*group == 0 || *group == 15) {
        (void)r.skip_bits(**found);  // leave the reader at the start code
        return true;
    }
    // Another group number means that the picture goes on with a new group of blocks, which is not
    // decoded here.
    return std::unexpected(Error::of(Kind::UnimplementedDecoding));
}

}  // namespace

// Adds the difference d to the predictor p and, depending on the modes, brings a sum outside the
// range back by 64, against the sign of d. With d equal to 0 the predictor is returned unchanged,
// even if it lies outside.
std::int16_t mv_decode_component(std::uint32_t options, bool has_plusptype, std::optional<std::uint8_t> range,
                                 std::uint32_t size, bool horizontal, std::int16_t p, std::int16_t d) {
    const bool umv = options & types::modes::UNRESTRICTED_MOTION_VECTORS;
    const std::int32_t sum = std::int32_t{p} + d;
    const std::int32_t sign = d > 0 ? 1 : (d < 0 ? -1 : 0);
    if (!umv) {
        // For example p = 30 and d = 5 give 35, which becomes -29.
        if ((sum < -32 || sum > 31) && d != 0) return wrap16(sum - 64 * sign);
        return wrap16(sum);
    }
    if (!has_plusptype) {
        // The wider range applies only when the predictor has already left the normal one: p = 20
        // and d = 30 stay 50, while p = 40 and d = 30 give 70, which becomes 6.
        if (p >= -32 && p <= 31) return wrap16(sum);
        if ((sum < -64 || sum > 63) && d != 0) return wrap16(sum - 64 * sign);
        return wrap16(sum);
    }
    if (range && *range == 1) {
        // At a width of 176 the limit is 64, so a horizontal sum of 70 becomes 6. Without a range
        // value of 1 the sum is used as it is.
        std::int32_t limit = umv_limit(size, horizontal);
        if ((sum < -limit || sum > limit - 1) && d != 0) return wrap16(sum - 64 * sign);
    }
    return wrap16(sum);
}

std::uint8_t deblocking_strength(std::uint8_t quantizer) {
    static constexpr std::uint8_t kStrength[32] = {0, 1, 1, 2, 2, 3, 3, 4,  4,  4,  5,  5,  6,  6,  7,  7,
                                                   7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12};
    // The mask keeps the index inside the table; quantizer 10 gives strength 5.
    return kStrength[quantizer & 31];
}

// Writes the visible part of the three planes one after the other without borders or padding.
// Chroma sizes round up, so a height of 5 has 3 chroma rows.
void DecodedPicture::copy_shown(std::span<std::uint8_t> out) const {
    // A destination that is too small is left untouched, with no error to the caller.
    if (out.size() < shown_size()) return;
    std::uint8_t* at = out.data();
    auto copy = [&](int p, std::size_t w, std::size_t h) {
        const Plane plane = this->plane(p);
        for (std::size_t y = 0; y < h; ++y, at += w) std::memcpy(at, plane.row(y), w);
    };
    copy(0, width, height);
    copy(1, chroma_samples_per_row(), (height + 1) / 2);
    copy(2, chroma_samples_per_row(), (height + 1) / 2);
}

// A disposable picture, if there is one, is newer than the stored ones, so it comes first. The
// pointer leads into the state and can become invalid when the next picture is decoded.
const DecodedPicture* H263State::get_last_picture() const {
    if (disposable_) return &*disposable_;
    if (!last_picture_) return nullptr;
    auto it = pictures_.find(*last_picture_);
    return it == pictures_.end() ? nullptr : &it->second;
}

void H263State::cleanup_buffers() {
    std::map<std::uint16_t, DecodedPicture> kept;
    for (auto key : {last_picture_, reference_picture_}) {
        if (!key) continue;
        auto it = pictures_.find(*key);
        // Extracting moves the map node and not the picture. If both keys are equal, the second
        // search finds nothing, as the node has already gone to kept.
        if (it != pictures_.end()) kept.insert(pictures_.extract(it));
    }
    for (auto& [key, picture] : pictures_)
        if (spare_.size() < 2) spare_.push_back(std::move(picture));
    pictures_ = std::move(kept);
}

parser::Result<void> H263State::decode_next_picture(parser::H263Reader& reader) {
    const DecodedPicture* previous = get_last_picture();
    auto fail = [](Error e) -> parser::Result<void> { return std::unexpected(e); };
    // The previous header is passed along because a picture can inherit settings from it.
    auto parsed = PENNON_TRY(parser::decode_picture(reader, decoder_modes_, previous ? &previous->header : nullptr));
    if (!parsed) return std::unexpected(Error::of(Kind::MiddleOfBitstream));
    types::Picture picture = std::move(*parsed);
    const std::uint32_t options = picture.options;

    types::SourceFormat format;
    if (picture.format) {
        format = *picture.format;
    } else if (!picture.picture_type.is(PT::IFrame) && previous) {
        // Only predicted pictures may inherit the size; an I-frame without a format is refused.
        format = previous->format;
    } else {
        return fail(Error::of(Kind::PictureFormatMissing));
    }
    auto size = format.size();
    if (!size || size->first == 0 || size->second == 0 || size->first > kMaxPictureSide ||
        size->second > kMaxPictureSide)
        return fail(Error::of(Kind::PictureFormatInvalid));
    const std::uint32_t width = size->first;
    const std::uint32_t height = size->second;

    // This can differ from previous: after a disposable picture, previous is that picture, while
    // prediction still uses the older reference.
    const DecodedPicture* reference = nullptr;
    if (reference_picture_) {
        auto it = pictures_.find(*reference_picture_);
        if (it != pictures_.end()) reference = &it->second;
    }

    // Planes cover whole macroblocks: a width of 100 needs 7 of them, 112 samples, of which 100
    // are shown.
    const std::size_t mb_width = (width + 15) / 16;
    const std::size_t mb_height = (height + 15) / 16;
    const std::size_t luma_stride = 16 * mb_width + 2 * kLumaBorder;
    const std::size_t luma_bytes = luma_stride * (16 * mb_height + 2 * kLumaBorder);
    const std::size_t chroma_stride = 8 * mb_width + 2 * kChromaBorder;
    const std::size_t chroma_bytes = chroma_stride * (8 * mb_height + 2 * kChromaBorder);
    const std::size_t plane_bytes = luma_bytes + 2 * chroma_bytes;
    if (plane_bytes >= kAdmissionFloor &&
        !pennon_memory::alloc_admission::admits_weighed(plane_bytes, pennon_memory::alloc_admission::Kind::Needed,
                                                        "H.263 picture"))
        return fail(Error::of(Kind::PictureFormatInvalid));

    DecodedPicture out;
    if (!spare_.empty()) {
        out = std::move(spare_.back());
        spare_.pop_back();
    }
    out.format = format;
    out.width = width;
    out.height = height;
    // Every sample of the macroblocks is written below: predicted, or cleared
    // for an intra macroblock, and the borders after; so the reused buffer
    // needs no clearing first.
    out.buffer.resize(plane_bytes);
    // The offset skips the border rows and the left border, so row 0, column 0 is the first
    // picture sample and the border lies before it.
    out.layouts[0] = {kLumaBorder * luma_stride + kLumaBorder, luma_stride, static_cast<std::uint32_t>(16 * mb_width),
                      static_cast<std::uint32_t>(16 * mb_height), kLumaBorder};
    for (int p = 1; p < 3; ++p)
        out.layouts[p] = {luma_bytes + (p - 1) * chroma_bytes + kChromaBorder * chroma_stride + kChromaBorder,
                          chroma_stride, static_cast<std::uint32_t>(8 * mb_width),
                          static_cast<std::uint32_t>(8 * mb_height), kChromaBorder};
    const Plane dst[3] = {out.plane(0), out.plane(1), out.plane(2)};

    const std::size_t total = mb_width * mb_height;
    std::vector<Vectors>& mvs = mvs_;
    mvs.clear();
    mvs.reserve(total);

    // Each macroblock is predicted and its residual added as soon as it is
    // parsed, while its blocks are still in cache.
    bool reference_missing = false;
    auto predict = [&](std::size_t i, const Vectors& v) {
        if (!reference) {
            // Only noted here, so parsing can go on; the picture is refused after the loop.
            reference_missing = true;
            return;
        }
        const std::size_t c = i % mb_width;
        const std::size_t r = i / mb_width;
        const Plane luma = reference->plane(0);
        // Four equal vectors are predicted as one 16 by 16 block and not as four of 8 by 8.
        if (v[0] == v[1] && v[0] == v[2] && v[0] == v[3]) {
            gather_block(luma, 16 * c, 16 * r, v[0], dst[0], 16);
        } else {
            gather_block(luma, 16 * c, 16 * r, v[0], dst[0]);
            gather_block(luma, 16 * c + 8, 16 * r, v[1], dst[0]);
            gather_block(luma, 16 * c, 16 * r + 8, v[2], dst[0]);
            gather_block(luma, 16 * c + 8, 16 * r + 8, v[3], dst[0]);
        }
        const MotionVector four[4] = {v[0], v[1], v[2], v[3]};
        MotionVector cv = chroma_vector(four);
        gather_block(reference->plane(1), 8 * c, 8 * r, cv, dst[1]);
        gather_block(reference->plane(2), 8 * c, 8 * r, cv, dst[2]);
    };
    auto clear = [&](std::size_t i) {
        const std::size_t c = i % mb_width;
        const std::size_t r = i / mb_width;
        for (std::size_t j = 0; j < 16; ++j) std::memset(dst[0].row(16 * r + j) + 16 * c, 0, 16);
        for (int p = 1; p < 3; ++p)
            for (std::size_t j = 0; j < 8; ++j) std::memset(dst[p].row(8 * r + j) + 8 * c, 0, 8);
    };
    // Adds the residual of the first `count` blocks of macroblock i.
    auto add_residual = [&](std::size_t i, int count) {
        const std::size_t col = i % mb_width;
        const std::size_t row = i / mb_width;
        for (int b = 0; b < count; ++b) {
            // Blocks 0 to 3 are the luma quarters, so b = 3 lands 8 right and 8 down; blocks 4 and
            // 5 go to planes 1 and 2.
            if (b < 4) idct_block(mb_blocks_[b], mb_kinds_[b], dst[0], 16 * col + (b & 1) * 8, 16 * row + (b >> 1) * 8);
            else idct_block(mb_blocks_[b], mb_kinds_[b], dst[b - 3], 8 * col, 8 * row);
        }
    };

    std::int32_t quantizer = picture.quantizer;
    std::size_t mb = 0;
    int partial_blocks = 0;  // blocks of macroblock `mb` parsed before an error
    while (mb < total) {
        partial_blocks = 0;
        auto step = [&]() -> parser::Result<bool> {  // false: stuffing
            auto header = PENNON_TRY(parser::decode_macroblock(reader, picture, options));
            if (header.kind == parser::MacroblockHeader::Kind::Stuffing) return false;
            if (header.kind == parser::MacroblockHeader::Kind::Uncoded) {
                // An uncoded macroblock also gets an entry, since predictor finds its neighbours
                // by macroblock index.
                mvs.push_back(Vectors{});
                predict(mb, mvs.back());
                return true;
            }
            // The change stays in force for the following macroblocks. The clamp keeps the value
            // usable: 30 plus 2 becomes 31.
            if (header.d_quantizer) quantizer = std::clamp(quantizer + *header.d_quantizer, 1, 31);
            const std::size_t col = mb % mb_width;
            const std::size_t row = mb / mb_width;
            Vectors cur{};
            for (int k = 0; k < header.num_mvd; ++k) {
                MotionVector p = predictor(mvs, cur, col, row, mb_width, k);
                MotionVector d = header.mvd[k];
                cur[k] = MotionVector{mv_decode_component(options, picture.has_plusptype, picture.motion_vector_range,
                                                          width, true, p.x, d.x),
                                      mv_decode_component(options, picture.has_plusptype, picture.motion_vector_range,
                                                          height, false, p.y, d.y)};
            }
            // A single vector is copied to all four blocks, because neighbours read individual
            // blocks of this entry.
            if (header.num_mvd == 1) cur[1] = cur[2] = cur[3] = cur[0];
            const auto q = static_cast<std::uint8_t>(quantizer);
            const bool intra = types::is_intra(header.mb_type);
            for (int b = 0; b < 6; ++b) {
                bool coded = b < 4 ? header.coded_luma[b] : (b == 4 ? header.coded_cb : header.coded_cr);
                // Most blocks of predicted macroblocks are uncoded: no call.
                if (!coded && !intra) {
                    mb_kinds_[b] = DctBlock::Kind::Zero;
                } else {
                    auto kind = PENNON_TRY(decode_dequantised_block(reader, decoder_modes_, picture, header.mb_type,
                                                                    coded, q, mb_blocks_[b]));
                    mb_kinds_[b] = kind;
                }
                partial_blocks = b + 1;
            }
            // Reached only after all six blocks were parsed, so a macroblock that fails adds no
            // vectors and draws nothing in this step.
            mvs.push_back(cur);
            if (types::is_intra(header.mb_type)) clear(mb);
            else predict(mb, cur);
            add_residual(mb, 6);
            return true;
        };
        auto r = step();
        if (!r) {
            // Returns from the whole function if the error is a real one; otherwise the picture
            // ends here with mb macroblocks complete.
            PENNON_TRY_VOID(end_of_picture(reader, r.error(), decoder_modes_));
            break;
        }
        // Stuffing takes up bits but no position in the picture, so mb stays where it is.
        if (*r) ++mb;
    }
    // Macroblocks the picture left out repeat the reference; the blocks of one
    // cut short keep what was parsed of them.
    for (std::size_t i = mb; i < total; ++i) predict(i, Vectors{});
    // Happens when a predicted, uncoded or left-out macroblock needed a reference. This return
    // comes before the state is updated, so the earlier pictures stay in place.
    if (reference_missing) return fail(Error::of(Kind::UncodedIFrameBlocks));
    // Must follow the prediction above, which would otherwise overwrite the residual.
    if (mb < total) add_residual(mb, partial_blocks);
    // Done last, so the borders repeat the finished samples and not the bare prediction.
    for (const Plane& p : dst) extend_border(p);

    // Key and type are read before the header is moved into out.
    const std::uint16_t key = picture.temporal_reference;
    const bool disposable = picture.picture_type.is(PT::DisposablePFrame);
    out.header = std::move(picture);
    last_picture_ = key;
    if (disposable) {
        if (disposable_ && spare_.size() < 2) spare_.push_back(std::move(*disposable_));
        // reference_picture_ keeps its value, so the next picture is predicted from the same
        // reference as this one.
        disposable_ = std::move(out);
    } else {
        reference_picture_ = key;
        if (disposable_ && spare_.size() < 2) spare_.push_back(std::move(*disposable_));
        // An old disposable picture has to go, or get_last_picture would prefer it to the new one.
        disposable_.reset();
        // A picture with the same temporal reference is replaced, not kept beside the new one.
        pictures_.insert_or_assign(key, std::move(out));
    }
    // Runs after both keys are set, as it keeps only the pictures they name.
    cleanup_buffers();
    // The bits count as consumed only now; the failing returns above leave without committing.
    reader.commit();
    return {};
}

}  // namespace h263_decoder::decoder
