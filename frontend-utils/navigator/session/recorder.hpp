#pragma once
// The process's session recorder: one folder, one time base and one socket
// numbering for every player of the process. Everything in the folder is
// the owner's alone: it holds account data.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "frontend-utils/navigator/session/event.hpp"
#include "platform/clock.hpp"

namespace pennon_navigator::session {

class Recorder {
public:
    Recorder(std::filesystem::path folder, int events_fd);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The process's recorder under `base`, started by the first call; none
    // when it could not start (every later call gives the same answer).
    static std::shared_ptr<Recorder> start(const std::filesystem::path& base);

    // One line appended to "events.jsonl"; a failure costs a warning.
    void log(const Event& event);
    // The blob of these bytes, written once per run (under a temporary name,
    // then renamed, so a cut write never stands under a digest); its name.
    std::string store(const std::vector<std::uint8_t>& bytes);
    // Milliseconds since the start.
    std::uint64_t t_ms() const;
    // The next socket number and the ordinal of the address.
    std::uint32_t next_socket() { return next_id_++; }
    std::uint32_t ordinal(const std::string& address);
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    pennon_platform::Instant started_;
    std::mutex events_mutex_;
    int events_fd_;
    std::mutex stored_mutex_;
    std::set<std::string> stored_;
    std::mutex ordinals_mutex_;
    std::map<std::string, std::uint32_t> ordinals_;
    std::atomic<std::uint32_t> next_id_{0};
};

// Lower-case hexadecimal SHA-256.
std::string sha256_hex(const std::vector<std::uint8_t>& bytes);

}  // namespace pennon_navigator::session
