// Bitmap fills: premultiplied texels under the colour transform; a texel with
// alpha 0 stays as it is whatever the transform adds.
layout(constant_id = 0) const bool late_saturate = false;
layout(set = 2, binding = 0) uniform texture2D bitmap;
layout(set = 2, binding = 1) uniform sampler bitmap_sampler;
layout(location = 0) in vec2 in_uv;
layout(location = 1) in vec4 in_mult;
layout(location = 2) in vec4 in_add;

// Where a pixel's centre falls on a texel's edge the CPU takes the texel past it; the nudge keeps
// rounding in the interpolated coordinate from taking the one before (a smoothed bitmap moves by
// a thousandth of a texel, below a level of colour).
vec4 shade() {
    vec2 nudge = vec2(1.0 / 1024.0) / vec2(textureSize(sampler2D(bitmap, bitmap_sampler), 0));
    vec4 c = texture(sampler2D(bitmap, bitmap_sampler), in_uv + nudge);
    if (c.a > 0.0) {
        c = vec4(c.rgb / c.a, c.a);
        c = c * in_mult + in_add;
        if (!late_saturate) c = clamp(c, 0.0, 1.0);
        c = vec4(c.rgb * c.a, c.a);
        if (late_saturate) c = clamp(c, 0.0, 1.0);
    }
    return c;
}
