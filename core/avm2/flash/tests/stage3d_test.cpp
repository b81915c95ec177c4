// Stage3D driven by a haxe movie: the context request's state table on a
// recording context (made, made lost, device lost, lost later, disposed and
// requested again), each Context3D and resource member's commands and
// errors, AGAL failures, the CPU renderer's single #3702 event, and scenes,
// copies and mip chains drawn on the GPU.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "harness_run.hpp"
#include "recording_context3d.hpp"

namespace stage3d_test {

namespace {

using flash_test::Outcome;

// Plays the Stage3DCalls movie inside the test process, on a renderer that writes down what it is
// asked to do instead of drawing. A test gives the outcomes of its context requests, calls step()
// once per frame and then reads two records: traces for what the script saw, log for what reached
// the renderer. The renderer callback keeps a pointer to this object, so an instance has to stay
// where it was built.
struct Stage3DRun {
    // Shared with the renderer, which gets its own reference, so the lines stay readable whatever
    // becomes of the renderer.
    std::shared_ptr<flash_test::RecordingLog> log = std::make_shared<flash_test::RecordingLog>();
    std::shared_ptr<std::vector<std::string>> traces = std::make_shared<std::vector<std::string>>();
    // Borrowed: the unique_ptr goes to the caller of the renderer callback. It is null until that
    // callback has run, and is there only so that a test can reach last_lost.
    flash_test::RecordingRenderer* renderer = nullptr;
    // Null when the movie could not be opened, so each test asserts it before the first step.
    // Being declared last it is destroyed first, while log and traces still exist.
    std::unique_ptr<pennon_loading::testing::Headless> player;

