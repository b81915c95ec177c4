// Hostile Pixel Bender kernels: refused with an error value, never read past the bytes.
#include "render/pixel_bender/parse.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto shader = pennon_pixel_bender::parse_shader(std::span(data, size));
    if (!shader) {
        (void)shader.error().text();
        return 0;
    }
    if (shader->params.empty()) std::abort();  // an output parameter is required
    return 0;
}
