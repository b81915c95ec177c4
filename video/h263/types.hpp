/*
 * Holds the plain values that pass between header parsing, macroblock decoding and the video
 * backend. Kinds that carry extra data are a tag plus payload fields, and the payload has meaning
 * only under the matching tag. Options are bit flags gathered in one word of Picture, while header
 * fields that may be missing are optionals, so that absent and zero stay distinct.
 */
#pragma once
// The values of H.263 picture headers and macroblocks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace h263_decoder::types {

// The defaulted comparison includes reserved_code even when the kind is not Reserved. The
// factories keep it at 0 for such kinds, so two PFrame values compare equal; code that fills the
// fields by hand must do the same.
struct PictureTypeCode {
    enum class Kind : std::uint8_t {
        IFrame,
        PFrame,
        PbFrame,
        ImprovedPbFrame,
        BFrame,
        EiFrame,
        EpFrame,
        Reserved,
        DisposablePFrame,
    };
    Kind kind = Kind::IFrame;
    std::uint8_t reserved_code = 0;  // Reserved only

    // For reserved codes use reserved() instead, since of(Kind::Reserved) loses the code and
    // prints as "Reserved(0)".
    static PictureTypeCode of(Kind k) { return {k, 0}; }
    static PictureTypeCode reserved(std::uint8_t code) { return {Kind::Reserved, code}; }
    bool is(Kind k) const { return kind == k; }
    std::string debug() const;
    friend bool operator==(const PictureTypeCode&, const PictureTypeCode&) = default;
};

// Equality compares every field, including those the kind does not use, so leave the unused ones
// at 0 or equal ratios will compare as different.
struct PixelAspectRatio {
    enum class Kind : std::uint8_t { Square, Par12To11, Par10To11, Par16To11, Par40To33, ReservedPar, ExtendedPar };
    Kind kind = Kind::Square;
    std::uint8_t code = 0;        // ReservedPar
    std::uint8_t par_width = 0;   // ExtendedPar
    std::uint8_t par_height = 0;  // ExtendedPar
    friend bool operator==(const PixelAspectRatio&, const PixelAspectRatio&) = default;
};

struct CustomPictureFormat {
    PixelAspectRatio pixel_aspect_ratio;
    std::uint16_t picture_width_indication = 0;   // pixels
    std::uint16_t picture_height_indication = 0;  // pixels
    friend bool operator==(const CustomPictureFormat&, const CustomPictureFormat&) = default;
};

struct SourceFormat {
    enum class Kind : std::uint8_t { SubQcif, Qcif, Cif, Cif4, Cif16, ReservedFormat, Custom };
    Kind kind = Kind::Qcif;
    CustomPictureFormat custom;  // Custom only

    static SourceFormat of(Kind k) { return {k, {}}; }
    // The pixel aspect ratio stays at its default, Square.
    static SourceFormat custom_size(std::uint16_t w, std::uint16_t h) {
        return {Kind::Custom, CustomPictureFormat{{}, w, h}};
    }
    // The size in pixels; none for ReservedFormat.
    std::optional<std::pair<std::uint16_t, std::uint16_t>> size() const;
    // Written by hand so that leftover custom data cannot make two Cif values differ. For Custom
    // the aspect ratio counts too: two 320x240 formats with different ratios are unequal.
    friend bool operator==(const SourceFormat& a, const SourceFormat& b) {
        return a.kind == b.kind && (a.kind != Kind::Custom || a.custom == b.custom);
    }
};

