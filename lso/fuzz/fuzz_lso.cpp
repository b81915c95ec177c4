// Shared-object files: the pre-scan and the reader never fail badly, and a file
// that reads writes back to bytes that read to the same file.
#include <cstdlib>

#include "lso/amf_guard.hpp"
#include "lso/fuzz/tree_size.hpp"
#include "lso/read.hpp"
#include "lso/write.hpp"

using namespace lso_codec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    amf_guard::lso_within_depth(in);
    auto first = read::Reader().parse(in);
    if (!first) return 0;
    lso_fuzz::Walk walk;
    for (const auto& e : first->body)
        if (!walk.visit(e.value)) return 0;
    auto once = write::write_to_bytes(*first);
    if (!once) return 0;
    auto second = read::Reader().parse(*once);
    if (!second) std::abort();
    auto twice = write::write_to_bytes(*second);
    if (!walk.shared && (!twice || *twice != *once)) std::abort();
    return 0;
}
