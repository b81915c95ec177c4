/*
 * Builds the native tables the player runs on, out of the machine's own tables and the bindings
 * listed here. The list is plain data: each row names the kBindings of one class or script
 * function, while the functions behind it are defined in the class files. Binding works on a copy,
 * checks the result as a whole and hands back either the tables or a fault. The accessor below
 * runs it once, turns a fault into a panic and keeps the tables until the process ends. A class
 * file that gains its first natives needs a row in the list too.
 */
#include "core/avm2/flash/native_registry.hpp"

#include <fmt/format.h>

#include <span>

#include "base/panic.hpp"
#include "base/try.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/native_binding.hpp"
#include "core/avm2/run/natives.hpp"

namespace pennon_avm2_flash {

namespace {

namespace natives = avm2::natives;

// The classes and script functions whose natives this library implements.
constexpr avm2::ClassBindings kPlayerNatives[] = {
    natives::avm2_intrinsics_memory_casi32::kBindings,
    natives::avm2_intrinsics_memory_mfence::kBindings,
    natives::flash_crypto_generateRandomBytes::kBindings,
    natives::flash_display3D_Context3D::kBindings,
    natives::flash_display3D_IndexBuffer3D::kBindings,
    natives::flash_display3D_Program3D::kBindings,
    natives::flash_display3D_VertexBuffer3D::kBindings,
    natives::flash_display3D_textures_CubeTexture::kBindings,
    natives::flash_display3D_textures_RectangleTexture::kBindings,
    natives::flash_display3D_textures_Texture::kBindings,
    natives::flash_display_Bitmap::kBindings,
    natives::flash_display_BitmapData::kBindings,
    natives::flash_display_DisplayObject::kBindings,
    natives::flash_display_DisplayObjectContainer::kBindings,
    natives::flash_display_Graphics::kBindings,
    natives::flash_display_InteractiveObject::kBindings,
    natives::flash_display_Loader::kBindings,
    natives::flash_display_LoaderInfo::kBindings,
    natives::flash_display_MovieClip::kBindings,
    natives::flash_display_ShaderData::kBindings,
    natives::flash_display_ShaderJob::kBindings,
    natives::flash_display_Shape::kBindings,
    natives::flash_display_SimpleButton::kBindings,
    natives::flash_display_Sprite::kBindings,
    natives::flash_display_Stage::kBindings,
    natives::flash_display_Stage3D::kBindings,
    natives::flash_events_KeyboardEvent::kBindings,
    natives::flash_events_MouseEvent::kBindings,
    natives::flash_events_TimerEvent::kBindings,
    natives::flash_events_TouchEvent::kBindings,
    natives::flash_external_ExternalInterface::kBindings,
    natives::flash_geom_Matrix3D::kBindings,
    natives::flash_geom_PerspectiveProjection::kBindings,
    natives::flash_geom_Transform::kBindings,
    natives::flash_globalization_Collator::kBindings,
    natives::flash_media_Sound::kBindings,
    natives::flash_media_SoundChannel::kBindings,
    natives::flash_media_SoundMixer::kBindings,
    natives::flash_media_Video::kBindings,
    natives::flash_net_FileReference::kBindings,
    natives::flash_net_LocalConnection::kBindings,
    natives::flash_net_NetConnection::kBindings,
    natives::flash_net_NetStream::kBindings,
    natives::flash_net_ObjectEncoding::kBindings,
    natives::flash_net_Responder::kBindings,
    natives::flash_net_SharedObject::kBindings,
    natives::flash_net_Socket::kBindings,
    natives::flash_net_URLLoader::kBindings,
    natives::flash_net_XMLSocket::kBindings,
    natives::flash_net_drm_DRMManager::kBindings,
    natives::flash_net_navigateToURL::kBindings,
    natives::flash_net_sendToURL::kBindings,
    natives::flash_system_Capabilities::kBindings,
    natives::flash_system_Security::kBindings,
    natives::flash_system_SecurityDomain::kBindings,
    natives::flash_system_System::kBindings,
    natives::flash_system_Worker::kBindings,
    natives::flash_system_WorkerDomain::kBindings,
    natives::flash_system_fscommand::kBindings,
    natives::flash_text_Font::kBindings,
    natives::flash_text_StaticText::kBindings,
    natives::flash_text_StyleSheet::kBindings,
    natives::flash_text_TextField::kBindings,
    natives::flash_text_TextFormat::kBindings,
    natives::flash_text_engine_ContentElement::kBindings,
    natives::flash_text_engine_ElementFormat::kBindings,
    natives::flash_text_engine_FontDescription::kBindings,
    natives::flash_text_engine_GraphicElement::kBindings,
    natives::flash_text_engine_GroupElement::kBindings,
    natives::flash_text_engine_TabStop::kBindings,
    natives::flash_text_engine_TextBlock::kBindings,
    natives::flash_text_engine_TextElement::kBindings,
    natives::flash_text_engine_TextLine::kBindings,
    natives::flash_ui_GameInput::kBindings,
    natives::flash_ui_Mouse::kBindings,
    natives::flash_ui_Multitouch::kBindings,
    natives::flash_utils_Timer::kBindings,
    natives::flash_utils_clearInterval::kBindings,
    natives::flash_utils_clearTimeout::kBindings,
    natives::flash_utils_getTimer::kBindings,
    natives::flash_utils_setInterval::kBindings,
    natives::flash_utils_setTimeout::kBindings,
    natives::flash_xml_XMLNode::kBindings,
    natives::pennon_isDependent::kBindings,
    natives::pennon_log_warn::kBindings,
    natives::pennon_stub_constructor::kBindings,
    natives::pennon_stub_getter::kBindings,
    natives::pennon_stub_method::kBindings,
    natives::pennon_stub_setter::kBindings,
};

}  // namespace

// Each step returns its fault at once, so a caller receives either fully bound and checked tables
// or the first failing step's fault, but never tables that are half filled.
std::expected<avm2::NativeTables, avm2::NativeBindingFault> bind_player_natives(const avm2::NativeTables& machine) {
    // The steps below write into this copy; the tables passed in stay as they were, even when a
    // step fails halfway.
    avm2::NativeTables t = machine;
    // The class hooks have a list of their own in natives, so a new row in kPlayerNatives does not
    // add any hook.
    PENNON_TRY_VOID(avm2::bind_class_hooks(t, natives::kPlayerClassHooks));
    PENNON_TRY_VOID(avm2::bind_natives(t, kPlayerNatives));
    // The check has to come last: before the two binding steps the copy holds only what the
    // machine bound itself, and the player's natives would count as missing.
    PENNON_TRY_VOID(avm2::check_every_native_bound(t));
    return t;
}

// The first call pays for the binding and the check, and later calls only return the reference.
// C++ initializes a local static once even when several threads arrive together; the others wait
// for the first. The reference stays valid until the static is destroyed at process exit, so
// callers may keep it.
const avm2::NativeTables& flash_native_tables() {
    // A lambda called on the spot lets the tables be const although building them takes several
    // statements and a failure path.
    static const avm2::NativeTables tables = [] {
        auto t = bind_player_natives(avm2::machine_native_tables());
        // A fault of the build: stop at start-up with every problem named.
        if (!t) pennon::panic("the player's natives do not match the builtin library:\n" + t.error().text());
        // The dereferenced result is an lvalue, so without the move the whole set of tables would
        // be copied once more.
        return std::move(*t);
    }();
    return tables;
}

}  // namespace pennon_avm2_flash
