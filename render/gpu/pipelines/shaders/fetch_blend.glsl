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

vec4 over_fetched(vec4 s) {
    if (s.a <= 0.0) discard;
    return blend_complex(blend_mode, s, fetched_under());
}
