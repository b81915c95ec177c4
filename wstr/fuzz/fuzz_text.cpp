// Text decoding of outside bytes (lenient UTF-8, the AVM1 decoder) and the
// strict number parsers, with the invariants that tie them together.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wstr/format.hpp"
#include "wstr/ops.hpp"
#include "wstr/parse.hpp"
#include "wstr/utf8.hpp"

using namespace pennon_wstr;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const WString lenient = WString::from_utf8_bytes(bytes);
    const CowUtf8 lossy = WStrToUtf8(lenient).to_utf8_lossy();
    check(is_valid_utf8(lossy.view()));
    if (is_valid_utf8(bytes)) {
        // Strict and lenient decoding agree on valid text, and it round-trips.
        check(ops::str_eq(WString::from_utf8(bytes), lenient));
        check(lossy.view() == bytes);
    }

    // Offsets map monotonically onto unit indices.
    const WStrToUtf8 conv(lenient);
    size_t prev = 0;
    for (size_t off = 0; off <= lossy.view().size() + 1; ++off) {
        const auto idx = conv.utf16_index(off);
        if (!idx) continue;
        check(*idx >= prev && *idx <= lenient.len());
        prev = *idx;
    }

    const CowUtf8 avm1 = utils::avm1_utf8_to_str(bytes);
    check(is_valid_utf8(avm1.view()));
    check(avm1.view().find('\0') == std::string_view::npos);

    (void)to_debug(lenient);
    const WString lowered = ops::str_to_ascii_lowercase(lenient);
    check(lowered.is_wide() == lenient.is_wide());
    check(ops::str_eq_ignore_case(lowered, lenient));

    for (uint32_t radix : {8u, 10u, 16u, 36u}) {
        (void)int_parse::from_wstr_radix<int32_t>(lenient, radix);
        (void)int_parse::from_wstr_radix<uint32_t>(lenient, radix);
        (void)int_parse::from_wstr_radix<Wrapping<uint16_t>>(lenient, radix);
        (void)int_parse::from_wstr_radix<Wrapping<int32_t>>(lenient, radix);
    }
    (void)FromWStr<double>::from_wstr(lenient);
    return 0;
}
