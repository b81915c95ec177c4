// The cache's header readers: a header block of "Name: value" lines through
// Storage::of, the dates, tokens and stored texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontend-utils/navigator/cache/headers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_navigator::cache;
    const std::string input(reinterpret_cast<const char*>(data), size);
    Headers headers;
    std::size_t i = 0;
    while (i < input.size()) {
        std::size_t end = input.find('\n', i);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(i, end - i);
        const auto colon = line.find(':');
        // A line without a colon is dropped. The value keeps whatever follows the colon, so "ETag:
        // x" gives the value " x", space included, and the readers have to cope with untrimmed
        // text.
        if (colon != std::string::npos) headers.emplace_back(line.substr(0, colon), line.substr(colon + 1));
        // For a last line without a line break, end is the input's size, so i passes it and the
        // loop stops.
        i = end + 1;
    }
    const Storage s = Storage::of(headers, 1700000000);
    // Only a Keep verdict may carry a lifetime; each other kind must leave it at zero.
    if (s.kind != Storage::Kind::Keep && s.lifetime != 0) std::abort();
    for (const char* name : {"Cache-Control", "Vary", "ETag", "Expires"}) {
        // Tokens must come back in ASCII lower case, whatever case the input had.
        for (const auto& token : header_tokens(headers, name))
            for (char c : token)
                if (c >= 'A' && c <= 'Z') std::abort();
        if (auto text = header_string(headers, name))
            if (text->find_first_of("\t\r\n") != std::string::npos) std::abort();
    }
    if (auto when = http_date(input)) {
        if (*when > 253402300800ULL) std::abort();  // past 9999-12-31
    }
    (void)parse_number(input, 16);
    (void)is_versioned(input);
    return 0;
}
