// The readers of system texts (os-release, meminfo, cpuinfo, machine-id) and the
// thread-name shortener over arbitrary bytes.
#include "platform/cpu.hpp"
#include "platform/memory.hpp"
#include "platform/system.hpp"
#include "platform/thread.hpp"
#include "wstr/utf8_check.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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
    if (pennon_wstr::is_valid_utf8(text) && !pennon_wstr::is_valid_utf8(name)) std::abort();
    if (pennon_platform::shorten_thread_name(name) != name) std::abort();
    return 0;
}
