// A draw blended over what the target holds under it, read from the pass's
// colour attachment (group 3, an input attachment; each sample's own where the
// target is multisampled); the result replaces the pixel. Fully transparent
// fragments leave it alone.
#include "blend_modes.glsl"

layout(constant_id = 1) const int blend_mode = 0;
#ifdef FETCH_SAMPLES
layout(input_attachment_index = 0, set = 3, binding = 0) uniform subpassInputMS under;
vec4 fetched_under() { return subpassLoad(under, gl_SampleID); }
#else
layout(input_attachment_index = 0, set = 3, binding = 0) uniform subpassInput under;
vec4 fetched_under() { return subpassLoad(under); }
#endif

// Where fetch programs must not discard (a draw caution of the device), a
// transparent fragment writes back the pixel it read.
layout(constant_id = 2) const bool without_discard = false;

vec4 over_fetched(vec4 s) {
    vec4 d = fetched_under();
    if (s.a <= 0.0) {
        if (without_discard) return d;
        discard;
    }
    return blend_complex(blend_mode, s, d);
}
