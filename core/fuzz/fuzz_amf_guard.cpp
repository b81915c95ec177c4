// The AMF pre-scan over arbitrary bytes: every value of the buffer in both
// modes at a small and the full budget, and the bytes as a shared-object file.
#include <cstddef>
#include <cstdint>

#include "core/scripting/amf_guard.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace ag = pennon_core::amf_guard;
    std::span<const std::uint8_t> bytes(data, size);
    for (auto mode : {ag::Mode::Amf0, ag::Mode::Amf3}) {
        for (std::uint32_t budget : {4u, 1024u}) {
            ag::Scan scan(bytes, budget);
            while (scan.remaining() > 0 && !scan.ended()) {
                std::size_t before = scan.position();
                if (!scan.value(mode) || scan.position() == before) break;
            }
        }
    }
    ag::lso_within_depth(bytes, 1024);
    return 0;
}
