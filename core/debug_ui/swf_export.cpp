/*
 * Writes a loaded movie back to bytes and picks a file name for it. The uncompressed body is put
 * together first, from the stage rectangle, frame rate, frame count and tags, because both the
 * length field and the compressors need it whole.
 */
#include "core/debug_ui/swf_export.hpp"

#include <fmt/format.h>

#include "base/try.hpp"
#include "core/debug_ui/safe_file_name.hpp"
#include "swf/write.hpp"
#include "url/url.hpp"

namespace pennon_debug_ui {

swf::Result<std::vector<std::uint8_t>> rebuild_swf(const pennon_common::tag_utils::SwfMovieData& movie) {
    const swf::Header& header = movie.header.header;
    std::vector<std::uint8_t> body;
    swf::write::Writer w(body);
    w.write_rectangle(header.stage_size);
    w.write_u16(static_cast<std::uint16_t>(header.frame_rate.get()));
    w.write_u16(header.num_frames);
    const auto tags = movie.bytes();
    body.insert(body.end(), tags.begin(), tags.end());

    swf::write::VectorSink out;
    const char* signature = header.compression == swf::Compression::Zlib   ? "CWS"
                            : header.compression == swf::Compression::Lzma ? "ZWS"
                                                                           : "FWS";
    out.data.assign(signature, signature + 3);
    out.data.push_back(header.version);
    // Counts the uncompressed body plus the 8 bytes of signature, version and this field: a body
    // of 100 bytes gives 108, whatever the compression.
    swf::write::Writer(out.data).write_u32(static_cast<std::uint32_t>(body.size() + 8));
    switch (header.compression) {
        case swf::Compression::None: out.data.insert(out.data.end(), body.begin(), body.end()); break;
        // A compressor's error is returned to the caller and the partial output is dropped.
        case swf::Compression::Zlib: PENNON_TRY_VOID(swf::write::write_zlib_swf(out, body)); break;
        case swf::Compression::Lzma: PENNON_TRY_VOID(swf::write::write_lzma_swf(out, body)); break;
    }
    return std::move(out.data);
}

std::string suggested_swf_name(std::string_view url, std::string_view identity) {
    const auto parsed = pennon_url::Url::parse(url);
    if (parsed && !parsed->has_opaque_path()) {
        const std::string path = parsed->path();
        // "/games/a%20b.swf" gives "a%20b.swf" and "/games/" an empty name. The leading slash
        // guarantees that rfind finds one.
        if (!path.empty() && path.front() == '/') return safe_file_name(path.substr(path.rfind('/') + 1));
    }
    return safe_file_name(fmt::format("{}.swf", identity));
}

}  // namespace pennon_debug_ui
