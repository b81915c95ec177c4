#pragma once
// The system font database as the GUI fonts ask it: families by name or the
// generic sans-serif family, at weight 400, normal width and upright style.
#include <optional>
#include <string>
#include <vector>

#include "frontend-utils/system_fonts.hpp"

namespace pennon_gui {

struct FontQuery {
    struct Family {
        bool sans_serif = false;  // the generic family; else `name`
        std::string name;
    };
    std::vector<Family> families;

    static FontQuery sans_serif() { return {{Family{true, {}}}}; }
    static FontQuery named(std::vector<std::string> names);
    // `[SansSerif]`, `[Name("Noto Sans Hebrew"), Name("Tahoma")]`.
    std::string debug() const;
};

class GuiFontDatabase {
public:
    // `sans_serif_family` names the face family the generic family stands for.
    GuiFontDatabase(const pennon_frontend::SystemFonts& fonts, std::string sans_serif_family)
        : fonts_(fonts), sans_serif_(std::move(sans_serif_family)) {}
    // fontconfig's first family for "sans-serif"; "DejaVu Sans" without one.
    static std::string system_sans_serif_family();

    // The best face of the first family of the query that the database has.
    std::optional<std::size_t> query(const FontQuery& query) const;
    const pennon_frontend::SystemFace& face(std::size_t i) const { return fonts_.faces()[i]; }

private:
    const pennon_frontend::SystemFonts& fonts_;
    std::string sans_serif_;
};

}  // namespace pennon_gui
