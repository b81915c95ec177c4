/*
 * Opens an OpenH264 library at run time, resolves its entry points, checks its version and puts
 * the result behind a shared, read-only table. load_from does the work and load calls it with the
 * system library's name. The table owns the library handle, so the resolved functions may be
 * called only while some codec object still holds the table.
 */
#include "video/external/decoder/openh264.hpp"

#include <dlfcn.h>

#include <fmt/core.h>

#include "base/log.hpp"
#include "video/external/decoder/openh264_table.hpp"

namespace pennon_video_external::decoder::openh264 {

namespace {
constexpr const char* kOpenh264Target = "pennon_video_external::decoder::openh264";
constexpr const char* kSystemLibrary = "libopenh264.so.7";
}  // namespace

std::string OpenH264Version::display() const { return fmt::format("{}.{}.{}", major, minor, revision); }

std::string OpenH264Error::text() const {
    if (kind_ == Kind::LibraryLoadingError) return "Error while loading OpenH264: " + message_;
    return fmt::format("OpenH264 version mismatch, expected {}, was {}", kRequiredVersion.display(), found_.display());
}

std::string OpenH264Error::debug() const {
    if (kind_ == Kind::LibraryLoadingError) return "LibraryLoadingError(\"" + message_ + "\")";
    return fmt::format("VersionMismatchError(OpenH264Version({}, {}, {}), OpenH264Version({}, {}, {}))",
                       kRequiredVersion.major, kRequiredVersion.minor, kRequiredVersion.revision, found_.major,
                       found_.minor, found_.revision);
}

OpenH264::~OpenH264() {
    // Null when the table never received a library; otherwise this ends the validity of all the
    // resolved pointers.
    if (library) dlclose(library);
}

OpenH264Version OpenH264Codec::version() const { return table_->version; }

std::expected<OpenH264Codec, OpenH264Error> OpenH264Codec::load() { return load_from(kSystemLibrary); }

std::expected<OpenH264Codec, OpenH264Error> OpenH264Codec::load_from(const std::string& name) {
    // Clears an older error, so that the message read after a failed dlopen belongs to this call.
    dlerror();
    void* lib = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!lib) {
        const char* e = dlerror();
        return std::unexpected(OpenH264Error::loading(e ? e : "unknown error"));
    }
    // From here on the table owns the handle: each failing return below destroys the table and so
    // closes the library.
    auto table = std::make_shared<OpenH264>();
    table->library = lib;
    // All eight names are resolved; only three are ever called.
    for (const char* symbol :
         {"kiKeyNumMultiple", "WelsCreateSVCEncoder", "WelsDestroySVCEncoder", "WelsGetDecoderCapability",
          "WelsCreateDecoder", "WelsDestroyDecoder", "WelsGetCodecVersion", "WelsGetCodecVersionEx"}) {
        dlerror();
        void* address = dlsym(lib, symbol);
        if (!address) {
            const char* e = dlerror();
            // A missing name is only noted; whether it matters is decided after the loop, where
            // the three names that are called must be present.
            table->missing += fmt::format("{}: {}; ", symbol, e ? e : "not found");
            continue;
        }
        std::string_view s(symbol);
        if (s == "WelsCreateDecoder") table->create_decoder = reinterpret_cast<OpenH264::CreateDecoder>(address);
        if (s == "WelsDestroyDecoder") table->destroy_decoder = reinterpret_cast<OpenH264::DestroyDecoder>(address);
        if (s == "WelsGetCodecVersion") table->get_codec_version = reinterpret_cast<OpenH264::GetVersion>(address);
    }
    if (!table->get_codec_version || !table->create_decoder || !table->destroy_decoder)
        return std::unexpected(OpenH264Error::loading("missing entry points: " + table->missing));
    ::OpenH264Version v = table->get_codec_version();
    // Stored before the check, because the mismatch error reports it.
    table->version = OpenH264Version{v.uMajor, v.uMinor, v.uRevision};
    // The major number must be equal and the minor at least the required one: 2.3.0 and 2.6.1
    // pass, 2.2.0 and 3.0.0 do not. The revision is not compared.
    if (v.uMajor != kRequiredVersion.major || v.uMinor < kRequiredVersion.minor)
        return std::unexpected(OpenH264Error::mismatch(table->version));
    PENNON_INFO(kOpenh264Target, "Using OpenH264 at \"{}\" (version {})", name, table->version.display());
    return OpenH264Codec(std::move(table));
}

}  // namespace pennon_video_external::decoder::openh264
