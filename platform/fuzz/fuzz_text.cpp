// The readers of system texts (os-release, meminfo, cpuinfo, machine-id) and the
// thread-name shortener over arbitrary bytes.
#include "platform/cpu.hpp"
#include "platform/memory.hpp"
#include "platform/system.hpp"
#include "platform/thread.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)pennon_platform::parse_os_release(text);
    (void)pennon_platform::parse_meminfo_available(text);
    if (pennon_platform::count_physical_cores(text) > size) std::abort();
    if (auto id = pennon_platform::parse_machine_id(text); id && id->size() != 32) std::abort();

    std::string name = pennon_platform::shorten_thread_name(text);
    if (name.size() > pennon_platform::max_thread_name_length) std::abort();
    if (name.find('\0') != std::string::npos) std::abort();
    // Shortening keeps text UTF-8 and is stable.
    if (valid_utf8(text) && !valid_utf8(name)) std::abort();
    if (pennon_platform::shorten_thread_name(name) != name) std::abort();
    return 0;
}
