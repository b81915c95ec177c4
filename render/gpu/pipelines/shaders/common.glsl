// The prelude of every drawing shader: the frame's globals (group 0), the
// per-draw transforms indexed by the instance (group 1), and the sRGB curves.
// Records per bind group, set per device (at most 200).
layout(constant_id = 10) const int max_transforms = 200;

layout(set = 0, binding = 0) uniform Globals {
    mat4 global_matrix;
} globals;

struct Transforms {
    mat4 world_matrix;  // column 2: (thin-line rule, frame origin x, miter limit or 1, frame origin y)
    vec4 mult_color;
    vec4 add_color;
};

layout(set = 1, binding = 0) uniform TransformList {
    Transforms t[max_transforms];
} transforms;

vec4 linear_to_srgb(vec4 c) {
    vec3 rgb = c.a > 0.0 ? c.rgb / c.a : c.rgb;
    vec3 lo = rgb * 12.92;
    vec3 hi = 1.055 * pow(max(rgb, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055;
    rgb = mix(hi, lo, vec3(lessThan(rgb, vec3(0.0031308))));
    return vec4(c.a > 0.0 ? rgb * c.a : rgb, c.a);
}

vec4 srgb_to_linear(vec4 c) {
    vec3 rgb = c.a > 0.0 ? c.rgb / c.a : c.rgb;
    vec3 lo = rgb / 12.92;
    vec3 hi = pow((max(rgb, vec3(0.0)) + 0.055) / 1.055, vec3(2.4));
    rgb = mix(hi, lo, vec3(lessThan(rgb, vec3(0.04045))));
    return vec4(c.a > 0.0 ? rgb * c.a : rgb, c.a);
}
