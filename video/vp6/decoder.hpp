#pragma once
// The VP6 frame decoder: one encoded frame (with alpha, a colour stream and an
// alpha stream) into a picture, with the previous and golden references kept
// from frame to frame.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "video/vp6/block.hpp"
#include "video/vp6/frame.hpp"
#include "video/vp6/models.hpp"

namespace vp6_duck {

using vp6_core::PvBufferRef;
using vp6_core::PvSimpleVideoFrame;
using vp6_core::PvVideoBuffer;
using vp6_core::PvVideoBufferPool;

enum class MbKind : std::uint8_t {
    Intra,
    PrevZero,
    PrevCoded,
    PrevNearest,
    PrevNear,
    PrevSplit,
    GoldZero,
    GoldCoded,
    GoldNearest,
    GoldNear,
};
// The index of a kind in the model order.
int model_index(MbKind kind);
// 0 none, 1 previous, 2 golden.
inline int reference_of(MbKind kind) {
    static constexpr std::uint8_t kReference[16] = {0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1};
    return kReference[static_cast<std::size_t>(kind) & 15];
}

struct MV {
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const MV&) const = default;
};
inline MV operator+(MV a, MV b) {
    return MV{static_cast<std::int16_t>(a.x + b.x), static_cast<std::int16_t>(a.y + b.y)};
}

struct MbRecord {
    MbKind kind = MbKind::Intra;
    MV mv;
};

struct MvPrediction {
    int count = 0;
    MV nearest, near, pred;
};

// The chroma vector of a macroblock with four luma vectors.
MV split_chroma_vector(const std::array<MV, 4>& mvs);

struct VPShuffler {
    PvBufferRef previous;
    PvBufferRef golden;
    void clear() {
        previous.reset();
        golden.reset();
    }
};

class VP56Decoder {
public:
    explicit VP56Decoder(bool has_alpha);

    std::expected<void, DecoderError> init(PvVideoBufferPool& pool, std::size_t width, std::size_t height);
    void set_dimensions(std::size_t width, std::size_t height);
    // The new picture and whether the frame was a key frame.
    std::expected<std::pair<PvBufferRef, bool>, DecoderError> decode_frame(PvVideoBufferPool& pool,
                                                                           std::span<const std::uint8_t> data,
                                                                           VP6BR& br);

    std::size_t width() const { return width_; }
    std::size_t height() const { return height_; }
    const VPShuffler& refs() const { return refs_; }

    // Exposed for tests of the macroblock layer.
    MvPrediction find_mv_pred(std::size_t x, std::size_t y, int reference) const;
    MbRecord& mb_record(std::size_t x, std::size_t y) { return mb_records_[record_index(x, y)]; }

private:
    struct DcRows {
        std::vector<std::int16_t> luma_dc, u_dc, v_dc;
        std::vector<std::int8_t> luma_ref, chroma_ref;  // -1: none
        std::int16_t left_dc[4] = {};
        std::int8_t left_ref = -1;
        std::size_t luma_pos = 1, chroma_pos = 1;
        void resize(std::size_t mb_w);
        void new_frame();
        void new_row();
    };
    struct CoefSource {
        BoolCoder* bool_coder = nullptr;
        BitReader* bits = nullptr;
    };

    // Records lie in rows of mb_w_ + 4 with two rows above and two columns
    // either side of intra records, so that prediction reads neighbours unchecked.
    std::size_t record_index(std::size_t x, std::size_t y) const { return (y + 2) * (mb_w_ + 4) + x + 2; }
    vp6_core::PictureInfo wanted_info() const;
    std::expected<void, DecoderError> decode_planes(VP6BR& br, PvSimpleVideoFrame& frame, BoolCoder& bc,
                                                    const FrameHeader& hdr, std::span<const std::uint8_t> stream,
                                                    bool alpha);
    std::expected<void, DecoderError> decode_mb(VP6BR& br, PvSimpleVideoFrame& frame, BoolCoder& bc, CoefSource& src,
                                                const FrameHeader& hdr, std::size_t x, std::size_t y, bool alpha);
    void predict_dc(MbKind kind, int b);
    void mc_block(const VP6BR& br, PvSimpleVideoFrame& frame, const PvVideoBuffer& ref, int plane, std::size_t x,
                  std::size_t y, MV mv);
    void reconstruct(PvSimpleVideoFrame& frame, int plane, std::size_t px, std::size_t py, int b, bool intra,
                     bool interlaced_lines);

    bool has_alpha_;
    bool flip_ = true;
    std::size_t width_ = 0, height_ = 0, mb_w_ = 0, mb_h_ = 0;
    std::vector<MbRecord> mb_records_;
    // Each prediction candidate's place from the macroblock's own record.
    std::array<std::ptrdiff_t, 12> candidate_offsets_{};
    std::array<std::vector<std::uint8_t>, 4> above_flags_;
    DcRows dc_;
    std::int16_t last_dc_by_ref_[3][4] = {};
    ModelSet models_, alpha_models_;
    ModelSet* active_ = &models_;
    BlockState block_;
    alignas(16) std::int16_t coeffs_[6][64] = {};
    MbKind last_mb_kind_ = MbKind::PrevZero;
    std::uint8_t interlace_prob_ = 0;
    bool mb_interlaced_ = false;
    int loop_strength_ = 0;
    alignas(16) std::array<std::uint8_t, 16 * 12> mc_scratch_{};
    VPShuffler refs_;
    // The alpha stream is a stream of its own: its headers carry its own
    // filter settings, which the colour stream's headers must not change.
    VP6BR alpha_parser_;
};

}  // namespace vp6_duck
