#pragma once
// The catalogue's FTL files, compiled into the program from
// desktop/gui/locales/<tag>/<group>.ftl (the source is generated at build).
#include <span>
#include <string_view>

namespace pennon_gui::locale {

struct EmbeddedFtl {
    std::string_view tag;    // "de-DE"
    std::string_view group;  // "menu-bar"
    std::string_view text;
};

std::span<const EmbeddedFtl> embedded_ftl_files();

}  // namespace pennon_gui::locale