namespace modes {
// Each option owns one bit, so they combine with | and are tested with &. The positions matter:
// OPPTYPE_OPTIONS selects bits 3 to 12, from UNRESTRICTED_MOTION_VECTORS to MODIFIED_QUANTIZATION,
// so moving a flag across either end changes what the mask covers.
inline constexpr std::uint32_t SPLIT_SCREEN = 1u << 0;
inline constexpr std::uint32_t DOCUMENT_CAMERA = 1u << 1;
inline constexpr std::uint32_t FREEZE_RELEASE = 1u << 2;
inline constexpr std::uint32_t UNRESTRICTED_MOTION_VECTORS = 1u << 3;
inline constexpr std::uint32_t ARITHMETIC_CODING = 1u << 4;
inline constexpr std::uint32_t ADVANCED_PREDICTION = 1u << 5;
inline constexpr std::uint32_t ADVANCED_INTRA_CODING = 1u << 6;
inline constexpr std::uint32_t DEBLOCKING_FILTER = 1u << 7;
inline constexpr std::uint32_t SLICE_STRUCTURED = 1u << 8;
inline constexpr std::uint32_t REFERENCE_PICTURE_SELECTION = 1u << 9;
inline constexpr std::uint32_t INDEPENDENT_SEGMENT_DECODING = 1u << 10;
inline constexpr std::uint32_t ALTERNATIVE_INTER_VLC = 1u << 11;
inline constexpr std::uint32_t MODIFIED_QUANTIZATION = 1u << 12;
inline constexpr std::uint32_t REFERENCE_PICTURE_RESAMPLING = 1u << 13;
inline constexpr std::uint32_t REDUCED_RESOLUTION_UPDATE = 1u << 14;
inline constexpr std::uint32_t ROUNDING_TYPE_ONE = 1u << 15;
// H263Decoder tests this bit in the picture header to decide whether to filter when its deblocking
// setting is 0.
inline constexpr std::uint32_t SORENSON_DEBLOCKING = 1u << 16;
// The options that a PLUSPTYPE picture without OPPTYPE carries over.
inline constexpr std::uint32_t OPPTYPE_OPTIONS = 0x1FF8u;  // bits 3 to 12
}  // namespace modes

namespace decoder_modes {
// A numbering of its own: SORENSON_SPARK and modes::SPLIT_SCREEN are both bit 0, so the two sets
// must not share a word.
inline constexpr std::uint32_t SORENSON_SPARK = 1u << 0;
inline constexpr std::uint32_t SCALABILITY = 1u << 1;
}  // namespace decoder_modes

struct Picture {
    std::optional<std::uint8_t> version;
    std::uint16_t temporal_reference = 0;
    std::optional<SourceFormat> format;
    std::uint32_t options = 0;  // modes as parsed
    bool has_plusptype = false;
    bool has_opptype = false;
    PictureTypeCode picture_type;
    // H263Decoder also derives the strength of the deblocking filter from this value.
    std::uint8_t quantizer = 0;
    std::optional<std::uint8_t> picture_sub_bitstream_indicator;
    std::optional<std::pair<bool, std::uint8_t>> custom_picture_clock;
    std::optional<std::uint8_t> motion_vector_range;  // 1 for bit code 1, 2 for 01
    std::optional<std::uint8_t> slice_submodes;
    std::optional<std::uint8_t> enhancement_layer;
    std::optional<std::uint8_t> reference_layer;
    std::optional<std::uint8_t> reference_picture_selection_mode;
    std::optional<std::uint16_t> prediction_reference;
    std::optional<std::uint8_t> backchannel_message;
    std::optional<std::uint8_t> pb_reference;
    std::optional<std::uint8_t> pb_quantizer;
    std::vector<std::uint8_t> extra;  // PSUPP
};

enum class MacroblockType : std::uint8_t { Inter = 0, InterQ = 1, Inter4V = 2, Intra = 3, IntraQ = 4, Inter4Vq = 5 };

// The intra values 3 and 4 sit between the Inter4V values 2 and 5, so both predicates name their
// types instead of comparing ranges.
inline bool is_intra(MacroblockType t) { return t == MacroblockType::Intra || t == MacroblockType::IntraQ; }
inline bool is_inter4v(MacroblockType t) { return t == MacroblockType::Inter4V || t == MacroblockType::Inter4Vq; }

struct MotionVector {
    // Half-pixel units apply to both components: 3 means 1.5 pixels and -32 means -16 pixels.
    std::int16_t x = 0;  // half pixels
    std::int16_t y = 0;
    friend bool operator==(const MotionVector&, const MotionVector&) = default;
};

struct TCoefficient {
    // Signed, unlike the level of vlc::TCoef, which is a magnitude whose sign bit is read
    // separately.
    std::int16_t level = 0;
    std::uint8_t run = 0;
    bool is_short = false;
};

}  // namespace h263_decoder::types
