/*
 * Reports a receiver without a linked display object as a host error, and converts script strings
 * to UTF-8 lossily, so conversion never fails.
 */
#include "core/avm2/flash/native_call.hpp"

#include "wstr/utf8.hpp"

namespace pennon_avm2_flash {

avm2::Result<DisplayObject> receiver_display_object(avm2::Value receiver) {
    if (auto d = display_object_of(receiver)) return *d;
    return avm2::fail(avm2::Error::host("a display native ran on an object without a display object"));
}

std::string utf8(avm2::AvmString s) { return pennon_wstr::WStrToUtf8(s.as_wstr()).to_utf8_lossy().into_string(); }

}  // namespace pennon_avm2_flash
