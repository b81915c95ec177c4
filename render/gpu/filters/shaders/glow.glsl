// The glow formula, shared by the drawn glow and the compute compositing.
vec4 glow_of(float blur, vec4 dest, vec4 glow_color, float strength, uint inner, uint knockout, uint composite) {
    vec4 c = vec4(glow_color.rgb, 1.0);
    if (inner > 0u) {
        float a = glow_color.a * clamp((1.0 - blur) * strength, 0.0, 1.0);
        if (knockout > 0u) return c * a * dest.a;
        if (composite > 0u) return c * a * dest.a + dest * (1.0 - a);
        return c * a * dest.a;
    }
    float a = glow_color.a * clamp(blur * strength, 0.0, 1.0);
    if (knockout > 0u) return c * a * (1.0 - dest.a);
    if (composite > 0u) return c * a * (1.0 - dest.a) + dest;
    return c * a;
}
