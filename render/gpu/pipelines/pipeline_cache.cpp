/*
 * Keeps a device's compiled pipeline data on disk between runs. PipelineCacheFile takes the length
 * and hash of the source's data at construction as its baseline, and save replaces the file only
 * when the data has outgrown that baseline. may_have_grown is the cheap question to ask before
 * save, since it never fetches the data. One mutex guards the baseline and counters. Each write
 * goes through a temporary file, and clean_up_pipeline_cache later removes those that were never
 * renamed.
 */
#include "render/gpu/pipelines/pipeline_cache.hpp"

#include "base/log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

namespace pennon_render_gpu {

namespace fs = std::filesystem;

namespace {
constexpr const char* kPipelineCacheTarget = "pennon_render_gpu::pipeline_cache";
// Writes of this process through temporary files, for their names.
std::atomic<std::uint64_t> kWrites{0};

// b has to stay within 1 to 63, because shifting a 64-bit value by 64 is undefined.
std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// The running hash state. block mixes in one word with a single round, while pipeline_cache_hash
// finishes with three.
struct Sip {
    std::uint64_t v0 = 0x736f6d6570736575ull, v1 = 0x646f72616e646f6dull, v2 = 0x6c7967656e657261ull,
                  v3 = 0x7465646279746573ull;
    void round() {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }
    void block(std::uint64_t m) {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};
}  // namespace

std::optional<std::string> pipeline_cache_key(const pennon_webgpu::AdapterInfo& info) {
    if (info.backend != pennon_webgpu::Api::Vulkan) return std::nullopt;
    return "pennon_webgpu_vulkan_" + std::to_string(info.vendor) + "_" + std::to_string(info.device);
}

std::uint64_t pipeline_cache_hash(std::span<const std::uint8_t> data) {
    // The message: the length as 8 little-endian bytes, then the data.
    std::vector<std::uint8_t> message(8);
    const std::uint64_t n = data.size();
    for (int i = 0; i < 8; ++i) message[i] = static_cast<std::uint8_t>(n >> (8 * i));
    message.insert(message.end(), data.begin(), data.end());
    Sip s;
    // With 5 data bytes the message has 13: whole is 8, so one full block is fed and bytes 8 to 12
    // go into the low 40 bits of the last block.
    const std::size_t whole = message.size() / 8 * 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        std::uint64_t m = 0;
        for (int k = 0; k < 8; ++k) m |= std::uint64_t{message[i + k]} << (8 * k);
        s.block(m);
    }
    // The top byte holds the message length modulo 256. At most 7 bytes are left over, so they
    // never reach it.
    std::uint64_t last = std::uint64_t{message.size() & 0xff} << 56;
    for (std::size_t k = 0; whole + k < message.size(); ++k) last |= std::uint64_t{message[whole + k]} << (8 * k);
    s.block(last);
    s.v2 ^= 0xff;
    for (int i = 0; i < 3; ++i) s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

void clean_up_pipeline_cache(const fs::path& path, std::uint32_t own_pid, fs::file_time_type now) {
    std::error_code ec;
    const std::string prefix = path.filename().string() + ".";
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || name.size() < prefix.size() + 4 || !name.ends_with(".tmp")) continue;
        // For a path named cache and a file cache.4242.7.tmp, the rest is 4242.7.tmp and the
        // process id 4242.
        std::string_view rest = std::string_view(name).substr(prefix.size());
        const auto dot = rest.find('.');
        std::string_view pid_text =
            dot == std::string_view::npos ? rest.substr(0, rest.size() - 4) : rest.substr(0, dot);
        if (pid_text.starts_with('+')) pid_text.remove_prefix(1);
        std::uint32_t pid = 0;
        auto [p, err] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
        // The whole text must be a number: 12x stops before its end and the file is left alone.
        if (err != std::errc{} || p != pid_text.data() + pid_text.size() || pid_text.empty()) continue;
        std::error_code time_ec;
        const auto modified = fs::last_write_time(it->path(), time_ec);
        if (time_ec) continue;
        const auto age = now - modified;
        // A file with this process's id may belong to a write still running here, or to an earlier
        // process that had the same id, hence the longer limit.
        const auto limit = pid == own_pid ? std::chrono::seconds(86400) : std::chrono::seconds(60);
        if (age > limit) fs::remove(it->path(), time_ec);
    }
}

std::vector<std::uint8_t> read_pipeline_cache(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || data.size() > kPipelineCacheMaxBytes) return {};
    return data;
}

PipelineCacheFile::PipelineCacheFile(fs::path path, Source source)
    : path_(std::move(path)), source_(std::move(source)) {
    auto data = source_();
    if (!data.empty()) {
        saved_length_ = data.size();
        saved_hash_ = pipeline_cache_hash(data);
    }
}

std::uint64_t PipelineCacheFile::written_this_session() const {
    std::lock_guard guard(lock_);
    return written_;
}

std::uint64_t PipelineCacheFile::saved_length() const {
    std::lock_guard guard(lock_);
    return saved_length_;
}

bool PipelineCacheFile::may_have_grown(std::uint64_t live_pipelines) {
    // save holds the lock during its disk writes, so waiting here could stall the caller for as
    // long as an fsync takes.
    std::unique_lock guard(lock_, std::try_to_lock);
    if (!guard.owns_lock() || live_pipelines <= pipelines_at_save_) return false;
    if (!last_save_) return true;
    const auto now = pennon_platform::now();
    return now >= *last_save_ && now - *last_save_ >= std::chrono::seconds(60);
}

void PipelineCacheFile::save(std::uint64_t live_pipelines) {
    // Fetched before locking, so a slow source doesn't block the getters. When two saves overlap,
    // the later one compares with what the earlier stored and drops data that is no longer.
    auto data = source_();
    if (data.empty()) return;
    std::lock_guard guard(lock_);
    if (data.size() <= saved_length_ || data.size() > kPipelineCacheMaxBytes) return;
    const std::uint64_t hash = pipeline_cache_hash(data);
    if (hash == saved_hash_) return;
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    // The process id and counter keep concurrent writers apart. The file sits beside its target
    // because a rename can't cross filesystems.
    const fs::path temporary =
        path_.string() + "." + std::to_string(::getpid()) + "." + std::to_string(kWrites.fetch_add(1)) + ".tmp";
    auto fail = [&](const std::string& why) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        PENNON_WARN(kPipelineCacheTarget, "Couldn't write compiled pipelines to {}: {}", path_.string(), why);
    };
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(std::strerror(errno));
    std::size_t at = 0;
    while (at < data.size()) {
        const ssize_t n = ::write(fd, data.data() + at, data.size() - at);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as a failure, or the loop would never advance.
        if (n <= 0) {
            const std::string why = n < 0 ? std::strerror(errno) : "failed to write whole buffer";
            ::close(fd);
            return fail(why);
        }
        at += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so that after a crash the final name doesn't point at bytes that
    // never reached the disk.
    if (::fsync(fd) != 0) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        return fail(why);
    }
    fs::rename(temporary, path_, ec);
    ::close(fd);
    if (ec) return fail(ec.message());
    // The baseline moves only once the rename has succeeded, so a failed save can be tried again
    // with the same data.
    saved_length_ = data.size();
    saved_hash_ = hash;
    last_save_ = pennon_platform::now();
    pipelines_at_save_ = live_pipelines;
    written_ += data.size();
    PENNON_INFO(kPipelineCacheTarget, "Wrote {} bytes of compiled pipelines ({} this session)", data.size(), written_);
}

}  // namespace pennon_render_gpu
