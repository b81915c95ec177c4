/*
 * Formats a movie's header fields as the texts and labels of the information grid, with no state
 * kept between calls.
 */
#include "core/debug_ui/movie_info_text.hpp"
#include "swf/value_types.hpp"

#include <fmt/format.h>

namespace pennon_debug_ui {

std::string movie_stage_size_text(const swf::Rectangle<swf::Twips>& stage) {
    // Converting to double before subtracting avoids integer overflow at extreme coordinates and
    // keeps fractions of a pixel. At 20 twips to the pixel, edges at 0 and 11010 give 550.5.
    const double width = (static_cast<double>(stage.x_max.get()) - stage.x_min.get()) / swf::Twips::kTwipsPerPixel;
    const double height = (static_cast<double>(stage.y_max.get()) - stage.y_min.get()) / swf::Twips::kTwipsPerPixel;
    return fmt::format("{} x {}", width, height);
}

std::string movie_frame_rate_text(swf::Fixed8 rate) { return fmt::format("{}", rate.to_f64()); }

const char* movie_compression_text(swf::Compression compression) {
    switch (compression) {
        case swf::Compression::None: return "None";
        case swf::Compression::Zlib: return "Zlib";
        case swf::Compression::Lzma: return "Lzma";
    }
    // Reached only by a value outside the enumerators above, which is shown as uncompressed.
    return "None";
}

const char* movie_encoding_text(pennon_common::tag_utils::Encoding encoding) {
    // Any encoding other than Windows1252 is shown as UTF-8.
    return encoding == pennon_common::tag_utils::Encoding::Windows1252 ? "windows-1252" : "UTF-8";
}

std::string movie_length_text(const pennon_common::tag_utils::SwfMovieData& movie) {
    return fmt::format("{} bytes ({} compressed)", movie.header.uncompressed_len, movie.compressed_len);
}

std::vector<const char*> movie_flag_labels(swf::FileAttributes flags) {
    struct Flag {
        std::uint8_t bit;
        const char* text;
    };
    // The order of this table sets the order of the labels, whatever the bits' values.
    static constexpr Flag order[] = {
        {swf::FileAttributes::IS_ACTION_SCRIPT_3, "Uses Actionscript 3"},
        {swf::FileAttributes::HAS_METADATA, "Has XMP Metadata"},
        {swf::FileAttributes::USE_DIRECT_BLIT, "Use Direct Blit"},
        {swf::FileAttributes::USE_GPU, "Use GPU"},
        {swf::FileAttributes::USE_NETWORK_SANDBOX, "Use Network Sandbox"},
    };
    // The entries point at string literals, so they stay valid after the call.
    std::vector<const char*> labels;
    for (const auto& flag : order)
        if (flags.contains(flag.bit)) labels.push_back(flag.text);
    return labels;
}

}  // namespace pennon_debug_ui
