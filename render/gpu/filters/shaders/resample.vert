#version 450
// One triangle over the whole target, with no vertex buffer.
void main() {
    int i = gl_VertexIndex;
    gl_Position = vec4(float(4 * (i & 1) - 1), float(2 * (i & 2) - 1), 0.0, 1.0);
}
