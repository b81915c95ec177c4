// flash.crypto.generateRandomBytes: a new ByteArray filled from the system's
// random source.
#include <sys/random.h>

#include <algorithm>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/flash/display/glue.hpp"

namespace pennon_avm2_flash {
namespace {

// The whole span from the system's source, at most 256 bytes a call; false
// when the source fails (the bytes are then not handed out).
bool fill_from_entropy(std::span<uint8_t> out) {
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t n = std::min<std::size_t>(256, out.size() - at);
        if (getentropy(out.data() + at, n) != 0) return false;
        at += n;
    }
    return true;
}

Result<Value> generate_random_bytes(Context& cx, Value, Args args) {
    const uint32_t n = ParametersExt(args).get_u32(0);
    if (n == 0 || n > 1024)
        return avm2::fail(avm2::Error::make(avm2::ErrorClass::Error, 2004, std::span<const pennon_wstr::WStr>{}));
    auto made = construct_system(cx, avm2::SystemClass::flash_utils_ByteArray, {});
    if (!made) return made;
    auto storage = avm2::byte_array_data_mut(cx.mc(), made->as_object()).storage.borrow_mut();
    PENNON_TRY_VOID(storage->set_length(n));
    storage->set_position(std::min<uint64_t>(storage->position(), n));
    if (!fill_from_entropy(storage->bytes_mut().first(n)))
        return avm2::fail(avm2::Error::host("generateRandomBytes: the system's random source failed"));
    return made;
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_crypto_generateRandomBytes::call = &generate_random_bytes;
}  // namespace pennon_core::avm2::natives
