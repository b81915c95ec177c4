/*
 * Decides which log lines pass and carries those handed to write() to the writers on a background
 * thread. enabled() checks a target and level against a shared filter, read from the environment
 * on first use, with thresholds cached per thread. write() applies no filter itself: it redacts
 * the message and queues the line under the channel's mutex. The background thread, started by the
 * first write or flush, takes the queue in batches and passes each line to the registered writers.
 * flush() waits, for a limited time, until the lines accepted so far are settled.
 */
#include "base/log.hpp"

#include "base/log_filter.hpp"
#include "base/log_redact.hpp"
#include "base/log_spdlog.hpp"
#include "base/switches.hpp"
#include "platform/thread.hpp"

#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace pennon::log {

namespace {

// ---- filter ----------------------------------------------------------------

struct FilterState {
    std::mutex mutex;
    Filter filter = Filter::default_filter();
    // Raised by install() at each change. A thread's cache starts at 0, so its first lookup finds
    // a mismatch and takes over the current number.
    std::atomic<std::uint64_t> generation{1};
    // Every target's threshold lies in [min, max]: levels below min never pass,
    // levels at or above max always do, without looking at the target.
    std::atomic<unsigned char> min_threshold{0};
    std::atomic<unsigned char> max_threshold{0};
    std::once_flag from_environment;
    std::atomic<bool> ready{false};
};

// Never destroyed: threads may log while the process exits.
FilterState& filter_state() {
    static auto* state = new FilterState;
    return *state;
}

// Replaces the filter and works out the bounds that let enabled() skip the target lookup. With a
// global level of Warn, one directive at Debug and no own_modules level, min is Debug and max is
// Warn: Trace is refused and Error passes at once, while Info needs the target's threshold.
void install(FilterState& s, Filter filter) {
    auto lo = static_cast<unsigned char>(filter.global);
    auto hi = lo;
    auto take = [&](Level l) {
        lo = std::min(lo, static_cast<unsigned char>(l));
        hi = std::max(hi, static_cast<unsigned char>(l));
    };
    if (filter.own_modules) take(*filter.own_modules);
    for (const auto& d : filter.directives) take(d.level);
    std::lock_guard lock(s.mutex);
    s.filter = std::move(filter);
    s.min_threshold.store(lo, std::memory_order_relaxed);
    s.max_threshold.store(hi, std::memory_order_relaxed);
    s.generation.fetch_add(1, std::memory_order_acq_rel);
}

// Returns the problems instead of logging them, as the filter may not be marked ready yet. One
// usable directive is enough to install the parsed filter, with the other pieces' problems still
// returned; a value with neither directives nor problems gives the default silently.
std::vector<std::string> install_from_environment(FilterState& s) {
    const char* value = read_switch(filter_variable);
    if (value == nullptr) {
        install(s, Filter::default_filter());
        return {};
    }
    ParsedFilter parsed = parse_filter(value);
    if (parsed.applied == 0) {
        if (!parsed.problems.empty())
            parsed.problems.push_back(
                fmt::format("{} holds no usable directive, so the default log filter is used.", filter_variable));
        install(s, Filter::default_filter());
    } else {
        install(s, std::move(parsed.filter));
    }
    return std::move(parsed.problems);
}

void report_problems(const std::vector<std::string>& problems) {
    for (const auto& p : problems)
        if (enabled("pennon::log", Level::Warn)) write("pennon::log", Level::Warn, p);
}

FilterState& ready_filter() {
    FilterState& s = filter_state();
    if (s.ready.load(std::memory_order_acquire)) [[likely]]
        return s;
    // Stays empty in a thread that only waited for another's call_once, so one thread reports the
    // problems.
    std::vector<std::string> problems;
    std::call_once(s.from_environment, [&] {
        problems = install_from_environment(s);
        s.ready.store(true, std::memory_order_release);
    });
    // Outside call_once: reporting logs, which comes back here.
    report_problems(problems);
    return s;
}

struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Set once the thread's cache is destroyed. The main thread's thread-locals go
// before the exit handlers run, and those may still log.
thread_local bool threshold_cache_gone = false;

struct ThresholdCache {
    std::uint64_t generation = 0;
    std::unordered_map<std::string, Level, TransparentHash, std::equal_to<>> thresholds;
    ~ThresholdCache() { threshold_cache_gone = true; }
};

// Targets are a small set of module paths; the cap only guards against a caller
// that makes up targets as it goes.
constexpr std::size_t cache_cap = 4096;

// ---- writers ---------------------------------------------------------------

struct Line {
    Level level;
    std::string target;
    std::string message;
    std::chrono::system_clock::time_point time;
};

constexpr std::size_t queue_capacity = 16384;

class SinkWriter final : public Writer {
public:
    explicit SinkWriter(spdlog::sink_ptr sink) : sink_(std::move(sink)) {
        sink_->set_formatter(
            std::make_unique<spdlog::pattern_formatter>(std::string(standard_pattern), spdlog::pattern_time_type::utc));
    }
    void write(const Record& r) override {
        spdlog::details::log_msg msg(r.time, spdlog::source_loc{},
                                     spdlog::string_view_t(r.target.data(), r.target.size()), to_spdlog(r.level),
                                     spdlog::string_view_t(r.message.data(), r.message.size()));
        sink_->log(msg);
    }
    void flush() override { sink_->flush(); }

private:
    static spdlog::level::level_enum to_spdlog(Level l) {
        switch (l) {
            case Level::Trace: return spdlog::level::trace;
            case Level::Debug: return spdlog::level::debug;
            case Level::Info: return spdlog::level::info;
            case Level::Warn: return spdlog::level::warn;
            case Level::Error: return spdlog::level::err;
            case Level::Off: break;
        }
        return spdlog::level::off;
    }
    spdlog::sink_ptr sink_;
};

struct Channel {
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable done;
    std::deque<Line> queue;
    std::uint64_t queued = 0;   // lines ever accepted (dropped ones too)
    std::uint64_t settled = 0;  // lines written or dropped
    std::uint64_t dropped = 0;  // dropped since the last report
    std::thread::id writer_thread;

