// The blend modes fixed-function blending cannot do, on premultiplied colours:
// s the colour blended, d the colour under it (s.a above 0). Indexed as
// ComplexBlend. Where d is transparent, d counts as black and s shows as it is.
vec3 blend_hard_light(vec3 s, vec3 d) {
    vec3 low = d * 2.0 * s;
    vec3 high = d + (2.0 * s - 1.0) - d * (2.0 * s - 1.0);
    return mix(low, high, 1.0 - step(s, vec3(0.5)));
}

vec4 blend_complex(int mode, vec4 s, vec4 d) {
    float a = s.a + d.a - s.a * d.a;
    if (mode == 4) {  // Invert
        return vec4(d.rgb * (1.0 - s.a) + s.rgb * (1.0 - d.a) + s.a * (d.a - d.rgb), a);
    }
    if (mode == 5) return d * s.a;          // Alpha
    if (mode == 6) return d * (1.0 - s.a);  // Erase
    // Separable modes on straight colours.
    vec3 cs = s.rgb / s.a;
    vec3 cd = d.a > 0.0 ? d.rgb / d.a : vec3(0.0);
    vec3 b;
    if (mode == 0) b = cs * cd;
    else if (mode == 1) b = max(cs, cd);
    else if (mode == 2) b = min(cs, cd);
    else if (mode == 3) b = abs(cs - cd);
    else if (mode == 7) b = blend_hard_light(cd, cs);
    else b = blend_hard_light(cs, cd);
    return vec4(clamp((1.0 - d.a) * s.rgb + (1.0 - s.a) * d.rgb + s.a * d.a * b, 0.0, 1.0), a);
}
