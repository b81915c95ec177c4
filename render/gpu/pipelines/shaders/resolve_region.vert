#version 450
// One triangle over the whole target; the instance index carries the region's
// origin in the source (x in its low 16 bits, y in its high 16).
layout(location = 0) flat out uvec2 origin;

void main() {
    uint v = uint(gl_VertexIndex);
    vec2 corner = vec2(float((v << 1u) & 2u), float(v & 2u));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
    uint i = uint(gl_InstanceIndex);
    origin = uvec2(i & 0xFFFFu, i >> 16u);
}
