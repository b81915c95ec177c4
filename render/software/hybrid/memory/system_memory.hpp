#pragma once
// Linux stand-ins for the machine's memory facts the memory rules read: the
// machine's memory from MemTotal, a memory-status level from MemAvailable and
// the memory pressure (/proc/pressure/memory), and the footprint's
// file-backed figure from RssFile plus RssShmem (/proc/self/status). The
// texts come through readers that tests replace with fake reports.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.hpp"

namespace pennon_render_software::hybrid {

// The memory-status level: 0 normal, 1 warning, 2 critical.
enum class MemoryStatus : std::uint8_t { Normal = 0, Warning = 1, Critical = 2 };

// RssFile plus RssShmem of a /proc/self/status text; none when either is missing.
std::optional<std::uint64_t> file_backed_of(std::string_view status);
// The "some avg10" percentage of a /proc/pressure/memory text.
std::optional<double> pressure_of(std::string_view pressure);
// Critical under 5% of the memory available or 40% of the time stalled in
// the last 10 s; a warning under 10% or from 10%.
MemoryStatus status_of(std::optional<std::uint64_t> available, std::optional<std::uint64_t> total,
                       std::optional<double> pressure);

struct SystemReaders {
    std::function<std::optional<std::string>()> status;    // /proc/self/status
    std::function<std::optional<std::string>()> meminfo;   // /proc/meminfo
    std::function<std::optional<std::string>()> pressure;  // /proc/pressure/memory

    static SystemReaders from_proc();
};

// The readers with their answers kept for a second, so that a per-frame ask
// reads the files at most once a second.
class SystemMemory {
public:
    // Runs a job on another thread.
    using Post = std::function<void(std::move_only_function<void()>)>;

    explicit SystemMemory(SystemReaders readers) : readers_(std::make_shared<SystemReaders>(std::move(readers))) {}
    std::optional<std::uint64_t> machine_memory();
    std::optional<std::uint64_t> file_backed(pennon_platform::Instant now);
    // The level is read in the asking call the first time; with `read_elsewhere`
    // set, a level older than a second is read again through it while the
    // asks keep the last level until that read is done (the files cost a
    // tenth of a millisecond, too much for a frame).
    MemoryStatus status(pennon_platform::Instant now);
    void read_elsewhere(Post post) { post_ = std::move(post); }

private:
    struct Reading {
        std::atomic<bool> done{false};
        MemoryStatus status = MemoryStatus::Normal;
    };
    static MemoryStatus read_status(const SystemReaders& readers);

    std::shared_ptr<const SystemReaders> readers_;
    Post post_;
    std::shared_ptr<Reading> reading_;
    std::optional<pennon_platform::Instant> file_at_, status_at_;
    std::optional<std::uint64_t> file_;
    MemoryStatus status_ = MemoryStatus::Normal;
};

}  // namespace pennon_render_software::hybrid
