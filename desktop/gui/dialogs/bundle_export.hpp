#pragma once
// Writing a movie as a bundle: a ZIP file of the movie's files under
// "content/" and the manifest "pennon-bundle.toml" (name, URL, player
// options), the form the bundle reader reads. The archive is written beside
// the chosen file and renamed over it only when complete.
#include "frontend-utils/player_options.hpp"
#include "url/url.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pennon_gui {

struct LocalFileToExport {
    std::filesystem::path path;
    std::string display_name;
    bool selected = true;

    // Named relative to `base` when it lies inside it, else by its last part
    // when that is a name, else by the whole path; invalid UTF-8 replaced.
    LocalFileToExport(std::filesystem::path path, const std::optional<std::filesystem::path>& base);
};

class FilesystemHelperError {
public:
    enum class Kind {
        NotAbsolute,
        NoCommonDirectory,
        NoFilesToExport,
        OutsideCommonDirectory,
        NotRepresentableAsUrl,
        Io,         // the output can't be made, a selected file can't be opened
        ZipStream,  // the ZIP library refused an entry or the archive's end
        ArchiveIo,  // reading a file into the archive or writing it failed
    };
    FilesystemHelperError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

    Kind kind() const { return kind_; }
    // The writer's own I/O failure, apart from the archive's.
    bool is_io() const { return kind_ == Kind::Io; }
    std::string display() const;

private:
    Kind kind_;
    std::string detail_;
};

// "exported" unless the URL's path ends in a named segment: that segment,
// escapes kept, without its last extension.
std::string default_bundle_name(const pennon_url::Url& url);

// The local path a "file" URL names; none for others.
std::optional<std::filesystem::path> local_movie_path(const pennon_url::Url& url);

// The files to offer: every regular file under the root (links not
// followed, in reading order), or the movie alone; none for a movie that
// isn't local.
std::vector<LocalFileToExport> files_to_export(const pennon_url::Url& movie,
                                               const std::optional<std::filesystem::path>& root);

// The bundle at `output`: the selected files in order, then the manifest.
// On failure nothing is left at `output` but what was there before.
std::expected<void, FilesystemHelperError> perform_export(const std::filesystem::path& output,
                                                          const std::string& bundle_name, const pennon_url::Url& movie,
                                                          const pennon_frontend::PlayerOptions& options,
                                                          const std::vector<std::filesystem::path>& selected);

// The manifest's text.
std::string bundle_manifest(const std::string& bundle_name, const pennon_url::Url& bundle_url,
                            const pennon_frontend::PlayerOptions& options);

}  // namespace pennon_gui
