#pragma once
// The writer of shared-object files: one thread ("pennon-shared-objects")
// replaces each file through a synchronised temporary file and a rename, and
// keeps per file only the newest data asked for. It also remembers what each
// file is known to hold, so reads are served from memory and equal writes
// are skipped.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace pennon_frontend::storage {

// The bytes of one file; null asks for (or records) the file's deletion.
using Data = std::shared_ptr<const std::vector<std::uint8_t>>;

bool same_data(const Data& a, const Data& b);

struct WriterState {
    std::deque<std::filesystem::path> queue;
    std::optional<std::pair<std::filesystem::path, Data>> in_flight;
    std::map<std::filesystem::path, Data> pending;
    std::map<std::filesystem::path, Data> on_disk;
    std::set<std::filesystem::path> made_dirs;
    bool thread_running = false;

    // The newest known data of the file: none when nothing is known, a null
    // Data for a known deletion.
    std::optional<Data> latest(const std::filesystem::path& path) const;
};

// The file-system work for one file; returns success.
bool write_file(const std::filesystem::path& path, const Data& data);

class Writer {
public:
    using FileWork = std::function<bool(const std::filesystem::path&, const Data&)>;

    // Starts the thread; without one every write runs on the caller's thread.
    explicit Writer(FileWork work = write_file, bool start_thread = true);
    // Ends the thread once the queue is empty (the process-wide writer is never dropped).
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Whether the flush counts as done; waits at most `limit` for it.
    bool write(const std::filesystem::path& path, Data data, std::chrono::seconds limit);
    // Waits, at most `limit`, until nothing is queued or in flight.
    void wait_for_writes(std::chrono::seconds limit);

    // The state under its lock.
    template <typename F>
    auto with_state(F&& f) {
        std::lock_guard lock(mutex_);
        return f(state_);
    }

private:
    void run();
    // Waits on write_done until `done` holds or the deadline passes; false on the deadline.
    bool wait_until(std::unique_lock<std::mutex>& lock, std::chrono::seconds limit, const std::function<bool()>& done);

    FileWork work_;
    std::mutex mutex_;
    WriterState state_;
    std::condition_variable work_ready_;
    std::condition_variable write_done_;
    bool stopping_ = false;
    std::thread thread_;
};

// The process-wide writer, made with its thread on first use.
Writer& writer();
// The process-wide writer's wait; returns at once when it was never made.
void wait_for_writes(std::chrono::seconds limit);

}  // namespace pennon_frontend::storage
