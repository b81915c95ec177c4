// Sampled at level 0 explicitly, with no screen-space gradients, so a driver
// forcing anisotropic filtering has nothing to act on (blind fix KX-122); never
// past the centre of the drawn part's last texel, so linear filtering never
// blends in what lies beyond it.
layout(set = 0, binding = 0) uniform texture2D movie;
layout(set = 0, binding = 1) uniform sampler movie_sampler;
layout(location = 0) in vec2 v_tex_coord;
layout(location = 1) in vec2 v_uv_share;
layout(location = 0) out vec4 out_color;
vec4 movie_texel() {
    vec2 size = vec2(textureSize(sampler2D(movie, movie_sampler), 0));
    vec2 at = min(v_tex_coord, v_uv_share - 0.5 / size);
    return textureLod(sampler2D(movie, movie_sampler), at, 0.0);
}
