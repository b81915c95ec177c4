// flash.utils.ByteArray: a class that SymbolClass bound to a DefineBinaryData
// tag makes a ByteArray holding a copy of the tag's bytes.
#include <span>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/display/character.hpp"
#include "core/library/library.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "wstr/utf8.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::Context;

avm2::Result<avm2::Object> byte_array_symbol_allocator(Context& cx, avm2::ClassObject cls) {
    const avm2::Class c = cls->i_class;
    // ByteArray itself is never bound: no lookup on the common path.
    if (!c || c->super_class == cx.object_class) return avm2::byte_array_allocator(cx, cls);
    pennon_core::UpdateContext& ctx = update_context(cx);
    pennon_library::Library library(ctx);
    const auto symbol = library.class_symbol(c.erase());
    if (!symbol) return avm2::byte_array_allocator(cx, cls);
    const auto movie_library = library.library_for_movie(symbol->movie);
    const auto* character = movie_library ? (*movie_library)->character_by_id(symbol->id) : nullptr;
    const auto* binary = character ? std::get_if<pennon_gc::Gc<pennon_display::BinaryData>>(character) : nullptr;
    if (!binary) {
        const auto url = pennon_wstr::WString::from_utf8(ctx.root.root_movie->url);
        return avm2::fail(avm2::Error::make(avm2::ErrorClass::Error, 2136, {url.as_wstr()}));
    }
    const std::span<const std::uint8_t> bytes = (*binary)->data.data();
    avm2::ByteArrayStorage storage(cx.default_object_encoding == 0 ? avm2::ObjectEncoding::Amf0
                                                                   : avm2::ObjectEncoding::Amf3);
    PENNON_TRY_VOID(storage.write_bytes(bytes));
    storage.set_position(0);
    // The collector hears of the copy: a sixty-fourth of it, as of movie data.
    cx.mc().core().add_artificial_debt(static_cast<double>(bytes.size()) / 64.0);
    return avm2::byte_array_from_storage(cx, cls, std::move(storage));
}

}  // namespace

}  // namespace pennon_avm2_flash

// The class hooks this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
const InstanceAllocator flash_utils_ByteArray::player_allocator = &pennon_avm2_flash::byte_array_symbol_allocator;
}  // namespace pennon_core::avm2::natives
