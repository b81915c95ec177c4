/*
 * Turns three /proc texts into a file-backed byte figure, the machine's total memory and a
 * memory-status level. Plain functions do the parsing and grading, while SystemMemory fetches the
 * texts through its readers and keeps the file-backed figure and the level for a second. With a
 * post function set, later level reads run as a job that shares only a Reading and the readers
 * with the asking side, and a later ask collects the result.
 */
#include "render/software/hybrid/memory/system_memory.hpp"

#include <charconv>

#include "memory/saturating.hpp"
#include "platform/proc_field.hpp"
#include "platform/read_file.hpp"

namespace pennon_render_software::hybrid {

std::optional<std::uint64_t> file_backed_of(std::string_view status) {
    const auto file = pennon_platform::proc_field_bytes(status, "RssFile");
    const auto shmem = pennon_platform::proc_field_bytes(status, "RssShmem");
    if (!file || !shmem) return std::nullopt;
    return pennon_memory::saturating::add(*file, *shmem);
}

std::optional<double> pressure_of(std::string_view text) {
    // "some avg10=1.23 avg60=... total=..." on its own line.
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Skips the "full" line, which carries an avg10 of its own.
        if (!line.starts_with("some ")) continue;
        const std::size_t key = line.find("avg10=");
        if (key == std::string_view::npos) return std::nullopt;
        // The 6 is the length of "avg10=". Parsing stops at the space after the number, so "some
        // avg10=1.23 avg60=0.50" gives 1.23.
        const char* begin = line.data() + key + 6;
        const char* stop = line.data() + line.size();
        double value = 0;
        const auto [ptr, ec] = std::from_chars(begin, stop, value);
        // Written as a negated comparison so that NaN is refused along with negative numbers.
        if (ec != std::errc{} || ptr == begin || !(value >= 0)) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

MemoryStatus status_of(std::optional<std::uint64_t> available, std::optional<std::uint64_t> total,
                       std::optional<double> pressure) {
    MemoryStatus s = MemoryStatus::Normal;
    // Without both figures, or with a total of zero, the share is skipped and pressure alone
    // decides; with no facts at all the level is Normal.
    if (available && total && *total > 0) {
        const double share = static_cast<double>(*available) / static_cast<double>(*total);
        if (share < 0.05) return MemoryStatus::Critical;
        if (share < 0.10) s = MemoryStatus::Warning;
    }
    if (pressure) {
        if (*pressure >= 40.0) return MemoryStatus::Critical;
        // Pressure can only raise the level: 8% available with a pressure of 2 stays Warning, and
        // with 45 it becomes Critical.
        if (*pressure >= 10.0) s = MemoryStatus::Warning;
    }
    return s;
}

SystemReaders SystemReaders::from_proc() {
    return {[] { return pennon_platform::read_small_file("/proc/self/status"); },
            [] { return pennon_platform::read_small_file("/proc/meminfo"); },
            [] { return pennon_platform::read_small_file("/proc/pressure/memory"); }};
}

std::optional<std::uint64_t> SystemMemory::machine_memory() {
    const auto text = readers_->meminfo ? readers_->meminfo() : std::nullopt;
    if (!text) return std::nullopt;
    return pennon_platform::proc_field_bytes(*text, "MemTotal");
}

std::optional<std::uint64_t> SystemMemory::file_backed(pennon_platform::Instant now) {
    // A time before the last read also leads to a fresh read. The time is set before reading, so a
    // failed read is kept as none for the second too.
    if (file_at_ && now >= *file_at_ && now - *file_at_ < std::chrono::seconds(1)) return file_;
    file_at_ = now;
    const auto text = readers_->status ? readers_->status() : std::nullopt;
    file_ = text ? file_backed_of(*text) : std::nullopt;
    return file_;
}

MemoryStatus SystemMemory::read_status(const SystemReaders& readers) {
    const auto meminfo = readers.meminfo ? readers.meminfo() : std::nullopt;
    const auto pressure = readers.pressure ? readers.pressure() : std::nullopt;
    return status_of(meminfo ? pennon_platform::proc_field_bytes(*meminfo, "MemAvailable") : std::nullopt,
                     meminfo ? pennon_platform::proc_field_bytes(*meminfo, "MemTotal") : std::nullopt,
                     pressure ? pressure_of(*pressure) : std::nullopt);
}

MemoryStatus SystemMemory::status(pennon_platform::Instant now) {
    // The acquire load pairs with the job's release store, so the level written before `done` is
    // visible here. This comes before the age test so that a finished read counts at the next ask,
    // even within the second.
    if (reading_ && reading_->done.load(std::memory_order_acquire)) {
        status_ = reading_->status;
        reading_.reset();
    }
    if (status_at_ && now >= *status_at_ && now - *status_at_ < std::chrono::seconds(1)) return status_;
    const bool first = !status_at_;
    status_at_ = now;
    if (first || !post_) {
        status_ = read_status(*readers_);
        return status_;
    }
    // One read at a time: while a slow one runs, further asks post nothing and keep the old level.
    // The job holds its own shared pointers, so it may finish after this object is gone. The
    // meminfo reader can then run on both threads at once.
    if (!reading_) {
        reading_ = std::make_shared<Reading>();
        post_([reading = reading_, readers = readers_] {
            reading->status = read_status(*readers);
            reading->done.store(true, std::memory_order_release);
        });
    }
    return status_;
}

}  // namespace pennon_render_software::hybrid
