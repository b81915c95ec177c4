#version 450
// A triangle over the lower-left half of the target, its long edge across pixels.
void main() {
    const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 0.9));
    gl_Position = vec4(corners[gl_VertexIndex], 0.0, 1.0);
}
