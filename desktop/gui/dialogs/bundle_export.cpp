/*
 * Builds a bundle by collecting entries in a temporary ZIP file beside the output and renaming it
 * into place as the last step. `perform_export` drives it: it finds the folder shared by the
 * selected files, rewrites a local movie's URL relative to that folder, adds the files under the
 * matching names, then adds the manifest. `PartialArchive` owns the library handle and the
 * temporary file, so a return at any step discards both. Its calls must run in the order create,
 * add, finish. The other functions find the files to offer, name them and put failures into words.
 */
#include "desktop/gui/dialogs/bundle_export.hpp"

#include "frontend-utils/content.hpp"
#include "frontend-utils/options_write.hpp"
#include "frontend-utils/toml_edit.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/try.hpp"

namespace pennon_gui {

namespace fs = std::filesystem;
using Kind = FilesystemHelperError::Kind;

namespace {

constexpr const char* kManifestEntry = "pennon-bundle.toml";
// 1980-01-01 00:00:00, the first moment DOS time has: no file's own time goes in.
constexpr zip_uint16_t kDosDate1980 = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosMidnight = 0;

// Takes `errno` values, which is what the generic category describes.
std::string system_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// The part of `path` under `folder`, compared part by part; none outside it.
std::optional<fs::path> relative_inside(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        // Whole parts are compared, so "/m2/x.swf" isn't inside "/m", though its text begins the
        // same way.
        if (p == path.end() || *p != *f) return std::nullopt;
    }
    // "/m/a/x.swf" under "/m" leaves "a/x.swf". A path equal to the folder leaves an empty path,
    // which is still a result; callers that need a name must test for it.
    fs::path rest;
    for (; p != path.end(); ++p) rest /= *p;
    return rest;
}

// Two layers of result: an error when no folder can be given, and an empty optional when there
// were no paths at all. Relative paths are refused first, as they have no root to meet at.
std::expected<std::optional<fs::path>, FilesystemHelperError> common_folder(const std::vector<fs::path>& paths) {
    if (paths.empty()) return std::optional<fs::path>();
    for (const auto& p : paths)
        if (!p.is_absolute()) return std::unexpected(FilesystemHelperError(Kind::NotAbsolute));
    // Starts from the first file's parent, so a single file is stored under its bare name. The
    // candidate only ever gets shorter, so paths already checked remain inside it: "/m/a/x.swf"
    // sets "/m/a", and "/m/b/y.swf" then reduces it to "/m".
    fs::path candidate = paths.front().parent_path();
    for (const auto& p : paths) {
        while (!relative_inside(p, candidate)) {
            // The root is its own parent, so without this test the climb would never end.
            if (candidate == candidate.parent_path() || candidate.empty())
                return std::unexpected(FilesystemHelperError(Kind::NoCommonDirectory));
            candidate = candidate.parent_path();
        }
    }
    return std::optional<fs::path>(candidate);
}

// Joins the parts with "/", the separator ZIP names use, and with none in front. Bytes that aren't
// UTF-8 are replaced, since the entry is added with its name marked as UTF-8.
std::string entry_text(const fs::path& relative) {
    std::string out;
    for (const auto& part : relative) {
        if (part.empty()) continue;
        if (!out.empty()) out += '/';
        out += pennon_url::utf8_lossy(part.native());
    }
    return out;
}

std::string path_text(const fs::path& path) { return pennon_url::utf8_lossy(path.native()); }

// A name beside the chosen file that no other export of this process takes.
fs::path temporary_beside(const fs::path& output) {
    static std::atomic<unsigned> counter{0};
    // The same folder means the same file system, which `rename` needs to replace the output in
    // one step. The process id separates running programs and the counter separates exports:
    // "game.zip" in process 41 starts with ".game.zip.41.0.tmp".
    fs::path name = "." + output.filename().native() + "." + std::to_string(::getpid()) + "." +
                    std::to_string(counter.fetch_add(1)) + ".tmp";
    return output.parent_path() / name;
}

// The archive under construction: dropped unfinished, it leaves no file.
class PartialArchive {
public:
    explicit PartialArchive(fs::path temporary) : temporary_(std::move(temporary)) {}
    ~PartialArchive() {
        // Discarding frees the handle without writing anything. It comes before the removal, so
        // the library is done with the file by then.
        if (archive_) zip_discard(archive_);
        if (!kept_) {
            std::error_code ignored;
            fs::remove(temporary_, ignored);
        }
    }
    // A copy would discard the same handle and remove the same file a second time.
    PartialArchive(const PartialArchive&) = delete;
    PartialArchive& operator=(const PartialArchive&) = delete;

    std::expected<void, FilesystemHelperError> create() {
        // Made here first, so the name is ours and the mode is 0666 less the mask.
        const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return std::unexpected(FilesystemHelperError(Kind::Io, system_text(errno)));
        ::close(fd);
        int error = 0;
        archive_ = zip_open(temporary_.c_str(), ZIP_TRUNCATE, &error);
        // There is no archive to ask for its error yet, so the code from `zip_open` is turned into
        // text through a temporary error object, which must be released after the text is copied.
        if (!archive_) {
            zip_error_t e;
            zip_error_init_with_code(&e, error);
            std::string text = zip_error_strerror(&e);
            zip_error_fini(&e);
            return std::unexpected(FilesystemHelperError(Kind::ZipStream, text));
        }
        return {};
    }

