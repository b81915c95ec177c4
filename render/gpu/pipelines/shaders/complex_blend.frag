#version 450
// A blend group's layer over a copy of the target, for the modes fixed-function
// blending cannot do; the result replaces the target's pixel. Premultiplied in
// and out; an empty layer texel leaves the target as it was. The layer covers
// its own rectangle (in_uv over it); the copy is the target's size.
layout(constant_id = 1) const int mode = 0;
layout(set = 0, binding = 0) uniform texture2D layer;
layout(set = 0, binding = 1) uniform texture2D backdrop;
layout(set = 0, binding = 2) uniform sampler nearest;
layout(location = 0) in vec2 in_uv;
layout(location = 0) out vec4 out_color;

vec3 hard_light(vec3 s, vec3 d) {
    vec3 low = d * 2.0 * s;
    vec3 high = d + (2.0 * s - 1.0) - d * (2.0 * s - 1.0);
    return mix(low, high, 1.0 - step(s, vec3(0.5)));
}

void main() {
    vec4 s = textureLod(sampler2D(layer, nearest), in_uv, 0.0);
    vec4 d = texelFetch(sampler2D(backdrop, nearest), ivec2(gl_FragCoord.xy), 0);
    if (s.a <= 0.0) {
        out_color = d;
        return;
    }
    float a = s.a + d.a - s.a * d.a;
    if (mode == 4) {  // Invert
        out_color = vec4(d.rgb * (1.0 - s.a) + s.rgb * (1.0 - d.a) + s.a * (d.a - d.rgb), a);
        return;
    }
    if (mode == 5) {  // Alpha
        out_color = d * s.a;
        return;
    }
    if (mode == 6) {  // Erase
        out_color = d * (1.0 - s.a);
        return;
    }
    // Separable modes on straight colours; an empty target pixel counts as black, so the layer shows as it is.
    vec3 cs = s.rgb / s.a;
    vec3 cd = d.a > 0.0 ? d.rgb / d.a : vec3(0.0);
    vec3 b;
    if (mode == 0) b = cs * cd;
    else if (mode == 1) b = max(cs, cd);
    else if (mode == 2) b = min(cs, cd);
    else if (mode == 3) b = abs(cs - cd);
    else if (mode == 7) b = hard_light(cd, cs);
    else b = hard_light(cs, cd);
    out_color = vec4(clamp((1.0 - d.a) * s.rgb + (1.0 - s.a) * d.rgb + s.a * d.a * b, 0.0, 1.0), a);
}