    // The outcomes answer the context requests in order. Once they are used up requests succeed:
    // RequestStatesOnARecordingContext gives three outcomes and sees five requests, the last two
    // of them made.
    explicit Stage3DRun(std::deque<Outcome> outcomes) {
        pennon_loading::testing::HeadlessOptions options;
        options.movie = flash_test::program("Stage3DCalls");
        options.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        // Captures a copy of the shared pointer rather than this, so a trace line has a list to
        // land in for as long as the callback lives.
        options.trace = [t = traces](std::string_view line) { t->emplace_back(line); };
        // The width and height offered are ignored, as nothing is drawn. The outcomes are copied
        // into the callback, because the constructor's parameter is gone once it returns.
        options.renderer = [this, outcomes](std::uint32_t,
                                            std::uint32_t) -> std::unique_ptr<pennon_render::RenderBackend> {
            auto r = std::make_unique<flash_test::RecordingRenderer>(log, outcomes);
            renderer = r.get();
            return r;
        };
        // There is no picture to read back, so this gives 64 * 64 * 4 = 16384 zero bytes. The
        // tests using this struct compare commands and traces, not pixels.
        options.read_pixels = [](pennon_render::RenderBackend&) { return std::vector<std::uint8_t>(64 * 64 * 4); };
        auto opened = pennon_loading::testing::Headless::open(options);
        // A failed open is not reported here; it shows as the null player, since a constructor
        // cannot hold a fatal gtest assertion.
        if (opened) player = std::move(*opened);
    }
    // Matches a whole trace line, not a part of one, so the expected text must be complete.
    bool has(const std::string& line) const { return std::find(traces->begin(), traces->end(), line) != traces->end(); }
};

// Keeps the order and any repeats, so the result serves both for counting events and for comparing
// with an exact list.
std::vector<std::string> with_prefix(const std::vector<std::string>& lines, std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.starts_with(prefix)) out.push_back(l);
    return out;
}

TEST(FlashStage3D, RequestStatesOnARecordingContext) {
    // One outcome per request: the first frame finds the device lost, the second gets a context
    // that is already lost, and the third gets a working one.
    Stage3DRun run({Outcome::DeviceLost, Outcome::MadeLost, Outcome::Made});
    ASSERT_TRUE(run.player);
    run.player->step();
    // The request waits for the end of the frame; a lost device and a context
    // lost at birth are tried again in later frames without an event.
    EXPECT_TRUE(run.has("right after request: null")) << ::testing::PrintToString(*run.traces);
    // Zero here and again after the second step shows that neither kind of loss reaches the script
    // as a created context.
    EXPECT_EQ(with_prefix(*run.traces, "context3DCreate").size(), 0u);
    run.player->step();
    EXPECT_EQ(with_prefix(*run.traces, "context3DCreate").size(), 0u);
    // The third request succeeds. The movie's handler also disposes the context within this same
    // step, which is why the "after dispose" line is already there.
    run.player->step();
    // "standard" wins over "baseline" whatever their order.
    EXPECT_TRUE(run.has("context3DCreate 1: profile standard, same true")) << ::testing::PrintToString(*run.traces);
    EXPECT_TRUE(run.has("after dispose: null"));
    // The outcomes given are used up by now, so this request is simply made.
    run.player->step();
    // Requested again after dispose: a fresh context, baseline this time.
    EXPECT_TRUE(run.has("context3DCreate 2: profile baseline, same true")) << ::testing::PrintToString(*run.traces);
    // A context lost later is replaced with one of the same profile.
    *run.renderer->last_lost = true;
    // The flag was set between two steps, so the loss is noticed and the replacement made and
    // announced within this one step.
    run.player->step();
    EXPECT_TRUE(run.has("context3DCreate 3: profile baseline, same true")) << ::testing::PrintToString(*run.traces);
    // Checked after all five steps, so it covers the two early failures as well as the later loss:
    // none of them may raise an error event.
    EXPECT_EQ(with_prefix(*run.traces, "error event").size(), 0u);
    // The first number is 3 for the three tries that end in the standard context and 0 for the two
    // baseline ones, so a retry keeps the profile of its request. The second follows the outcome:
    // 2 for DeviceLost, 1 for MadeLost, 0 for Made. Five lines for five steps also means one
    // request per frame.
    EXPECT_EQ(with_prefix(run.log->lines, "create_context3d"),
              (std::vector<std::string>{"create_context3d 3 -> 2", "create_context3d 3 -> 1", "create_context3d 3 -> 0",
                                        "create_context3d 0 -> 0", "create_context3d 0 -> 0"}));
    EXPECT_TRUE(run.log->faults.empty()) << ::testing::PrintToString(run.log->faults);
}

TEST(FlashStage3D, MembersSendTheirCommandsAndRaiseTheirErrors) {
    Stage3DRun run({Outcome::Made});
    ASSERT_TRUE(run.player);
    // A single step is enough: the context is made at the end of this frame, and the movie makes
    // all its calls from the creation event, down to the dispose.
    run.player->step();
    // Traced before any context exists. The line "x 8191 y -8192" comes after the refused 8191.5
    // and NaN, so it also shows that a refused value leaves the old position in place.
    const std::vector<std::string> before = {
        "stage3Ds 4",
        "x 8191: ok",
        "x 8191.5: ArgumentError 2006 Error #2006: The supplied index is out of bounds.",
        "x NaN: ArgumentError 2006 Error #2006: The supplied index is out of bounds.",
        "y -8192: ok",
        "x 8191 y -8192",
        "matching empty: ArgumentError 2008 Error #2008: Parameter profiles must be one of the accepted values.",
        "matching unknown: ArgumentError 2008 Error #2008: Parameter profile must be one of the accepted values.",
        "right after request: null"};
    // The order matters, because the calls share one context and build on each other: drawing is
    // refused until clear has run, and the buffers, programs and textures made early are used
    // further down. Several pairs sit on either side of a limit: constants take 16 bytes per
    // register, so 15 fail; three indices take 3 * 2 = 6 bytes, so 5 fail; a 2x2 bgrPacked565
    // texture takes 2 * 2 * 2 = 8 bytes, so 7 fail.
    const std::vector<std::string> calls = {
        "context3DCreate 1: profile standard, same true",
        "backBufferWidth 2048 driverInfo Recording context",
        "drawToBitmapData before configure: ok",
        "configureBackBuffer 31x100: Error 3669 Error #3669: Bad input size.",
        "configureBackBuffer 0x0 no depth: ok",
        "configureBackBuffer 64x32: ok",
        "drawToBitmapData before clear: Error 3692 Error #3692: All buffers need to be cleared every frame before "
        "drawing.",
        "clear: ok",
        "setCulling null: TypeError 2007 Error #2007: Parameter triangleFaceToCull must be non-null.",
        "setCulling Back: ArgumentError 2008 Error #2008: Parameter triangleFaceToCull must be one of the accepted "
        "values.",
        "setCulling back: ok",
        "setDepthTest lessEqual: ok",
        "setBlendFactors null source: TypeError 2007 Error #2007: Parameter sourceFactor must be non-null.",
        "setBlendFactors bogus destination: ArgumentError 2008 Error #2008: Parameter destinationFactor must be one of "
        "the accepted values.",
        "setBlendFactors: ok",
        "setStencilActions bad compare: ArgumentError 2008 Error #2008: Parameter compareMode must be one of the "
        "accepted values.",
        "setStencilActions: ok",
        "setStencilReferenceValue: ok",
        "setSamplerStateAt Linear: ArgumentError 2008 Error #2008: Parameter filter must be one of the accepted "
        "values.",
        "setSamplerStateAt miplinear: ok",
        "setSamplerStateAt sampler 8: Error 3669 Error #3669: Bad input size.",
        "setScissorRectangle: ok",
        "setScissorRectangle null: ok",
        "constants vector 2 of 7: Error 3669 Error #3669: Bad input size.",
        "constants vector all 7: ok",
        "constants vector past registers: Error 3669 Error #3669: Bad input size.",
        "constants vector programType: ArgumentError 2008 Error #2008: Parameter programType must be one of the "
        "accepted values.",
        "constants bytes 15: Error 3669 Error #3669: Bad input size.",
        "constants bytes 16: ok",
        "constants matrix transposed: ok",
        "constants matrix past registers: Error 3669 Error #3669: Bad input size.",
        "createIndexBuffer 0: ArgumentError 3671 Error #3671: Buffer has zero size.",
        "createVertexBuffer 65: ArgumentError 3670 Error #3670: Buffer too big.",
        "createVertexBuffer 0 per vertex: ArgumentError 3671 Error #3671: Buffer has zero size.",
        "drawTriangles before upload: ok",
        "index upload 4 of 6: ok",
        "drawTriangles default: ok",
        "drawTriangles past end: Error 3669 Error #3669: Bad input size.",
        "drawTriangles null: TypeError 2007 Error #2007: Parameter indexBuffer must be non-null.",
        "index upload past end: Error 3669 Error #3669: Bad input size.",
        "index bytes 5 for 3: flash.errors.EOFError 2030 Error #2030: End of file was encountered.",
        "index bytes 6 for 3: ok",
        "vertex bytes 47: flash.errors.EOFError 2030 Error #2030: End of file was encountered.",
        "vertex vector short: ok",
        "vertex vector past end: Error 3669 Error #3669: Bad input size.",
        "setVertexBufferAt null format: ArgumentError 2008 Error #2008: Parameter vertexStreamFormat must be one of "
        "the accepted values.",
        "setVertexBufferAt unbind: ok",
        "setVertexBufferAt float2: ok",
        "setProgram never uploaded: ok",
        "upload null vertex: TypeError 2007 Error #2007: Parameter source_vertex must be non-null.",
        "upload empty vertex: ArgumentError 3615 Error #3615: AGAL validation failed: Program size below minimum "
        "length for  program.",
        "upload bad header: ArgumentError 3612 Error #3612: Programs must be in little endian format.",
        "upload bad opcode: Error 3620 Error #3620: AGAL validation failed: Invalid opcode, value out of range: 119 at "
        "token 1 of vertex program.",
        "upload writes attribute: Error 3651 Error #3651: AGAL validation failed: Attribute registers can not be "
        "written to for destination operand at token 1 of vertex program.",
        "upload writes constant: Error 3652 Error #3652: AGAL validation failed: Constant registers can not be written "
        "to for destination operand at token 1 of vertex program.",
        "upload reads output: Error 3646 Error #3646: AGAL validation failed: Can not read from output register for "
        "source operand 1 at token 1 of fragment program.",
        "upload sampler mismatch: Error 3696 Error #3696: AGAL validation failed: Second use of sampler register needs "
        "to specify the exact same properties. At token 2 of fragment program.",
        "upload version 3: Error 3615 Error #3615: AGAL validation failed: Program size below minimum length for "
        "fragment program.",
        "upload shader type 2: Error 3615 Error #3615: AGAL validation failed: Program size below minimum length for "
        "fragment program.",
        "upload cut token: ArgumentError 3612 Error #3612: Programs must be in little endian format.",
        "upload writes sampler: Error 3649 Error #3649: AGAL validation failed: Sampler registers can not be written "
        "to for destination operand at token 1 of fragment program.",
        "upload writes depth: Error 3749 Error #3749: AGAL validation failed: Depth output register index out of "
        "bounds for destination operand at token 1 of vertex program.",
        "upload reads depth: Error 3749 Error #3749: AGAL validation failed: Depth output register index out of bounds "
        "for source operand 1 at token 1 of vertex program.",
        "upload reads sampler: Error 3638 Error #3638: AGAL validation failed: Sampler register only allowed as second "
        "operand in texture instructions for source operand 1 at token 1 of fragment program.",
        "upload indirect in fragment: Error 3639 Error #3639: AGAL validation failed: Indirect addressing only allowed "
        "in vertex programs for source operand 1 at token 1 of fragment program.",
        "upload indirect into temporary: Error 3640 Error #3640: AGAL validation failed: Indirect addressing only "
        "allowed into constant registers for source operand 1 at token 1 of vertex program.",
        "upload valid: ok",
        "setProgram: ok",
        "createTexture BGRA: ArgumentError 2008 Error #2008: Parameter textureFormat must be one of the accepted "
        "values.",
        "createTexture bgrPacked565: ok",
        "texture bytes 7: flash.errors.EOFError 2030 Error #2030: End of file was encountered.",
        "texture bytes 8: ok",
        "texture bitmap too wide: Error 3669 Error #3669: Bad input size.",
        "texture bitmap: ok",
        "texture bitmap miplevel 1: ok",
        "texture level 2 from a level 1 canvas: ok",
        "texture past its levels: Error 3669 Error #3669: Bad input size.",
        "texture bitmap null: TypeError 2007 Error #2007: Parameter source must be non-null.",
        "huge texture bytes: flash.errors.EOFError 2030 Error #2030: End of file was encountered.",
        "texture past memory: Error 3691 Error #3691: Resource limit for this resource type exceeded.",
        "packed texture bytes: ok",
        "cube side 6: ArgumentError 2004 Error #2004: One of the parameters is invalid.",
        "cube side 5: ok",
        "render to cube 6: ArgumentError 3772 Error #3772: Cube textures need to have surfaceSelector [0..5].",
        "render to rectangle 1: ArgumentError 3773 Error #3773: Rectangle textures need to have surfaceSelector = 0.",
        "render to texture 1: ArgumentError 3771 Error #3771: 2D textures need to have surfaceSelector = 0.",
        "render to cube 5: ok",
        "render to back buffer: ok",
        "setTextureAt cube: ok",
        "setTextureAt 8: Error 3669 Error #3669: Bad input size.",
        "setTextureAt -1: Error 3669 Error #3669: Bad input size.",
        "setColorMask: ok",
        "present: ok",
        "clear again: ok",
        "Context3D new: ArgumentError 2012 Error #2012: Context3D class cannot be instantiated.",
        "after dispose: null"};
    std::vector<std::string> want = before;
    want.insert(want.end(), calls.begin(), calls.end());
    // The whole list is compared, so a line too many, one missing or two swapped fail as well as a
    // wrong message.
    EXPECT_EQ(*run.traces, want);
    // What reached the context: the values converted, nothing for a call that threw.
    const std::vector<std::string> commands = {
        "create_context3d 3 -> 0",
        "ConfigureBackBuffer 64x32 aa 0 depth 1",
        "Clear 0.25 0.5 0.75 1 1 0 4294967295",
        "SetCulling 1",
        "SetDepthTest 0 5",
        "SetBlendFactors 2 4",
        "SetStencilActions 1 1 3 4 6",
        "SetStencilReferenceValue 7 511 4294967295",
        "SetSamplerStateAt 1 wrap 2 filter 0 mip 2",
        "SetScissorRectangle 30 230 40 445",
        "SetScissorRectangle none",
        "SetProgramConstants vertex at 3: 0.5 1.5 2.5 3.5 4.5 5.5 6.5",
        "SetProgramConstants fragment at 1: 1.53999e-36 4.06322e-34 1.07112e-31 2.82126e-29",
        "SetProgramConstants vertex at 124: 0 4 8 12 1 5 9 13 2 6 10 14 3 7 11 15",
        "create_index_buffer 1 6",
        "create_vertex_buffer 0 3 4",
        "DrawTriangles 0 0",
        "UploadToIndexBuffer at 0: 00 00 01 00 01 00 02 00",
        "DrawTriangles 0 2",
        "UploadToIndexBuffer at 1: 01 02 03 04 05 06",
        "UploadToVertexBuffer at 1 per 4: 00 00 00 3f 00 00 c0 3f 00 00 20 40 00 00 60 40 00 00 90 40",
        "SetVertexBufferAt 1 none offset 0 format 4",
        "SetVertexBufferAt 0 buffer offset 2 format 2",
        "SetShaders none",
        "upload_shaders 2 2",
        "SetShaders program",
        "create_texture 2x2 format 2 0 0",
        "create_texture 2x1 format 0 0 0",
        "CopyBitmapToTexture 2x1 layer 0: 02 03 04 05 06 07 08 09",
        "CopyBitmapToTexture 1x1 layer 0: 10 20 30 ff",
        "CopyBitmapToTexture 1x1 layer 0 level 1: ff ff ff ff",
        "create_texture 4x2 format 0 0 0",
        "CopyBitmapToTexture 1x1 layer 0 level 2: 40 50 60 ff",
        "create_texture 32768x32768 format 0 0 0",
        "create_texture 65536x65536 format 0 0 0",
        "create_texture 2x2 format 1 0 0",
        "create_cube_texture 2 format 0 0 0",
        "CopyBitmapToTexture 2x2 layer 5: ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff",
        "create_texture 4x2 format 0 1 0",
        "SetRenderToTexture depth 1 surface 5",
        "SetRenderToBackBuffer",
        "SetTextureAt 2 texture cube 1",
        "SetColorMask 1010",
        "present",
        "Clear 0 0 0 1 1 0 4294967295"};
    // Some values to check a change against: the vertex upload 00 00 00 3f, 00 00 c0 3f is 0.5,
    // 1.5 as little-endian floats. The transposed matrix goes out as 0 4 8 12 and so on, from
    // register 124 to 127, the last four. Level 2 of the 4x2 texture is 1x1, so a single pixel of
    // the larger canvas is sent. The 65536x65536 texture is listed although the script gets #3691,
    // as that request does go to the context.
    EXPECT_EQ(run.log->lines, commands);
    // Faults are kept apart from the commands, so a misuse the recording context noticed fails the
    // test even when the command list is right.
    EXPECT_TRUE(run.log->faults.empty()) << ::testing::PrintToString(run.log->faults);
}

// Runs the same movie as the recording tests, but through the harness program, so what the script
// traced and what the player itself reported come back separately.
TEST(FlashStage3D, CpuRendererAnswersEachRequestWithOneErrorEvent) {
    const auto run = flash_test::run_harness(flash_test::program("Stage3DCalls"), 3);
    ASSERT_EQ(run.status, 0) << run.errors;
    // The list holds exactly one event, so the failed request is not tried again in later frames,
    // unlike a lost device, which is retried in silence.
    EXPECT_EQ(with_prefix(run.traces, "error event"),
              (std::vector<std::string>{
                  "error event error flash.events.ErrorEvent 3702 Error #3702: Context3D not available."}));
    EXPECT_EQ(with_prefix(run.traces, "context3DCreate").size(), 0u);
    // The reason for the failure goes to the harness's error output as well, where the movie
    // cannot see it.
    EXPECT_NE(run.errors.find("Couldn't make a Context3D"), std::string::npos) << run.errors;
}

}  // namespace

