/*
 * Writes a play session to disk: events go as lines into one open log, bodies into files named by
 * their digest. The first call to start makes the folders and the log and keeps the result for the
 * whole process. Callers store a body first and put the returned name into the event they log. The
 * log, the set of stored names and the socket ordinals each have their own mutex, so a slow body
 * write does not hold up the log.
 */
#include "frontend-utils/navigator/session/recorder.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/log.hpp"
#include "frontend-utils/navigator/session/recording.hpp"
#include "url/url.hpp"

namespace pennon_navigator::session {
namespace {

constexpr const char* recorder_target = "pennon_frontend_utils::backends::navigator::session";

std::string errno_text(int e) { return fmt::format("{} (os error {})", std::strerror(e), e); }

// Writes all of it; the error's text, or empty.
std::string write_all(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const auto n = ::write(fd, p, size);
        if (n < 0) {
            // Interrupted before a byte was written: p and size are unchanged, so the same range
            // is tried again.
            if (errno == EINTR) continue;
            return errno_text(errno);
        }
        // A write may take fewer bytes than asked: after 40 of 100 the next round offers the
        // remaining 60.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

// A file of the owner's alone, created or replaced.
std::string write_file(const std::filesystem::path& path, const void* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errno_text(errno);
    std::string error = write_all(fd, data, size);
    // Closing can report a write error too; an earlier error is kept, as it came first.
    if (::close(fd) != 0 && error.empty()) error = errno_text(errno);
    return error;
}

// Makes `path` and every missing folder above it, each the owner's alone
// from the start; folders that exist are left as they are. The error's
// text, or empty.
std::string make_private_folders(const std::filesystem::path& path) {
    std::filesystem::path at;
    // Goes down one part at a time: "rec/1-2/blobs" tries "rec", then "rec/1-2", then the whole
    // path.
    for (const auto& part : path) {
        at /= part;
        if (::mkdir(at.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return errno_text(errno);
    }
    // EEXIST is also what mkdir gives for a plain file of that name, so the end of the path is
    // checked to be a folder.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno_text(errno);
    if (!S_ISDIR(st.st_mode)) return errno_text(ENOTDIR);
    return {};
}

}  // namespace

std::string sha256_hex(const std::vector<std::uint8_t>& bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
    std::string out;
    // Two digits per byte, so the 32 bytes of the digest become 64 characters.
    for (unsigned int i = 0; i < n; ++i) out += fmt::format("{:02x}", md[i]);
    return out;
}

// Takes over events_fd: the destructor closes it, so the caller must not.
Recorder::Recorder(std::filesystem::path folder, int events_fd)
    : folder_(std::move(folder)), started_(pennon_platform::now()), events_fd_(events_fd) {}

Recorder::~Recorder() {
    if (events_fd_ >= 0) ::close(events_fd_);
}

std::shared_ptr<Recorder> Recorder::start(const std::filesystem::path& base) {
    static std::once_flag once;
    static std::shared_ptr<Recorder> recorder;
    // A failed start returns normally from the lambda, which uses up the flag: later calls get the
    // same null pointer, and their `base` is not looked at.
    std::call_once(once, [&] {
        const auto secs =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        // Seconds since the epoch, then the process id, such as "1700000000-4242": two processes
        // started in the same second get different folders.
        const auto folder = base / fmt::format("{}-{}", secs < 0 ? 0 : secs, ::getpid());
        const std::string shown = pennon_url::utf8_lossy(folder.native());
        auto fail = [&](const std::string& why) {
            PENNON_ERROR(recorder_target, "Couldn't start recording to {}: {}", shown, why);
        };
        // The owner's alone, parents made here included: the folder holds account data.
        if (auto e = make_private_folders(folder / "blobs"); !e.empty()) return fail(e);
        if (auto e = write_file(folder / "README.txt", readme_text, std::strlen(readme_text)); !e.empty())
            return fail(e);
        const int fd = ::open((folder / "events.jsonl").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return fail(errno_text(errno));
        // Set last, so callers get a recorder only once its folders, notice and log exist.
        recorder = std::make_shared<Recorder>(folder, fd);
        PENNON_WARN(recorder_target, "Recording this session to {}: it will hold account data, keep it local", shown);
    });
    return recorder;
}

std::uint64_t Recorder::t_ms() const {
    const auto now = pennon_platform::now();
    if (now < started_) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - started_).count());
}

void Recorder::log(const Event& event) {
    std::string line;
    line.reserve(128);
    line = event_line(event);
    // The line feed joins the same buffer and the write happens under one lock, so lines from
    // several threads do not mix.
    line += '\n';
    std::string error;
    {
        std::lock_guard lock(events_mutex_);
        error = write_all(events_fd_, line.data(), line.size());
    }
    if (!error.empty()) PENNON_WARN(recorder_target, "Couldn't record an event: {}", error);
}

std::string Recorder::store(const std::vector<std::uint8_t>& bytes) {
    const std::string name = sha256_hex(bytes);
    {
        std::lock_guard lock(stored_mutex_);
        // The insert picks one writer per digest, so two threads with equal bytes never write the
        // same ".part" file at once.
        if (!stored_.insert(name).second) return name;
    }
    const auto final_path = folder_ / "blobs" / name;
    const auto temporary = folder_ / "blobs" / (name + ".part");
    std::string error = write_file(temporary, bytes.data(), bytes.size());
    // Both names lie in the same folder, so the rename stays on one file system and puts the
    // finished file in place in one step.
    if (error.empty() && ::rename(temporary.c_str(), final_path.c_str()) != 0) error = errno_text(errno);
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        PENNON_WARN(recorder_target, "Couldn't record a body: {}", error);
    }
    return name;
}

std::uint32_t Recorder::ordinal(const std::string& address) {
    std::lock_guard lock(ordinals_mutex_);
    // A new address starts at 0: its first socket gets 0, the next one 1.
    return ordinals_[address]++;
}

}  // namespace pennon_navigator::session
