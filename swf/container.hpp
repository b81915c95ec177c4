#pragma once
// The SWF container: the 8-byte file header, the stored, zlib or LZMA body
// committed under the memory admission hook, and the rest of the movie header.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "swf/error.hpp"
#include "swf/value_types.hpp"

namespace swf {

enum class Compression : std::uint8_t { None, Zlib, Lzma };

std::string_view compression_name(Compression c);

struct Header {
    Compression compression = Compression::None;
    std::uint8_t version = 0;
    Rectangle<Twips> stage_size;
    Fixed8 frame_rate;
    std::uint16_t num_frames = 0;
};

// Flags of the FileAttributes tag that the player keeps.
struct FileAttributes {
    std::uint8_t bits = 0;

    static constexpr std::uint8_t USE_NETWORK_SANDBOX = 0x01;
    static constexpr std::uint8_t IS_ACTION_SCRIPT_3 = 0x08;
    static constexpr std::uint8_t HAS_METADATA = 0x10;
    static constexpr std::uint8_t USE_GPU = 0x20;
    static constexpr std::uint8_t USE_DIRECT_BLIT = 0x40;
    static constexpr std::uint8_t ALL = 0x79;

    static constexpr FileAttributes from_bits_truncate(std::uint8_t b) {
        return FileAttributes{static_cast<std::uint8_t>(b & ALL)};
    }
    constexpr bool contains(std::uint8_t flag) const { return (bits & flag) == flag; }
    constexpr bool empty() const { return bits == 0; }
    friend constexpr bool operator==(FileAttributes, FileAttributes) = default;
};

struct HeaderExt {
    Header header;
    FileAttributes file_attributes;
    std::optional<Color> background_color;
    // As declared in the file header, not as obtained.
    std::int32_t uncompressed_len = 0;
};

// A decompressed movie: its header and the tag stream.
struct SwfBuf {
    HeaderExt header;
    std::vector<std::uint8_t> data;
};

}  // namespace swf

namespace swf::read {

// Answers whether a body piece of this many bytes may be committed now.
using AdmitFn = std::function<bool(std::uint64_t)>;
using AdmissionHook = bool (*)(std::uint64_t);

// The process-wide hook. Set once (the first call wins); false when it was
// already set. Safe from any thread.
bool set_admission(AdmissionHook hook);
// The installed hook, or one that admits every count while none is installed.
AdmitFn admission();

// Most bytes committed per admission request.
inline constexpr std::uint64_t kBodyPiece = 128ull * 1024 * 1024;

// A source of body bytes: a slice, the zlib reader, or a download's chunks.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to out.size() bytes into out; 0 means the source has ended. An
    // IoError of kind Interrupted asks the caller to read again.
    virtual Result<std::size_t> read(std::span<std::uint8_t> out) = 0;
    // The most bytes the source can still yield, when that is known. Body
    // readers reserve no more than this.
    virtual std::optional<std::uint64_t> max_remaining() const { return std::nullopt; }
    // The next bytes where they already are, valid until the next call on the
    // source; empty once the source has ended. Sources that hold their bytes
    // override it; this one reads into `scratch`.
    virtual Result<std::span<const std::uint8_t>> read_view(std::span<std::uint8_t> scratch);
};

class SliceSource final : public ByteSource {
public:
    explicit SliceSource(std::span<const std::uint8_t> data) : data_(data) {}
    Result<std::size_t> read(std::span<std::uint8_t> out) override;
    std::optional<std::uint64_t> max_remaining() const override { return data_.size(); }
    Result<std::span<const std::uint8_t>> read_view(std::span<std::uint8_t> scratch) override;
    std::span<const std::uint8_t> rest() const { return data_; }

private:
    std::span<const std::uint8_t> data_;
};

// Reads and decompresses a whole SWF file.
Result<SwfBuf> decompress_swf_admitted(std::span<const std::uint8_t> data, const AdmitFn& admit);
// The same with the process-wide hook.
Result<SwfBuf> decompress_swf(std::span<const std::uint8_t> data);

// The 8 bytes before the body: signature, version and declared length, with
// the warnings for a compression newer than the version. Shorter data gives the
// errors of a short read.
struct SwfPrefix {
    Compression compression;
    std::uint8_t version;
    std::uint32_t uncompressed_len;
    std::uint32_t body_len() const { return uncompressed_len - 8; }
};
Result<SwfPrefix> read_swf_prefix(std::span<const std::uint8_t> data);

// The rest of a SWF after its prefix (`source` holds the bytes from file
// offset 8 on), decompressed: the movie header into its own few bytes first,
// so that the tags begin the one body buffer and are never moved.
Result<SwfBuf> read_swf_rest(ByteSource& source, const SwfPrefix& prefix, const AdmitFn& admit);

// The most bytes of the movie header (stage rectangle, frame rate and count).
inline constexpr std::size_t kMaxMovieHeader = 21;
// The movie header's length, from its first byte (the rectangle's field size).
constexpr std::size_t movie_header_len(std::uint8_t first) { return (5 + 4 * (first >> 3) + 7) / 8 + 4; }

// The movie header read from `head` (the start of the decompressed body), and
// a look at the first tags for the file attributes and the background colour.
Result<SwfBuf> finish_swf_buf(std::span<const std::uint8_t> head, std::vector<std::uint8_t> tags,
                              Compression compression, std::uint8_t version, std::uint32_t uncompressed_len);
// The same from one buffer holding the whole decompressed body.
Result<SwfBuf> finish_swf_buf(std::vector<std::uint8_t> body, Compression compression, std::uint8_t version,
                              std::uint32_t uncompressed_len);

// At most body_len bytes of `source`, committed in admitted pieces.
Result<std::vector<std::uint8_t>> read_body(ByteSource& source, std::uint32_t body_len, const AdmitFn& admit);

// A decompressed body split after the movie header.
struct SplitBody {
    std::array<std::uint8_t, kMaxMovieHeader> head{};
    std::size_t head_len = 0;
    std::vector<std::uint8_t> tags;
    std::span<const std::uint8_t> head_bytes() const { return {head.data(), head_len}; }
};

// At most body_len bytes of the zlib stream in `source`, decoded from the
// source's own bytes into room reserved from the declared length and
// committed in admitted pieces. A damaged or cut stream is logged (damage
// only) and keeps what came before.
Result<SplitBody> zlib_body(ByteSource& source, std::uint32_t body_len, const AdmitFn& admit);

// The LZMA body starting at the compressed-length field (file offset 8).
Result<std::vector<std::uint8_t>> lzma_body(ByteSource& source, std::uint32_t body_len, const AdmitFn& admit);

}  // namespace swf::read
