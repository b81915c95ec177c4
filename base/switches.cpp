#include "base/switches.hpp"

#include "base/log.hpp"
#include "base/text.hpp"

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pennon {

const char* read_switch(const char* name) { return std::getenv(name); }

namespace {

// Both memos are never emptied and never destroyed (threads may ask late).
struct Memo {
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> switches;
    std::vector<std::pair<std::string, std::optional<bool>>> flags;
};

Memo& memo() {
    static auto* m = new Memo;
    return *m;
}

std::optional<std::string_view> read_env(std::string_view name) {
    const char* value = read_switch(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

}  // namespace

std::optional<bool> parse_flag(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    // Text that isn't UTF-8 reads as none, whatever it holds.
    for (std::size_t i = 0; i < value->size();) {
        const std::size_t width = utf8_width(*value, i);
        if (width == 0) return std::nullopt;
        i += width;
    }
    const std::string_view t = trim_white_space(*value);
    if (t == "1" || t == "on" || t == "true") return true;
    if (t == "0" || t == "off" || t == "false") return false;
    return std::nullopt;
}

bool switch_on(std::string_view name) {
    Memo& m = memo();
    std::lock_guard lock(m.mutex);
    for (const auto& [n, v] : m.switches)
        if (n == name) return v;
    auto value = read_env(name);
    bool on = !(value && *value == "0");
    // Logging under the lock is fine: nothing on that path asks for a switch.
    if (!on) PENNON_WARN("pennon::switches", "{}=0: off", name);
    m.switches.emplace_back(std::string(name), on);
    return on;
}

std::optional<bool> env_flag(std::string_view name) {
    Memo& m = memo();
    std::lock_guard lock(m.mutex);
    for (const auto& [n, v] : m.flags)
        if (n == name) return v;
    auto flag = parse_flag(read_env(name));
    m.flags.emplace_back(std::string(name), flag);
    return flag;
}

}  // namespace pennon
