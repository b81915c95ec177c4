// Stroke placement: a stroke vertex sits on its path with a push direction in
// object space; here it is pushed out by the width drawn at this matrix, with
// the thin-line steps, cap and join rules and pixel snapping of the CPU
// renderer. Selects only, so that no branch is emitted.
const float STROKE_STRETCH_LIMIT = 8.0;
const float SNAP_BIAS = 1.0 / 128.0;

float minor_of(vec2 v) { return max(abs(v.x), abs(v.y)); }

vec2 stroke_screen_normal(float a, float b, float c, float d, float side, vec2 n) {
    vec2 v = vec2(d * n.x - b * n.y, a * n.y - c * n.x) * side;
    float l = length(v);
    return l > 0.0 ? v / max(l, 1e-30) : vec2(0.0);
}

// Where a line k pixels wide is centred across c, by the rule.
float stroke_snapped(float c, float k, float rule) {
    float q = floor(4.0 * c + 0.5 + 4.0 * SNAP_BIAS) * 0.25;
    float high_first = floor(q - 0.5 * k + 0.5);
    float half_k = floor(0.5 * k);
    bool odd = k - 2.0 * half_k == 1.0;
    float medium_first = odd ? floor(c - 0.5 * k + 0.8 - SNAP_BIAS) : floor(c - 0.5 * k + 0.7 + SNAP_BIAS);
    float low_first = floor(c + 0.45 + SNAP_BIAS) - half_k;
    float first = rule == 1.0 ? medium_first : (rule == 3.0 ? low_first : high_first);
    return first + 0.5 * k;
}

