// flash.geom.Matrix3D: sixteen single-precision elements in the object's
// payload; the arithmetic is matrix3d_math.
#include "core/avm2/flash/geom/matrix3d_objects.hpp"

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash {

using m3d::Elements;
using m3d::Vec4;

// The reference points into the object's payload rather than at a copy, so a later write to the
// same matrix shows through it. Natives that need the old values past a write take an Elements by
// value instead.
const Elements& matrix3d_elements(avm2::Object o) { return avm2::payload_of<avm2::Matrix3DPayload>(o).raw; }

// The cast is unchecked, so o has to be a Matrix3D already.
void set_matrix3d_elements(Context& cx, avm2::Object o, const Elements& e) {
    static_cast<avm2::PayloadObjectData<avm2::Matrix3DPayload>&>(o.ptr.write(cx.mc())).payload.raw = e;
}

// Constructs with no arguments and then overwrites the payload, so the elements are copied as they
// are, without a trip through a script Vector of Numbers. A constructor error is passed on before
// anything is written.
Result<Value> new_matrix3d(Context& cx, const Elements& e) {
    auto made = construct_system(cx, avm2::SystemClass::flash_geom_Matrix3D, {});
    if (!made) return made;
    set_matrix3d_elements(cx, made->as_object(), e);
    return made;
}

// The script class keeps w in slot 0 and x, y, z in slots 1 to 3, hence the shifted order. A
// missing or non-numeric slot reads as 0 instead of failing.
Vec4 read_vector3d(avm2::Object o) {
    const auto& s = o.ptr->slots;
    auto at = [&](std::size_t i) { return i < s.size() && s[i].is_numeric() ? s[i].numeric() : 0.0; };
    return Vec4{at(1), at(2), at(3), at(0)};
}

// Goes through the constructor, whose arguments run x, y, z, w, unlike the slot order that
// read_vector3d deals with.
Result<Value> vector3d_to_object(Context& cx, Vec4 v) {
    const Value args[] = {Value::number(v.x), Value::number(v.y), Value::number(v.z), Value::number(v.w)};
    return construct_system(cx, avm2::SystemClass::flash_geom_Vector3D, args);
}

namespace {

// Assigning through this reference changes the script object at once. The natives below that can
// fail on an argument return their error before calling it, which leaves the matrix as it was.
Elements& m3_elements_mut(Context& cx, Value self) {
    return static_cast<avm2::PayloadObjectData<avm2::Matrix3DPayload>&>(self.as_object().ptr.write(cx.mc()))
        .payload.raw;
}
const Elements& m3_elements(Value self) { return matrix3d_elements(self.as_object()); }

avm2::Error m3_invalid() {
    return avm2::Error::make(avm2::ErrorClass::ArgumentError, 2004, std::span<const pennon_wstr::WStr>{});
}
avm2::Error m3_fixed_length() {
    return avm2::Error::make(avm2::ErrorClass::RangeError, 1126, std::span<const pennon_wstr::WStr>{});
}

std::vector<Value>& m3_storage_mut(Context& cx, avm2::Object v) {
    return avm2::vector_data_mut(cx.mc(), v).vector.borrow_mut()->storage;
}
// Elements that are not numbers count as 0, so reading a vector of another element type does not
// fail here.
double m3_number(const Value& v) { return v.is_numeric() ? v.numeric() : 0.0; }

// The concrete class comes from applying the generic Vector class to the element class; the same
// element class is then recorded in the storage.
Result<Value> m3_new_vector(Context& cx, avm2::Class element, std::vector<Value> items) {
    auto cls =
        PENNON_TRY(avm2::vector_application(*cx.machine, cx.system_classes.get(avm2::SystemClass::Vector), element));
    avm2::VectorStorage storage{std::move(items), element, false};
    return Value::object(avm2::vector_from_storage(cx, cls, std::move(storage)));
}

// Matching is exact and case-sensitive, and an unknown name raises error 2187 with that name as
// its argument. Each successful return holds a value, which is why callers dereference the
// optional without testing it.
Result<std::optional<m3d::Orientation>> m3_style(Context& cx, const ParametersExt& p, std::size_t i) {
    auto s = PENNON_TRY(p.get_non_null_string(i, "orientationStyle"));
    const auto w = s.as_wstr();
    if (w == pennon_wstr::WStr::from_latin1("eulerAngles")) return m3d::Orientation::EulerAngles;
    if (w == pennon_wstr::WStr::from_latin1("axisAngle")) return m3d::Orientation::AxisAngle;
    if (w == pennon_wstr::WStr::from_latin1("quaternion")) return m3d::Orientation::Quaternion;
    return avm2::fail(avm2::Error::make(avm2::ErrorClass::Error, 2187, {w}));
}

// Each float is widened to a Number in a new Vector, so script code that edits the result does not
// change the matrix.
Result<Value> get_raw_data(Context& cx, Value self, Args) {
    std::vector<Value> items;
    for (float e : m3_elements(self)) items.push_back(Value::number(e));
    return m3_new_vector(cx, cx.class_defs.number, std::move(items));
}

// A null argument or a length other than 16 is ignored without an error, and the matrix keeps its
// elements.
Result<Value> set_raw_data(Context& cx, Value self, Args args) {
    auto v = ParametersExt(args).try_get_object(0);
    if (!v) return Value::undefined();
    const auto& storage = avm2::vector_data(*v).vector.borrow()->storage;
    if (storage.size() != 16) return Value::undefined();
    // Narrowed to float in a local first, so the receiver is replaced in one assignment.
    Elements e;
    for (int k = 0; k < 16; ++k) e[k] = static_cast<float>(m3_number(storage[k]));
    m3_elements_mut(cx, self) = e;
    return Value::undefined();
}

// The translation is the last column, elements 12 to 14 in column-major order. The returned w is
// 0, whatever element 15 holds.
Result<Value> get_position(Context& cx, Value self, Args) {
    const auto& e = m3_elements(self);
    return vector3d_to_object(cx, Vec4{e[12], e[13], e[14], 0});
}

// Null is ignored. Just the three translation elements change; the vector's w and element 15 play
// no part.
Result<Value> set_position(Context& cx, Value self, Args args) {
    auto v = ParametersExt(args).try_get_object(0);
    if (!v) return Value::undefined();
    const Vec4 p = read_vector3d(*v);
    auto& e = m3_elements_mut(cx, self);
    e[12] = static_cast<float>(p.x);
    e[13] = static_cast<float>(p.y);
    e[14] = static_cast<float>(p.z);
    return Value::undefined();
}

Result<Value> m3_identity(Context& cx, Value self, Args) {
    m3_elements_mut(cx, self) = m3d::identity();
    return Value::undefined();
}

Result<Value> m3_transpose(Context& cx, Value self, Args) {
    m3_elements_mut(cx, self) = m3d::transposed(m3_elements(self));
    return Value::undefined();
}

Result<Value> get_determinant(Context&, Value self, Args) { return Value::number(m3d::determinant(m3_elements(self))); }

// A matrix that m3d::inverted refuses stays untouched and the script gets false.
Result<Value> m3_invert(Context& cx, Value self, Args) {
    auto inv = m3d::inverted(m3_elements(self));
    if (!inv) return Value::boolean(false);
    m3_elements_mut(cx, self) = *inv;
    return Value::boolean(true);
}

// Append puts the argument on the left of the product, so its transform acts after the receiver's;
// prepend puts it on the right, so it acts first. The flag also picks the parameter name passed
// along for a null argument.
template <bool Append>
Result<Value> m3_combine(Context& cx, Value self, Args args) {
    auto other = PENNON_TRY(ParametersExt(args).get_object(0, Append ? "lhs" : "rhs"));
    // Both operands are copies, so appending a matrix to itself multiplies two stable values.
    const Elements o = matrix3d_elements(other);
    const Elements me = m3_elements(self);
    m3_elements_mut(cx, self) = Append ? m3d::multiply(o, me) : m3d::multiply(me, o);
    return Value::undefined();
}

// Adds straight to the last column. For a matrix with bottom row 0, 0, 0, 1 this equals
// multiplying by a translation on the left: position (1, 2, 3) with (10, 0, 0) appended becomes
// (11, 2, 3).
Result<Value> append_translation(Context& cx, Value self, Args args) {
    const ParametersExt p(args);
    auto& e = m3_elements_mut(cx, self);
    e[12] += static_cast<float>(p.get_f64(0));
    e[13] += static_cast<float>(p.get_f64(1));
    e[14] += static_cast<float>(p.get_f64(2));
    return Value::undefined();
}

// Needs the full product, because the offset first passes through the receiver's rotation and
// scale: prepending (1, 0, 0) to a uniform scale by 2 moves the position by 2.
Result<Value> prepend_translation(Context& cx, Value self, Args args) {
    const ParametersExt p(args);
    const Elements t = m3d::translation(p.get_f64(0), p.get_f64(1), p.get_f64(2));
    m3_elements_mut(cx, self) = m3d::multiply(m3_elements(self), t);
    return Value::undefined();
}

template <bool Append>
Result<Value> m3_scale(Context& cx, Value self, Args args) {
    const ParametersExt p(args);
    const double x = p.get_f64(0), y = p.get_f64(1), z = p.get_f64(2);
    // A zero factor on one axis is enough for error 2183, raised before the receiver is touched.
    if (x == 0 || y == 0 || z == 0)
        return avm2::fail(
            avm2::Error::make(avm2::ErrorClass::ArgumentError, 2183, std::span<const pennon_wstr::WStr>{}));
    const Elements s = m3d::scale(x, y, z);
    const Elements me = m3_elements(self);
    m3_elements_mut(cx, self) = Append ? m3d::multiply(s, me) : m3d::multiply(me, s);
    return Value::undefined();
}

// The angle is in degrees and the axis is required. The pivot may be null, in which case the
// default Vec4 makes the rotation turn about the origin.
Result<Value> append_rotation(Context& cx, Value self, Args args) {
    const ParametersExt p(args);
    auto axis = PENNON_TRY(p.get_object(1, "axis"));
    auto pivot = p.try_get_object(2);
    const Elements r = m3d::rotation(p.get_f64(0), read_vector3d(axis), pivot ? read_vector3d(*pivot) : Vec4{});
    m3_elements_mut(cx, self) = m3d::multiply(r, m3_elements(self));
    return Value::undefined();
}

// Without translation the last column is left out, which suits directions; with it the vector is
// treated as a point. The argument is not modified, since the result is a new Vector3D.
template <bool WithTranslation>
Result<Value> m3_transform_vector(Context& cx, Value self, Args args) {
    auto v = PENNON_TRY(ParametersExt(args).get_object(0, "vector"));
    return vector3d_to_object(cx, m3d::transform_vector(m3_elements(self), read_vector3d(v), WithTranslation));
}

// Transforms packed x, y, z triples from vin into vout.
Result<Value> m3_transform_vectors(Context& cx, Value self, Args args) {
    const ParametersExt p(args);
    auto vin = PENNON_TRY(p.get_object(0, "vin"));
    auto vout = PENNON_TRY(p.get_object(1, "vout"));
    // Working on copies lets vin and vout be the same vector, and keeps no borrow of vin open
    // while vout is written.
    std::vector<double> in;
    for (const auto& v : avm2::vector_data(vin).vector.borrow()->storage) in.push_back(m3_number(v));
    // Whole triples count and a remainder is ignored: 8 numbers give n = 2, so 6 are written.
    const std::size_t n = in.size() / 3;
    std::vector<double> out;
    {
        const auto out_vec = avm2::vector_data(vout).vector.borrow();
        // A fixed vector that is too short is refused before any element changes. The block ends
        // the shared borrow of vout before m3_storage_mut borrows it mutably.
        if (out_vec->storage.size() < 3 * n && out_vec->is_fixed) return avm2::fail(m3_fixed_length());
        for (const auto& v : out_vec->storage) out.push_back(m3_number(v));
    }
    if (n == 0) return Value::undefined();
    m3d::transform_vectors(m3_elements(self), in, out);
    auto& storage = m3_storage_mut(cx, vout);
    // The output grows but never shrinks, so elements past 3 * n keep their old values.
    if (storage.size() < 3 * n) storage.resize(3 * n, Value::number(0));
    for (std::size_t i = 0; i < 3 * n; ++i) storage[i] = Value::number(out[i]);
    return Value::undefined();
}

// Gives a Vector of three Vector3D in the order translation, rotation, scale, the order
// m3_recompose reads back. What the second one means depends on the style.
Result<Value> m3_decompose(Context& cx, Value self, Args args) {
    auto style = PENNON_TRY(m3_style(cx, ParametersExt(args), 0));
    const auto parts = m3d::decompose(m3_elements(self), *style);
    std::vector<Value> items;
    for (const auto& v : parts) {
        auto o = vector3d_to_object(cx, v);
        if (!o) return o;
        items.push_back(*o);
    }
    return m3_new_vector(cx, cx.system_classes.get(avm2::SystemClass::flash_geom_Vector3D)->i_class, std::move(items));
}

Result<Value> m3_recompose(Context& cx, Value self, Args args) {
    const ParametersExt p(args);
    auto components = PENNON_TRY(p.get_object(0, "components"));
    auto style = PENNON_TRY(m3_style(cx, p, 1));
    // Quaternion input is reported as a stub, yet the call carries on and recomposes the matrix.
    if (*style == m3d::Orientation::Quaternion)
        update_context(cx).stubs.encounter(
            pennon_core::Stub::avm2_method("flash.geom.Matrix3D", "recompose", "Orientation3D.QUATERNION"));
    std::vector<Value> items = avm2::vector_data(components).vector.borrow()->storage;
    // Fewer than three components, or a non-object among the first three, gives false with the
    // matrix unchanged. Extra components are ignored.
    if (items.size() < 3) return Value::boolean(false);
    for (int i = 0; i < 3; ++i)
        if (!items[i].is_object()) return Value::boolean(false);
    const Vec4 t = read_vector3d(items[0].as_object());
    const Vec4 q = read_vector3d(items[1].as_object());
    const Vec4 s = read_vector3d(items[2].as_object());
    m3_elements_mut(cx, self) = m3d::recompose(t, q, s, *style);
    return Value::boolean(true);
}

// Rows (Column false) or columns from and to a Vector3D.
template <bool Column, bool From>
Result<Value> m3_copy_line(Context& cx, Value self, Args args) {
    // The vector argument is checked before the index, so a null vector wins over a bad index when
    // both are wrong.
    const ParametersExt p(args);
    auto v = PENNON_TRY(p.get_object(1, "vector3D"));
    const uint32_t i = p.get_u32(0);
    if (i > 3) return avm2::fail(m3_invalid());
    // Storage is column-major: column 2 is elements 8, 9, 10, 11, while row 2 is elements 2, 6,
    // 10, 14.
    auto index = [&](int k) { return Column ? 4 * static_cast<int>(i) + k : static_cast<int>(i) + 4 * k; };
    if constexpr (From) {
        const Vec4 src = read_vector3d(v);
        auto& e = m3_elements_mut(cx, self);
        const double values[4] = {src.x, src.y, src.z, src.w};
        for (int k = 0; k < 4; ++k) e[index(k)] = static_cast<float>(values[k]);
    } else {
        const auto& e = m3_elements(self);
        // Slots w, x, y, z: written x, y, z, w.
        const uint32_t slots[4] = {1, 2, 3, 0};
        for (int k = 0; k < 4; ++k) PENNON_TRY_VOID(avm2::set_slot(cx, v, slots[k], Value::number(e[index(k)])));
    }
    return Value::undefined();
}

Result<Value> copy_raw_data_from(Context& cx, Value self, Args args) {
    const ParametersExt p(args);
    auto v = PENNON_TRY(p.get_object(0, "source"));
    // Held in 64 bits so that index + 16 cannot wrap: the largest uint, 4294967295, gives
    // 4294967311 and fails the length test.
    const uint64_t index = p.get_u32(1);
    const bool transpose = p.get_bool(2);
    const auto& storage = avm2::vector_data(v).vector.borrow()->storage;
    // Sixteen elements must be available from index on: with index 4 the source needs at least 20.
    if (storage.size() < index + 16) return avm2::fail(m3_invalid());
    Elements e;
    for (int k = 0; k < 16; ++k) e[k] = static_cast<float>(m3_number(storage[index + k]));
    m3_elements_mut(cx, self) = transpose ? m3d::transposed(e) : e;
    return Value::undefined();
}

// Unlike the copy in the other direction, a short destination is not an error unless it is fixed;
// it is extended with zeros up to index + 16.
Result<Value> copy_raw_data_to(Context& cx, Value self, Args args) {
    const ParametersExt p(args);
    auto v = PENNON_TRY(p.get_object(0, "dest"));
    const uint64_t index = p.get_u32(1);
    const bool transpose = p.get_bool(2);
    {
        const auto vec = avm2::vector_data(v).vector.borrow();
        if (vec->storage.size() < index + 16 && vec->is_fixed) return avm2::fail(m3_fixed_length());
    }
    // Taken by value, and transposed if asked, before the destination is opened for writing.
    const Elements e = transpose ? m3d::transposed(m3_elements(self)) : m3_elements(self);
    auto& storage = m3_storage_mut(cx, v);
    if (storage.size() < index + 16) storage.resize(index + 16, Value::number(0));
    for (int k = 0; k < 16; ++k) storage[index + k] = Value::number(e[k]);
    return Value::undefined();
}

// IntoReceiver true reads the argument into the receiver; false writes the receiver into the
// argument.
template <bool IntoReceiver>
Result<Value> m3_copy(Context& cx, Value self, Args args) {
    auto other = PENNON_TRY(ParametersExt(args).get_object(0, IntoReceiver ? "source" : "dest"));
    if (IntoReceiver) m3_elements_mut(cx, self) = matrix3d_elements(other);
    else set_matrix3d_elements(cx, other, m3_elements(self));
    return Value::undefined();
}

Result<Value> m3_clone(Context& cx, Value self, Args) { return new_matrix3d(cx, m3_elements(self)); }

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_geom_Matrix3D::allocator = &matrix_3d_allocator;
// The two natives named with Vector return their result as a Vector object built by m3_new_vector.
const NativeMethod flash_geom_Matrix3D::rawDataVector = &get_raw_data;
const NativeMethod flash_geom_Matrix3D::decomposeVector = &m3_decompose;
const NativeMethod flash_geom_Matrix3D::set_rawData = &set_raw_data;
// The qualification matters: the initializer of a static member looks names up in the class first,
// so a plain get_position would find this very member instead of the function.
const NativeMethod flash_geom_Matrix3D::get_position = &pennon_avm2_flash::get_position;
const NativeMethod flash_geom_Matrix3D::set_position = &pennon_avm2_flash::set_position;
const NativeMethod flash_geom_Matrix3D::get_determinant = &pennon_avm2_flash::get_determinant;
const NativeMethod flash_geom_Matrix3D::identity = &m3_identity;
const NativeMethod flash_geom_Matrix3D::transpose = &m3_transpose;
const NativeMethod flash_geom_Matrix3D::invert = &m3_invert;
// For m3_combine and m3_scale, true appends (argument on the left) and false prepends.
const NativeMethod flash_geom_Matrix3D::append = &m3_combine<true>;
const NativeMethod flash_geom_Matrix3D::appendTranslation = &append_translation;
const NativeMethod flash_geom_Matrix3D::appendScale = &m3_scale<true>;
const NativeMethod flash_geom_Matrix3D::appendRotation = &append_rotation;
const NativeMethod flash_geom_Matrix3D::prepend = &m3_combine<false>;
const NativeMethod flash_geom_Matrix3D::prependTranslation = &prepend_translation;
const NativeMethod flash_geom_Matrix3D::prependScale = &m3_scale<false>;
const NativeMethod flash_geom_Matrix3D::deltaTransformVector = &m3_transform_vector<false>;
const NativeMethod flash_geom_Matrix3D::transformVector = &m3_transform_vector<true>;
const NativeMethod flash_geom_Matrix3D::transformVectors = &m3_transform_vectors;
const NativeMethod flash_geom_Matrix3D::recompose = &m3_recompose;
// The first flag selects columns over rows, the second reads from the Vector3D instead of writing
// to it.
const NativeMethod flash_geom_Matrix3D::copyRowFrom = &m3_copy_line<false, true>;
const NativeMethod flash_geom_Matrix3D::copyRowTo = &m3_copy_line<false, false>;
const NativeMethod flash_geom_Matrix3D::copyColumnFrom = &m3_copy_line<true, true>;
const NativeMethod flash_geom_Matrix3D::copyColumnTo = &m3_copy_line<true, false>;
const NativeMethod flash_geom_Matrix3D::copyRawDataFrom = &copy_raw_data_from;
const NativeMethod flash_geom_Matrix3D::copyRawDataTo = &copy_raw_data_to;
const NativeMethod flash_geom_Matrix3D::copyFrom = &m3_copy<true>;
const NativeMethod flash_geom_Matrix3D::copyToMatrix3D = &m3_copy<false>;
const NativeMethod flash_geom_Matrix3D::clone = &m3_clone;
}  // namespace pennon_core::avm2::natives
