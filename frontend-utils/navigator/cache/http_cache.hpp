#pragma once
// The disk HTTP cache as the fetches see it: one per cache folder in the
// process, its state only ever try-locked, its files touched by its writer
// thread "pennon-http-cache" alone. A kept answer's body goes to the thread
// through a CacheWriter as the player reads it.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/backend/body.hpp"
#include "frontend-utils/navigator/cache/headers.hpp"
#include "frontend-utils/navigator/cache/state.hpp"
#include "platform/clock.hpp"

namespace pennon_url {
class Url;
}

namespace pennon_navigator::cache {

inline constexpr std::uint64_t queue_limit = std::uint64_t{16} << 20;
inline constexpr std::uint64_t swf_first_sight = 262144;

struct Begin {
    Entry entry;
    std::uint64_t writer_id = 0, key = 0;
};
struct Chunk {
    std::uint64_t writer_id = 0;
    std::vector<std::uint8_t> bytes;
};
struct Finish {
    std::uint64_t writer_id = 0;
};
struct Abandon {
    std::uint64_t writer_id = 0;
};
struct Delete {
    std::vector<std::uint64_t> keys;
};
struct Stop {};
using Job = std::variant<Begin, Chunk, Finish, Abandon, Delete, Stop>;

// What the state, the writer thread and the handles share.
struct Core {
    std::filesystem::path folder;
    std::uint64_t budget = 0, daily_limit = 0;
    std::mutex lock;
    State state;
    std::atomic<bool> loaded{false};
    std::atomic<std::uint64_t> queued{0};
    std::atomic<std::uint64_t> next_writer_id{0};
};

struct Shared;
class CacheWriter;

// The https scheme; plain http only to the loopback host.
bool is_secure(const pennon_url::Url& url);

class HttpCache {
public:
    // The cache of "http" inside `cache_folder`, shared by every caller
    // naming the same folder while one handle lives. Never fails.
    static HttpCache with_limits(const std::filesystem::path& cache_folder, std::uint64_t budget,
                                 std::uint64_t daily_limit);

    // The state when it is loaded and free this instant.
    class Locked {
    public:
        Locked() = default;
        Locked(std::unique_lock<std::mutex> lock, State* state) : lock_(std::move(lock)), state_(state) {}
        explicit operator bool() const { return state_ != nullptr; }
        State* operator->() const { return state_; }
        State& operator*() const { return *state_; }
        void release() {
            state_ = nullptr;
            if (lock_.owns_lock()) lock_.unlock();
        }

    private:
        std::unique_lock<std::mutex> lock_;
        State* state_ = nullptr;
    };
    Locked try_state() const;

    // Hands a job to the writer thread; dropped when it is gone.
    void send(Job job) const;
    // Takes the key's entry out, releases the state and has its files deleted.
    void remove(Locked& locked, std::uint64_t key) const;

    // Offered every 200 answer: a writer for its body when it is kept.
    std::optional<CacheWriter> store(const std::string& url, const std::string& final_url, const std::string& version,
                                     const Headers& headers) const;
    // A 304 confirmed the kept copy of `url`.
    void refresh(const std::string& url, const Headers& headers) const;

    // How much longer the disk may take for `size` bytes.
    pennon_platform::Duration disk_patience(std::uint64_t size, pennon_platform::Duration elapsed) const;
    void note_race(bool disk_won) const;
    void note_download(pennon_platform::Duration headers, std::uint64_t size, pennon_platform::Duration body) const;
    // Whether a lookup that found `entry` reads the disk (the skip rule).
    static bool use_entry(State& state, const Entry& entry);
    static bool is_fresh(const Entry& entry, std::uint64_t now);

    // The kept body of `entry`, checked against the index; a bad copy is
    // dropped. Blocks: runs on the blocking pool.
    std::optional<pennon_core::Body> read(const Entry& entry) const;

    const std::filesystem::path& folder() const;
    std::uint64_t budget() const;
    // Tests on a manual clock: the idle writer looks at the clock again.
    void nudge() const;
    // Tests: waits until the writer has handled every job sent so far.
    void drain() const;
    // Tests: body bytes sent to the writer and not yet taken, set at the queue's edge.
    std::atomic<std::uint64_t>& queued_bytes() const;

private:
    explicit HttpCache(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    Core& core() const;
    std::shared_ptr<Shared> shared_;
    friend class CacheWriter;
};

// A kept body on its way to the writer thread.
class CacheWriter {
public:
    CacheWriter(HttpCache cache, std::string url, std::uint64_t writer_id, std::optional<std::uint64_t> expected,
                std::uint64_t limit);
    CacheWriter(CacheWriter&& other) noexcept;
    CacheWriter& operator=(CacheWriter&&) = delete;
    CacheWriter(const CacheWriter&) = delete;
    ~CacheWriter();

    void write(std::span<const std::uint8_t> bytes);
    void finish() &&;
    void abandon();
    bool active() const { return active_; }
    std::uint64_t writer_id() const { return writer_id_; }

private:
    HttpCache cache_;
    std::string url_;
    std::uint64_t writer_id_;
    std::optional<std::uint64_t> expected_;
    std::uint64_t received_ = 0, limit_;
    bool active_ = true;
};

}  // namespace pennon_navigator::cache
