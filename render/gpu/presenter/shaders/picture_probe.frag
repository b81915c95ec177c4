#version 450
#extension GL_EXT_samplerless_texture_functions : require
// Each pixel of the 16 x 9 target is one cell of the picture: the mean of a
// 4 x 4 grid of texels at the odd eighths of the cell.
layout(set = 0, binding = 0) uniform texture2D picture;
layout(location = 0) out vec4 out_color;
void main() {
    vec2 cell = floor(gl_FragCoord.xy);
    vec2 size = vec2(textureSize(picture, 0));
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            vec2 at = (cell + vec2(0.125 + 0.25 * float(i), 0.125 + 0.25 * float(j))) * size / vec2(16.0, 9.0);
            sum += texelFetch(picture, ivec2(at), 0);
        }
    out_color = sum / 16.0;
}
