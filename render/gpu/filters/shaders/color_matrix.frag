#version 450
// The colour matrix on straight colour, premultiplied again. A transparent
// pixel's colour is taken as 0 rather than divided by its alpha.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler nearest_clamp;
layout(set = 0, binding = 2) uniform ColorMatrixUniform {
    vec4 m[5];
} u;

float value(int i) { return u.m[i / 4][i % 4]; }

void main() {
    vec4 s = texture(sampler2D(source, nearest_clamp), uv);
    vec4 straight = s.a > 0.0 ? vec4(s.rgb / s.a, s.a) : vec4(0.0);
    vec4 c;
    for (int row = 0; row < 4; ++row) {
        float sum = value(row * 5 + 4) / 255.0;
        for (int k = 0; k < 4; ++k) sum += value(row * 5 + k) * straight[k];
        c[row] = clamp(sum, 0.0, 1.0);
    }
    color = vec4(c.rgb * c.a, c.a);
}
