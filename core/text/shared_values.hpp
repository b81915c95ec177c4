#pragma once
// Immutable, reference-counted values that formats hand from one to the next:
// a font name or a tab stop list is stored once however many open elements
// and text pieces carry it, so rich text stays linear in its input.
#include <memory>
#include <span>
#include <vector>

#include "wstr/common.hpp"
#include "wstr/ops.hpp"

namespace pennon_text {

using pennon_wstr::WStr;
using pennon_wstr::WString;

// A string compared by content; copies share the buffer.
class SharedStr {
public:
    SharedStr() = default;
    explicit SharedStr(WString s) {
        if (!s.is_empty()) p_ = std::make_shared<const WString>(std::move(s));
    }
    explicit SharedStr(WStr s) : SharedStr(WString::from_wstr(s)) {}

    WStr get() const noexcept { return p_ ? p_->as_wstr() : WStr(); }
    bool is_empty() const noexcept { return !p_; }
    WString to_owned() const { return WString::from_wstr(get()); }

    friend bool operator==(const SharedStr& a, const SharedStr& b) noexcept {
        return a.p_ == b.p_ || pennon_wstr::ops::str_eq(a.get(), b.get());
    }

private:
    std::shared_ptr<const WString> p_;
};

// A list of tab stops in points, compared by length and values (NaN never
// equal); copies share the list.
class TabStops {
public:
    TabStops() = default;
    explicit TabStops(std::vector<double> stops) {
        if (!stops.empty()) p_ = std::make_shared<const std::vector<double>>(std::move(stops));
    }

    std::span<const double> get() const noexcept {
        return p_ ? std::span<const double>(*p_) : std::span<const double>();
    }
    bool is_empty() const noexcept { return !p_; }

    friend bool operator==(const TabStops& a, const TabStops& b) noexcept {
        auto x = a.get();
        auto y = b.get();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!(x[i] == y[i])) return false;
        return true;
    }

private:
    std::shared_ptr<const std::vector<double>> p_;
};

}  // namespace pennon_text
