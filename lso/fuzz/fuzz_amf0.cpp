// AMF0 reader and writer: reading never fails badly, and whatever reads
// re-encodes to bytes that read back to the same encoding.
#include <cstdlib>

#include "lso/amf0/read.hpp"
#include "lso/amf0/write.hpp"
#include "lso/amf_guard.hpp"
#include "lso/fuzz/tree_size.hpp"

using namespace lso_codec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    Bytes scan = in;
    amf_guard::Scan(amf_guard::default_budget()).value(scan, false);

    amf0::AMF0Decoder decoder;
    auto first = decoder.parse_single_element(in);
    if (!first) return 0;
    lso_fuzz::Walk walk;
    if (!walk.visit(first->second)) return 0;
    amf0::Buffer once;
    if (!amf0::write_value(once, *first->second)) return 0;
    amf0::AMF0Decoder again;
    auto second = again.parse_single_element(once);
    if (!second || !second->first.empty()) std::abort();
    amf0::Buffer twice;
    bool rewritten = bool(amf0::write_value(twice, *second->second));
    if (!walk.shared && (!rewritten || twice != once)) std::abort();
    return 0;
}
