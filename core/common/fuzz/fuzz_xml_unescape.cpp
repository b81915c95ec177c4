// Entity and character references in XML text over arbitrary bytes, by the
// rules of both script machines: text that is not UTF-8 is refused at its first
// bad byte, and text that is comes out as UTF-8 no longer than it went in.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "core/common/xml_unescape.hpp"
#include "wstr/utf8_check.hpp"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void check_result(const std::expected<std::string, pennon_common::xml::Utf8Error>& r, std::string_view in) {
    if (!r) {
        check(r.error().valid_up_to <= in.size());
        return;
    }
    check(r->size() <= in.size());
    check(pennon_wstr::is_valid_utf8(*r));
    if (in.find('&') == std::string_view::npos) check(*r == in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_common::xml;
    std::span<const std::uint8_t> bytes(data, size);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto e4x = custom_unescape(bytes);
    check_result(e4x, text);
    auto avm1 = custom_unescape_with(bytes, EntityPattern::Avm1, false, avm1_entity);
    check_result(avm1, text);
    check(bool(e4x) == bool(avm1));
    return 0;
}
