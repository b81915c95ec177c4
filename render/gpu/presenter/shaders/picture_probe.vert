#version 450
// One triangle over the whole 16 x 9 target.
void main() {
    vec2 corner = vec2(float((gl_VertexIndex * 2) & 2), float(gl_VertexIndex & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
