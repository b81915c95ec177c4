/*
 * Turns the display layer's search for a picture the calling movie may not read into a script
 * error: no finding lets the reader go on, a finding supplies the error's number and the url it
 * names.
 */
#include "core/avm2/flash/display/picture_access.hpp"

#include "core/avm2/flash/player_machine.hpp"
#include "core/display/picture_access.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {

avm2::Result<void> check_picture_access(avm2::Context& cx, const DisplayObject& tree, std::string_view what) {
    auto& ctx = update_context(cx);
    const auto* reader = calling_movie(cx);
    const auto found = pennon_display::unreadable_picture(ctx, tree, reader);
    if (!found) return {};
    // The message arguments go in this order: reader, calling movie's url, refused object's url.
    return avm2::fail(avm2::Error::make(avm2::ErrorClass::SecurityError, found->code,
                                        {pennon_wstr::WString::from_utf8(what).as_wstr(),
                                         pennon_wstr::WString::from_utf8(reader ? reader->url : "").as_wstr(),
                                         pennon_wstr::WString::from_utf8(found->url).as_wstr()}));
}

}  // namespace pennon_avm2_flash
