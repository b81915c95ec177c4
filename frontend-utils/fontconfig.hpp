#pragma once
// fontconfig opened at run time ("libfontconfig.so.1") with the few
// functions the system fonts use resolved by name; without the library the
// font list and the sorted search are empty and everything else works.
#include <fontconfig/fontconfig.h>

#include <string>

namespace pennon_frontend {

struct FontconfigError {
    enum class Kind : unsigned char { MalformedFamily, Internal };
    Kind kind = Kind::Internal;
    std::string display() const {
        return kind == Kind::MalformedFamily ? "Malformed font family" : "Internal fontconfig error: operation failed";
    }
};

struct Fontconfig {
    FcConfig* config = nullptr;
#define PENNON_FC_FUNCTION(name) decltype(&::name) name = nullptr;
    PENNON_FC_FUNCTION(FcInit)
    PENNON_FC_FUNCTION(FcConfigGetCurrent)
    PENNON_FC_FUNCTION(FcPatternCreate)
    PENNON_FC_FUNCTION(FcPatternDestroy)
    PENNON_FC_FUNCTION(FcPatternAddString)
    PENNON_FC_FUNCTION(FcPatternAddInteger)
    PENNON_FC_FUNCTION(FcPatternGetString)
    PENNON_FC_FUNCTION(FcPatternGetInteger)
    PENNON_FC_FUNCTION(FcPatternGetDouble)
    PENNON_FC_FUNCTION(FcConfigSubstitute)
    PENNON_FC_FUNCTION(FcDefaultSubstitute)
    PENNON_FC_FUNCTION(FcFontSort)
    PENNON_FC_FUNCTION(FcFontList)
    PENNON_FC_FUNCTION(FcFontSetDestroy)
    PENNON_FC_FUNCTION(FcObjectSetBuild)
    PENNON_FC_FUNCTION(FcObjectSetDestroy)
    PENNON_FC_FUNCTION(FcWeightToOpenTypeDouble)
#undef PENNON_FC_FUNCTION
};

// The process's fontconfig, loaded and initialised on first use; null when
// the library or one of its functions is missing or FcInit fails.
const Fontconfig* fontconfig();

}  // namespace pennon_frontend