namespace {

// A picture read from a PNG, four bytes per pixel, row after row without padding.
struct Frame {
    std::uint32_t width = 0, height = 0;
    // Stays empty when the file could not be read, which the caller has to check before using
    // at().
    std::vector<std::uint8_t> rgba;
    // No bounds check. The offset is widened to size_t before multiplying; in a frame 64 wide, x
    // 2, y 1, channel 1 is byte (1 * 64 + 2) * 4 + 1 = 265. Returning int rather than a byte lets
    // callers subtract two channels and get a negative result.
    int at(std::uint32_t x, std::uint32_t y, int c) const { return rgba[(std::size_t{y} * width + x) * 4 + c]; }
};

// Reports a failure only through the empty rgba, so that the test can name the scene in its own
// assertion.
Frame read_frame(const std::filesystem::path& path) {
    Frame f;
    if (auto px = pennon_loading::testing::read_png(path, f.width, f.height)) f.rgba = std::move(*px);
    return f;
}

// Pixels of the layer (the left 64 x 64) more than 2 levels off the
// reference, away from its edges (a step of more than 24 within two pixels).
std::string differences(const Frame& got, const Frame& ref) {
    // Has to come before any pixel is read, since at() indexes each picture by its own width. The
    // text makes the comparison with an empty string fail. Equal sizes are not enough on their
    // own: both pictures must be at least 64 x 64.
    if (got.width != ref.width || got.height != ref.height) return "size differs";
    const int w = 64, h = 64;
    // Tells whether two pixels of the reference differ by more than 24 in their worst colour
    // channel; alpha does not count. A difference of 24 is still flat, 25 is an edge. Only the
    // reference is asked, so a stray edge in the drawn frame cannot excuse itself.
    const auto step = [&](int x0, int y0, int x1, int y1) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(ref.at(x0, y0, c) - ref.at(x1, y1, c)));
        return d > 24;
    };
    std::string out;
    // Counts pixels, not channels.
    int bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool edge = false;
            // Both loops stop at the first edge found. They must, because edge is assigned anew
            // for each neighbour and a later flat one would clear it.
            for (int dy = -2; dy <= 2 && !edge; ++dy)
                for (int dx = -2; dx <= 2 && !edge; ++dx) {
                    // Clamping keeps the search inside the layer: at x 0 a dx of -2 compares the
                    // pixel with column 0 again, and at x 63 nothing from beyond the layer is
                    // read, so the layer's own border does not count as an edge.
                    const int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
                    edge = step(x, y, nx, ny);
                }
            // Two rasterizers may cover the pixels along an outline differently, so those are left
            // out and only flat or gently shaded areas are compared.
            if (edge) continue;
            for (int c = 0; c < 3; ++c)
                if (std::abs(got.at(x, y, c) - ref.at(x, y, c)) > 2) {
                    // Describes the first four pixels only, to keep the message short, but goes on
                    // counting for the total at the end.
                    if (bad++ < 4)
                        out += "(" + std::to_string(x) + "," + std::to_string(y) + ") got " +
                               std::to_string(got.at(x, y, 0)) + "," + std::to_string(got.at(x, y, 1)) + "," +
                               std::to_string(got.at(x, y, 2)) + " want " + std::to_string(ref.at(x, y, 0)) + "," +
                               std::to_string(ref.at(x, y, 1)) + "," + std::to_string(ref.at(x, y, 2)) + "; ";
                    // One channel off is enough. Without this a pixel wrong in all three channels
                    // would count and be described three times.
                    break;
                }
        }
    // With no pixel off the string stays empty, which is what the caller takes for a match.
    if (bad) out += std::to_string(bad) + " pixels off";
    return out;
}