    // Takes over `source`, null included: a null one means that making it failed, and the archive
    // holds the reason. A name already in the archive is refused, so selecting a file twice fails
    // the export.
    std::expected<void, FilesystemHelperError> add(const std::string& name, zip_source_t* source) {
        if (!source) return zip_failure();
        const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive owns the source only once the entry has been added. Until then it must
            // be freed here; after that, freeing it would be a double free, so the later failures
            // don't.
            zip_source_free(source);
            return zip_failure();
        }
        const auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive_, i, ZIP_CM_DEFLATE, 0) != 0 ||
            zip_file_set_dostime(archive_, i, kDosMidnight, kDosDate1980, 0) != 0)
            return zip_failure();
        return {};
    }

    std::expected<void, FilesystemHelperError> add_file(const std::string& name, const fs::path& path) {
        // Opened now, so a file that has gone is the writer's own I/O error;
        // the library reads it again when the archive is finished.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::unexpected(FilesystemHelperError(Kind::Io, system_text(errno)));
        ::close(fd);
        // Start 0 and length -1 take the file from its beginning to its end.
        return add(name, zip_source_file(archive_, path.c_str(), 0, -1));
    }

    std::expected<void, FilesystemHelperError> add_text(const std::string& name, const std::string& text) {
        // The library frees its copy once the archive is finished or dropped.
        void* copy = std::malloc(text.size() + 1);
        // The extra byte in the request keeps it above zero, so a null result means lack of memory
        // even for empty text.
        if (!copy) return std::unexpected(FilesystemHelperError(Kind::ArchiveIo, system_text(ENOMEM)));
        std::memcpy(copy, text.data(), text.size());
        zip_source_t* source = zip_source_buffer(archive_, copy, text.size(), 1);
        // Ownership passes only with a source that was made; without one the copy is still ours.
        // `add` then reports the library's error for the null source.
        if (!source) std::free(copy);
        return add(name, source);
    }

    // The central directory written, then the whole file put in place.
    std::expected<void, FilesystemHelperError> finish(const fs::path& output) {
        // The selected files are read and compressed here, so this is the slow step and the one
        // where an unreadable file or a full disk shows up. On failure the handle remains valid,
        // both for reading the error and for the destructor to discard.
        if (zip_close(archive_) != 0) return zip_failure();
        // `zip_close` has freed the handle, so the destructor must no longer see it.
        archive_ = nullptr;
        if (::rename(temporary_.c_str(), output.c_str()) != 0)
            return std::unexpected(FilesystemHelperError(Kind::Io, system_text(errno)));
        // Set only after the rename: if that fails, the finished temporary file is still removed.
        kept_ = true;
        return {};
    }

private:
    // Reads the error from the archive, so it may be called only while `archive_` is set. The
    // system code separates trouble with files from the library's own complaints.
    std::unexpected<FilesystemHelperError> zip_failure() const {
        zip_error_t* e = zip_get_error(archive_);
        const int system = zip_error_code_system(e);
        // A file the library couldn't read, or an archive it couldn't write.
        if (zip_error_system_type(e) == ZIP_ET_SYS && system != 0)
            return std::unexpected(FilesystemHelperError(Kind::ArchiveIo, system_text(system)));
        return std::unexpected(FilesystemHelperError(Kind::ZipStream, zip_error_strerror(e)));
    }

    fs::path temporary_;
    zip_t* archive_ = nullptr;
    bool kept_ = false;
};

}  // namespace

LocalFileToExport::LocalFileToExport(fs::path p, const std::optional<fs::path>& base) : path(std::move(p)) {
    // With base "/m", "/m/a/x.swf" is shown as "a/x.swf"; without a base it is "x.swf". When a
    // base is given but doesn't hold the file, the whole path is shown, so the user can see it
    // comes from elsewhere.
    if (base)
        if (auto inside = relative_inside(path, *base); inside && !inside->empty()) {
            display_name = path_text(*inside);
            return;
        }
    const fs::path name = path.filename();
    if (!base && !name.empty() && name != "." && name != "..") display_name = path_text(name);
    else display_name = path_text(path);
}

// The last two kinds share a prefix because they arise inside the archive, while `Io` concerns
// files opened or renamed directly.
std::string FilesystemHelperError::display() const {
    switch (kind_) {
        case Kind::NotAbsolute: return "Some provided paths are not absolute";
        case Kind::NoCommonDirectory: return "Provided files do not have a common directory";
        case Kind::NoFilesToExport: return "Provided a local path, but there are no files to export";
        case Kind::OutsideCommonDirectory: return "Provided path is outside of the common directory: " + detail_;
        case Kind::NotRepresentableAsUrl: return "Path not representable as URL: " + detail_;
        case Kind::Io: return "IO error: " + detail_;
        case Kind::ZipStream: return "Error exporting bundle: Error writing ZIP stream: " + detail_;
        case Kind::ArchiveIo: return "Error exporting bundle: IO error: " + detail_;
    }
    return detail_;
}

