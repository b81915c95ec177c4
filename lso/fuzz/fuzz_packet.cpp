// Remoting replies: reading never fails badly; a packet that reads writes back
// to bytes that read to the same packet.
#include <cstdlib>

#include "lso/amf_guard.hpp"
#include "lso/fuzz/tree_size.hpp"
#include "lso/packet/packet.hpp"

using namespace lso_codec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto first = packet::read_packet(Bytes(data, size));
    if (!first) return 0;
    lso_fuzz::Walk walk;
    for (const auto& h : first->headers)
        if (!walk.visit(h.value)) return 0;
    for (const auto& m : first->messages)
        if (!walk.visit(m.contents)) return 0;
    auto once = packet::write::write_to_bytes(*first);
    if (!once) return 0;
    auto second = packet::read_packet(*once);
    if (!second) std::abort();
    auto twice = packet::write::write_to_bytes(*second);
    if (!walk.shared && (!twice || *twice != *once)) std::abort();
    return 0;
}
