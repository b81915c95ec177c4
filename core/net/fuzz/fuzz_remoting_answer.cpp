// A remoting gateway's answer: arbitrary bytes through the pre-scan, the
// packet reader and the reply addressing, at a small and the full budget.
#include <cstddef>
#include <cstdint>

#include "core/net/remoting_answer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (std::uint32_t budget : {3u, 1024u}) {
        auto replies = pennon_core::decode_remoting_answer(bytes, budget);
        if (replies)
            for (const auto& r : *replies)
                if (r.address.call == 0 && r.address.callback != pennon_core::ResponderCallback::Result &&
                    r.address.callback != pennon_core::ResponderCallback::Status)
                    __builtin_trap();
    }
    return 0;
}
