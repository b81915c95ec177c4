// The header readers: Content-Type charsets, encoding labels, status texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontend-utils/navigator/fetch/error_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    auto name = pennon_navigator::fetch::content_type_encoding(input);
    // A name read from a Content-Type must be a fixed point: looked up as a label, it gives
    // itself.
    if (!name.empty() && pennon_navigator::fetch::encoding_for_label(name) != name) std::abort();
    (void)pennon_navigator::fetch::encoding_for_label(input);
    // The first two bytes form a big-endian code from 0 to 65535: 0x01 0x94 gives 404.
    if (size >= 2) (void)pennon_navigator::fetch::status_text(unsigned{data[0]} << 8 | data[1]);
    return 0;
}
