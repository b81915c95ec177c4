// Form text through LoadVars.decode, with the code page flag from the
// first byte, then the query string of the result.
#include <cstddef>
#include <cstdint>

#include "core/avm1/fuzz/fuzz_machine.hpp"
#include "core/common/avm_string.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_core::avm1;
    if (size < 1) return 0;
    avm1_fuzz::with_activation(8, [&](Activation& a) {
        auto& mc = a.gc();
        a.context().use_codepage = data[0] & 1;
        const Value vars = avm1_fuzz::construct_global(a, "LoadVars", Value());
        if (!vars.is_object()) return;
        const Value text = Value::string(AvmString::new_utf8_bytes(mc, std::span(data + 1, size - 1)));
        (void)vars.get_object().call_method(AvmString::new_ascii_static(mc, "decode"), std::span<const Value>(&text, 1),
                                            a, CallReason::Special);
        (void)vars.get_object().call_method(AvmString::new_ascii_static(mc, "toString"), {}, a, CallReason::Special);
    });
    return 0;
}
