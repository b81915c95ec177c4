// The readers of the Linux memory texts (/proc/self/status, /proc/meminfo,
// /proc/pressure/memory) over arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "render/software/hybrid/memory/system_memory.hpp"

namespace hy = pennon_render_software::hybrid;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)hy::file_backed_of(text);
    // The comparison is negated so that a NaN aborts as well as a negative number; testing for
    // less than zero would let a NaN through.
    if (auto p = hy::pressure_of(text); p && !(*p >= 0)) std::abort();
    // All three readers hand back the same bytes, so each parser also meets text shaped for the
    // others.
    hy::SystemMemory memory({[&] { return std::optional<std::string>(text); },
                             [&] { return std::optional<std::string>(text); },
                             [&] { return std::optional<std::string>(text); }});
    (void)memory.machine_memory();
    (void)memory.file_backed({});
    // A status has to stay within 0 to 2.
    if (static_cast<int>(memory.status({})) > 2) std::abort();
    return 0;
}
