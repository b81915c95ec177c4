#pragma once
// The arithmetic of flash.geom.Matrix3D on its sixteen single-precision
// elements (column-major: element k is row k % 4 of column k / 4), with no
// machine: the natives convert, these compute.
#include <array>
#include <optional>
#include <vector>

namespace pennon_avm2_flash::m3d {

using Elements = std::array<float, 16>;
struct Vec4 {
    double x = 0, y = 0, z = 0, w = 0;
};
enum class Orientation { EulerAngles, AxisAngle, Quaternion };

Elements identity();
// a x b in single precision.
Elements multiply(const Elements& a, const Elements& b);
float determinant(const Elements& m);
Elements transposed(const Elements& m);
// None when |determinant| is not above 1e-11.
std::optional<Elements> inverted(const Elements& m);
Elements rotation(double degrees, Vec4 axis, Vec4 pivot);
Elements scale(double x, double y, double z);
Elements translation(double x, double y, double z);
// x', y', z', w' of (x, y, z), with the translation column or without.
Vec4 transform_vector(const Elements& m, Vec4 v, bool with_translation);
// Triples of vin into vout (3 * (vin.size() / 3) values), in double
// precision; vin and vout may be the same.
void transform_vectors(const Elements& m, const std::vector<double>& vin, std::vector<double>& vout);
// Translation, rotation (by the style) and scale.
std::array<Vec4, 3> decompose(const Elements& m, Orientation style);
Elements recompose(Vec4 t, Vec4 q, Vec4 s, Orientation style);

}  // namespace pennon_avm2_flash::m3d
