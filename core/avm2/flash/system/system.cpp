// flash.system: fscommand, Capabilities, Security, System and the objects
// the player alone makes (SecurityDomain, WorkerDomain, Worker and its
// message channels).
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "base/log.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/backend/ui.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_settings.hpp"
#include "core/player/system_info.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"
#include "render/backend.hpp"
#include "url/url.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::Context;
using avm2::ErrorClass;
using avm2::ParametersExt;
using avm2::Result;
using avm2::Value;
using Args = std::span<const Value>;
using pennon_wstr::WStr;

bool air(Context& cx) { return update_context(cx).settings.player_runtime == pennon_core::PlayerRuntime::Air; }

Value unsigned_result(std::uint32_t u) {
    return u < 0x8000'0000u ? Value::integer(static_cast<std::int32_t>(u)) : Value::number(u);
}

// The movie scripts are said to come from: the root movie.
const pennon_common::tag_utils::SwfMovieData* root_movie(Context& cx) {
    auto& root = update_context(cx).root.root_movie;
    return root.gc() ? &*root : nullptr;
}

Result<Value> fscommand(Context& cx, Value, Args args) {
    const ParametersExt p(args);
    const std::string command = utf8(p.get_string(cx, 0)), arg = utf8(p.get_string(cx, 1));
    UpdateContext& ctx = update_context(cx);
    if (ctx.settings.networking_access == 1 || ctx.settings.networking_access == 2) {
        const auto* movie = root_movie(cx);
        const pennon_wstr::WString url = pennon_wstr::WString::from_utf8(movie ? movie->url : "");
        const pennon_wstr::WString page = pennon_wstr::WString::from_utf8(ctx.settings.page_url.value_or(""));
        return avm2::fail(avm2::Error::make(ErrorClass::SecurityError, 2149,
                                            {url.as_wstr(), page.as_wstr(), WStr::from_latin1("always")}));
    }
    if (!ctx.root.external_interface.invoke_fs_command(command, arg))
        PENNON_WARN("pennon_core::avm2::globals::flash::system", "Unknown FSCommand: {}", command);
    return Value::undefined();
}

// --- Capabilities ---

constexpr const char* kCapabilityLanguages[] = {"cs", "da", "nl", "en", "fi", "fr",    "de", "hu", "it",    "ja", "ko",
                                                "no", "xu", "pl", "pt", "ru", "zh-CN", "es", "sv", "zh-TW", "tr"};

Result<Value> language(Context& cx, Value, Args) {
    const UpdateContext& ctx = update_context(cx);
    const std::uint8_t i = ctx.system.language_index < 21 ? ctx.system.language_index : 12;
    if (i == 3 && ctx.player_version < 7) return string_value(cx, "en-US");
    return string_value(cx, kCapabilityLanguages[i]);
}

Result<Value> manufacturer(Context& cx, Value, Args) { return string_value(cx, "Adobe Windows"); }
Result<Value> os(Context& cx, Value, Args) { return string_value(cx, air(cx) ? "Mac OS 10.5.2" : "Windows 8"); }
Result<Value> player_type(Context& cx, Value, Args) { return string_value(cx, air(cx) ? "Desktop" : "StandAlone"); }
Result<Value> is_debugger(Context& cx, Value, Args) {
    return Value::boolean(update_context(cx).settings.debugger_player);
}

Result<Value> version(Context& cx, Value, Args) {
    return string_value(cx, fmt::format("{} {},0,0,0", air(cx) ? "MAC" : "WIN", update_context(cx).player_version));
}

Result<Value> screen_dpi(Context& cx, Value, Args) { return Value::number(update_context(cx).system.screen_dpi); }

// The screen's logical size as the host told it, else the viewport's.
std::uint32_t screen_resolution(Context& cx, bool width) {
    const UpdateContext& ctx = update_context(cx);
    for (const auto& size : {ctx.system.screen_size, ctx.system.second_screen_size})
        if (size) return width ? size->first : size->second;
    const auto view = ctx.renderer.viewport_dimensions();
    const double v = static_cast<double>(width ? view.width : view.height) / view.scale_factor;
    if (!(v > 0)) return 0;
    const double r = std::round(v);
    return r >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(r);
}