vec2 stroke_place(mat4 world, vec2 at, vec2 normal, float code) {
    float a = world[0].x, b = world[0].y, c = world[1].x, d = world[1].y;
    float lines = world[2].x;
    float miter_limit = world[2].z;

    float flags = floor(code / 524288.0);
    float rest = code - flags * 524288.0;
    float mode = floor(rest / 131072.0);
    float low_bits = rest - mode * 131072.0;
    bool hinted = low_bits >= 65536.0;
    float width = (hinted ? low_bits - 65536.0 : low_bits) * 0.05;
    bool snap_y = flags >= 16.0;
    flags -= snap_y ? 16.0 : 0.0;
    bool snap_x = flags >= 8.0;
    flags -= snap_x ? 8.0 : 0.0;
    bool square = flags >= 4.0;
    flags -= square ? 4.0 : 0.0;
    bool cap = flags >= 2.0;
    flags -= cap ? 2.0 : 0.0;
    bool marked_round = flags >= 1.0;
    // A miter's corner vertex: a cap mark on a long direction (caps' own are unit or square ones).
    float L = length(normal);
    bool miter_corner = cap && !square && L > 1.01;
    bool round_ = marked_round && !miter_corner;
    cap = cap && !miter_corner;
    bool snap_on = lines >= 4.0;
    float rule = snap_on ? lines - 4.0 : lines;
    bool is_medium = rule == 1.0, is_high = rule == 2.0, is_low = rule == 3.0;

    float h = abs(a + c), v = abs(b + d);
    float scale = mode == 1.0 ? h : (mode == 2.0 ? v : (mode == 3.0 ? sqrt((h * h + v * v) * 0.5) : 1.0));
    float raw = max(width * scale, 1.0);
    float twips = floor(raw * 20.0 + 0.5);
    float whole = is_high ? max(floor((twips + 2.0) * 0.05 + 0.0125), 1.0)
                          : max(floor((twips + 5.0) * 0.05 + 0.0125), 1.0);
    float high = max(floor((twips + 2.0) * 0.1 + 0.025) * 0.5, 1.0);
    float medium = twips < 26.0 ? 1.0 : (twips < 35.0 ? 1.5 : whole);
    float even = 2.0 * floor((twips + 10.0) * 0.025 + 0.00625);
    float low = twips < 30.0 ? 1.0 : (twips <= 50.0 ? 2.0 : (twips < 70.0 ? 3.0 : even));
    float stepped = is_medium ? (hinted ? whole : medium) : (is_low ? low : (hinted ? whole : high));
    float drawn = (rule != 0.0 && raw < 16384.0) ? stepped : raw;

    bool minor_rule = round_ && ((is_medium && drawn <= 1.5) || (is_low && drawn <= 3.0));
    bool round_gone = (is_high && drawn <= 1.0) || (is_medium && drawn <= 2.0) || (is_low && drawn <= 3.0);
    bool square_gone = (is_medium && drawn <= 1.5) || (is_low && drawn <= 3.0);
    bool stays_on_point = cap && !square && round_gone;
    bool squared_off = square && square_gone;

    float k = floor((twips + 10.0) * 0.05 + 0.0125);
    float off = abs(twips - 20.0 * k);
    bool high_band = off <= 2.0 && k <= 3.0;
    bool medium_band = off <= 5.0 && 2.0 <= k && k <= 3.0;
    bool snaps = snap_on && drawn < 3.0e38 &&
                 ((is_high && (hinted || high_band)) || (is_medium && (hinted || medium_band)) || is_low);
    bool straight = b == 0.0 && c == 0.0;
    bool turned = a == 0.0 && d == 0.0;
    bool sx = snaps && ((straight && snap_x) || (turned && snap_y));
    bool sy = snaps && ((straight && snap_y) || (turned && snap_x));
    vec2 point = vec2(sx ? stroke_snapped(at.x, drawn, rule) : at.x, sy ? stroke_snapped(at.y, drawn, rule) : at.y);

    float half_width = drawn * 0.5;
    float side = a * d - b * c >= 0.0 ? 1.0 : -1.0;
    vec2 unit = normal / max(L, 1e-30);
    float cos_t = min(1.0 / max(L, 1e-30), 1.0);
    float sin_t = sqrt(max(1.0 - cos_t * cos_t, 0.0));
    vec2 along = vec2(-unit.y, unit.x) * sin_t;
    vec2 n1 = stroke_screen_normal(a, b, c, d, side, unit * cos_t + along);
    vec2 n2 = stroke_screen_normal(a, b, c, d, side, unit * cos_t - along);
    // A square cap ends square to its stroke on screen, as the CPU's does: under a skew or an
    // uneven scale the image of the cap's end edge leans, so its normal is the side's turned.
    vec2 cap_side = cap ? n1 : n2;
    vec2 cap_end = cap ? n2 : n1;
    vec2 square_end = vec2(-cap_side.y, cap_side.x);
    square_end = dot(square_end, cap_end) < 0.0 ? -square_end : square_end;
    n1 = (square && !cap) ? square_end : n1;
    n2 = (square && cap) ? square_end : n2;
    float S = length(n1 + n2);
    bool spread = S > 1e-4;
    vec2 direction = spread ? (n1 + n2) / S : stroke_screen_normal(a, b, c, d, side, unit);
    vec2 corner = direction * min(2.0 / max(S, 1e-30), spread ? STROKE_STRETCH_LIMIT * L : L);
    bool joined = L > 1.0;
    float minor = minor_rule ? (joined ? (minor_of(n1) + minor_of(n2)) * 0.5 : minor_of(n1)) : 1.0;
    // Where it is drawn the miter is whole within the limit, else cut square to its bisector the
    // limit's half widths out, as the CPU stroker cuts it: this vertex then ends its edge's side.
    float screen_cos = 0.5 * S;
    float screen_sin = sqrt(max(1.0 - screen_cos * screen_cos, 0.0));
    bool whole_miter = screen_cos * miter_limit >= 1.0 && S > 1e-6;
    vec2 along_edge = marked_round ? n1 : n2;
    vec2 other_edge = marked_round ? n2 : n1;
    vec2 edge_dir = vec2(-along_edge.y, along_edge.x);
    edge_dir = dot(edge_dir, other_edge) < 0.0 ? -edge_dir : edge_dir;
    float cut = screen_sin > 1e-6 ? (miter_limit - screen_cos) / screen_sin : 0.0;
    corner = (miter_corner && !whole_miter) ? along_edge + edge_dir * cut : corner;
    vec2 offset = (half_width * minor) * (joined ? corner : n1 * L);
    vec2 side_normal = cap ? n2 : n1;
    float side_minor = minor_rule ? minor_of(side_normal) : 1.0;
    vec2 squared = (half_width * side_minor) * side_normal;
    return point + (stays_on_point ? vec2(0.0) : (squared_off ? squared : offset));
}
