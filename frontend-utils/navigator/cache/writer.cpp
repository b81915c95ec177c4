// The cache writer thread: bodies into temporary files and into place, the
// index kept and written in batches, evictions and removals, the launcher's
// request to empty the cache, and the stop within 2 s at exit.
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "base/log.hpp"
#include "frontend-utils/navigator/cache/http_cache.hpp"
#include "platform/thread.hpp"

namespace pennon_navigator::cache {
namespace {

namespace fs = std::filesystem;
using Clock = pennon_platform::MonotonicClock;

constexpr std::string_view cache_log = "pennon_frontend_utils::backends::navigator";
constexpr std::size_t body_buffer = 262144;

// A missing or unreadable marker gives none, which check_cleared() takes as no request.
std::optional<std::string> read_marker(const fs::path& folder) {
    std::ifstream in(folder / "cleared", std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace

// The job channel, its idle wake-ups, and the count of jobs handled.
struct JobQueue {
    // Guards the other fields here. The counts let drain() wait for the jobs sent before it was
    // called, and receiver turns false once no thread will take jobs, after which send() drops
    // them.
    std::mutex m;
    std::condition_variable ready, handled_cv;
    std::deque<Job> jobs;
    bool receiver = true;
    std::uint64_t sent = 0, handled = 0;
    bool nudged = false;
};

// Owned by the handles alone. The thread holds the core and the queue but not this object,
// otherwise the last handle's end could not run the destructor that stops the thread.
struct Shared {
    std::shared_ptr<Core> core;
    std::shared_ptr<JobQueue> queue;
    std::future<void> done;
    bool started = false;
    ~Shared();
};

namespace {

// A body being written, held from Begin to Finish or Abandon. Moving it keeps both the vector's
// storage and the stream where they are, so the buffer pointer given to the stream stays valid.
struct OpenBody {
    std::uint64_t key = 0;
    fs::path temp_path;
    std::vector<char> buffer;  // before the file: it outlives the stream
    std::unique_ptr<std::ofstream> file = std::make_unique<std::ofstream>();
    Entry entry;
    pennon_platform::Duration write_time{};
};

// Runs on the cache thread and is the sole user of open_, which therefore needs no lock; the
// shared state is touched under the core's lock.
class Writer {
public:
    Writer(std::shared_ptr<Core> core, std::shared_ptr<JobQueue> queue, std::optional<std::string> last_cleared)
        : core_(std::move(core)), queue_(std::move(queue)), last_cleared_(std::move(last_cleared)) {}

    void run() {
        {
            // The folder is read before the lock is taken, so the slow part blocks nobody. Until
            // loaded is set, try_state() reports the state as unavailable.
            State loaded = State::load(core_->folder);
            std::lock_guard hold(core_->lock);
            core_->state = std::move(loaded);
        }
        {
            // drain() tests loaded under this mutex. Setting it without the mutex could fall
            // between that test and the wait, and the wake-up would be lost.
            std::lock_guard lock(queue_->m);
            core_->loaded = true;
        }
        queue_->handled_cv.notify_all();
        for (;;) {
            std::optional<Job> job = next();
            if (!job) {
                idle();
                continue;
            }
            if (std::holds_alternative<Stop>(*job)) {
                count_handled();
                break;
            }
            // Chunks skip this check, which would otherwise read the marker file once for every
            // piece of a body.
            if (!std::holds_alternative<Chunk>(*job)) check_cleared();
            std::visit([this](auto& j) { handle(j); }, *job);
            count_handled();
        }
        // Bodies without a Finish by now are incomplete, so their temporary files go before the
        // last index write.
        for (auto& [id, body] : open_) discard(body);
        open_.clear();
        check_cleared();
        persist(core_->folder, core_->lock, core_->state);
    }

private:
    // The next job, or none after 60 s without one.
    std::optional<Job> next() {
        const auto deadline = pennon_platform::now() + std::chrono::seconds(60);
        std::unique_lock lock(queue_->m);
        for (;;) {
            if (!queue_->jobs.empty()) {
                Job j = std::move(queue_->jobs.front());
                queue_->jobs.pop_front();
                return j;
            }
            const auto now = pennon_platform::now();
            if (now >= deadline) return std::nullopt;
            // Reset before each wait, so one nudge causes one more look at the clock. The deadline
            // itself stays fixed across wake-ups.
            queue_->nudged = false;
            queue_->ready.wait_for(lock, deadline - now, [&] { return !queue_->jobs.empty() || queue_->nudged; });
        }
    }

    void count_handled() {
        {
            std::lock_guard lock(queue_->m);
            ++queue_->handled;
        }
        queue_->handled_cv.notify_all();
    }

    void idle() {
        check_cleared();
        bool write = false;
        {
            std::lock_guard hold(core_->lock);
            // Changes too few to make Finish write the index reach the disk here, once ten minutes
            // have passed since the last write.
            write = core_->state.dirty && pennon_platform::now() - core_->state.written >= std::chrono::seconds(600);
        }
        if (write) persist(core_->folder, core_->lock, core_->state);
    }

    // A request is a marker whose text differs from the one last seen. The text found at start-up
    // counts as seen, so an old marker doesn't empty the cache again.
    void check_cleared() {
        auto text = read_marker(core_->folder);
        if (!text || text == last_cleared_) return;
        last_cleared_ = text;
        {
            std::lock_guard hold(core_->lock);
            State& s = core_->state;
            s.entries.clear();
            s.seen.clear();
            s.total = 0;
            // Keeps the next persist() from writing an index until something changes again. The
            // entries go before the files, so a lookup finds none whose body is about to be
            // deleted.
            s.dirty = false;
        }
        std::set<fs::path> keep;
        // Bodies still being written survive the clearing and can be kept when they finish.
        for (const auto& [id, body] : open_) keep.insert(body.temp_path.filename());
        std::size_t left = 0;
        std::error_code ec;
        for (fs::directory_iterator it(core_->folder, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path name = it->path().filename();
            if (name == "cleared" || keep.contains(name)) continue;
            std::error_code gone;
            if (!fs::remove(it->path(), gone) || gone) ++left;
        }
        PENNON_INFO(cache_log, "The download cache was cleared by the launcher ({} files left)", left);
    }

    void discard(OpenBody& body) {
        body.file->flush();
        body.file->close();
        std::error_code ec;
        fs::remove(body.temp_path, ec);
    }

    // On failure no body is opened, and the later jobs with this writer id find nothing and do
    // nothing.
    void handle(Begin& job) {
        std::error_code ec;
        fs::create_directories(core_->folder, ec);
        if (ec) return;
        OpenBody body;
        body.key = job.key;
        // Process id and writer id keep two downloads of the same key, here or in another process,
        // in separate files.
        body.temp_path = core_->folder / fmt::format("{}.tmp-{}-{}", key_name(job.key), ::getpid(), job.writer_id);
        body.buffer.resize(body_buffer);
        // Set before the file is opened, because the standard library may ignore a buffer given to
        // an open file stream.
        body.file->rdbuf()->pubsetbuf(body.buffer.data(), static_cast<std::streamsize>(body.buffer.size()));
        body.file->open(body.temp_path, std::ios::binary | std::ios::trunc);
        if (!*body.file) return;
        body.entry = std::move(job.entry);
        open_.emplace(job.writer_id, std::move(body));
    }

    void handle(Chunk& job) {
        // Given back even when the body is no longer open, since CacheWriter::write() counted
        // these bytes before sending them. The min keeps the counter from wrapping below zero.
        core_->queued -= std::min<std::uint64_t>(core_->queued.load(), job.bytes.size());
        auto it = open_.find(job.writer_id);
        if (it == open_.end()) return;
        OpenBody& body = it->second;
        const auto start = pennon_platform::now();
        body.file->write(reinterpret_cast<const char*>(job.bytes.data()),
                         static_cast<std::streamsize>(job.bytes.size()));
        // One failed write gives up the whole body; its remaining chunks then find no open entry.
        if (!*body.file) {
            discard(body);
            open_.erase(it);
            return;
        }
        body.entry.size += job.bytes.size();
        body.write_time += pennon_platform::now() - start;
    }

    // Moves the body into place first and lists it afterwards, so the index doesn't name a new
    // copy before its file is there.
    void handle(Finish& job) {
        auto it = open_.find(job.writer_id);
        if (it == open_.end()) return;
        OpenBody body = std::move(it->second);
        open_.erase(it);
        const auto start = pennon_platform::now();
        body.file->flush();
        const bool flushed = static_cast<bool>(*body.file);
        body.file->close();
        const fs::path final_path = core_->folder / key_name(body.key);
        std::error_code ec;
        // Buffered bytes may fail only at the flush or the close, so both results are checked
        // before the temporary file replaces an older copy.
        if (!flushed || body.file->fail()) {
            fs::remove(body.temp_path, ec);
            return;
        }
        fs::rename(body.temp_path, final_path, ec);
        if (ec) {
            fs::remove(body.temp_path, ec);
            return;
        }
        const auto write_time = pennon_platform::now() - start + body.write_time;
        std::vector<std::uint64_t> evicted;
        bool write_index = false, slow = false;
        {
            std::lock_guard hold(core_->lock);
            State& s = core_->state;
            // Counted even if the body finds no room below, since the bytes did go to the disk.
            s.written_today += body.entry.size;
            auto room = s.make_room(body.key, body.entry.size, core_->budget, unix_now());
            if (!room) {
                // The rename replaced an older entry's file: that entry goes too.
                if (s.remove(body.key)) evicted.push_back(body.key);
                fs::remove(final_path, ec);
                return;
            }
            for (std::uint64_t k : *room)
                if (s.remove(k)) evicted.push_back(k);
            // Takes the old copy's size off the total before the new one is added: 90 with an old
            // 10 and a new 30 becomes 80, then 110.
            s.remove(body.key);
            s.total += body.entry.size;
            s.entries[body.key] = std::move(body.entry);
            s.dirty = true;
            ++s.changes;
            // The index is written at the 32nd change, or at the first one that comes 120 s or
            // more after the last write.
            write_index = s.changes > 31 || pennon_platform::now() - s.written >= std::chrono::seconds(120);
            slow = s.disk.slow();
        }
        // Files are deleted after the lock is released, and before persist(), which would
        // otherwise adopt the evicted entries again from the old index.
        for (std::uint64_t k : evicted) fs::remove(core_->folder / key_name(k), ec);
        if (write_index) persist(core_->folder, core_->lock, core_->state);
        // On a slow disk the thread rests as long as this body took to write, up to 2 s, leaving
        // the disk time for other reads.
        if (slow) std::this_thread::sleep_for(std::min<pennon_platform::Duration>(write_time, std::chrono::seconds(2)));
    }

    void handle(Abandon& job) {
        auto it = open_.find(job.writer_id);
        if (it == open_.end()) return;
        discard(it->second);
        open_.erase(it);
    }

    void handle(Delete& job) {
        std::vector<std::uint64_t> gone;
        {
            std::lock_guard hold(core_->lock);
            // A key may have been stored again since the job was sent. Its file then belongs to
            // the new entry and stays.
            for (std::uint64_t k : job.keys)
                if (!core_->state.entries.contains(k)) gone.push_back(k);
        }
        std::error_code ec;
        for (std::uint64_t k : gone) fs::remove(core_->folder / key_name(k), ec);
    }

    void handle(Stop&) {}

    std::shared_ptr<Core> core_;
    std::shared_ptr<JobQueue> queue_;
    std::optional<std::string> last_cleared_;
    std::map<std::uint64_t, OpenBody> open_;
};

// Holds weak pointers, so being listed here doesn't keep a cache and its thread alive.
struct Registry {
    std::mutex m;
    std::vector<std::pair<fs::path, std::weak_ptr<Shared>>> caches;
};
Registry& caches_registry() {
    // Not destroyed at exit, so it can still be used while other static objects are being torn
    // down.
    static Registry* r = new Registry();
    return *r;
}

}  // namespace

// Runs when the last handle goes. Stop queues behind the jobs already sent, so those are handled
// first if time allows. After 2 s the detached thread is left to itself; it owns its share of the
// core and the queue.
Shared::~Shared() {
    {
        std::lock_guard lock(queue->m);
        queue->jobs.push_back(Stop{});
        ++queue->sent;
    }
    queue->ready.notify_all();
    if (started && done.wait_for(std::chrono::seconds(2)) != std::future_status::ready)
        PENNON_WARN(cache_log, "The download cache's index wasn't written in time");
}

HttpCache HttpCache::with_limits(const fs::path& cache_folder, std::uint64_t budget, std::uint64_t daily_limit) {
    const fs::path folder = (cache_folder / "http").lexically_normal();
    Registry& r = caches_registry();
    // Held to the end, so two callers naming the same folder can't both start a thread for it.
    std::lock_guard lock(r.m);
    std::erase_if(r.caches, [](const auto& p) { return p.second.expired(); });
    for (const auto& [f, weak] : r.caches)
        if (f == folder)
            if (auto strong = weak.lock()) return HttpCache(std::move(strong));
    auto shared = std::make_shared<Shared>();
    shared->core = std::make_shared<Core>();
    shared->core->folder = folder;
    shared->core->budget = budget;
    shared->core->daily_limit = daily_limit;
    shared->queue = std::make_shared<JobQueue>();
    std::promise<void> finished;
    shared->done = finished.get_future();
    try {
        // The marker is read here, before the thread starts, so a request made while the index is
        // loading still counts as new.
        std::thread([writer = Writer(shared->core, shared->queue, read_marker(folder)), queue = shared->queue,
                     finished = std::move(finished)]() mutable {
            (void)pennon_platform::set_current_thread_name("pennon-http-cache");
            writer.run();
            {
                std::lock_guard lock(queue->m);
                // Jobs that slipped in after Stop are dropped, and a drain() still waiting is let
                // go.
                queue->receiver = false;
                queue->jobs.clear();
            }
            queue->handled_cv.notify_all();
            finished.set_value();
        }).detach();
        shared->started = true;
    } catch (const std::system_error& e) {
        PENNON_WARN(cache_log, "Couldn't start the download cache: {}", e.what());
        std::lock_guard q(shared->queue->m);
        // The handle still works without a thread: send() drops its jobs, and try_state() stays
        // empty because loaded is not set.
        shared->queue->receiver = false;
    }
    r.caches.emplace_back(folder, shared);
    return HttpCache(std::move(shared));
}

Core& HttpCache::core() const { return *shared_->core; }
const fs::path& HttpCache::folder() const { return shared_->core->folder; }
std::uint64_t HttpCache::budget() const { return shared_->core->budget; }
std::atomic<std::uint64_t>& HttpCache::queued_bytes() const { return shared_->core->queued; }

// Doesn't wait: an empty result means that the index is still loading or another thread holds the
// lock, and the caller goes on without the cache.
HttpCache::Locked HttpCache::try_state() const {
    Core& c = core();
    if (!c.loaded) return {};
    std::unique_lock lock(c.lock, std::try_to_lock);
    if (!lock.owns_lock()) return {};
    return Locked(std::move(lock), &c.state);
}

void HttpCache::send(Job job) const {
    JobQueue& q = *shared_->queue;
    {
        std::lock_guard lock(q.m);
        if (!q.receiver) return;
        q.jobs.push_back(std::move(job));
        ++q.sent;
    }
    q.ready.notify_all();
}

void HttpCache::nudge() const {
    JobQueue& q = *shared_->queue;
    {
        std::lock_guard lock(q.m);
        q.nudged = true;
    }
    q.ready.notify_all();
}

void HttpCache::drain() const {
    JobQueue& q = *shared_->queue;
    std::unique_lock lock(q.m);
    // Fixed at the call, so jobs sent later don't prolong the wait, which ends after 30 s at the
    // latest.
    const std::uint64_t target = q.sent;
    q.handled_cv.wait_for(lock, std::chrono::seconds(30),
                          [&] { return (q.handled >= target && shared_->core->loaded) || !q.receiver; });
}

CacheWriter::CacheWriter(HttpCache cache, std::string url, std::uint64_t writer_id,
                         std::optional<std::uint64_t> expected, std::uint64_t limit)
    : cache_(std::move(cache)), url_(std::move(url)), writer_id_(writer_id), expected_(expected), limit_(limit) {}

// The handle is copied, so the moved-from writer keeps a usable one, and it becomes inactive so
// that its destructor doesn't abandon the body now owned here.
CacheWriter::CacheWriter(CacheWriter&& o) noexcept
    : cache_(o.cache_),
      url_(std::move(o.url_)),
      writer_id_(o.writer_id_),
      expected_(o.expected_),
      received_(o.received_),
      limit_(o.limit_),
      active_(std::exchange(o.active_, false)) {}

CacheWriter::~CacheWriter() { abandon(); }

// Does nothing the second time or after finish(), which is why the destructor can call it
// unconditionally.
void CacheWriter::abandon() {
    if (!active_) return;
    active_ = false;
    cache_.send(Abandon{writer_id_});
}

void CacheWriter::write(std::span<const std::uint8_t> bytes) {
    if (!active_) return;
    received_ += bytes.size();
    Core& c = cache_.core();
    // A body over its limit, or a disk that falls behind, ends the keeping, not the download. With
    // 16,700,000 bytes queued, 100,000 more would pass the 16,777,216 allowed.
    if (received_ > limit_ || c.queued.load() + bytes.size() > queue_limit) {
        abandon();
        return;
    }
    // Added before the send, so the thread can't subtract these bytes before they are counted.
    c.queued += bytes.size();
    cache_.send(Chunk{writer_id_, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
}

void CacheWriter::finish() && {
    if (!active_) return;
    // A cut-off download must not be kept as a whole body. Without an expected length, whatever
    // came is accepted.
    if (expected_ && *expected_ != received_) {
        PENNON_WARN(cache_log, "Not keeping {}: {} bytes came, Content-Length said {}", url_, received_, *expected_);
        abandon();
        return;
    }
    active_ = false;
    cache_.send(Finish{writer_id_});
}

}  // namespace pennon_navigator::cache
