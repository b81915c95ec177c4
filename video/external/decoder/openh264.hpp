#pragma once
// The system's OpenH264 library, opened at run time: its version checked and
// its entry points resolved once, shared by every H.264 stream.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "video/backend.hpp"

namespace pennon_video_external::decoder::openh264 {

struct OpenH264Version {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t revision = 0;
    std::string display() const;
    friend bool operator==(const OpenH264Version&, const OpenH264Version&) = default;
};

class OpenH264Error final : public pennon_video::BoxedError {
public:
    enum class Kind : std::uint8_t { LibraryLoadingError, VersionMismatchError };
    static OpenH264Error loading(std::string message) {
        return OpenH264Error(Kind::LibraryLoadingError, std::move(message), {});
    }
    static OpenH264Error mismatch(OpenH264Version found) {
        return OpenH264Error(Kind::VersionMismatchError, {}, found);
    }
    Kind kind() const { return kind_; }
    std::string text() const override;
    std::string debug() const override;

private:
    OpenH264Error(Kind k, std::string message, OpenH264Version found)
        : kind_(k), message_(std::move(message)), found_(found) {}
    Kind kind_;
    std::string message_;
    OpenH264Version found_;
};

// What the library must be: the API of OpenH264 2.3 and later within major 2.
inline constexpr OpenH264Version kRequiredVersion{2, 3, 0};

struct OpenH264;  // the function table, with the open library

class OpenH264Codec {
public:
    // The system library ("libopenh264.so.7").
    static std::expected<OpenH264Codec, OpenH264Error> load();
    // A library by file name or path.
    static std::expected<OpenH264Codec, OpenH264Error> load_from(const std::string& name);

    const OpenH264& table() const { return *table_; }
    OpenH264Version version() const;

private:
    explicit OpenH264Codec(std::shared_ptr<const OpenH264> t) : table_(std::move(t)) {}
    std::shared_ptr<const OpenH264> table_;
};

}  // namespace pennon_video_external::decoder::openh264
