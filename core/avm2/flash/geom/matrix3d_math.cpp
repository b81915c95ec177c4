/*
 * Computes on 4x4 matrices held as sixteen floats in column-major order, where element (r, c) sits
 * at 4 * c + r and the translation fills 12 to 14. Products follow the column-vector convention,
 * so in multiply(a, b) the transform b acts first. Products and determinants are delegated to the
 * renderer's matrix type, while inversion, rotation, decomposition and recomposition are worked
 * out here. decompose and recompose share one component order and one meaning of each orientation
 * style, so a change to one has to be matched in the other. The functions keep no state.
 */
#include "core/avm2/flash/geom/matrix3d_math.hpp"

#include <cmath>

#include "render/matrix.hpp"

namespace pennon_avm2_flash::m3d {
namespace {

float m3d_at(const Elements& m, int r, int c) { return m[4 * c + r]; }

}  // namespace

Elements identity() { return pennon_render::Matrix3D{}.raw_data; }

Elements multiply(const Elements& a, const Elements& b) {
    return pennon_render::Matrix3D{a}.multiply(pennon_render::Matrix3D{b}).raw_data;
}

float determinant(const Elements& m) { return pennon_render::Matrix3D{m}.determinant(); }

// Swaps index roles between the two sides: element 12, at (0, 3), receives element 3, at (3, 0).
Elements transposed(const Elements& m) {
    Elements t{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t[4 * c + r] = m[4 * r + c];
    return t;
}

// Inverts through the adjugate divided by the determinant.
std::optional<Elements> inverted(const Elements& m) {
    const float d = determinant(m);
    // Written as a negated comparison so that a NaN determinant is refused too. The limit is
    // absolute: a uniform scale of 0.0001 has determinant 1e-12 and counts as singular, while
    // 0.001 gives 1e-9 and is inverted.
    if (!(std::fabs(d) > 1e-11f)) return std::nullopt;
    // The cofactor of (r, c): the signed determinant of the 3x3 minor.
    auto cofactor = [&](int r, int c) {
        int rows[3], cols[3];
        // Collects the three indices other than r, so r = 1 gives rows 0, 2, 3; the next loop does
        // the same for columns.
        for (int i = 0, k = 0; i < 4; ++i)
            if (i != r) rows[k++] = i;
        for (int i = 0, k = 0; i < 4; ++i)
            if (i != c) cols[k++] = i;
        auto e = [&](int i, int j) { return m3d_at(m, rows[i], cols[j]); };
        const float minor = e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
                            e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
                            e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
        return ((r + c) % 2 == 0) ? minor : -minor;
    };
    // For scale(2, 4, 5) the determinant is 40 and cofactor (0, 0) is 20, so out[0] becomes 20 /
    // 40 = 0.5.
    const float inv = 1.0f / d;
    Elements out{};
    // The adjugate is the transposed cofactor matrix: out(r, c) = C(c, r).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[4 * c + r] = cofactor(c, r) * inv;
    return out;
}

// Builds the axis-angle rotation matrix in doubles and narrows each element at the end. The axis
// need not have unit length.
Elements rotation(double degrees, Vec4 axis, Vec4 pivot) {
    const double theta = degrees * 3.141592653589793 / 180.0;
    const double s = std::sin(theta), c = std::cos(theta), k = 1 - c;
    const double ax = axis.x, ay = axis.y, az = axis.z;
    const double len2 = ax * ax + ay * ay + az * az;
    double x = 0, y = 0, z = 0, X = 0, Y = 0, Z = 0;
    // Lower-case names are the unit axis and upper-case ones its squared components, taken from
    // the raw axis without the square root. The test avoids dividing by 0 for a zero axis, which
    // leaves all six at 0.
    if (len2 != 0) {
        const double l = std::sqrt(len2);
        x = ax / l;
        y = ay / l;
        z = az / l;
        X = ax * ax / len2;
        Y = ay * ay / len2;
        Z = az * az / len2;
    }
    // The last column makes the pivot a fixed point. Turning 90 degrees about z with pivot (1, 0,
    // 0) gives the translation (1, -1, 0): the rotation takes the pivot to (0, 1, 0), and the
    // translation brings it back.
    const double px = pivot.x, py = pivot.y, pz = pivot.z;
    Elements m{};
    auto set = [&](int r, int col, double v) { m[4 * col + r] = static_cast<float>(v); };
    set(0, 0, X + c * (Y + Z));
    set(1, 0, k * x * y + z * s);
    set(2, 0, k * x * z - y * s);
    set(0, 1, k * x * y - z * s);
    set(1, 1, Y + c * (X + Z));
    set(2, 1, k * y * z + x * s);
    set(0, 2, k * x * z + y * s);
    set(1, 2, k * y * z - x * s);
    set(2, 2, Z + c * (X + Y));
    set(0, 3, s * (z * py - y * pz) + k * (px * (Y + Z) - x * (y * py + z * pz)));
    set(1, 3, s * (x * pz - z * px) + k * (py * (X + Z) - y * (x * px + z * pz)));
    set(2, 3, s * (y * px - x * py) + k * (pz * (X + Y) - z * (x * px + y * py)));
    set(3, 3, 1);
    return m;
}

Elements scale(double x, double y, double z) {
    Elements m = identity();
    m[0] = static_cast<float>(x);
    m[5] = static_cast<float>(y);
    m[10] = static_cast<float>(z);
    return m;
}

Elements translation(double x, double y, double z) {
    Elements m = identity();
    m[12] = static_cast<float>(x);
    m[13] = static_cast<float>(y);
    m[14] = static_cast<float>(z);
    return m;
}

// Inputs are narrowed to float before the arithmetic, and v.w is not used. The result's w comes
// from the bottom row without any division by it: for a row 0, 0, 0, 1 it is 1 with translation
// and 0 without.
Vec4 transform_vector(const Elements& e, Vec4 v, bool with_translation) {
    const float x = static_cast<float>(v.x), y = static_cast<float>(v.y), z = static_cast<float>(v.z);
    float rx = (e[0] * x + e[4] * y) + e[8] * z;
    float ry = (e[1] * x + e[5] * y) + e[9] * z;
    float rz = (e[2] * x + e[6] * y) + e[10] * z;
    float rw = (e[3] * x + e[7] * y) + e[11] * z;
    if (with_translation) {
        rx += e[12];
        ry += e[13];
        rz += e[14];
        rw += e[15];
    }
    return Vec4{rx, ry, rz, rw};
}

// Works in doubles, unlike transform_vector, and always adds the translation. An output already
// longer than 3 * n keeps its tail.
void transform_vectors(const Elements& e, const std::vector<double>& vin, std::vector<double>& vout) {
    const std::size_t n = vin.size() / 3;
    if (vout.size() < 3 * n) vout.resize(3 * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = vin[3 * i], y = vin[3 * i + 1], z = vin[3 * i + 2];
        vout[3 * i] = ((x * e[0] + y * e[4]) + z * e[8]) + e[12];
        vout[3 * i + 1] = ((x * e[1] + y * e[5]) + z * e[9]) + e[13];
        vout[3 * i + 2] = ((x * e[2] + y * e[6]) + z * e[10]) + e[14];
    }
}

// Splits the matrix into translation, rotation and scale, taking the length of each of the first
// three columns as the scale on that axis.
std::array<Vec4, 3> decompose(const Elements& f, Orientation style) {
    double m[16];
    for (int i = 0; i < 16; ++i) m[i] = f[i];
    auto M = [&](int r, int c) { return m[4 * c + r]; };
    const Vec4 t{m[12], m[13], m[14], 0};
    const double sx = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const double sy = std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]);
    double sz = std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10]);
    const double det3 =
        m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) + m[2] * (m[4] * m[9] - m[5] * m[8]);
    // Column lengths cannot show a mirror, so a negative determinant is put on z: scale(2, 3, -4)
    // has determinant -24, and sz becomes -4.
    if (det3 < 0) sz = -sz;
    const double sc[3] = {sx, sy, sz};
    // Dividing each column by its scale leaves the rotation that the styles below read.
    auto r = [&](int i, int j) { return M(i, j) / sc[j]; };
    Vec4 q;
    switch (style) {
        case Orientation::EulerAngles: {
            // recompose stores -sin(y) at (2, 0), so this undoes it. Angles are in radians.
            q.y = std::asin(-r(2, 0));
            // At 1 or -1 the cosine of y is 0, and the four elements used for x and z vanish with
            // it.
            if (r(2, 0) != 1 && r(2, 0) != -1) {
                q.x = std::atan2(r(2, 1), r(2, 2));
                q.z = std::atan2(r(1, 0), r(0, 0));
            } else {
                q.x = std::atan2(r(0, 1), r(1, 1));
                q.z = 0;
            }
            break;
        }
        case Orientation::AxisAngle: {
            // The trace of a rotation is 1 + 2 cos(angle). For 90 degrees about z the trace is 1,
            // so w is acos(0), a quarter turn in radians, and the axis differences (0, 0, 2)
            // normalize to (0, 0, 1).
            q.w = std::acos((r(0, 0) + r(1, 1) + r(2, 2) - 1) * 0.5);
            double ax = r(2, 1) - r(1, 2), ay = r(0, 2) - r(2, 0), az = r(1, 0) - r(0, 1);
            const double len = std::sqrt(ax * ax + ay * ay + az * az);
            if (len != 0) {
                ax /= len;
                ay /= len;
                az /= len;
            } else {
                ax = ay = az = 0;
            }
            q.x = ax;
            q.y = ay;
            q.z = az;
            break;
        }
        case Orientation::Quaternion: {
            // The branches solve first for a component that is well away from 0, since the others
            // are divided by it. A half turn about x has trace -1 and w = 0, so the second branch
            // runs and finds x = 1.
            const double tr = r(0, 0) + r(1, 1) + r(2, 2);
            if (tr > 0) {
                q.w = std::sqrt(tr + 1) * 0.5;
                const double d = 4 * q.w;
                q.x = (r(2, 1) - r(1, 2)) / d;
                q.y = (r(0, 2) - r(2, 0)) / d;
                q.z = (r(1, 0) - r(0, 1)) / d;
            } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
                q.x = std::sqrt(1 + r(0, 0) - r(1, 1) - r(2, 2)) * 0.5;
                const double d = 4 * q.x;
                q.w = (r(2, 1) - r(1, 2)) / d;
                q.y = (r(0, 1) + r(1, 0)) / d;
                q.z = (r(0, 2) + r(2, 0)) / d;
            } else if (r(1, 1) > r(2, 2)) {
                q.y = std::sqrt(1 + r(1, 1) - r(0, 0) - r(2, 2)) * 0.5;
                const double d = 4 * q.y;
                q.x = (r(1, 0) + r(0, 1)) / d;
                q.z = (r(2, 1) + r(1, 2)) / d;
                q.w = (r(0, 2) - r(2, 0)) / d;
            } else {
                q.z = std::sqrt(1 + r(2, 2) - r(0, 0) - r(1, 1)) * 0.5;
                const double d = 4 * q.z;
                q.x = (r(0, 2) + r(2, 0)) / d;
                q.y = (r(2, 1) + r(1, 2)) / d;
                q.w = (r(1, 0) - r(0, 1)) / d;
            }
            break;
        }
    }
    return {t, q, Vec4{sx, sy, sz, 0}};
}

