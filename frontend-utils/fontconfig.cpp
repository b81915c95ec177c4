#include "frontend-utils/fontconfig.hpp"

#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace pennon_frontend {
namespace {

const Fontconfig* load_fontconfig_library() {
    void* lib = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    auto* fc = new Fontconfig();  // kept for the process, like the library
    bool all = true;
    auto resolve = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(lib, name));
        all = all && slot != nullptr;
    };
#define PENNON_FC_RESOLVE(name) resolve(fc->name, #name);
    PENNON_FC_RESOLVE(FcInit)
    PENNON_FC_RESOLVE(FcConfigGetCurrent)
    PENNON_FC_RESOLVE(FcPatternCreate)
    PENNON_FC_RESOLVE(FcPatternDestroy)
    PENNON_FC_RESOLVE(FcPatternAddString)
    PENNON_FC_RESOLVE(FcPatternAddInteger)
    PENNON_FC_RESOLVE(FcPatternGetString)
    PENNON_FC_RESOLVE(FcPatternGetInteger)
    PENNON_FC_RESOLVE(FcPatternGetDouble)
    PENNON_FC_RESOLVE(FcConfigSubstitute)
    PENNON_FC_RESOLVE(FcDefaultSubstitute)
    PENNON_FC_RESOLVE(FcFontSort)
    PENNON_FC_RESOLVE(FcFontList)
    PENNON_FC_RESOLVE(FcFontSetDestroy)
    PENNON_FC_RESOLVE(FcObjectSetBuild)
    PENNON_FC_RESOLVE(FcObjectSetDestroy)
    PENNON_FC_RESOLVE(FcWeightToOpenTypeDouble)
#undef PENNON_FC_RESOLVE
    if (!all) {
        delete fc;
        ::dlclose(lib);
        return nullptr;
    }
    {
#if defined(__SANITIZE_ADDRESS__)
        // fontconfig 2.14 drops a few hundred bytes of its own while reading
        // its configuration (a lone FcInit shows it too); the leak checker
        // skips what this one call allocates, and still sees every pattern
        // and set we make.
        __lsan::ScopedDisabler fontconfig_own_leak;
#endif
        if (fc->FcInit() != FcTrue) {
            delete fc;
            return nullptr;
        }
    }
    fc->config = fc->FcConfigGetCurrent();
    return fc;
}

}  // namespace

const Fontconfig* fontconfig() {
    static const Fontconfig* const fc = load_fontconfig_library();
    return fc;
}

}  // namespace pennon_frontend