TEST(FlashStage3D, ScenesOnTheGpuMatchCairoAndImageMagick) {
    testlib::TempFolder dir("stage3d-gpu");
    const auto refs = dir.path / "refs", frames = dir.path / "frames", traces = dir.path / "traces";
    // The script draws the references into refs, one scene_N.png for each scene. STAGE3D_SCENES_PY
    // must be a string literal, as it is joined to its neighbours when compiling.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" STAGE3D_SCENES_PY "' '" + refs.string() + "'").c_str()), 0);
    std::filesystem::create_directories(frames);
    // One frame for each of the nine scenes. Paths are in single quotes for the shell, and 2>&1
    // comes after the redirection so that error output lands in the log too, where the next steps
    // look for messages.
    const std::string cmd = std::string(HARNESS_EXE) + " '" + flash_test::program("Stage3DScenes") + "' 9 '" +
                            frames.string() + "' '--trace=" + traces.string() + "' --renderer gpu >'" +
                            (dir.path / "log").string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string log = testlib::read_file(dir.path / "log");
    // Looked at before the status, so a machine without a device skips the test whatever the
    // harness returned.
    if (log.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
    ASSERT_EQ(status, 0) << log;
    std::vector<std::string> lines;
    std::string copy;
    {
        const std::string all = testlib::read_file(traces);
        // Splits the trace into lines and puts the long "copy " line aside, so that the scene
        // names can be compared on their own. A last line without a newline works too: for
        // "ab\ncd" the second search finds nothing, min gives 5, and the next start, 6, ends the
        // loop.
        for (std::size_t at = 0; at < all.size();) {
            const std::size_t end = std::min(all.find('\n', at), all.size());
            std::string line = all.substr(at, end - at);
            if (line.starts_with("copy ")) copy = line.substr(5);
            else lines.push_back(std::move(line));
            at = end + 1;
        }
    }
    // Not fatal, so the pictures are still compared when a name is wrong.
    EXPECT_EQ(lines, (std::vector<std::string>{"scene 0 triangle", "scene 1 textured quad", "scene 2 render to texture",
                                               "scene 3 scissor", "scene 4 culling", "scene 5 depth", "scene 6 stencil",
                                               "scene 7 blend", "scene 8 cube texture"}))
        << log;
    // Eight hex digits for each of 64 * 64 pixels, 32768 characters. Fatal, because the substr and
    // stoul calls below would throw on a shorter string.
    ASSERT_EQ(copy.size(), 64u * 64u * 8u);
    for (int i = 0; i < 9; ++i) {
        // Frames are numbered from 1 and scenes from 0, so scene 0 is frame_0001. The fixed "000"
        // fits only while i + 1 is a single digit.
        const Frame got = read_frame(frames / ("frame_000" + std::to_string(i + 1) + ".png"));
        const Frame ref = read_frame(refs / ("scene_" + std::to_string(i) + ".png"));
        // Fatal, since two unreadable pictures could have equal sizes and differences would then
        // index empty vectors.
        ASSERT_FALSE(got.rgba.empty() || ref.rgba.empty()) << i;
        EXPECT_EQ(differences(got, ref), "") << "scene " << i;
        // The movie's copy is compared with the first scene's frame only.
        if (i == 0) {
            // drawToBitmapData's copy of the back buffer is the picture the frame showed.
            int unequal = 0;
            for (std::uint32_t y = 0; y < 64; ++y)
                for (std::uint32_t x = 0; x < 64; ++x) {
                    // Pixels are written as AARRGGBB, row by row; x 1, y 2 starts at character (2
                    // * 64 + 1) * 8 = 1032.
                    const auto argb =
                        static_cast<std::uint32_t>(std::stoul(copy.substr((y * 64 + x) * 8, 8), nullptr, 16));
                    // Exact, with no tolerance and no edges left out, as both sides come from the
                    // same drawing. A pixel adds at most 1, and its alpha must be full.
                    unequal += int(argb >> 16 & 255) != got.at(x, y, 0) || int(argb >> 8 & 255) != got.at(x, y, 1) ||
                               int(argb & 255) != got.at(x, y, 2) || (argb >> 24) != 255;
                }
            EXPECT_EQ(unequal, 0);
        }
    }
}

// Inputs past what the GPU holds, from a movie: a texture larger than the
// device's is a catchable #3691, programs naming varyings past the file are
// not drawn (the cleared blue stays) and the movie goes on, and constants
// indexed by a float4 attribute are read (the green of vc[2 + 1]).
TEST(FlashStage3D, InputsPastTheGpuAreRefusedAndTheMovieGoesOn) {
    testlib::TempFolder dir("stage3d-limits");
    const auto traces = dir.path / "traces";
    // The validation layer where it is installed, writing its findings into the log.
    const std::string cmd =
        "[ -e /usr/share/vulkan/explicit_layer.d/VkLayer_khronos_validation.json ] && "
        "export VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation; " +
        std::string(HARNESS_EXE) + " '" + flash_test::program("Stage3DLimits") + "' 2 '" + dir.path.string() +
        "' '--trace=" + traces.string() + "' --renderer gpu >'" + (dir.path / "log").string() + "' 2>&1";
    // The status is that of the last command, the harness. Where the layer's file is missing the
    // test in brackets fails, but the semicolon lets the harness run all the same, without the
    // layer.
    const int status = std::system(cmd.c_str());
    const std::string log = testlib::read_file(dir.path / "log");
    if (log.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
    ASSERT_EQ(status, 0) << log;
    // Colours are AARRGGBB: FF0000FF is the cleared blue, so the three varying programs left no
    // mark, and FF00FF00 is the green read from the constants. The closing "done" shows that the
    // script ran to its end.
    EXPECT_EQ(testlib::read_file(traces),
              "texture 3691 Error #3691: Resource limit for this resource type exceeded.\n"
              "v94 to v0: FF0000FF\nv40 to v0: FF0000FF\nv0 to v1024: FF0000FF\n"
              "vc[va2.x+1]: FF00FF00\ndone\n")
        << log;
    // Says something only where the layer was loaded; elsewhere nothing writes such a line.
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;
    // The programs must be refused with a message: a blue picture alone could also come from a
    // draw that merely missed.
    EXPECT_NE(log.find("a program that does not translate"), std::string::npos) << log;
}

// A lit cube textured with nine mip levels, turning, drawn with index and
// vertex buffers through a Matrix3D perspective with depth into a render
// target shown on the back buffer: drawToBitmapData's copy against a model
// of the same scene at sample points (its mip level by the texture
// coordinates' derivatives), with the validation layer silent.
TEST(FlashStage3D, AMipmappedLitCubeMatchesItsModel) {
    testlib::TempFolder dir("stage3d-cube");
    const auto traces = dir.path / "traces";
    const std::string cmd =
        "[ -e /usr/share/vulkan/explicit_layer.d/VkLayer_khronos_validation.json ] && "
        "export VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation; " +
        std::string(HARNESS_EXE) + " '" + flash_test::program("Stage3DCube") + "' 6 '" + dir.path.string() +
        "' '--trace=" + traces.string() + "' --renderer gpu >'" + (dir.path / "log").string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string log = testlib::read_file(dir.path / "log");
    if (log.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
    ASSERT_EQ(status, 0) << log;
    // Checked ahead of the model, so that a misuse of Vulkan is reported even if the picture came
    // out right.
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;
    const auto said = dir.path / "model";
    // The model reads the movie's trace, which carries the copied pixels, and answers by its exit
    // status. What it prints is kept in a file to explain a mismatch.
    const int model = std::system(
        ("/usr/bin/python3 '" STAGE3D_CUBE_PY "' '" + traces.string() + "' >'" + said.string() + "' 2>&1").c_str());
    EXPECT_EQ(model, 0) << testlib::read_file(said);
}

// drawToBitmapData copies the back buffer as every operation so far left it:
// a clear no draw followed, a second clear, a draw, at its own size into
// destinations of other sizes (past it the destination keeps its pixels),
// and half-alpha clears read through getPixel32 (the back buffer counts as
// premultiplied); the same on the GPU and through the hybrid renderer drawing
// on its GPU side. Without a GPU side there is no context.
TEST(FlashStage3D, CopiesOfTheBackBufferHoldItsClearsAndDraws) {
    const std::string copies =
        "clear only: FF0000FF FF0000FF FF0000FF FF0000FF FF0000FF\n"
        "copied twice: FF0000FF FF0000FF FF0000FF FF0000FF FF0000FF\n"
        "copies equal: true\n"
        "cleared again: FF00FF00 FF00FF00 FF00FF00 FF00FF00 FF00FF00\n"
        "clear and draw: FF00FF00 FF00FF00 FF00FF00 FF00FF00 FFFF0000\n"
        "smaller: FF00FF00 FF00FF00\n"
        "larger: FF00FF00 FF00FF00 FFFF0000 40302010 40302010 40302010\n"
        "after present: 3692\n"
        "draw after present: FFFFFF00 FFFFFF00 FFFFFF00 FFFFFF00 FFFF0000\n"
        "half alpha red: 80FF0000\n"
        "half alpha dim: 80FF007F\n"
        "done\n";
    // The renderer and environment texts go into the shell command unquoted: that lets one entry
    // carry an option of its own, and lets the shell read NAME=value as a variable for this run
    // only.
    const struct {
        const char* renderer;
        const char* environment;
        // The complete trace expected, so a case without a context must show the one error line
        // and nothing else.
        std::string trace;
    } cases[] = {
        {"gpu", "", copies},
        {"hybrid --gpu-as-integrated", "PENNON_ROUTE=gpu", copies},
        // Frames kept on the CPU make no context.
        {"hybrid --gpu-as-integrated", "PENNON_ROUTE=cpu", "error Error #3702: Context3D not available.\n"},
        {"cpu", "", "error Error #3702: Context3D not available.\n"},
    };
    // A fresh folder for each case, so a trace left by one run cannot be taken for the next one's.
    for (const auto& c : cases) {
        testlib::TempFolder dir("stage3d-copies");
        const auto traces = dir.path / "traces";
        const std::string cmd = std::string(c.environment) + " " + HARNESS_EXE + " '" +
                                flash_test::program("Stage3DCopies") + "' 2 '" + dir.path.string() +
                                "' '--trace=" + traces.string() + "' --renderer " + c.renderer + " >'" +
                                (dir.path / "log").string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        const std::string log = testlib::read_file(dir.path / "log");
        // Returns from the whole test body, so the cases after this one do not run either.
        if (log.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
        // Holds for the cases without a context too: that is an event for the movie to handle, not
        // a failure of the player.
        ASSERT_EQ(status, 0) << c.renderer << "\n" << log;
        EXPECT_EQ(testlib::read_file(traces), c.trace) << c.renderer << "\n" << log;
    }
}

// Starling's mip chain (one half-size canvas holding each level in its
// top-left corner, uploaded whole at every level) samples as the levels it
// drew: the GPU, and the hybrid making the context on the software device
// while its frames stay on the CPU, as the desktop player does there.
TEST(FlashStage3D, AHalfSizeCanvasUploadedAtEveryLevelGivesEachLevelItsCorner) {
    // Each level has a colour of its own: red, blue, yellow, magenta. A level filled from the
    // wrong part of the canvas, or a sample taken from a neighbouring level, therefore shows up as
    // another colour and not as a slight difference.
    const std::string want =
        "upload level 1: ok\n"
        "upload level 2: ok\n"
        "upload level 3: ok\n"
        "level 0: FFFF0000\n"
        "level 1: FF0000FF\n"
        "level 2: FFFFFF00\n"
        "level 3: FFFF00FF\n";
    // Here hybrid runs without the --gpu-as-integrated option and the route variable used for the
    // back buffer copies, so it chooses by itself where its frames are drawn.
    for (const char* renderer : {"gpu", "hybrid"}) {
        testlib::TempFolder dir("stage3d-mip-canvas");
        const auto traces = dir.path / "traces";
        const std::string cmd = std::string(HARNESS_EXE) + " '" + flash_test::program("Stage3DMipCanvas") + "' 2 '" +
                                dir.path.string() + "' '--trace=" + traces.string() + "' --renderer " + renderer +
                                " >'" + (dir.path / "log").string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        const std::string log = testlib::read_file(dir.path / "log");
        if (log.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
        ASSERT_EQ(status, 0) << renderer << "\n" << log;
        // Both renderers are held to the same text, so the levels must not depend on where the
        // frames are composed.
        EXPECT_EQ(testlib::read_file(traces), want) << renderer << "\n" << log;
    }
}

// driverInfo names the device the context draws on, and begins "Software" on
// a software one (Mesa's llvmpipe): on the GPU, and through the hybrid
// renderer whose frames stay on the CPU there, as in the desktop player.
TEST(FlashStage3D, DriverInfoDescribesTheDeviceDrawnOn) {
    for (const char* renderer : {"gpu", "hybrid"}) {
        testlib::TempFolder dir("stage3d-driver-info");
        const auto traces = dir.path / "traces";
        const std::string cmd = std::string(HARNESS_EXE) + " '" + flash_test::program("Stage3DDriverInfo") + "' 2 '" +
                                dir.path.string() + "' '--trace=" + traces.string() + "' --renderer " + renderer +
                                " >'" + (dir.path / "log").string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        const std::string log = testlib::read_file(dir.path / "log");
        if (log.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
        ASSERT_EQ(status, 0) << renderer << "\n" << log;
        const std::string trace = testlib::read_file(traces);
        // Fatal, because the checks below read the trace as a driverInfo line, and back() needs a
        // string that is not empty.
        ASSERT_TRUE(trace.starts_with("driverInfo ")) << renderer << "\n" << trace << log;
        EXPECT_EQ(trace.find("Dummy"), std::string::npos) << trace;
        EXPECT_EQ(trace.back(), '\n');
        // The machine decides which branch is tested: the renderer's own name in the trace tells a
        // software device from a hardware one.
        const bool software = trace.find("llvmpipe") != std::string::npos;
        if (software) {
            EXPECT_TRUE(trace.starts_with("driverInfo Software Hw_disabled=unavailable Vulkan Vendor=")) << trace;
        } else {
            // The prefix has to be absent on hardware, since content can use it to tell the two
            // apart.
            EXPECT_FALSE(trace.starts_with("driverInfo Software")) << trace;
        }
        // Asked of both kinds of device: the text must name the renderer, whatever it begins with.
        EXPECT_NE(trace.find(" Renderer="), std::string::npos) << trace;
    }
}

}  // namespace

}  // namespace stage3d_test