// Inverse route of decompose. The Euler matrix turns about x first, then y, then z.
Elements recompose(Vec4 t, Vec4 q, Vec4 s, Orientation style) {
    Elements rot = identity();
    auto set = [&](int r, int c, double v) { rot[4 * c + r] = static_cast<float>(v); };
    if (style == Orientation::EulerAngles) {
        const double sx = std::sin(q.x), cx = std::cos(q.x), sy = std::sin(q.y), cy = std::cos(q.y), sz = std::sin(q.z),
                     cz = std::cos(q.z);
        set(0, 0, cy * cz);
        set(1, 0, cy * sz);
        set(2, 0, -sy);
        set(0, 1, sx * sy * cz - cx * sz);
        set(1, 1, sx * sy * sz + cx * cz);
        set(2, 1, sx * cy);
        set(0, 2, cx * sy * cz + sx * sz);
        set(1, 2, cx * sy * sz - sx * cz);
        set(2, 2, cx * cy);
    } else {
        double x = q.x, y = q.y, z = q.z, w = q.w;
        // Turns the axis and angle into a quaternion through the half angle, so both styles share
        // the matrix below. The axis is not normalized here and has to be of unit length for a
        // pure rotation.
        if (style == Orientation::AxisAngle) {
            const double h = std::sin(q.w / 2);
            x = q.x * h;
            y = q.y * h;
            z = q.z * h;
            w = std::cos(q.w / 2);
        }
        set(0, 0, 1 - 2 * y * y - 2 * z * z);
        set(1, 0, 2 * x * y + 2 * z * w);
        set(2, 0, 2 * x * z - 2 * y * w);
        set(0, 1, 2 * x * y - 2 * z * w);
        set(1, 1, 1 - 2 * x * x - 2 * z * z);
        set(2, 1, 2 * y * z + 2 * x * w);
        set(0, 2, 2 * x * z + 2 * y * w);
        set(1, 2, 2 * y * z - 2 * x * w);
        set(2, 2, 1 - 2 * x * x - 2 * y * y);
    }
    // Scale acts first, then rotation, then translation. Each scale factor thus multiplies a whole
    // rotation column, which is what decompose measures as that column's length.
    return multiply(translation(t.x, t.y, t.z), multiply(rot, scale(s.x, s.y, s.z)));
}

}  // namespace pennon_avm2_flash::m3d
