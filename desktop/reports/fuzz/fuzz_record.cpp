// Run records and crash records read back from files that anything may have
// written or cut short.
#include "desktop/reports/session.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto r = pennon_reports::session::record_from_json(text)) (void)pennon_reports::session::to_json(*r);
    (void)pennon_reports::session::crashed_from_json(text);
    return 0;
}
