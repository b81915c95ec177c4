#pragma once
// Script filter objects (the ten classes of flash.filters) to render filters
// and back. The display object's `filters` property and BitmapData's
// applyFilter both go through these.
#include "core/avm2/class_registry.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"
#include "render/filters.hpp"
#include "swf/types/filter.hpp"

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;

struct FilterAvm2Ext {
    // The render filter of an object that is a BitmapFilter. One of none of
    // the ten classes is ArgumentError #2005 (0, "Filter"); a ShaderFilter
    // without a shader is TypeError #2007 ("shader"); a conversion that
    // calls script passes its error on.
    static avm2::Result<pennon_render::Filter> from_avm2_object(avm2::Context& cx, avm2::Object o);
    // A new object of the filter's class, made by its constructor.
    static avm2::Result<avm2::Value> as_avm2_object(const pennon_render::Filter& f, avm2::Context& cx);
};

// The conversions of single classes (the first shared by both gradient
// classes), and the gradient filter's way back.
avm2::Result<swf::types::DropShadowFilter> avm2_to_drop_shadow_filter(avm2::Context& cx, avm2::Object o);
avm2::Result<swf::types::GlowFilter> avm2_to_glow_filter(avm2::Context& cx, avm2::Object o);
avm2::Result<swf::types::GradientFilter> avm2_to_gradient_filter(avm2::Context& cx, avm2::Object o);
// The four extensions, the Shader held by a root of the player, and its
// kernel with the arguments its ShaderData gives now.
avm2::Result<pennon_render::ShaderFilter> avm2_to_shader_filter(avm2::Context& cx, avm2::Object o);
avm2::Result<avm2::Value> gradient_filter_to_avm2(avm2::Context& cx, const swf::types::GradientFilter& f,
                                                  avm2::SystemClass cls);

}  // namespace pennon_avm2_flash
