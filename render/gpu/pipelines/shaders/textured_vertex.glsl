// Vertex stages of gradient and bitmap fills and strokes.
layout(location = 0) out vec2 out_uv;
layout(location = 1) out vec4 out_mult;
layout(location = 2) out vec4 out_add;

#ifdef GRADIENT
const float FRAME_SHIFT = 0.5;
#else
const float FRAME_SHIFT = 0.0;
#endif

#ifdef STROKE
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec2 normal;
layout(location = 3) in float stroke;

void main() {
    Transforms t = transforms.t[gl_InstanceIndex];
    mat4 world = t.world_matrix;
    vec4 at = world * vec4(position, 0.0, 1.0);
    bool device = stroke < 0.0;
    float code = device ? -1.0 - stroke : stroke;
    vec2 placed = stroke_place(world, at.xy, normal, code);
    gl_Position = globals.global_matrix * vec4(placed, at.z, at.w);
    out_uv = device ? (placed + vec2(world[2].y, world[2].w)) * uv + FRAME_SHIFT : uv;
    out_mult = t.mult_color;
    out_add = t.add_color;
}
#else
layout(location = 0) in vec2 position;
layout(location = 1) in vec3 uv;

void main() {
    Transforms t = transforms.t[gl_InstanceIndex];
    mat4 world = t.world_matrix;
    vec4 at = world * vec4(position, 0.0, 1.0);
    gl_Position = globals.global_matrix * at;
    bool device = uv.z == 0.0;
    out_uv = device ? (at.xy + vec2(world[2].y, world[2].w)) * uv.xy + FRAME_SHIFT : uv.xy / (device ? 1.0 : uv.z);
    out_mult = t.mult_color;
    out_add = t.add_color;
}
#endif
