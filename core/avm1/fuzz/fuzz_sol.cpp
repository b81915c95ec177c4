// Shared-object file bytes through the decoding getLocal uses: the depth
// pre-scan, the reader and the AMF values made AVM1 values.
#include <cstddef>
#include <cstdint>

#include "core/avm1/fuzz/fuzz_machine.hpp"
#include "core/avm1/globals/shared_object.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_core::avm1;
    avm1_fuzz::with_activation(8, [&](Activation& a) {
        (void)globals::shared_object::data_from_file(a, std::span<const std::uint8_t>(data, size));
    });
    return 0;
}
