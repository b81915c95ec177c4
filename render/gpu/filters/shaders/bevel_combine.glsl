// How a bevel's colour g goes with the picture: outer, inner or both, knocked out or not.
vec4 bevel_combine(vec4 g, vec4 dest, uint kind, uint knockout) {
    bool outer = kind < 1u || kind == 2u;
    bool inner = kind == 1u || kind == 2u;
    if (outer && inner) return knockout > 0u ? g : dest - dest * g.a + g;
    if (inner) return knockout > 0u ? g * dest.a : g * dest.a + dest * (1.0 - g.a);
    return knockout > 0u ? g - g * dest.a : dest + g - g * dest.a;
}