Result<Value> screen_resolution_x(Context& cx, Value, Args) { return unsigned_result(screen_resolution(cx, true)); }
Result<Value> screen_resolution_y(Context& cx, Value, Args) { return unsigned_result(screen_resolution(cx, false)); }

Result<Value> touchscreen_type(Context& cx, Value, Args) {
    constexpr const char* kKinds[] = {"none", "finger", "stylus"};
    const std::uint8_t t = update_context(cx).system.touchscreen_type;
    return string_value(cx, kKinds[t < 3 ? t : 0]);
}

Result<Value> pixel_aspect_ratio(Context&, Value, Args) { return Value::integer(1); }

// --- Security ---

Result<Value> page_domain(Context& cx, Value, Args) {
    constexpr const char* kSystemTarget = "pennon_core::avm2::globals::flash::system::security";
    const auto& page = update_context(cx).settings.page_url;
    const auto url = page ? pennon_url::Url::parse(*page) : std::unexpected(pennon_url::ParseError{});
    if (!page || !url) {
        PENNON_WARN(kSystemTarget, "flash.system.Security.pageDomain: No page-url available");
        return Value::null();
    }
    const std::string& scheme = url->scheme();
    const bool tuple = scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
    if (!tuple || !url->host()) {
        PENNON_WARN(kSystemTarget, "flash.system.Security.pageDomain: Returning null for opaque origin");
        return Value::null();
    }
    std::string origin = scheme + "://" + *url->host();
    if (url->port()) origin += ":" + std::to_string(*url->port());
    return string_value(cx, origin + "/");
}

Result<Value> sandbox_type(Context& cx, Value, Args) {
    const auto* movie = root_movie(cx);
    constexpr const char* kSandboxes[] = {"remote", "localWithFile", "localWithNetwork", "localTrusted", "application"};
    const auto type = movie ? movie->sandbox_type : pennon_common::sandbox::SandboxType::LocalWithFile;
    const auto i = static_cast<std::size_t>(type);
    return string_value(cx, kSandboxes[i < 5 ? i : 0]);
}

// Security.allowDomain, allowInsecureDomain: the calling movie lets each named
// domain in. The domains are untyped: players are handed arrays (`['*']`) and
// numbers too, which name the domain of their text.
template <bool Insecure>
Result<Value> security_allow_domain(Context& cx, Value, Args args) {
    const std::string movie = calling_movie_url(cx);
    for (const Value& domain : args) {
        if (domain.is_null() || domain.is_undefined()) continue;
        const auto text = PENNON_TRY(avm2::to_string_full(*cx.machine, domain));
        pennon_core::allow_domain(update_context(cx), movie, utf8(text), Insecure);
    }
    return Value::undefined();
}

Result<Value> load_policy_file(Context& cx, Value, Args args) {
    // A null URL names nothing.
    if (args.empty() || args[0].is_null() || args[0].is_undefined()) return Value::undefined();
    pennon_core::name_policy_file(update_context(cx), utf8(ParametersExt(args).get_string(cx, 0)));
    return Value::undefined();
}

// --- System ---

Result<Value> gc(Context& cx, Value, Args) {
    if (air(cx)) player_machine(cx).gc_requested = true;
    return Value::undefined();
}

Result<Value> set_clipboard(Context& cx, Value, Args args) {
    auto text = PENNON_TRY(ParametersExt(args).get_non_null_string(0, "text"));
    update_context(cx).ui.set_clipboard_content(utf8(text));
    return Value::undefined();
}

// The player never exits through a script.
Result<Value> exit(Context& cx, Value, Args) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_method("flash.system.System", "exit", std::nullopt));
    const auto* movie = root_movie(cx);
    if (movie && movie->sandbox_type == pennon_common::sandbox::SandboxType::LocalTrusted)
        return avm2::fail(avm2::Error::host("Unsupported System.exit() was called"));
    return avm2::fail(avm2::Error::make(ErrorClass::SecurityError, 2017, {}));
}

