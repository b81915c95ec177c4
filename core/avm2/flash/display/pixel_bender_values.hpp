#pragma once
// A shader parameter's typed value and the value scripts see, both ways:
// Shader and ShaderData set-up show parameters and metadata, a shader job
// reads the script's values back before the shader runs.
#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"
#include "render/pixel_bender/types.hpp"

namespace pennon_core::avm2 {
class Avm2;
}

namespace pennon_avm2_flash {

struct PixelBenderTypeExt {
    // Floats with no fraction (and finite) become ints, wrapped to 32 bits;
    // everything but a TString, and a TInt asked for as a plain int, is an
    // Array of its components.
    static pennon_core::avm2::Value as_avm2_value(const pennon_pixel_bender::PixelBenderType& value,
                                                  pennon_core::avm2::Avm2& m, bool tint_as_int);
    // Components come from an Array in order; missing ones read 0, anything
    // but a number or a hole fails with ArgumentError #2004. Int and bool
    // components saturate to 16 bits, NaN 0.
    static pennon_core::avm2::Result<pennon_pixel_bender::PixelBenderType> from_avm2_value(
        pennon_core::avm2::Avm2& m, pennon_core::avm2::Value value, pennon_pixel_bender::PixelBenderTypeCode kind);
};

}  // namespace pennon_avm2_flash
