/*
 * Gives picture types a text form for error messages and translates a source format into its width
 * and height in pixels.
 */
#include "video/h263/types.hpp"

namespace h263_decoder::types {

std::string PictureTypeCode::debug() const {
    switch (kind) {
        case Kind::IFrame: return "IFrame";
        case Kind::PFrame: return "PFrame";
        case Kind::PbFrame: return "PbFrame";
        case Kind::ImprovedPbFrame: return "ImprovedPbFrame";
        case Kind::BFrame: return "BFrame";
        case Kind::EiFrame: return "EiFrame";
        case Kind::EpFrame: return "EpFrame";
        case Kind::Reserved: return "Reserved(" + std::to_string(reserved_code) + ")";
        case Kind::DisposablePFrame: return "DisposablePFrame";
    }
    // Reached only if kind holds a value outside the enumerators; an enumerator added without a
    // case would also print this.
    return "?";
}

// Width comes first in the pair. A custom size is returned exactly as stored, so custom_size(0, 0)
// yields a pair of zeros, and callers can rely on an empty result for ReservedFormat only.
std::optional<std::pair<std::uint16_t, std::uint16_t>> SourceFormat::size() const {
    switch (kind) {
        case Kind::SubQcif: return std::pair<std::uint16_t, std::uint16_t>{128, 96};
        case Kind::Qcif: return std::pair<std::uint16_t, std::uint16_t>{176, 144};
        case Kind::Cif: return std::pair<std::uint16_t, std::uint16_t>{352, 288};
        case Kind::Cif4: return std::pair<std::uint16_t, std::uint16_t>{704, 576};
        case Kind::Cif16: return std::pair<std::uint16_t, std::uint16_t>{1408, 1152};
        case Kind::ReservedFormat: return std::nullopt;
        case Kind::Custom:
            return std::pair<std::uint16_t, std::uint16_t>{custom.picture_width_indication,
                                                           custom.picture_height_indication};
    }
    return std::nullopt;
}

}  // namespace h263_decoder::types
