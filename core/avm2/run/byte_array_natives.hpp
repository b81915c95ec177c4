#pragma once
// Host functions of flash.utils.ByteArray, and the byte-order-mark rule of
// its toString that loaded text data shares.
#include <cstdint>
#include <span>

#include "core/avm2/native_tables.hpp"
#include "wstr/common.hpp"

namespace pennon_core::avm2 {

// A UTF-8 mark dropped and the rest decoded leniently; a UTF-16 mark (with
// at least 3 bytes) makes the rest 16-bit units of that order, an odd last
// byte dropped, unpaired surrogates kept; anything else lenient UTF-8.
pennon_wstr::WString strip_bom(std::span<const uint8_t> bytes);

}  // namespace pennon_core::avm2
