// The log digest's reading of outside text: log lines of any shape, and its
// JSON read back from a compressed digest that anything may have written.
#include "desktop/reports/crash_desc.hpp"
#include "desktop/reports/diag.hpp"
#include "desktop/reports/send.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_reports;
    if (size == 0) return 0;
    bool inside = (data[0] & 1) != 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    diag::Scan scan = diag::Scan::from_log(text, text, inside);
    // What the digest writes it reads back unchanged.
    std::string bytes = scan.to_bytes();
    auto back = diag::scan_from_json(bytes);
    if (!bytes.empty() && (!back || *back != scan)) std::abort();
    (void)diag::scan_from_json(text);
    Report report;
    (void)reportnow::crash_description(report, std::string(text), send::gzip(bytes));
    (void)reportnow::crash_description(report, std::nullopt, std::string(text));
    return 0;
}
