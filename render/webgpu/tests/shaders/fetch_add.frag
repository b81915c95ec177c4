#version 450
// Adds the vertex colour to what the pass's attachment holds under the fragment.
layout(input_attachment_index = 0, set = 0, binding = 0) uniform subpassInput under;
layout(location = 0) in vec4 v_color;
layout(location = 0) out vec4 out_color;
void main() { out_color = subpassLoad(under) + v_color; }
