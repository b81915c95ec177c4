/*
 * Opens a movie bundle from a folder, a manifest file or a ZIP file, and reads single entries from
 * it. Bundle::from_path picks the source, reads the manifest through the same read_file that
 * serves later reads, and turns its TOML into the bundle's information. A missing name or URL is
 * an error, while a player section of the wrong type only adds a warning. A source has either its
 * folder or its ZIP set, and the reads branch on that.
 */
#include "frontend-utils/bundle.hpp"

#include "frontend-utils/toml_read.hpp"
#include "frontend-utils/toml_type_name.hpp"
#include "frontend-utils/zip_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <cerrno>

#include "base/try.hpp"

namespace pennon_frontend {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view manifest_name = "pennon-bundle.toml";

std::error_code not_found() { return std::make_error_code(std::errc::no_such_file_or_directory); }

// A path with a ".." part climbs out of wherever it is read from.
bool climbs(std::string_view path) {
    std::size_t start = 0;
    // Compares whole parts, so "a/..b" passes while "a/../b" is refused even though it would stay
    // inside. With "a/.." the second round starts at 2 and finds the ".." up to the end.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// Compares part by part and not as text: "/b/content-x" begins with the characters of "/b/content"
// but isn't within it. The file must already be resolved, since links and dots aren't looked at
// here. The root itself counts as within.
bool within(const fs::path& file, const fs::path& root) {
    auto f = file.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f) {
        if (f == file.end() || *f != *r) return false;
    }
    return true;
}

// Resolves `relative` under `root`, checks it stays there, then opens the
// resolved path without following a link swapped in since.
std::expected<std::vector<std::byte>, std::error_code> read_confined(const fs::path& root, std::string_view relative) {
    if (climbs(relative)) return std::unexpected(not_found());
    fs::path joined = root / fs::path(relative);
    std::error_code ec;
    fs::path file = fs::canonical(joined, ec);
    if (ec) return std::unexpected(ec);
    // Catches what the check for ".." can't: a link that leads outside, and an absolute path,
    // which replaces the root when joined to it.
    if (!within(file, root)) return std::unexpected(not_found());
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    struct stat st {};
    // Asks the open descriptor and not the path, so the answer is about the very file that is
    // read. Folders and other non-regular files read as not found.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected(not_found());
    }
    // The size is taken once. A file that grows meanwhile is cut at it, and one that shrinks ends
    // the loop early and is trimmed by the resize below.
    std::vector<std::byte> out(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before the close, which may overwrite errno.
            std::error_code e(errno, std::generic_category());
            ::close(fd);
            return std::unexpected(e);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The sequence length from the lead byte's top bits; 0 for a continuation byte or a byte
        // no sequence starts with.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!len || i + len > s.size()) return false;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2 to 4. The bytes
        // C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9.
        std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest code point each length may hold, indexed by length, which refuses overlong
        // forms: C0 AF decodes to 0x2F, below 0x80.
        static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

BundleError source_error(std::string text) { return {BundleError::Kind::Source, std::move(text)}; }
BundleError manifest_error(std::string_view text) { return {BundleError::Kind::Manifest, std::string(text)}; }

std::expected<BundleSource, BundleError> find_source(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec) && fs::is_regular_file(path / manifest_name, ec))
        return BundleSource::directory(path);
    if (fs::is_regular_file(path, ec)) {
        // Naming the manifest itself means its folder. A bare file name has an empty parent, so
        // the current folder is used.
        if (path.filename() == manifest_name)
            return BundleSource::directory(path.parent_path().empty() ? "." : path.parent_path());
        std::string file = path.filename().string();
        auto dot = file.rfind('.');
        // The extension is matched by exact case, and a file called just ".pnb" has none.
        if (dot != std::string::npos && dot != 0 && file.substr(dot + 1) == "pnb") {
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return std::unexpected(source_error(fmt::format(
                    "IO error opening file: {}", std::error_code(errno, std::generic_category()).message())));
            auto zip = ZipSource::open_fd(fd);
            if (!zip) return std::unexpected(source_error(fmt::format("Invalid or corrupt archive: {}", zip.error())));
            return BundleSource::zip(std::move(*zip));
        }
    }
    // Reached by a folder without a manifest as well as by files of other kinds.
    return std::unexpected(source_error(std::string(unknown_bundle_source)));
}

}  // namespace

