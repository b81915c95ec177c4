/*
 * Carries SDL window events into the toolkit's context and the toolkit's wishes back to SDL.
 * on_event answers from the state the last frame left and queues the event, take_input hands the
 * queue over with the screen's size and the time, and begin_frame replays it into the IO just
 * before the toolkit's new frame. handle_platform_output follows the frame and switches text
 * input. The context's IO holds pointers to members of the glue, so the glue has to stay in place
 * while the context is in use.
 */
#include "desktop/gui/imgui/gui_glue.hpp"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>

namespace pennon_gui {

FrameRequests* frame_requests() {
    if (ImGui::GetCurrentContext() == nullptr) return nullptr;
    // The cast is unchecked: UserData of a context used with these functions has to be null or
    // point to a FrameRequests.
    return static_cast<FrameRequests*>(ImGui::GetIO().UserData);
}

void request_repaint() {
    // Without a glued context the request is dropped silently.
    if (auto* r = frame_requests()) r->repaint = true;
}

namespace {
const char* gui_glue_get_clipboard(void* user) {
    // SDL's text has to be freed by the caller, while the toolkit wants a pointer that outlives
    // this call. The copy in the glue's string provides it and holds until the next read of the
    // clipboard; a null text becomes an empty string.
    auto* kept = static_cast<std::string*>(user);
    char* text = SDL_GetClipboardText();
    *kept = text != nullptr ? text : "";
    SDL_free(text);
    return kept->c_str();
}
void gui_glue_set_clipboard(void*, const char* text) { SDL_SetClipboardText(text); }

// The toolkit tells the IME's place in points through a call without user
// data; the main thread's last frame scale turns it into window pixels.
float gui_glue_ime_scale = 1.0f;
void gui_glue_ime_position(int x, int y) {
    // At a scale of 1.5 the point (100, 40) becomes pixel (150, 60). The area is one pixel in
    // size, as only the place is known.
    SDL_Rect area{static_cast<int>(static_cast<float>(x) * gui_glue_ime_scale),
                  static_cast<int>(static_cast<float>(y) * gui_glue_ime_scale), 1, 1};
    SDL_SetTextInputRect(&area);
}

// The toolkit's order is left, right, middle, while SDL numbers the middle button before the right
// one, so subtracting one would swap the two. Gives -1 for any other button, which begin_frame
// skips.
int gui_glue_button(std::uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}
}  // namespace

GuiGlue::GuiGlue(ImGuiContext* context, std::uint32_t max_texture_side)
    : context_(context), max_texture_side_(max_texture_side), created_at_(pennon_platform::now()) {
    // The IO belongs to whichever context is current, so the glue's own is made current for the
    // set-up and the caller's is put back at the end.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.UserData = &requests_;
    io.BackendPlatformName = "pennon_gui_glue";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    io.BackendRendererName = "pennon_gui_renderer";
    // Lets one draw list hold more vertices than a 16-bit index reaches. It obliges the renderer
    // to add each command's VtxOffset, as GuiRenderer::render does.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.GetClipboardTextFn = gui_glue_get_clipboard;
    io.SetClipboardTextFn = gui_glue_set_clipboard;
    io.ClipboardUserData = &clipboard_;
    io.ImeSetInputScreenPosFn = gui_glue_ime_position;
    io.IniFilename = nullptr;  // the GUI keeps no layout file
    // begin_frame fills KeysDown by SDL scancode, so the toolkit's named keys have to map to
    // scancodes too and not to keycodes.
    io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
    io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
    io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
    io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
    io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
    io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
    io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
    io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
    io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
    io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
    io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
    io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
    io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
    ImGui::SetCurrentContext(previous);
}

// The context has to be alive still, as its IO is written here. A pointer is cleared only if it is
// this glue's own, so one that was set since by somebody else stays.
GuiGlue::~GuiGlue() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    if (io.UserData == &requests_) io.UserData = nullptr;
    if (io.ClipboardUserData == &clipboard_) io.ClipboardUserData = nullptr;
    ImGui::SetCurrentContext(previous == context_ ? context_ : previous);
}

GuiGlue::Answer GuiGlue::on_event(const SDL_Event& event) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    // The Want flags date from the toolkit's last frame, so the answer tells what the GUI held
    // then, before this event has any effect.
    const ImGuiIO& io = ImGui::GetIO();
    Answer answer;
    switch (event.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            answer.consumed = io.WantCaptureMouse;
            answer.repaint = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            answer.consumed = io.WantCaptureKeyboard;
            answer.repaint = true;
            break;
        case SDL_TEXTINPUT:
        // Text being composed is queued like the rest, but begin_frame has no case for it: its use
        // is the new frame it asks for.
        case SDL_TEXTEDITING:
            answer.consumed = io.WantTextInput;
            answer.repaint = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_LEAVE:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                // Of these, begin_frame acts on the focus changes and on the leave; the others
                // just bring a new frame, whose size comes through take_input.
                case SDL_WINDOWEVENT_EXPOSED: answer.repaint = true; break;
                default: break;
            }
            break;
        default: break;
    }
    ImGui::SetCurrentContext(previous);
    // An event is queued whether or not the GUI consumed it, so the toolkit also learns of
    // releases and movement outside its windows. Events that ask for no frame are dropped here.
    if (answer.repaint) pending_.events.push_back(event);
    return answer;
}

