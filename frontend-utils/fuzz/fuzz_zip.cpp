// A ".pnb" file as anything may have left it: opened, then its entries read.
#include "frontend-utils/zip_source.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::byte> bytes(reinterpret_cast<const std::byte*>(data),
                                 reinterpret_cast<const std::byte*>(data) + size);
    auto zip = pennon_frontend::ZipSource::open_bytes(std::move(bytes));
    if (!zip) return 0;
    // Small cap: a fuzz input must not make the reader grow without bound.
    for (const char* name : {"pennon-bundle.toml", "content/movie.swf", "a"}) {
        auto r = (*zip)->read(name, 1 << 20);
        if (r && r->size() > (1u << 20)) __builtin_trap();
    }
    return 0;
}