std::string default_bundle_name(const pennon_url::Url& url) {
    const std::string path = url.has_opaque_path() ? std::string() : url.path();
    if (path.empty() || path.front() != '/') return "exported";
    const std::string segment = path.substr(path.rfind('/') + 1);
    if (segment.empty()) return "exported";
    // Only the last extension goes: "/games/movie.v2.swf" gives "movie.v2", and "/games/movie"
    // stays "movie". A path ending in "/" has already returned "exported".
    const std::size_t dot = segment.rfind('.');
    return dot == std::string::npos ? segment : segment.substr(0, dot);
}

std::optional<fs::path> local_movie_path(const pennon_url::Url& url) {
    if (url.scheme() != "file" || url.has_opaque_path()) return std::nullopt;
    if (url.host() && !url.host()->empty() && *url.host() != "localhost") return std::nullopt;
    const std::string path = url.path();
    if (path.empty() || path.front() != '/') return std::nullopt;
    // Escapes are undone to get the real file name: "/m/a%20b.swf" in the URL is "/m/a b.swf" on
    // disk.
    return fs::path(pennon_url::percent_decode(path));
}

std::vector<LocalFileToExport> files_to_export(const pennon_url::Url& movie, const std::optional<fs::path>& root) {
    std::vector<LocalFileToExport> files;
    const auto movie_path = local_movie_path(movie);
    if (!movie_path) return files;
    if (!root) {
        files.emplace_back(*movie_path, std::nullopt);
        return files;
    }
    std::error_code ec;
    fs::recursive_directory_iterator it(*root, fs::directory_options::skip_permission_denied, ec);
    // Folders without read permission are skipped. Another error ends the walk, and the files
    // found so far are still returned.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code kind_error;
        // The entry's own type: a link is never offered, nor walked into.
        if (it->is_regular_file(kind_error) && !it->is_symlink(kind_error)) files.emplace_back(it->path(), root);
    }
    return files;
}

std::string bundle_manifest(const std::string& bundle_name, const pennon_url::Url& bundle_url,
                            const pennon_frontend::PlayerOptions& options) {
    namespace toml_edit = pennon_frontend::toml_edit;
    toml_edit::Document manifest;
    manifest.set("bundle", toml_edit::InlineTable{{{"name", bundle_name}, {"url", bundle_url.href()}}});
    // The player options are appended as text below, so this header has to come last in the
    // manifest: TOML assigns keys to the header above them.
    manifest.make_section("player");
    pennon_frontend::DocumentHolder<pennon_frontend::PlayerOptions> player;
    pennon_frontend::write_player_options(player, options);
    // Written into an empty document the options are root keys and inline
    // tables only, which read the same under the section's header.
    return manifest.text() + player.document.text();
}

// Selecting "/m/a/x.swf" and "/m/a/img/y.png" makes "/m/a" the common folder. The entries become
// "content/x.swf" and "content/img/y.png", and a movie at "/m/a/x.swf" is recorded by the local
// path "/x.swf", so URL and entry names share one root.
std::expected<void, FilesystemHelperError> perform_export(const fs::path& output, const std::string& bundle_name,
                                                          const pennon_url::Url& movie,
                                                          const pennon_frontend::PlayerOptions& options,
                                                          const std::vector<fs::path>& selected) {
    // Done before the archive exists, so a relative path or a missing common folder fails without
    // creating a file.
    auto common = PENNON_TRY(common_folder(selected));

    PartialArchive archive(temporary_beside(output));
    if (auto made = archive.create(); !made) return made;

    // A movie that isn't local keeps its own URL and needs no files; with an empty selection its
    // bundle holds just the manifest.
    pennon_url::Url bundle_url = movie;
    if (auto movie_path = local_movie_path(movie)) {
        if (!common) return std::unexpected(FilesystemHelperError(Kind::NoFilesToExport));
        auto inside = relative_inside(*movie_path, *common);
        if (!inside)
            return std::unexpected(FilesystemHelperError(Kind::OutsideCommonDirectory, path_text(*movie_path)));
        auto local = pennon_frontend::ContentDescriptor::new_local(fs::path("/") / *inside, std::nullopt);
        if (!local) return std::unexpected(FilesystemHelperError(Kind::NotRepresentableAsUrl, path_text(*movie_path)));
        bundle_url = local->url;
    }

    // `common` is empty only when `selected` is, and then the body never runs, so the dereference
    // always has a value.
    for (const auto& path : selected) {
        auto inside = relative_inside(path, *common);
        if (!inside) return std::unexpected(FilesystemHelperError(Kind::OutsideCommonDirectory, path_text(path)));
        if (auto added = archive.add_file("content/" + entry_text(*inside), path); !added) return added;
    }
    if (auto added = archive.add_text(kManifestEntry, bundle_manifest(bundle_name, bundle_url, options)); !added)
        return added;
    return archive.finish(output);
}

}  // namespace pennon_gui
