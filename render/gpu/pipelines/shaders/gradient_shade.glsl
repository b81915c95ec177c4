// Gradient fills: the ramp position from the fill's square, spread, then the
// colour transform.

layout(set = 2, binding = 0) uniform Gradient {
    float focal_point;
    int interpolation;  // 0 sRGB, 1 linear RGB, 2 sRGB with the colour transform in the ramp
    int shape;          // 1 linear, 2 radial, else focal
    int repeat_mode;    // 1 pad, 2 reflect, 3 repeat
    float table_last;   // the CPU's colour table entries, less one
} gradient;
layout(set = 2, binding = 1) uniform texture2D ramp;
layout(set = 2, binding = 2) uniform sampler ramp_sampler;
layout(location = 0) in vec2 in_uv;
layout(location = 1) in vec4 in_mult;
layout(location = 2) in vec4 in_add;

vec4 shade() {
    float t;
    if (gradient.shape == 1) {
        t = in_uv.x;
    } else if (gradient.shape == 2) {
        t = length(in_uv * 2.0 - 1.0);
    } else {
        float f = gradient.focal_point;
        vec2 p = in_uv * 2.0 - 1.0;
        vec2 d = vec2(f, 0.0) - p;
        float l = length(d);
        d /= l;
        t = l / (sqrt(1.0 - f * f * d.y * d.y) + f * d.x);
    }
    if (gradient.repeat_mode == 1) {
        t = clamp(t, 0.0, 1.0);
    } else if (gradient.repeat_mode == 2) {
        t = abs(t);
        t = mod(floor(t), 2.0) == 0.0 ? fract(t) : 1.0 - fract(t);
    } else if (gradient.repeat_mode == 3) {
        t = fract(t);
    }
    // The colour of the CPU's table entry at or below the position (a ramp
    // texel where the table has 256 entries, between two where it has more):
    // read otherwise, the two renderers part by up to an entry.
    float at = clamp(floor(t * gradient.table_last) / gradient.table_last * 255.0, 0.0, 255.0);
    int i = int(at);
    vec4 c = mix(texelFetch(sampler2D(ramp, ramp_sampler), ivec2(i, 0), 0),
                 texelFetch(sampler2D(ramp, ramp_sampler), ivec2(min(i + 1, 255), 0), 0), at - float(i));
    // Linear-light ramps hold premultiplied colours; the colour transform takes straight ones.
    if (gradient.interpolation == 2) return vec4(c.rgb * c.a, c.a);
    if (gradient.interpolation != 0) {
        c = linear_to_srgb(c);
        c.rgb = c.a > 0.0 ? c.rgb / c.a : c.rgb;
    }
    vec4 o = clamp(c * in_mult + in_add, 0.0, 1.0);
    float alpha = clamp(o.a, 0.0, 1.0);
    return vec4(o.rgb * alpha, alpha);
}
