#pragma once
// What the core needs of the two script machines. The core never names a
// machine: the AVM1 side serves movies of ActionScript 1 and 2, the AVM2 side
// those of ActionScript 3. Objects pass as arena handles; display objects are
// typed when the display list arrives.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/backend/body.hpp"
#include "core/seams/script_value.hpp"
#include "core/seams/timeline_as3.hpp"
#include "render/bitmap_handle.hpp"

namespace pennon_common::tag_utils {
struct SwfSlice;
class SwfMovie;
}  // namespace pennon_common::tag_utils
namespace lso_codec {
struct Value;
}

namespace pennon_core::backend::audio {
template <class Tag>
struct GenerationalHandle;
struct SoundHandleTag;
struct Id3Tag;
}  // namespace pennon_core::backend::audio

namespace pennon_core {

struct UpdateContext;
struct GameInputDeviceInfo;

// One Stage3D layer's picture and its place in stage pixels.
struct Stage3DLayer {
    pennon_render::BitmapHandle bitmap;
    double x = 0, y = 0;
};
enum class ResponderCallback : std::uint8_t;
struct Avm1FunctionCallback;
struct Avm1MethodCallback;
class FileDialogSelection;
using SoundHandleRef = const backend::audio::GenerationalHandle<backend::audio::SoundHandleTag>&;

// What an ActionScript 1/2 Sound keeps of the MP3 it loads from a URL: the
// newest load's id (older answers are dropped), whether it starts once
// loaded, whether a load is in flight, and the duration once known.
struct Avm1SoundLoad {
    std::uint32_t load_id = 0;
    bool streaming = false;
    bool loading = false;
    std::optional<std::uint32_t> duration_ms;
};

class Avm1Side {
public:
    virtual ~Avm1Side() = default;
    // Gives a display object its script object.
    virtual pennon_gc::GcErased construct_script_object(UpdateContext& ctx, pennon_gc::GcErased display_object) = 0;
    // Nothing when the property is missing, so the caller applies its default.
    virtual std::optional<ScriptValue> get_property(UpdateContext& ctx, pennon_gc::GcErased object,
                                                    std::string_view name) = 0;
    // Reads that run no script, for questions asked in the middle of input
    // dispatch: whether the object or its prototype chain has the property,
    // and the value stored under the name there (a getter counts as absent).
    virtual bool has_property(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name) = 0;
    virtual std::optional<ScriptValue> get_stored_property(UpdateContext& ctx, pennon_gc::GcErased object,
                                                           std::string_view name) = 0;
    // Nothing when there is no such method.
    virtual std::optional<std::expected<ScriptValue, ScriptError>> call_method(UpdateContext& ctx,
                                                                               pennon_gc::GcErased object,
                                                                               std::string_view name,
                                                                               std::span<const ScriptValue> args) = 0;
    // Defines a property on a script object this side made (a root clip's
    // parameters and $version), replacing a value of the same name.
    virtual void define_value(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
                              ScriptValue value) = 0;
    // Calls a function object with `this` undefined; nothing when it is not callable.
    virtual std::optional<std::expected<ScriptValue, ScriptError>> call_function(UpdateContext& ctx,
                                                                                 pennon_gc::GcErased function,
                                                                                 std::span<const ScriptValue> args) = 0;
    // Calls `method` on every listener of the named broadcaster (Mouse, Key, Stage...).
    virtual void notify_listeners(UpdateContext& ctx, std::string_view broadcaster, std::string_view method,
                                  std::span<const ScriptValue> args) = 0;
    // Puts an unloaded display object on the root's unload list; the frame
    // loop finishes its removal.
    virtual void queue_unload(UpdateContext& ctx, pennon_gc::GcErased display_object) = 0;
    virtual bool is_set_up() const = 0;
    // An AMF value from outside (a remoting reply, a LocalConnection
    // argument) as this machine's value, with fresh reference tables; none
    // when it does not convert. The default makes the plain values only.
    virtual std::optional<ScriptValue> from_amf(UpdateContext& ctx, const lso_codec::Value& value);
    // Runs the built-in library movie in both global environments at build.
    virtual void run_library_movie(UpdateContext& ctx) = 0;
    // A DoInitAction read by preload: the actions run at once in an "[Init]"
    // activation whose `this` is the clip's object (a bare object for a clip
    // without one); an error goes to the side's error handling. Nothing runs
    // by default.
    virtual void run_init_actions(UpdateContext& ctx, std::optional<pennon_gc::GcErased> clip,
                                  const pennon_common::tag_utils::SwfSlice& actions);
    // Runs a clip's action block (frame, initialise and construct actions)
    // under the given name; false when this side runs no bytecode.
    virtual bool run_stack_frame(UpdateContext& ctx, pennon_gc::GcErased clip, std::string_view name,
                                 const pennon_common::tag_utils::SwfSlice& code, bool mark_activation);
    // An uncaught error halted the machine: no more actions run.
    virtual bool halted() const;
    // Runs the callback of a setInterval or setTimeout timer (one of the two
    // forms is given); true ends the timer without a call.
    virtual bool run_timer(UpdateContext& ctx, const Avm1FunctionCallback* function, const Avm1MethodCallback* method);
    // ScriptLimits: the deepest call nesting.
    virtual void set_max_recursion_depth(std::uint16_t depth);
    // Every property the object holds itself, hidden ones too, in order, as
    // stored (a getter reads as undefined). Nothing by default.
    virtual std::vector<std::pair<std::string, ScriptValue>> own_properties(UpdateContext& ctx,
                                                                            pennon_gc::GcErased object);
    // Deletes every property the object holds, hidden ones too, with the
    // rules of the version's environment; protected ones stay.
    virtual void clear_properties(UpdateContext& ctx, pennon_gc::GcErased object, std::uint8_t swf_version);
    // Object.registerClass: the constructor registered for a library
    // symbol's export name in the environment of a movie's version.
    virtual std::optional<pennon_gc::GcErased> registered_constructor(UpdateContext& ctx, std::string_view export_name,
                                                                      std::uint8_t swf_version);
    // The pieces of a registered class's construction of a clip: the clip's
    // script object and movie version, a definition with attribute bits, and
    // the constructor run on the existing object.
    virtual std::optional<pennon_gc::GcErased> clip_script_object(UpdateContext& ctx, pennon_gc::GcErased clip);
    virtual std::uint8_t clip_swf_version(UpdateContext& ctx, pennon_gc::GcErased clip);
    virtual void define_with_attributes(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
                                        ScriptValue value, std::uint8_t attributes);
    virtual void construct_on(UpdateContext& ctx, pennon_gc::GcErased constructor, pennon_gc::GcErased object);
    // A movie clip's script object: the prototype is that of the class
    // registered for its symbol, when there is one, else MovieClip's.
    virtual pennon_gc::GcErased construct_clip_object(UpdateContext& ctx, pennon_gc::GcErased clip,
                                                      std::optional<pennon_gc::GcErased> constructor);
    // A clip a script made is readied at once, in one activation on it: its
    // construct events, then the init object's enumerable properties (last
    // key first, by assignment), then the registered class's constructor.
    virtual void construct_script_made_clip(UpdateContext& ctx, pennon_gc::GcErased clip,
                                            std::optional<pennon_gc::GcErased> init,
                                            std::optional<pennon_gc::GcErased> constructor,
                                            std::span<const pennon_common::tag_utils::SwfSlice> events);
    // The display object whose native part a script value is (a clip
    // reference resolved); nothing for any other value.
    virtual std::optional<pennon_gc::GcErased> display_object_of(UpdateContext& ctx, const ScriptValue& value);
    // Whether a script object is a function.
    virtual bool is_function(UpdateContext& ctx, pennon_gc::GcErased object);
    // A new plain object or empty array; nothing when this side makes none.
    virtual std::optional<pennon_gc::GcErased> new_object(UpdateContext& ctx, bool array);
    // A script's assignment (setters and watchers run); the error is what they threw.
    virtual std::expected<void, ScriptError> set_property(UpdateContext& ctx, pennon_gc::GcErased object,
                                                          std::string_view name, ScriptValue value);
    // ASSetPropFlags bits of one property: 1 not enumerable, 2 not deletable, 4 read-only.
    virtual void set_property_flags(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
                                    std::uint8_t bits);
    // A Sound's load state; null when the object is no Sound loading from a URL.
    virtual Avm1SoundLoad* sound_load(UpdateContext& ctx, pennon_gc::GcErased sound);
    // Attaches a registered sound to a Sound object.
    virtual void set_sound(UpdateContext& ctx, pennon_gc::GcErased sound, SoundHandleRef handle);
    // The Sound's own start, without arguments (not a call by name).
    virtual std::expected<void, ScriptError> start_sound(UpdateContext& ctx, pennon_gc::GcErased sound);
    // Where the Sound's playing instance is (milliseconds), each frame and once it ended.
    virtual void set_sound_position(UpdateContext& ctx, pennon_gc::GcErased sound, std::uint32_t ms);
    // `new` of a class by its dotted path ("flash.net.FileReference"), as a
    // script makes it; nothing when there is no such class.
    virtual std::optional<std::expected<ScriptValue, ScriptError>> construct(UpdateContext& ctx,
                                                                             std::string_view class_path,
                                                                             std::span<const ScriptValue> args);
    // Copies a chosen file into a FileReference (name, size, type, dates,
    // creator, bytes) and marks it filled; false when the object is none.
    virtual bool init_from_file_selection(UpdateContext& ctx, pennon_gc::GcErased file_reference,
                                          const FileDialogSelection& selection);
    // The player is going: local shared objects are written to storage.
    virtual void flush_shared_objects(UpdateContext& ctx);
    // Sends `event` to the listeners of an object that broadcasts itself
    // (FileReference); the error is what a listener threw.
    virtual std::expected<void, ScriptError> broadcast(UpdateContext& ctx, pennon_gc::GcErased object,
                                                       std::string_view event, std::span<const ScriptValue> args);
    // Text-field variable binding: a field or a clip of an AVM1 movie was
    // placed (bind it, retry the unbound fields); a field's text changed by
    // editing (write it to the bound variable).
    virtual void text_field_placed(UpdateContext& ctx, pennon_gc::GcErased field);
    virtual void clip_placed(UpdateContext& ctx);
    virtual void propagate_text_binding(UpdateContext& ctx, pennon_gc::GcErased field);
    // An AVM1 display object unloads: a field leaves the binding lists, the
    // fields bound to a holder wait again.
    virtual void text_binding_unloaded(UpdateContext& ctx, pennon_gc::GcErased object);
    // An "asfunction:" link of a text field was clicked: `call` (the url after
    // the prefix, UTF-16) names a function and its argument, looked up and run
    // on the field's parent clip.
    virtual void follow_asfunction_link(UpdateContext& ctx, pennon_gc::GcErased parent,
                                        std::span<const std::uint16_t> call, std::string_view url);
};

// An event the AS3 side builds and dispatches to a display object's script
// object: mouse events (the machine adds the local position, modifiers and
// button state) and focus events.
struct ScriptEvent {
    // Plain: an Event of the type alone; FullScreen: a FullScreenEvent
    // (interactive) with `full_screen`; Keyboard: a KeyboardEvent with
    // `char_code`, `key_code`, `key_location` and the modifiers. The events of
    // loads: Progress, a ProgressEvent with `bytes_loaded` and `bytes_total`;
    // HttpStatus, an HTTPStatusEvent with `status` and `redirected`; IoError,
    // an IOErrorEvent with `text` and `error_id`; SecurityError, a
    // SecurityErrorEvent with the same. Touch: a TouchEvent for
    // `touch_point_id` (`primary`) at the stage point `stage_x`, `stage_y`.
    // NetStatus: a NetStatusEvent whose info object holds the `info` pairs in
    // order; Status: a StatusEvent with code null and level `level`;
    // AsyncError: an AsyncErrorEvent with `text` and the thrown `error`.
    // Text: a TextEvent whose text is `text`.
    enum class Family : std::uint8_t {
        Mouse,
        Focus,
        Plain,
        FullScreen,
        Keyboard,
        Progress,
        HttpStatus,
        IoError,
        SecurityError,
        Touch,
        NetStatus,
        Status,
        AsyncError,
        Text
    };
    Family family = Family::Mouse;
    std::string_view type;
    // The related display object, if any.
    std::optional<pennon_gc::GcErased> related;
    bool bubbles = false;
    bool cancelable = false;
    std::uint8_t button = 1;  // MouseButton: left 1, right 2, middle 3
    std::int32_t delta = 0;
    std::uint32_t key_code = 0;
    bool shift = false;
    bool full_screen = false;
    std::uint32_t char_code = 0;
    std::uint32_t key_location = 0;
    bool ctrl = false;
    bool alt = false;
    // Only ask whether a listener would receive it.
    bool simulate = false;
    double bytes_loaded = 0;
    double bytes_total = 0;
    std::uint16_t status = 0;
    bool redirected = false;
    std::string text;
    std::int32_t error_id = 0;
    std::uint32_t touch_point_id = 0;
    bool primary = false;
    std::int32_t stage_x = 0;  // twips
    std::int32_t stage_y = 0;
    // The finger's contact size (pixels) and pressure.
    double touch_size_x = 0, touch_size_y = 0, touch_pressure = 1;
    std::vector<std::pair<std::string, std::string>> info;
    std::string level;
    std::optional<ScriptValue> error;
};
struct ScriptEventResult {
    bool handled = false;
    bool cancelled = false;
};

// An ActionScript 3 context menu as it opens: its built-in switches and its
// custom items, each with the item object a choice is sent to.
struct ScriptContextMenu {
    bool print = true, quality = true, zoom = true;
    struct Item {
        std::string caption;
        bool enabled = false;
        bool separator_before = false;
        pennon_gc::GcErased object;
    };
    std::vector<Item> items;
};

class Avm2Side {
public:
    virtual ~Avm2Side() = default;
    virtual bool is_set_up() const = 0;
    // The machine's answers to the timelines, installed by the builder with
    // the side; none: the timelines' defaults.
    virtual std::unique_ptr<TimelineAs3> make_timeline_as3();
    // As Avm1Side::from_amf.
    virtual std::optional<ScriptValue> from_amf(UpdateContext& ctx, const lso_codec::Value& value);
    // Sets the machine's globals up when they are not yet; false when this
    // player has no machine to run ActionScript 3 with.
    virtual bool set_up_globals(UpdateContext& ctx) = 0;
    // Nothing when the machine does not make one.
    virtual std::optional<pennon_gc::GcErased> construct_script_object(UpdateContext& ctx,
                                                                       pennon_gc::GcErased display_object) = 0;
    virtual std::optional<ScriptValue> get_property(UpdateContext& ctx, pennon_gc::GcErased object,
                                                    std::string_view name) = 0;
    virtual std::optional<std::expected<ScriptValue, ScriptError>> call_method(UpdateContext& ctx,
                                                                               pennon_gc::GcErased object,
                                                                               std::string_view name,
                                                                               std::span<const ScriptValue> args) = 0;
    // Calls a closure with its own receiver; nothing when it is not callable.
    virtual std::optional<std::expected<ScriptValue, ScriptError>> call_function(UpdateContext& ctx,
                                                                                 pennon_gc::GcErased function,
                                                                                 std::span<const ScriptValue> args) = 0;
    // True when a handler took the event.
    virtual bool dispatch_display_event(UpdateContext& ctx, pennon_gc::GcErased display_object,
                                        std::string_view event) = 0;
    // The listener summary of an object's dispatch list: per display event
    // type n, bit 2n a listener, bit 2n + 1 a capture listener. Nothing when
    // the object keeps no summary (then every event may be heard).
    virtual std::optional<std::uint8_t> display_listener_summary(pennon_gc::GcErased script_object);
    // Broadcasts a frame event ("enterFrame", "frameConstructed", "exitFrame")
    // to the objects listening for it.
    virtual void broadcast_frame_event(UpdateContext& ctx, std::string_view event);
    // Broadcasts "activate" (the window gained focus) or "deactivate" (it lost
    // it) to every event dispatcher listening for it.
    virtual void broadcast_focus_event(UpdateContext& ctx, bool gained);
    // A LoaderInfo's "init" once and its "complete" once its content has
    // loaded; true once "complete" has gone out.
    virtual bool fire_init_and_complete_events(UpdateContext& ctx, pennon_gc::GcErased loader_info);
    // The application domain a movie loaded by a Loader runs its scripts in:
    // the one its LoaderContext names, else a new child of `default_domain`
    // (the loading code's domain). Chosen before any of its scripts load.
    virtual void choose_content_domain(UpdateContext& ctx, const pennon_common::tag_utils::SwfMovie& movie,
                                       std::optional<pennon_gc::GcErased> loader_context,
                                       pennon_gc::GcErased default_domain);
    // A Loader's content (a display object of the loaded movie; none for
    // unusable content) has arrived, with the body's type (Swf 0, Jpeg 1,
    // JpegXr 2, Png 3, Gif 4, Unknown 5) and the HTTP status.
    virtual void loader_content_arrived(UpdateContext& ctx, pennon_gc::GcErased loader_info,
                                        std::optional<pennon_gc::GcErased> content, std::uint8_t content_type,
                                        std::uint16_t status);
    // The Multitouch settings scripts made: touch events are sent in touch-point
    // mode; the primary finger drives the mouse while touches map to it.
    virtual bool touch_point_mode() const;
    virtual bool map_touch_to_mouse() const;
    // Whether the script object has a listener for the event type.
    virtual bool has_listener(pennon_gc::GcErased script_object, std::string_view type);
    // Whether the root movie has a LoaderInfo object; "progress" to it while
    // the root movie preloads.
    virtual bool has_root_loader_info(UpdateContext& ctx);
    virtual void dispatch_root_progress(UpdateContext& ctx, std::uint32_t bytes_loaded, std::uint32_t bytes_total);
    // Builds and dispatches `event` to the script object of `target`.
    virtual ScriptEventResult dispatch_event(UpdateContext& ctx, pennon_gc::GcErased script_object,
                                             pennon_gc::GcErased target, const ScriptEvent& event);
    // Sets a public property of a script object (a named timeline child on its
    // parent); an error is the machine's uncaught error text.
    virtual std::expected<void, ScriptError> set_public_property(UpdateContext& ctx, pennon_gc::GcErased object,
                                                                 std::string_view name, const ScriptValue& v);
    // The AVM1Movie object of an ActionScript 1/2 movie's clip inside an
    // ActionScript 3 one, made without running a constructor.
    virtual std::optional<pennon_gc::GcErased> make_avm1movie(UpdateContext& ctx, pennon_gc::GcErased clip);
    // Game controllers. The machine keeps the devices' script objects and the
    // GameInput objects scripts made; the core keeps the descriptions that came
    // before the machine was set up (core/input/game_input.hpp).
    // A device appeared: its script objects are made and "deviceAdded" goes out.
    virtual void game_input_add_device(UpdateContext& ctx, const GameInputDeviceInfo& device);
    // GameInput objects made since the last call hear of the devices present.
    virtual void game_input_tell_new_inputs(UpdateContext& ctx);
    // Takes the device out of the machine's list; its script object, when it had one.
    virtual std::optional<pennon_gc::GcErased> game_input_take_device(UpdateContext& ctx, std::uint32_t number);
    // Stores a control's current value when the device has that control.
    virtual void game_input_set_value(UpdateContext& ctx, std::uint32_t number, std::size_t control, double value);
    // The frame's step: control values published, "change" where they changed.
    virtual void game_input_frame(UpdateContext& ctx);
    // The live GameInput objects, in the order they were made.
    virtual std::vector<pennon_gc::GcErased> game_inputs(UpdateContext& ctx);
    // A Boolean slot of a script object, by index in its class's slot layout.
    virtual void set_bool_slot(UpdateContext& ctx, pennon_gc::GcErased object, std::uint32_t index, bool value);
    // Builds a GameInputEvent of `type` carrying `device` and dispatches it to `input`.
    virtual void dispatch_game_input_event(UpdateContext& ctx, pennon_gc::GcErased input, std::string_view type,
                                           pennon_gc::GcErased device);
    // The end of the frame for the stage's Stage3D objects: context requests
    // completed or failed, lost contexts replaced, their events dispatched.
    virtual void update_stage3d(UpdateContext& ctx);
    // The Stage3D pictures to draw below the display list, first lowest.
    virtual std::vector<Stage3DLayer> stage3d_layers(UpdateContext& ctx);
    // One Stage3D object of the stage's script object; nothing when the
    // machine makes none.
    virtual std::optional<pennon_gc::GcErased> make_stage3d(UpdateContext& ctx, pennon_gc::GcErased stage_object);
    // Sends "menuSelect" to an ActionScript 3 context menu opened over `owner`,
    // then reads its stored fields; false when `menu` is not a ContextMenu.
    virtual bool open_context_menu(UpdateContext& ctx, pennon_gc::GcErased menu, pennon_gc::GcErased owner,
                                   ScriptContextMenu& out);
    // Sends "menuItemSelect" to a chosen item of that menu.
    virtual void select_context_menu_item(UpdateContext& ctx, pennon_gc::GcErased item, pennon_gc::GcErased owner);
    // Any slot of a script object by index in its class's slot layout;
    // nothing when the object has no such slot.
    virtual std::optional<ScriptValue> get_slot(UpdateContext& ctx, pennon_gc::GcErased object, std::uint32_t index);
    virtual void set_slot(UpdateContext& ctx, pennon_gc::GcErased object, std::uint32_t index, ScriptValue value);
    // A ByteArray that takes the bytes over (a body's unshared block becomes
    // its storage, without a copy): position 0, big-endian, the class's
    // default object encoding.
    virtual std::optional<pennon_gc::GcErased> make_byte_array(UpdateContext& ctx, Body bytes);
    // `new` of a builtin class by its qualified name ("flash.net.URLVariables");
    // nothing when the class is unknown, the error when the constructor threw.
    virtual std::optional<std::expected<ScriptValue, ScriptError>> construct(UpdateContext& ctx,
                                                                             std::string_view class_name,
                                                                             std::span<const ScriptValue> args);
    // Sounds loading from a URL: whether its sound already arrived, attaching
    // one (queued plays start), and its ID3 information from a read tag
    // (then "id3" goes out); a tag of version 0 stands for none read.
    virtual bool sound_is_loaded(UpdateContext& ctx, pennon_gc::GcErased sound);
    virtual void set_sound(UpdateContext& ctx, pennon_gc::GcErased sound, SoundHandleRef handle);
    virtual std::expected<void, ScriptError> set_sound_id3(UpdateContext& ctx, pennon_gc::GcErased sound,
                                                           const backend::audio::Id3Tag& tag);
    // A remoting reply to a Responder: its result or status function runs with
    // the reply's value; the error is what the function threw.
    virtual std::expected<void, ScriptError> responder_callback(UpdateContext& ctx, pennon_gc::GcErased responder,
                                                                ResponderCallback callback,
                                                                const lso_codec::Value* value);
    // Saved data not flushed by the movie is written when the player goes.
    virtual void flush_shared_objects(UpdateContext& ctx);
    // A FileReference's file slot takes the selection (the old one is destroyed).
    virtual void set_file_selection(UpdateContext& ctx, pennon_gc::GcErased file_reference,
                                    std::unique_ptr<FileDialogSelection> selection);
};

}  // namespace pennon_core
