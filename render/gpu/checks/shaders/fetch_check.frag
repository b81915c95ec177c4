#version 450
// The fetch self-check's plain draws: the flat colour as it is.
layout(location = 0) flat in vec4 in_color;
layout(location = 0) out vec4 out_color;

void main() { out_color = in_color; }