BundleSource BundleSource::directory(fs::path dir) {
    BundleSource s;
    s.dir_ = std::move(dir);
    return s;
}

BundleSource BundleSource::zip(std::shared_ptr<ZipSource> zip) {
    BundleSource s;
    s.zip_ = std::move(zip);
    return s;
}

std::expected<std::vector<std::byte>, std::error_code> BundleSource::read_file(std::string_view path) const {
    if (zip_) {
        // Entry names are looked up without a leading slash, so "/a" and "a" mean the same entry.
        if (path.starts_with('/')) path.remove_prefix(1);
        if (climbs(path)) return std::unexpected(not_found());
        return zip_->read(path, max_bundle_entry);
    }
    std::error_code ec;
    // Resolved anew on each read, so a relative folder depends on the working directory at that
    // time.
    fs::path root = fs::canonical(dir_, ec);
    if (ec) return std::unexpected(ec);
    return read_confined(root, path);
}

std::expected<std::vector<std::byte>, std::error_code> BundleSource::read_content(std::string_view path) const {
    if (path.starts_with('/')) path.remove_prefix(1);
    if (zip_) return read_file(fmt::format("content/{}", path));
    std::error_code ec;
    fs::path root = fs::canonical(dir_, ec);
    if (ec) return std::unexpected(ec);
    // One slash is already gone, so this is a path like "//x", which would count as absolute when
    // joined.
    if (path.starts_with('/')) return std::unexpected(not_found());
    // The "content" part is not resolved itself, so if it is a link, the files behind it resolve
    // to somewhere else and read as not found.
    return read_confined(root / "content", path);
}

std::string BundleError::display() const {
    switch (kind) {
        case Kind::DoesNotExist: return "Bundle does not exist";
        case Kind::ManifestUnreadable: return "Missing or corrupt pennon-bundle.toml";
        case Kind::Source: return fmt::format("Invalid bundle source: {}", inner);
        case Kind::Manifest: return fmt::format("Invalid pennon-bundle.toml: {}", inner);
    }
    return {};
}

std::expected<Bundle, BundleError> Bundle::from_path(const fs::path& path) {
    std::error_code ec;
    (void)fs::status(path, ec);
    // Any failure to query the path ends here, not only a missing one.
    if (ec) return std::unexpected(BundleError{BundleError::Kind::DoesNotExist, {}});
    auto source = PENNON_TRY(find_source(path));
    auto bytes = source.read_file(manifest_name);
    if (!bytes) return std::unexpected(BundleError{BundleError::Kind::ManifestUnreadable, {}});
    std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Checked ahead of the parser, so bad encoding is reported as an unreadable manifest and not
    // as invalid TOML.
    if (!valid_utf8(text)) return std::unexpected(BundleError{BundleError::Kind::ManifestUnreadable, {}});
    toml::table root;
    try {
        root = toml::parse(text, std::string_view(manifest_name));
    } catch (const toml::parse_error&) {
        return std::unexpected(manifest_error("File is not valid TOML"));
    }

    ParseContext cx;
    const toml::table* bundle = root.get_as<toml::table>("bundle");
    if (!bundle) return std::unexpected(manifest_error("Invalid or missing [bundle] section"));
    // The pushed keys tell a warning where it arose, so each push needs its pop before parsing
    // goes on to another key. The early returns may skip that, since they discard the context
    // along with its warnings.
    cx.push_key("bundle");
    cx.push_key("name");
    const toml::node* name_node = bundle->get("name");
    auto name = name_node ? as_str_or_warn(*name_node, cx) : std::nullopt;
    cx.pop_key();
    if (!name) return std::unexpected(manifest_error("Invalid or missing bundle.name"));
    auto url = get_url(*bundle, cx, "url");
    cx.pop_key();
    if (!url) return std::unexpected(manifest_error("Invalid or missing bundle.url"));

    PlayerOptions player;
    // The section is optional: if it is absent or not a table, the default options stay.
    if (const toml::node* p = root.get("player")) {
        cx.push_key("player");
        if (const toml::table* t = p->as_table()) player = read_player_options(cx, *t);
        else cx.unexpected_type("table", toml_type_name(*p));
        cx.pop_key();
    }
    return Bundle{std::move(source), BundleInformation{std::move(*name), std::move(*url), std::move(player)},
                  std::move(cx.warnings)};
}

}  // namespace pennon_frontend
