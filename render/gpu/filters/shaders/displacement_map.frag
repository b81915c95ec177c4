#version 450
// Each pixel is read from a place moved by two channels of the map.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform texture2D map;
layout(set = 0, binding = 2) uniform sampler repeat_linear;
layout(set = 0, binding = 3) uniform sampler nearest_clamp;
layout(set = 0, binding = 4) uniform DisplacementUniform {
    vec4 color;
    uint components;
    uint mode;
    float scale_x;
    float scale_y;
    float source_width;
    float source_height;
    float map_width;
    float map_height;
    float offset_x;
    float offset_y;
    float viewscale_x;
    float viewscale_y;
} u;

float channel(vec4 pixel, uint code) {
    if (code == 1u) return pixel.r * 255.0;
    if (code == 2u) return pixel.g * 255.0;
    if (code == 4u) return pixel.b * 255.0;
    if (code == 8u) return pixel.a * 255.0;
    return 128.0;
}

void main() {
    vec2 size = vec2(u.source_width, u.source_height);
    vec2 p = uv * size;
    vec2 viewscale = vec2(u.viewscale_x, u.viewscale_y);
    vec2 m = (p - vec2(u.offset_x, u.offset_y)) / viewscale / vec2(u.map_width, u.map_height);
    vec4 pixel = vec4(0.5);
    if (m.x >= 0.0 && m.x <= 1.0 && m.y >= 0.0 && m.y <= 1.0) pixel = texture(sampler2D(map, nearest_clamp), m);
    vec2 value = vec2(channel(pixel, (u.components >> 8) & 255u), channel(pixel, u.components & 255u));
    vec2 displaced = p + (value - 128.0) * vec2(u.scale_x, u.scale_y) * viewscale / 256.0;
    vec2 d = displaced / size;
    bool outside = d.x < 0.0 || d.y < 0.0 || d.x > 1.0 || d.y > 1.0;
    if (u.mode == 1u) d = clamp(d, 0.0, 1.0);
    else if (u.mode == 2u && outside) d = uv;
    if (u.mode == 3u && outside) color = vec4(u.color.rgb, 1.0) * u.color.a;
    else color = texture(sampler2D(source, repeat_linear), d);
}
