/*
 * Builds the record of a loaded movie and hands out views of its bytes. Real movies are
 * decompressed and then filled in from their header, while placeholder movies start from one empty
 * record and change a few fields. The bytes sit in a shared buffer that slices and pre-parsing
 * also refer to, so none of them copies it. Pre-parsing is a separate step, to be run once data
 * and header are set. Moving a record into the collector's heap also charges for the bytes held
 * outside that heap.
 */
#include "core/common/swf_movie.hpp"

#include "base/log.hpp"
#include "base/try.hpp"
#include "core/common/phase_timer.hpp"
#include "core/common/preparse.hpp"
#include "gc/core.hpp"
#include "url/url.hpp"

namespace pennon_common::tag_utils {

namespace {

// Version 5 text is read as Windows1252, version 6 text as Utf8.
Encoding encoding_for(std::uint8_t version) { return version >= 6 ? Encoding::Utf8 : Encoding::Windows1252; }

const SharedBytes& empty_bytes() {
    // Shared by the placeholder movies and never destroyed. It keeps their data pointer non-null,
    // which slicing relies on.
    static const SharedBytes* e = new SharedBytes(std::make_shared<const std::vector<std::uint8_t>>());
    return *e;
}

}  // namespace

std::expected<SwfMovieData, swf::Error> SwfMovieData::from_data(std::span<const std::uint8_t> bytes, std::string url,
                                                                std::optional<std::string> loader_url,
                                                                std::optional<SandboxType> sandbox) {
    auto buf = PENNON_TRY(
        phase_timer::timed(phase_timer::Phase::SwfDecompress, [&] { return swf::read::decompress_swf(bytes); }));
    // The size passed on is that of the input, before decompression.
    return from_swf_buf(std::move(buf), bytes.size(), std::move(url), std::move(loader_url), sandbox);
}

SwfMovieData SwfMovieData::from_swf_buf(swf::SwfBuf buf, std::size_t compressed_len, std::string url,
                                        std::optional<std::string> loader_url, std::optional<SandboxType> sandbox) {
    SwfMovieData m;
    // An explicit sandbox wins over inference. Inference reads `url`, so it must come before the
    // move on the next line.
    m.sandbox_type = sandbox ? *sandbox : sandbox::infer(url, buf.header.file_attributes);
    m.url = std::move(url);
    m.loader_url = std::move(loader_url);
    m.data = std::make_shared<const std::vector<std::uint8_t>>(std::move(buf.data));
    m.encoding = encoding_for(buf.header.header.version);
    m.compressed_len = compressed_len;
    m.header = buf.header;
    // Reads the member `url`, so it can run only after that is set.
    m.append_parameters_from_url();
    return m;
}

SwfMovieData SwfMovieData::empty(std::uint8_t version, std::optional<std::string> loader_url) {
    SwfMovieData m;
    m.url = "file:///";
    m.loader_url = std::move(loader_url);
    m.data = empty_bytes();
    // Fixed whatever the version: an empty version 5 movie gets Utf8 too.
    m.encoding = Encoding::Utf8;
    m.header.header.compression = swf::Compression::None;
    m.header.header.version = version;
    constexpr std::int32_t kMax = 0x7FFFFFF;
    // All four edges are equal, so the stage has no width or height.
    m.header.header.stage_size =
        swf::Rectangle<swf::Twips>{swf::Twips{kMax}, swf::Twips{kMax}, swf::Twips{kMax}, swf::Twips{kMax}};
    // With eight fraction bits, 0x0100 is 256 / 256, one frame per second.
    m.header.header.frame_rate = swf::Fixed8::from_bits(0x0100);
    m.header.header.num_frames = 0;
    m.header.uncompressed_len = 0;
    m.sandbox_type = sandbox::infer(m.url, swf::FileAttributes{});
    return m;
}

SwfMovieData SwfMovieData::error_movie(std::string url) {
    SwfMovieData m = empty(0, std::nullopt);
    // Replaces the sandbox that the empty record took from its own file URL; an http URL gives
    // Remote here. Query parameters are not read.
    m.sandbox_type = sandbox::infer(url, swf::FileAttributes{});
    m.url = std::move(url);
    // Tells an error movie from an empty one, whose length is 0.
    m.header.uncompressed_len = -1;
    return m;
}

SwfMovieData SwfMovieData::fake_with_compressed_len(std::uint8_t version, std::optional<std::string> loader_url,
                                                    std::size_t compressed_len) {
    SwfMovieData m = empty(version, std::move(loader_url));
    m.compressed_len = compressed_len;
    return m;
}

SwfMovieData SwfMovieData::fake_with_compressed_data(std::uint8_t version, std::optional<std::string> loader_url,
                                                     std::vector<std::uint8_t> data) {
    SwfMovieData m = empty(version, std::move(loader_url));
    // Taken before the vector is moved from.
    m.compressed_len = data.size();
    m.data = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
    return m;
}

void SwfMovieData::append_parameters_from_url() {
    auto parsed = pennon_url::Url::parse(url);
    // A bad URL is only logged: the movie is kept, with its parameters as they were.
    if (!parsed) {
        PENNON_ERROR("pennon_common::tag_utils", "Failed to parse loader URL when extracting query parameters: {}",
                     parsed.error());
        return;
    }
    // Pairs are appended in order, so repeated names all stay in the list.
    for (auto& pair : parsed->query_pairs()) parameters.push_back(std::move(pair));
}

void SwfMovieData::parse_ahead() {
    // A second call does nothing, so a movie is pre-parsed at most once.
    if (preparse) return;
    auto p = std::make_shared<preparse::Preparse>();
    // The result is ignored on purpose of the fallback: with no thread started, takes find no
    // result and the caller parses each tag itself.
    preparse::start(p, data, version(), is_action_script_3());
    preparse = std::move(p);
}

SwfMovie SwfMovie::make(pennon_gc::Mutation& mc, SwfMovieData data) {
    // Computed before `data` is moved, since the buffer pointer is gone afterwards.
    double cost = external_cost(data.data ? data.data->size() : 0);
    auto gc = mc.alloc<SwfMovieData>(std::move(data));
    mc.core().add_artificial_debt(cost);
    return SwfMovie(gc);
}

void SwfMovie::trace(pennon_gc::Tracer& t) const { t.visit(gc_); }

SwfSlice SwfSlice::from(const SwfMovieData& movie) {
    return SwfSlice{movie.data, movie.version(), 0, movie.data->size()};
}

std::span<const std::uint8_t> SwfSlice::data() const {
    // Needs start <= end <= the buffer's size; subspan does not check.
    return std::span<const std::uint8_t>(*entire_data).subspan(start, end - start);
}

// Finds `sub` by address, so it must be borrowed from this slice, not a copy. Addresses are
// compared as integers because ordering pointers into unrelated arrays is unspecified. A null
// `sub`, or one starting outside the slice, gives the empty slice 0 to 0.
SwfSlice SwfSlice::to_subslice(std::span<const std::uint8_t> sub) const {
    auto self = data();
    auto base = reinterpret_cast<std::uintptr_t>(entire_data->data());
    auto first = reinterpret_cast<std::uintptr_t>(sub.data());
    auto lo = reinterpret_cast<std::uintptr_t>(self.data());
    if (sub.data() == nullptr || first < lo || first >= lo + self.size())
        return SwfSlice{entire_data, swf_version, 0, 0};
    // Counted from the whole buffer, not from this slice. In a slice 100 to 200, a `sub` starting
    // 30 bytes in has offset 130: 50 bytes give 130 to 180, and 90 are cut to 70, ending at 200.
    std::size_t offset = first - base;
    // Bytes borrowed from this slice cannot run past its end; clamp anyway.
    std::size_t len = std::min(sub.size(), end - offset);
    return SwfSlice{entire_data, swf_version, offset, offset + len};
}

}  // namespace pennon_common::tag_utils

fmt::format_context::iterator fmt::formatter<pennon_common::tag_utils::SwfSlice>::format(
    const pennon_common::tag_utils::SwfSlice& s, format_context& ctx) const {
    // Prints the buffer's size, not its bytes, and 0 for a null buffer.
    return fmt::format_to(ctx.out(), "SwfSlice {{ entire_data: [{} bytes], swf_version: {}, start: {}, end: {} }}",
                          s.entire_data ? s.entire_data->size() : 0, s.swf_version, s.start, s.end);
}
