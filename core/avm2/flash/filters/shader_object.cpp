/*
 * Keeps a script Shader reachable from a render filter: stash stores its pointer as a dynamic root
 * of the player beside the object's kind, and fetch needs both to rebuild the object.
 */
#include "core/avm2/flash/filters/shader_object.hpp"

#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {

std::shared_ptr<const ObjectWrapper> ObjectWrapper::stash(pennon_core::UpdateContext& ctx,
                                                          pennon_core::avm2::Object shader) {
    return std::make_shared<const ObjectWrapper>(ctx.root.dynamic_roots.stash(ctx.mc, shader.ptr), shader.kind);
}

bool ObjectWrapper::equals(const pennon_render::ShaderObject& other) const {
    // Another class of ShaderObject fails the cast and compares unequal.
    const auto* wrapper = dynamic_cast<const ObjectWrapper*>(&other);
    return wrapper && wrapper->root_ == root_;
}

pennon_core::avm2::Object ObjectWrapper::fetch(pennon_core::UpdateContext& ctx) const {
    return pennon_core::avm2::Object{kind_, ctx.root.dynamic_roots.fetch(root_)};
}

}  // namespace pennon_avm2_flash
