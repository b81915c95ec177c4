#include "base/log_redact.hpp"

#include <atomic>
#include <mutex>
#include <vector>

namespace pennon::log {

namespace {

struct Secrets {
    std::mutex mutex;
    std::vector<std::string> values;
    std::atomic<bool> any{false};
};

Secrets& secrets() {
    static auto* s = new Secrets;
    return *s;
}

}  // namespace

void add_secret(std::string value) {
    if (value.empty()) return;
    Secrets& s = secrets();
    std::lock_guard lock(s.mutex);
    s.values.push_back(std::move(value));
    s.any.store(true, std::memory_order_release);
}

std::string redact(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    // User-info: between "://" and an "@" that comes before the host ends.
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t scheme_end = line.find("://", i);
        if (scheme_end == std::string_view::npos) break;
        std::size_t host_start = scheme_end + 3;
        std::size_t end = line.find_first_of("/?# \t\r\n\"'<>", host_start);
        if (end == std::string_view::npos) end = line.size();
        std::size_t at = line.rfind('@', end == 0 ? 0 : end - 1);
        out.append(line.substr(i, host_start - i));
        if (at != std::string_view::npos && at >= host_start && at < end) {
            out += "<redacted>@";
            i = at + 1;
        } else {
            i = host_start;
        }
    }
    out.append(line.substr(i));
    Secrets& s = secrets();
    if (!s.any.load(std::memory_order_acquire)) return out;
    std::lock_guard lock(s.mutex);
    for (const auto& secret : s.values)
        for (std::size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 10))
            out.replace(at, secret.size(), "<redacted>");
    return out;
}

}  // namespace pennon::log
