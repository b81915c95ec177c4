/*
 * Saves and deletes shared-object files on a background thread, or on the caller's own when no
 * thread runs. Writer::write compares a flush with the newest data known for the path, puts it in
 * `pending` with its path in `queue`, and waits up to the limit. run() moves it to `in_flight`,
 * does the file work with the mutex released, and records the outcome in `on_disk`. That state is
 * shared under `mutex_`; `work_ready_` wakes the thread and `write_done_` the waiting callers.
 */
#include "frontend-utils/storage/writer.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "base/log.hpp"
#include "platform/clock.hpp"
#include "platform/thread.hpp"

namespace pennon_frontend::storage {
namespace {

constexpr const char* kWriterTarget = "pennon_frontend::backends::storage";
// Waits are cut into short real slices so that a test's manual clock is seen.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);

std::atomic<Writer*> made_writer{nullptr};
// Numbers the temporary files of this process.
std::atomic<std::uint64_t> temp_serial{0};

bool sync_fd(int fd) {
    int r;
    do r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

// Writes all bytes; errno is kept on failure.
bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A call may take fewer bytes than asked: with 10 bytes and a first result of 4, the next
        // call starts at byte 4 with 6 left.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Comparing the pointers first settles two nulls and shared buffers without reading bytes. Null
// and an empty vector differ: one is a deletion, the other a file of zero bytes.
bool same_data(const Data& a, const Data& b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return *a == *b;
}

// Looks from newest to oldest: a path can be pending while an older version of it is in flight and
// `on_disk` still holds the one before that.
std::optional<Data> WriterState::latest(const std::filesystem::path& path) const {
    if (auto p = pending.find(path); p != pending.end()) return p->second;
    if (in_flight && in_flight->first == path) return in_flight->second;
    if (auto d = on_disk.find(path); d != on_disk.end()) return d->second;
    return std::nullopt;
}

bool write_file(const std::filesystem::path& path, const Data& data) {
    if (!data) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            PENNON_ERROR(kWriterTarget,
                         "Unable to remove the shared object {}: {}. The game's next flush of it tries again.",
                         path.string(), ec.message());
            return false;
        }
        return true;
    }
    // Beside the file (a rename stays within its file system), and a name of
    // this process and this write alone: another player flushing the same
    // object must never rename or truncate the file this one is writing.
    const std::filesystem::path temp =
        fmt::format("{}.{}-{}.tmp", path.string(), ::getpid(), temp_serial.fetch_add(1) + 1);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = fd >= 0 && write_all(fd, *data) && sync_fd(fd);
    // Taken at once, because the close and unlink below may overwrite errno.
    int error = ok ? 0 : errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // Comes after the sync and close, so the name passes in one step from the whole old file to
    // the whole new one. If it fails, the old file stays.
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        PENNON_ERROR(kWriterTarget, "Unable to save the shared object {}: {}. The game's next flush of it tries again.",
                     path.string(), std::strerror(error));
        return false;
    }
    // The rename is durable only once the folder is synchronised too.
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // A folder that can't be opened or synchronised doesn't change the result, since the new file
    // already has its name.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        (void)sync_fd(dir);
        ::close(dir);
    }
    return true;
}

// If the thread can't be created, `thread_running` stays false and write() does the file work
// itself.
Writer::Writer(FileWork work, bool start_thread) : work_(std::move(work)) {
    if (!start_thread) return;
    try {
        thread_ = std::thread([this] { run(); });
        std::lock_guard lock(mutex_);
        state_.thread_running = true;
    } catch (const std::system_error& e) {
        PENNON_ERROR(kWriterTarget, "Couldn't start writing shared objects aside: {}", e.what());
    }
}

Writer::~Writer() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so run() can't miss it between testing its condition and going to
        // sleep.
        stopping_ = true;
    }
    work_ready_.notify_all();
    thread_.join();
}

void Writer::run() {
    (void)pennon_platform::set_current_thread_name("pennon-shared-objects");
    std::unique_lock lock(mutex_);
    for (;;) {
        work_ready_.wait(lock, [this] { return !state_.queue.empty() || stopping_; });
        // Stopping counts only once the queue is empty, so what was queued before the destructor
        // is still handed to `work_`.
        if (state_.queue.empty()) return;
        std::filesystem::path path = std::move(state_.queue.front());
        state_.queue.pop_front();
        auto p = state_.pending.find(path);
        if (p == state_.pending.end()) continue;
        Data data = std::move(p->second);
        state_.pending.erase(p);
        // Keeps the data visible to latest() while the lock is released. A newer version of the
        // same path may be queued meanwhile and gets its own round.
        state_.in_flight.emplace(path, data);
        lock.unlock();
        const bool ok = work_(path, data);
        lock.lock();
        state_.in_flight.reset();
        // After a failure the file's content counts as unknown; without an entry, the next equal
        // flush is tried again and not skipped.
        if (ok) state_.on_disk[path] = std::move(data);
        else state_.on_disk.erase(path);
        write_done_.notify_all();
    }
}

bool Writer::wait_until(std::unique_lock<std::mutex>& lock, std::chrono::seconds limit,
                        const std::function<bool()>& done) {
    const auto deadline = pennon_platform::now() + limit;
    while (!done()) {
        // With a limit of 0 the deadline is reached at the first look, so the answer comes without
        // sleeping.
        const auto now = pennon_platform::now();
        if (now >= deadline) return false;
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
        write_done_.wait_for(lock, std::min<std::chrono::nanoseconds>(left, kWaitSlice));
    }
    return true;
}

bool Writer::write(const std::filesystem::path& path, Data data, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    auto known = state_.latest(path);
    // Equal data isn't queued again, but it may still be pending or in flight, so the wait below
    // applies to it too.
    if (!(known && same_data(*known, data))) {
        if (!state_.thread_running) {
            lock.unlock();
            const bool ok = work_(path, data);
            lock.lock();
            if (ok) state_.on_disk[path] = data;
            else state_.on_disk.erase(path);
            return ok;
        }
        auto [it, fresh] = state_.pending.insert_or_assign(path, data);
        // A path is queued once per pending entry: versions 1, 2 and 3 arriving before the thread
        // takes the path leave one entry, and only version 3 is written.
        if (fresh) state_.queue.push_back(path);
        work_ready_.notify_one();
    }
    const bool finished = wait_until(lock, limit, [&] {
        return !state_.pending.contains(path) && !(state_.in_flight && state_.in_flight->first == path);
    });
    if (!finished) {
        if (limit.count() != 0)
            PENNON_WARN(kWriterTarget, "The shared object {} isn't written yet after {}s: its flush is taken as done",
                        path.string(), limit.count());
        return true;
    }
    auto d = state_.on_disk.find(path);
    // A failed write left no entry, so its caller gets false; a successful deletion left a null
    // one, which equals null data.
    return d != state_.on_disk.end() && same_data(d->second, data);
}

void Writer::wait_for_writes(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    const bool finished =
        wait_until(lock, limit, [&] { return !state_.thread_running || (state_.queue.empty() && !state_.in_flight); });
    if (!finished) PENNON_WARN(kWriterTarget, "Shared objects weren't all written in time");
}

Writer& writer() {
    static Writer* w = [] {
        auto* made = new Writer();  // lives as long as the process: its thread never ends
        made_writer.store(made);
        return made;
    }();
    return *w;
}

void wait_for_writes(std::chrono::seconds limit) {
    if (Writer* w = made_writer.load()) w->wait_for_writes(limit);
}

}  // namespace pennon_frontend::storage
