#pragma once
// A loaded SWF movie: where it came from, its parameters, header and shared
// tag stream, its string encoding and sandbox, and its pre-parse handle.
#include <fmt/core.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/common/sandbox.hpp"
#include "gc/gc.hpp"
#include "swf/container.hpp"
#include "swf/error.hpp"

namespace pennon_common::preparse {
class Preparse;
}

namespace pennon_common::tag_utils {

using sandbox::SandboxType;
using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

enum class Encoding : std::uint8_t { Utf8, Windows1252 };

class SwfMovieData {
public:
    static constexpr bool gc_leaf = true;

    std::string url;
    std::vector<std::pair<std::string, std::string>> parameters;
    std::optional<std::string> loader_url;
    // The decompressed tag stream (after the frame count).
    SharedBytes data;
    Encoding encoding = Encoding::Utf8;
    std::size_t compressed_len = 0;
    std::shared_ptr<preparse::Preparse> preparse;
    swf::HeaderExt header;
    bool treat_as_avm1 = false;
    SandboxType sandbox_type = SandboxType::LocalWithFile;

    // From the file's bytes; the reader's error when they are not a SWF.
    static std::expected<SwfMovieData, swf::Error> from_data(std::span<const std::uint8_t> bytes, std::string url,
                                                             std::optional<std::string> loader_url,
                                                             std::optional<SandboxType> sandbox = std::nullopt);
    // From an already decompressed movie.
    static SwfMovieData from_swf_buf(swf::SwfBuf buf, std::size_t compressed_len, std::string url,
                                     std::optional<std::string> loader_url,
                                     std::optional<SandboxType> sandbox = std::nullopt);

    // Placeholders.
    static SwfMovieData empty(std::uint8_t version, std::optional<std::string> loader_url);
    static SwfMovieData error_movie(std::string url);
    static SwfMovieData fake_with_compressed_len(std::uint8_t version, std::optional<std::string> loader_url,
                                                 std::size_t compressed_len);
    static SwfMovieData fake_with_compressed_data(std::uint8_t version, std::optional<std::string> loader_url,
                                                  std::vector<std::uint8_t> data);

    // The query of `url` appended to the parameters, pair by pair.
    void append_parameters_from_url();

    // Starts parsing shapes, fonts and ABC ahead on worker threads (once).
    void parse_ahead();

    std::uint8_t version() const { return header.header.version; }
    std::span<const std::uint8_t> bytes() const { return *data; }
    bool is_action_script_3() const {
        return header.file_attributes.contains(swf::FileAttributes::IS_ACTION_SCRIPT_3) && !treat_as_avm1;
    }
};

// The arena's handle of a movie; copies compare by identity.
class SwfMovie {
public:
    SwfMovie() = default;
    // Allocates the data in the arena and charges a 64th of its tag stream to
    // the arena's pacing as memory held outside it.
    static SwfMovie make(pennon_gc::Mutation& mc, SwfMovieData data);
    const SwfMovieData& operator*() const { return *gc_; }
    const SwfMovieData* operator->() const { return gc_.get(); }
    pennon_gc::Gc<SwfMovieData> gc() const { return gc_; }
    friend bool operator==(const SwfMovie& a, const SwfMovie& b) { return a.gc_.get() == b.gc_.get(); }
    void trace(pennon_gc::Tracer& t) const;

    // The figure charged for a tag stream of this many bytes.
    static double external_cost(std::size_t data_len) { return static_cast<double>(data_len) / 64.0; }

private:
    explicit SwfMovie(pennon_gc::Gc<SwfMovieData> gc) : gc_(gc) {}
    pennon_gc::Gc<SwfMovieData> gc_;
};

// A byte range of a movie's tag stream that keeps the stream alive.
struct SwfSlice {
    SharedBytes entire_data;
    std::uint8_t swf_version = 0;
    std::size_t start = 0;
    std::size_t end = 0;

    // The whole tag stream of the movie.
    static SwfSlice from(const SwfMovieData& movie);
    std::span<const std::uint8_t> data() const;
    std::size_t len() const { return end - start; }
    bool is_empty() const { return end == start; }
    // A sub-range given as bytes borrowed from this slice; the empty slice when
    // they do not start inside it.
    SwfSlice to_subslice(std::span<const std::uint8_t> sub) const;
};

}  // namespace pennon_common::tag_utils

template <>
struct fmt::formatter<pennon_common::tag_utils::SwfSlice> : fmt::formatter<fmt::string_view> {
    format_context::iterator format(const pennon_common::tag_utils::SwfSlice& s, format_context& ctx) const;
};
