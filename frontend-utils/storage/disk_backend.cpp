/*
 * Keeps shared objects as files below a base folder, with a Writer between the callers and the
 * disk. A key is first turned into a path or refused, and the writer's state is looked up by that
 * path. Reads ask the state first and open the file only for a path it knows nothing of, then
 * leave the bytes there for later reads. A put makes the key's folder itself and hands the bytes
 * to the writer; a deletion is handed over as null data. Destruction waits a bounded time for what
 * is queued.
 */
#include "frontend-utils/storage/disk_backend.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/log.hpp"

namespace pennon_frontend::storage {
namespace {

constexpr const char* kStorageTarget = "pennon_frontend::backends::storage";
// A put waits this long for its file; one still pending then is logged and counts as done.
constexpr auto kFlushWait = std::chrono::seconds(1);
constexpr auto kReleaseWait = std::chrono::seconds(10);

// Makes the folder with its ancestors; the error text on failure.
std::optional<std::string> make_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.message();
    // create_directories answers success for an existing file of that name.
    if (!std::filesystem::is_directory(folder, ec)) return std::make_error_code(std::errc::not_a_directory).message();
    return std::nullopt;
}

// Reads the whole file into `out`; 0, or the error number of whatever failed
// (a folder in the file's place, an I/O error): a stream would throw there.
// Only a regular file is read (opened without blocking: a pipe there must
// not hold the player).
int read_file(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    int error = 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) error = errno;
    else if (S_ISDIR(st.st_mode)) error = EISDIR;
    else if (!S_ISREG(st.st_mode)) error = EINVAL;
    else if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[1 << 16];
    // Reads to the end of the file whatever size fstat gave, which only serves to reserve. An
    // interrupted read (EINTR) sets no error and is simply repeated.
    while (error == 0) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) out.insert(out.end(), chunk, chunk + n);
        else if (n == 0) break;
        else if (errno != EINTR) error = errno;
    }
    ::close(fd);
    // A read failing midway must not pass for a shorter object.
    if (error != 0) out.clear();
    return error;
}

}  // namespace

DiskStorageBackend::DiskStorageBackend(std::filesystem::path base_path, Writer* writer)
    : base_path_(std::move(base_path)), writer_(writer) {
    std::error_code ec;
    (void)std::filesystem::status(base_path_, ec);
    // A failure from here on is only logged: the object still exists, and put() tries to make its
    // key's folder again.
    if (!ec && std::filesystem::exists(base_path_, ec)) return;
    PENNON_INFO(kStorageTarget, "Creating storage dir");
    if (auto error = make_folder(base_path_)) PENNON_WARN(kStorageTarget, "Unable to create storage dir {}", *error);
}

DiskStorageBackend::~DiskStorageBackend() {
    if (writer_) writer_->wait_for_writes(kReleaseWait);
    else wait_for_writes(kReleaseWait);
}

Writer& DiskStorageBackend::writer_for_use() { return writer_ ? *writer_ : writer(); }

std::optional<std::filesystem::path> DiskStorageBackend::get_shared_object_path(const std::string& name) const {
    const std::string text = name + ".sol";
    // Joining an absolute path would replace base_path_ altogether, and a NUL would cut the name
    // short once it is passed as a C string.
    bool ok = name.find('\0') == std::string::npos && !text.starts_with('/');
    // Parts as path parsing sees them: doubled "/" count once, "." after the first part is dropped.
    std::size_t at = 0;
    bool first = true;
    while (ok && at <= text.size()) {
        // For the last part find() gives npos, which min() turns into the text's end; at then
        // passes the size and the loop stops. "a/../b" yields "a", then "..", and is refused.
        const std::size_t end = std::min(text.find('/', at), text.size());
        const std::string_view part(text.data() + at, end - at);
        if (part == "..") ok = false;
        else if (part == "." && first) ok = false;
        if (!part.empty()) first = false;
        at = end + 1;
    }
    if (!ok) {
        PENNON_WARN(kStorageTarget, "Invalid shared object name \"{}\"", name);
        return std::nullopt;
    }
    return base_path_ / text;
}

std::optional<std::vector<std::uint8_t>> DiskStorageBackend::get(const std::string& name) {
    auto path = get_shared_object_path(name);
    if (!path) return std::nullopt;
    Writer& w = writer_for_use();
    // No value means the writer knows nothing of the path. A null pointer inside means deleted:
    // the answer is none, even while the file is still there.
    auto known = w.with_state([&](WriterState& s) { return s.latest(*path); });
    if (known) {
        if (!*known) return std::nullopt;
        return **known;
    }
    std::vector<std::uint8_t> bytes;
    if (const int error = read_file(*path, bytes); error != 0) {
        const auto code = std::error_code(error, std::generic_category());
        PENNON_WARN(kStorageTarget, "Unable to read file \"{}\": Os {{ code: {}, message: \"{}\" }}", name,
                    code.value(), code.message());
        return std::nullopt;
    }
    auto data = std::make_shared<const std::vector<std::uint8_t>>(bytes);
    // The file was read outside with_state, so a put or remove_key may have come in between. Its
    // newer entry must win over the bytes just read.
    w.with_state([&](WriterState& s) {
        if (!s.latest(*path)) s.on_disk.emplace(*path, data);
        return 0;
    });
    return bytes;
}

bool DiskStorageBackend::put(const std::string& name, std::span<const std::uint8_t> bytes) {
    auto path = get_shared_object_path(name);
    if (!path) return false;
    Writer& w = writer_for_use();
    const auto folder = path->parent_path();
    const bool known = w.with_state([&](WriterState& s) { return s.made_dirs.contains(folder); });
    if (!known) {
        std::error_code ec;
        if (!std::filesystem::exists(folder, ec))
            if (auto error = make_folder(folder)) {
                PENNON_WARN(kStorageTarget, "Unable to create storage dir {}", *error);
                return false;
            }
        // Reached only when the folder is there; a failure returns earlier and isn't remembered,
        // so the next put tries again.
        w.with_state([&](WriterState& s) { return s.made_dirs.insert(folder).second; });
    }
    // Copied, as the write may outlast this call and the caller's span.
    auto data = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    return w.write(*path, std::move(data), kFlushWait);
}

std::optional<std::size_t> DiskStorageBackend::get_size(const std::string& name) {
    // Loads the whole object, so a failure logs get()'s warning.
    auto bytes = get(name);
    if (!bytes) return std::nullopt;
    return bytes->size();
}

// The zero wait returns at once.
void DiskStorageBackend::remove_key(const std::string& name) {
    auto path = get_shared_object_path(name);
    if (!path) return;
    (void)writer_for_use().write(*path, nullptr, std::chrono::seconds(0));
}

}  // namespace pennon_frontend::storage