GuiInput GuiGlue::take_input(std::uint32_t width, std::uint32_t height, float pixels_per_point) {
    GuiInput input = std::move(pending_);
    // A moved-from vector has no promised content, so the queue is reset outright before new
    // events are added.
    pending_ = GuiInput{};
    input.width = width;
    input.height = height;
    // begin_frame divides by this, so zero, a negative number or a NaN becomes 1.
    input.pixels_per_point = pixels_per_point > 0 ? pixels_per_point : 1.0f;
    input.time = std::chrono::duration<double>(pennon_platform::now() - created_at_).count();
    return input;
}

void GuiGlue::begin_frame(const GuiInput& input) {
    // Left current on return, unlike in the other methods, because the toolkit's new frame comes
    // next and has to start in this context.
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    const float ppp = input.pixels_per_point;
    pixels_per_point_ = ppp;
    gui_glue_ime_scale = ppp;
    // The toolkit lays out in points: a screen of 1920 by 1080 pixels at 1.5 pixels per point is
    // 1280 by 720.
    io.DisplaySize = ImVec2(static_cast<float>(input.width) / ppp, static_cast<float>(input.height) / ppp);
    io.DisplayFramebufferScale = ImVec2(ppp, ppp);
    // The toolkit's clock follows the input's time; it never stands still.
    io.DeltaTime = static_cast<float>(std::max(input.time - ImGui::GetTime(), 1e-6));
    // Requests count for one frame. What the last frame asked for has to be read before this call.
    requests_ = FrameRequests{};
    // Releases held back from the last frame are applied before the new events, so a fresh press
    // in this input still ends up as down.
    for (int b = 0; b < 5; ++b)
        if (release_next_frame_ & (1u << b)) io.MouseDown[b] = false;
    release_next_frame_ = 0;
    for (const int key : keys_release_next_frame_) io.KeysDown[key] = false;
    keys_release_next_frame_.clear();
    std::uint8_t pressed_now = 0;
    std::vector<int> keys_pressed_now;
    for (const SDL_Event& e : input.events) {
        switch (e.type) {
            case SDL_MOUSEMOTION: io.MousePos = ImVec2(e.motion.x / ppp, e.motion.y / ppp); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const int b = gui_glue_button(e.button.button);
                if (b < 0) break;
                io.MousePos = ImVec2(e.button.x / ppp, e.button.y / ppp);
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    io.MouseDown[b] = true;
                    // Remembers that the press belongs to this input. For a quick click, down then
                    // up, MouseDown stays true for this frame, the release is noted in
                    // release_next_frame_, and the next begin_frame lets the button go.
                    pressed_now |= std::uint8_t(1u << b);
                } else if (pressed_now & (1u << b)) {
                    release_next_frame_ |= std::uint8_t(1u << b);
                } else {
                    // The press came in an earlier frame and was seen there, so the release can
                    // take effect at once.
                    io.MouseDown[b] = false;
                }
                break;
            }
            case SDL_MOUSEWHEEL:
                // Added up, as one input can hold several wheel steps; the toolkit clears the sum
                // when its frame ends.
                io.MouseWheel += static_cast<float>(e.wheel.y);
                io.MouseWheelH += static_cast<float>(e.wheel.x);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const auto scancode = e.key.keysym.scancode;
                // KeysDown is an array of fixed size, so a scancode outside it is left out. The
                // modifiers below are still taken from such an event.
                if (scancode >= 0 && scancode < IM_ARRAYSIZE(io.KeysDown)) {
                    const int key = static_cast<int>(scancode);
                    if (e.type == SDL_KEYDOWN) {
                        io.KeysDown[key] = true;
                        keys_pressed_now.push_back(key);
                        // For down, up, down in one input the last press takes back the pending
                        // release, or a key that is still held would be let go in the next frame.
                        std::erase(keys_release_next_frame_, key);
                    } else if (std::find(keys_pressed_now.begin(), keys_pressed_now.end(), key) !=
                               keys_pressed_now.end()) {
                        keys_release_next_frame_.push_back(key);
                    } else {
                        io.KeysDown[key] = false;
                    }
                }
                // Taken from the state each key event carries, so the last key event of the input
                // decides.
                const auto mod = e.key.keysym.mod;
                io.KeyCtrl = (mod & KMOD_CTRL) != 0;
                io.KeyShift = (mod & KMOD_SHIFT) != 0;
                io.KeyAlt = (mod & KMOD_ALT) != 0;
                io.KeySuper = (mod & KMOD_GUI) != 0;
                break;
            }
            // Characters come from text events alone; the key events above give only keys and
            // modifiers.
            case SDL_TEXTINPUT: io.AddInputCharactersUTF8(e.text.text); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) io.AddFocusEvent(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) io.AddFocusEvent(false);
                // The toolkit's mark for having no mouse position, so nothing stays hovered once
                // the pointer has left.
                if (e.window.event == SDL_WINDOWEVENT_LEAVE) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
                break;
            default: break;
        }
    }
    // A press and its release in one frame: the release waits for the next
    // frame, so one must come even where nothing else asks for it (a window
    // without a movie), or the click never ends.
    if (release_next_frame_ != 0 || !keys_release_next_frame_.empty()) requests_.repaint = true;
}

void GuiGlue::handle_platform_output(SDL_Window*) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    const ImGuiIO& io = ImGui::GetIO();
    // WantTextInput is settled by the frame, hence the call after it. SDL is told only when the
    // wish changes, not on every frame.
    if (io.WantTextInput != text_input_) {
        text_input_ = io.WantTextInput;
        if (text_input_) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    ImGui::SetCurrentContext(previous);
}

}  // namespace pennon_gui
