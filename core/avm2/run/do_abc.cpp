/*
 * Loads a block of ActionScript bytecode into a domain, with the whole load and the parse inside
 * it timed as separate phases. The parsed file becomes a translation unit; its classes are loaded
 * and exported to the domain first, then its scripts are loaded. The caller gets the last script,
 * or an empty optional when the lazy flag is set.
 */
#include "core/avm2/run/do_abc.hpp"

#include <memory>
#include <string>

#include "base/log.hpp"
#include "core/avm2/error_makers.hpp"
#include "core/common/phase_timer.hpp"
#include "swf/avm2/read.hpp"

namespace pennon_core::avm2 {

namespace {

Result<std::optional<Script>> load_abc(Avm2& m, std::span<const uint8_t> bytes, std::optional<AvmString> name,
                                       uint32_t flags, Domain domain, std::optional<uint8_t> swf_version) {
    Context& cx = m.cx;
    swf::avm2::read::Reader reader(bytes);
    auto parsed =
        pennon_common::phase_timer::timed(pennon_common::phase_timer::Phase::AbcParse, [&] { return reader.read(); });
    if (!parsed) {
        // Only an out-of-range method index has its own error, 1027; every other parse failure
        // reaches script as 1107.
        if (const auto* oob = parsed.error().get<swf::error::AbcParseError::MethodInfoOutOfBounds>())
            return fail(make_error_1027(oob->method_index.value, oob->method_count));
        // The script sees the corrupt-data error; the log says why.
        if (parsed.error().is<swf::error::AbcParseError::FloatPoolNotEmpty>())
            PENNON_WARN("pennon_core::avm2", "ABC block refused: {}", parsed.error().to_string());
        return fail(make_error_no_args(1107, ErrorClass::VerifyError));
    }
    if (parsed->scripts.empty()) return fail(make_error_no_args(1047, ErrorClass::VerifyError));
    // This moves the parsed file out, so later code must read abc, not parsed.
    auto abc = std::make_shared<const AbcFile>(std::move(*parsed));
    const TranslationUnit u = unit_from_abc(cx.mc(), abc, domain, name, false);
    u.write(cx.mc()).swf_version = swf_version;
    for (uint32_t i = 0; i < abc->instances.size(); ++i) {
        auto c = PENNON_TRY(load_class(cx, u, i));
        domain_export_class(cx.mc(), domain, c->name, c);
    }
    // Always assigned below, since a block without scripts was refused above.
    Script last;
    for (uint32_t i = 0; i < abc->scripts.size(); ++i) {
        auto s = PENNON_TRY(load_script(cx, u, i));
        last = s;
    }
    // An empty optional is still success: the scripts are loaded, but none is handed back.
    if (flags & kDoAbcLazyInitialize) return std::optional<Script>();
    return std::optional<Script>(last);
}

}  // namespace

Result<std::optional<Script>> do_abc(Avm2& m, std::span<const uint8_t> bytes, std::optional<AvmString> name,
                                     uint32_t flags, Domain domain, std::optional<uint8_t> swf_version) {
    return pennon_common::phase_timer::timed(pennon_common::phase_timer::Phase::AbcLoad,
                                             [&] { return load_abc(m, bytes, name, flags, domain, swf_version); });
}

}  // namespace pennon_core::avm2