    std::mutex writers_mutex;
    std::vector<std::shared_ptr<Writer>> writers;
    std::shared_ptr<Writer> standard_output;

    std::once_flag started;
};

Channel& channel() {
    static auto* c = [] {
        auto* ch = new Channel;
        ch->standard_output = make_sink_writer(std::make_shared<spdlog::sinks::stdout_sink_mt>());
        ch->writers.push_back(ch->standard_output);
        return ch;
    }();
    return *c;
}

void hand_to_writers(Channel& ch, const std::vector<std::shared_ptr<Writer>>& writers, const Line& line) {
    Record r{line.level, line.target, line.message, line.time};
    for (const auto& w : writers) {
        // A failing writer must not take the others (or this thread) down.
        try {
            w->write(r);
        } catch (...) {}
    }
}

void writer_loop(Channel& ch) {
    (void)pennon_platform::set_current_thread_name("log-writer");
    std::deque<Line> batch;
    for (;;) {
        std::uint64_t dropped = 0;
        {
            std::unique_lock lock(ch.mutex);
            ch.work.wait(lock, [&] { return !ch.queue.empty() || ch.dropped != 0; });
            // `batch` is empty here, so the swap leaves an empty queue, and the slow writing
            // happens without the lock held.
            batch.swap(ch.queue);
            dropped = std::exchange(ch.dropped, 0);
        }
        std::vector<std::shared_ptr<Writer>> writers;
        {
            std::lock_guard lock(ch.writers_mutex);
            // A copy, so a writer may add or remove writers from within its own call without a
            // deadlock. A writer removed meanwhile still gets this batch, and the copy keeps it
            // alive.
            writers = ch.writers;
        }
        if (dropped != 0) {
            hand_to_writers(ch, writers,
                            Line{Level::Warn, "pennon::log",
                                 fmt::format("{} log lines were dropped because the log writers fell behind.", dropped),
                                 std::chrono::system_clock::now()});
        }
        for (const auto& line : batch) hand_to_writers(ch, writers, line);
        for (const auto& w : writers) {
            try {
                w->flush();
            } catch (...) {}
        }
        std::size_t n = batch.size();
        batch.clear();
        {
            // Counted only after the writers were flushed, so these lines don't pass for settled
            // while a writer may still buffer them.
            std::lock_guard lock(ch.mutex);
            ch.settled += n;
        }
        ch.done.notify_all();
    }
}

Channel& running_channel() {
    Channel& ch = channel();
    std::call_once(ch.started, [&ch] {
        std::thread t([&ch] { writer_loop(ch); });
        {
            std::lock_guard lock(ch.mutex);
            ch.writer_thread = t.get_id();
        }
        // The channel is never destroyed, so the thread may run until the process ends.
        t.detach();
        // Gives lines still queued at a normal exit a chance to be written, since the detached
        // thread ends with the process.
        std::atexit([] { flush(); });
    });
    return ch;
}

}  // namespace

