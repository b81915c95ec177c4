#pragma once
// A movie packaged with what it loads: a folder, or a ".pnb" ZIP file, with
// "pennon-bundle.toml" at its root and the movie's files below "content/".
// Entries are read whole, in place, never extracted.
#include "frontend-utils/parse_warning.hpp"
#include "frontend-utils/player_options.hpp"
#include "url/url.hpp"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace pennon_frontend {

// The largest entry a ZIP bundle inflates; a bigger one reads as an I/O error.
inline constexpr std::size_t max_bundle_entry = std::size_t{512} << 20;

struct BundleInformation {
    std::string name;
    pennon_url::Url url;
    PlayerOptions player;
};

class ZipSource;

class BundleSource {
public:
    static BundleSource directory(std::filesystem::path dir);
    static BundleSource zip(std::shared_ptr<ZipSource> zip);

    bool is_zip() const { return zip_ != nullptr; }
    // A path relative to the bundle's root.
    std::expected<std::vector<std::byte>, std::error_code> read_file(std::string_view path) const;
    // A path relative to the "content" folder.
    std::expected<std::vector<std::byte>, std::error_code> read_content(std::string_view path) const;

private:
    std::filesystem::path dir_;
    std::shared_ptr<ZipSource> zip_;
};

struct BundleError {
    enum class Kind : unsigned char { DoesNotExist, ManifestUnreadable, Source, Manifest };
    Kind kind;
    // The source or manifest error's own text.
    std::string inner;
    std::string display() const;
};

struct Bundle {
    BundleSource source;
    BundleInformation information;
    std::vector<ParseWarning> warnings;

    static std::expected<Bundle, BundleError> from_path(const std::filesystem::path& path);
};

// The source and manifest texts the host tells apart.
inline constexpr std::string_view unknown_bundle_source = "Unknown bundle source";

}  // namespace pennon_frontend
