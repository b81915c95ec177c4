// XML text through the XML constructor and parseXML (ignoreWhite by the
// first byte), then toString and a deep cloneNode of the document.
#include <cstddef>
#include <cstdint>

#include "core/avm1/fuzz/fuzz_machine.hpp"
#include "core/common/avm_string.hpp"

// Runs one input through the script-visible XML calls inside a fresh activation. Byte 0 gives only
// the flag and the rest is the source, which one document object parses, prints and then copies.
// Script results are dropped, so a call that ends in an error does not stop the later ones.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_core::avm1;
    // Without a first byte there is no flag to read, and size - 1 would wrap round. One byte alone
    // goes on with empty text.
    if (size < 1) return 0;
    const bool ignore_white = data[0] & 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    avm1_fuzz::with_activation(8, [&](Activation& a) {
        auto& mc = a.gc();
        const Value doc = avm1_fuzz::construct_global(a, "XML", Value());
        if (!doc.is_object()) return;
        const Object x = doc.get_object();
        // Set before parseXML is called, so that the flag is already on the document while the
        // text is parsed.
        x.define_value(mc, AvmString::new_ascii_static(mc, "ignoreWhite"), Value::boolean(ignore_white), 0);
        const Value source = Value::string(AvmString::new_utf8_bytes(mc, std::span(data + 1, size - 1)));
        (void)text;
        (void)x.call_method(AvmString::new_ascii_static(mc, "parseXML"), std::span<const Value>(&source, 1), a,
                            CallReason::Special);
        (void)x.call_method(AvmString::new_ascii_static(mc, "toString"), {}, a, CallReason::Special);
        const Value deep = Value::boolean(true);
        auto copy = x.call_method(AvmString::new_ascii_static(mc, "cloneNode"), std::span<const Value>(&deep, 1), a,
                                  CallReason::Special);
        // The result may hold an error in place of a value, so it is tested before it is read.
        if (copy && copy->is_object())
            (void)copy->get_object().call_method(AvmString::new_ascii_static(mc, "toString"), {}, a,
                                                 CallReason::Special);
    });
    return 0;
}