bool enabled(std::string_view target, Level level) {
    FilterState& s = ready_filter();
    auto l = static_cast<unsigned char>(level);
    if (l < s.min_threshold.load(std::memory_order_relaxed)) return false;
    if (l >= s.max_threshold.load(std::memory_order_relaxed)) return true;
    // The cache must not be touched once its destructor has run, so a late call asks the filter
    // under the lock.
    if (threshold_cache_gone) {
        std::lock_guard lock(s.mutex);
        return level >= s.filter.threshold(target);
    }

    thread_local ThresholdCache cache;
    // Read before the lookup: if install() runs in between, the new threshold is stored under the
    // old number and merely discarded at the next check. Read afterwards, an old threshold could
    // stay under the new number.
    std::uint64_t generation = s.generation.load(std::memory_order_acquire);
    if (cache.generation != generation) {
        cache.thresholds.clear();
        cache.generation = generation;
    }
    if (auto it = cache.thresholds.find(target); it != cache.thresholds.end()) return level >= it->second;
    Level threshold;
    {
        std::lock_guard lock(s.mutex);
        threshold = s.filter.threshold(target);
    }
    if (cache.thresholds.size() >= cache_cap) cache.thresholds.clear();
    cache.thresholds.emplace(std::string(target), threshold);
    return level >= threshold;
}

void write(std::string_view target, Level level, std::string_view message) {
    Channel& ch = running_channel();
    // Redacted and timed here, on the caller's thread and before the lock, so the writers get the
    // redacted text and the time of the call, not of the writing.
    Line line{level, std::string(target), redact(message), std::chrono::system_clock::now()};
    {
        std::lock_guard lock(ch.mutex);
        // The oldest line gives way: with 16384 lines waiting, the next one pushes out the first
        // and the size stays 16384. The lost line counts as settled, or flush() would wait for a
        // line nobody will write.
        if (ch.queue.size() >= queue_capacity) {
            ch.queue.pop_front();
            ++ch.dropped;
            ++ch.settled;
        }
        ch.queue.push_back(std::move(line));
        ++ch.queued;
    }
    ch.work.notify_one();
}

void flush() {
    Channel& ch = running_channel();
    std::unique_lock lock(ch.mutex);
    // A writer that logs must not wait for itself.
    if (std::this_thread::get_id() == ch.writer_thread) return;
    // Fixed on entry, so lines queued later by other threads don't raise the goal. With 10 queued
    // and 7 settled it waits for 3 more, and gives up after two seconds if a writer hangs.
    std::uint64_t target = ch.queued;
    ch.done.wait_for(lock, std::chrono::seconds(2), [&] { return ch.settled >= target; });
}

void add_writer(std::shared_ptr<Writer> writer) {
    Channel& ch = channel();
    std::lock_guard lock(ch.writers_mutex);
    ch.writers.push_back(std::move(writer));
}

// On return the writer may still be in use, because a batch under way works on its own copy of the
// list. A writer that isn't in the list is ignored.
void remove_writer(const std::shared_ptr<Writer>& writer) {
    Channel& ch = channel();
    std::lock_guard lock(ch.writers_mutex);
    std::erase(ch.writers, writer);
}

std::shared_ptr<Writer> standard_output_writer() { return channel().standard_output; }

namespace {

class StandardErrorWriter final : public Writer {
public:
    void write(const Record& r) override {
        // The views needn't end in a null byte, so their lengths are passed.
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(r.target.size()), r.target.data(),
                     static_cast<int>(r.message.size()), r.message.data());
    }
};

}  // namespace

void log_to_standard_error() {
    remove_writer(standard_output_writer());
    add_writer(std::make_shared<StandardErrorWriter>());
}

std::shared_ptr<Writer> make_sink_writer(spdlog::sink_ptr sink) {
    return std::make_shared<SinkWriter>(std::move(sink));
}

void set_filter(Filter filter) {
    // Goes through ready_filter() so that the environment has already been read, and a later first
    // use can't replace the filter given here.
    FilterState& s = ready_filter();
    install(s, std::move(filter));
}

Filter current_filter() {
    FilterState& s = ready_filter();
    std::lock_guard lock(s.mutex);
    return s.filter;
}

void reload_from_environment() {
    // Not ready_filter(): on a first use that would read the environment, and the code below would
    // then read it and report its problems a second time.
    FilterState& s = filter_state();
    std::vector<std::string> problems;
    bool first = false;
    std::call_once(s.from_environment, [&] {
        problems = install_from_environment(s);
        s.ready.store(true, std::memory_order_release);
        first = true;
    });
    // Not read yet: that first read is the reload.
    if (!first) problems = install_from_environment(s);
    report_problems(problems);
}

}  // namespace pennon::log
