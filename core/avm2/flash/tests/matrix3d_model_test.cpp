// Matrix3D's arithmetic and natives against the single-precision model in
// node (tests/geom/matrix3d_model.js): 10,000 random pairs straight through
// the arithmetic, and the Geom3D haxe program's pairs through the natives;
// interpolate, interpolateTo and pointAt of the Geom3DInterp program against
// their double-precision working in Python (tests/geom/matrix3d_interp.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "base/switches.hpp"
#include "core/avm2/flash/geom/matrix3d_math.hpp"
#include "core/avm2/flash/tests/harness_run.hpp"

namespace pennon_avm2_flash::matrix3d_model_test {
namespace {

// The source tree: __FILE__ may be relative to the build folder (ccache
// hands the compiler paths relative to the source tree's root).
std::filesystem::path matrix3d_sources() {
    const char* root = pennon::read_switch("PENNON_SOURCE_DIR");
    return root ? root : ".";
}

const std::string kModel = (matrix3d_sources() / "core/avm2/flash/tests/geom/matrix3d_model.js").string();
const std::string kInterp = (matrix3d_sources() / "core/avm2/flash/tests/geom/matrix3d_interp.py").string();

std::vector<std::string> command_lines(const std::string& cmd) {
    std::vector<std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::string all;
    char buf[65536];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) all.append(buf, n);
    pclose(p);
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> node_lines(int count, int seed) {
    return command_lines("node '" + kModel + "' " + std::to_string(count) + " " + std::to_string(seed));
}

// The words of a line: index, name, then numbers (or "false").
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// Equal within one unit in the last place of single precision (NaNs equal).
bool within_one_ulp(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    if (a == b) return true;
    const float fa = static_cast<float>(a);
    const float step = std::nextafter(std::fabs(fa), INFINITY) - std::fabs(fa);
    return std::fabs(a - b) <= step * 1.0000001;
}

void expect_same_lines(const std::vector<std::string>& ours, const std::vector<std::string>& model) {
    ASSERT_EQ(ours.size(), model.size());
    int reported = 0;
    for (std::size_t i = 0; i < ours.size() && reported < 10; ++i) {
        const auto a = words(ours[i]), b = words(model[i]);
        bool same = a.size() == b.size() && a.size() >= 2 && a[0] == b[0] && a[1] == b[1];
        for (std::size_t k = 2; same && k < a.size(); ++k)
            same =
                a[k] == b[k] || within_one_ulp(std::strtod(a[k].c_str(), nullptr), std::strtod(b[k].c_str(), nullptr));
        if (!same) {
            ADD_FAILURE() << "ours:  " << ours[i] << "\nmodel: " << model[i];
            ++reported;
        }
    }
}

std::string number_text(double d) {
    if (std::isnan(d)) return "NaN";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}

template <class It>
std::string join(It begin, It end) {
    std::string s;
    for (auto it = begin; it != end; ++it) s += " " + number_text(*it);
    return s;
}

TEST(Matrix3DModel, TenThousandPairsThroughTheArithmetic) {
    const int count = 10000, seed = 12345;
    const auto model = node_lines(count, seed);
    ASSERT_EQ(model.size(), static_cast<std::size_t>(count) * 8) << "node did not run the model";
    double s = seed;
    auto next = [&] {
        s = std::fmod(s * 16807, 2147483647.0);
        return s / 2147483647.0 * 20 - 10;
    };
    std::vector<std::string> ours;
    for (int i = 0; i < count; ++i) {
        m3d::Elements a, b;
        for (auto& e : a) e = static_cast<float>(next());
        for (auto& e : b) e = static_cast<float>(next());
        std::vector<double> vin(9), vout;
        for (auto& v : vin) v = next();
        const std::string n = std::to_string(i);
        const auto ba = m3d::multiply(b, a), ab = m3d::multiply(a, b);
        ours.push_back(n + " append" + join(ba.begin(), ba.end()));
        ours.push_back(n + " prepend" + join(ab.begin(), ab.end()));
        const auto inv = m3d::inverted(a);
        ours.push_back(n + " invert" + (inv ? join(inv->begin(), inv->end()) : std::string(" false")));
        for (auto [style, name] : {std::pair{m3d::Orientation::EulerAngles, "eulerAngles"},
                                   std::pair{m3d::Orientation::AxisAngle, "axisAngle"},
                                   std::pair{m3d::Orientation::Quaternion, "quaternion"}}) {
            const auto parts = m3d::decompose(a, style);
            std::vector<double> flat;
            for (const auto& v : parts) flat.insert(flat.end(), {v.x, v.y, v.z, v.w});
            ours.push_back(n + " " + name + join(flat.begin(), flat.end()));
        }
        const auto parts = m3d::decompose(a, m3d::Orientation::EulerAngles);
        const auto re = m3d::recompose(parts[0], parts[1], parts[2], m3d::Orientation::EulerAngles);
        ours.push_back(n + " recompose" + join(re.begin(), re.end()));
        m3d::transform_vectors(a, vin, vout);
        ours.push_back(n + " vectors" + join(vout.begin(), vout.end()));
    }
    expect_same_lines(ours, model);
}

// The same pairs made and combined by a script through the natives.
TEST(Matrix3DModel, ScriptPairsThroughTheNatives) {
    auto run = flash_test::run_harness(flash_test::program("Geom3D"), 2);
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> pairs;
    for (const auto& t : run.traces)
        if (!t.empty() && std::isdigit(static_cast<unsigned char>(t[0]))) pairs.push_back(t);
    const auto model = node_lines(200, 777);
    expect_same_lines(pairs, model);
}

// Identity, translations, quarter turns about each axis, a turn across the
// half turn, scaled and turned pairs at 0, 0.25, 0.5 and 1; pointAt of axis
// and diagonal targets, with the default and with given at and up axes. The
// script works in single precision from stored elements, Python in double.
TEST(Matrix3DModel, InterpolateAndPointAtAgainstPython) {
    auto run = flash_test::run_harness(flash_test::program("Geom3DInterp"), 2);
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> ours;
    for (const auto& t : run.traces)
        if (!t.empty()) ours.push_back(t);
    const auto model = command_lines("python3 '" + kInterp + "'");
    ASSERT_EQ(ours.size(), model.size()) << run.errors;
    ASSERT_EQ(model.back(), "done") << "python did not run the cases";
    int reported = 0;
    for (std::size_t i = 0; i < ours.size() && reported < 10; ++i) {
        const auto a = words(ours[i]), b = words(model[i]);
        bool same =
            a.size() == b.size() && (a.size() == 1 || (a.size() == 19 && a[0] == b[0] && a[1] == b[1] && a[2] == b[2]));
        for (std::size_t k = 3; same && k < a.size(); ++k) {
            const double x = std::strtod(a[k].c_str(), nullptr), y = std::strtod(b[k].c_str(), nullptr);
            same = std::fabs(x - y) <= 2e-5 * std::max(1.0, std::fabs(y));
        }
        if (!same) {
            ADD_FAILURE() << "ours:   " << ours[i] << "\npython: " << model[i];
            ++reported;
        }
    }
}

}  // namespace
}  // namespace pennon_avm2_flash::matrix3d_model_test
