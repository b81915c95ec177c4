#pragma once
// The script Shader a shader filter holds, kept alive by a dynamic root of the
// player while render values carry the filter outside the arena.
#include "core/avm2/object.hpp"
#include "gc/dynamic_roots.hpp"
#include "render/filters.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_avm2_flash {

class ObjectWrapper final : public pennon_render::ShaderObject {
public:
    ObjectWrapper(pennon_gc::DynamicRoot<pennon_core::avm2::ScriptObjectData> root, pennon_core::avm2::ObjectKind kind)
        : root_(std::move(root)), kind_(kind) {}
    static std::shared_ptr<const ObjectWrapper> stash(pennon_core::UpdateContext& ctx,
                                                      pennon_core::avm2::Object shader);

    // Both wrap the same script object.
    bool equals(const pennon_render::ShaderObject& other) const override;
    // The Shader again; panics for a root of another player.
    pennon_core::avm2::Object fetch(pennon_core::UpdateContext& ctx) const;

private:
    pennon_gc::DynamicRoot<pennon_core::avm2::ScriptObjectData> root_;
    pennon_core::avm2::ObjectKind kind_;
};

}  // namespace pennon_avm2_flash
