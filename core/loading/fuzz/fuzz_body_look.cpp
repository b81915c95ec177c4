// A loaded movie body as the hand-off first sees it: sniffed, taken out of
// any signed-data envelopes, and then read as far as its kind allows without
// decoding it (an image's size, a SWF's header).
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/loading/body_look.hpp"
#include "core/loading/signed_envelope.hpp"
#include "swf/container.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto look = pennon_loading::look_at_body(std::span(data, size));
    if (look.bytes.data() < data || look.bytes.data() + look.bytes.size() > data + size) __builtin_trap();
    if (look.envelopes > pennon_loading::kMaxEnvelopeDepth) __builtin_trap();
    if (pennon_loading::is_image(look.type)) {
        (void)pennon_loading::image_size(look.bytes);
    } else if (look.type == pennon_loading::ContentType::Swf) {
        (void)swf::read::read_swf_prefix(look.bytes);
    }
    return 0;
}