// --- Objects the player alone makes ---

// An instance of the builtin class with its slots' defaults and no
// constructor run.
Result<Value> make_bare(Context& cx, std::uint32_t class_index, avm2::ObjectKind kind) {
    auto cls = PENNON_TRY(avm2::load_class(cx, cx.machine->builtin_unit, class_index));
    auto co = PENNON_TRY(class_object_in(*cx.machine, cx.builtin_domain, cls));
    const auto o =
        pennon_gc::Gc<avm2::PayloadObjectData<avm2::NoRefs>>::make(cx.mc(), avm2::base_parts(co), avm2::NoRefs{});
    return Value::object(avm2::Object{kind, o});
}

Result<Value> security_domain_instance(Context& cx, Value, Args) {
    return make_bare(cx, avm2::builtin::class_index::flash_system_SecurityDomain,
                     avm2::ObjectKind::SecurityDomainObject);
}

Result<Value> worker_domain_instance(Context& cx, Value, Args) {
    return make_bare(cx, avm2::builtin::class_index::flash_system_WorkerDomain, avm2::ObjectKind::WorkerDomainObject);
}

Result<Value> worker_instance(Context& cx, Value, Args) {
    return make_bare(cx, avm2::builtin::class_index::flash_system_Worker, avm2::ObjectKind::WorkerObject);
}

Result<Value> message_channel(Context& cx, Value, Args args) {
    update_context(cx).stubs.encounter(
        pennon_core::Stub::avm2_method("flash.system.Worker", "createMessageChannel", std::nullopt));
    PENNON_TRY_VOID(ParametersExt(args).get_object(0, "receiver"));
    return make_bare(cx, avm2::builtin::class_index::flash_system_MessageChannel,
                     avm2::ObjectKind::MessageChannelObject);
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_system_SecurityDomain::allocator = &security_domain_allocator;
const NativeMethod flash_system_Capabilities::get_language = &language;
const NativeMethod flash_system_Capabilities::get_manufacturer = &manufacturer;
const NativeMethod flash_system_Capabilities::get_os = &os;
const NativeMethod flash_system_Capabilities::get_playerType = &player_type;
const NativeMethod flash_system_Capabilities::get_isDebugger = &is_debugger;
const NativeMethod flash_system_Capabilities::get_version = &version;
const NativeMethod flash_system_Capabilities::get_screenDPI = &screen_dpi;
const NativeMethod flash_system_Capabilities::get_screenResolutionX = &screen_resolution_x;
const NativeMethod flash_system_Capabilities::get_screenResolutionY = &screen_resolution_y;
const NativeMethod flash_system_Capabilities::get_touchscreenType = &touchscreen_type;
const NativeMethod flash_system_Capabilities::get_pixelAspectRatio = &pixel_aspect_ratio;
const NativeMethod flash_system_Security::get_pageDomain = &page_domain;
const NativeMethod flash_system_Security::get_sandboxType = &sandbox_type;
const NativeMethod flash_system_Security::loadPolicyFile = &load_policy_file;
const NativeMethod flash_system_Security::allowDomain = &security_allow_domain<false>;
const NativeMethod flash_system_Security::allowInsecureDomain = &security_allow_domain<true>;
const NativeMethod flash_system_SecurityDomain::instantiateInternal = &security_domain_instance;
const NativeMethod flash_system_System::gc = &pennon_avm2_flash::gc;
const NativeMethod flash_system_System::setClipboard = &set_clipboard;
const NativeMethod flash_system_System::exit = &pennon_avm2_flash::exit;
const NativeMethod flash_system_Worker::instantiateInternal = &worker_instance;
const NativeMethod flash_system_Worker::newChannel = &message_channel;
const NativeMethod flash_system_WorkerDomain::instantiateInternal = &worker_domain_instance;
const NativeMethod flash_system_WorkerDomain::newWorker = &worker_instance;
const NativeMethod flash_system_fscommand::call = &fscommand;
}  // namespace pennon_core::avm2::natives
