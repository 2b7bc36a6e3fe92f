// The add-on draws over the game's frame but must hand the device back as it
// found it: every render, texture-stage and sampler state, the bound
// resources, transforms, viewport and scissor rectangle. With the menu hidden
// the picture stays exactly as the game drew it; with the menu shown it
// changes only inside the menu's window. Shown again after hidden frames, the
// menu follows the pointer as before.
#include <d3d9.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game_test.h"
#include "quenlock_host.h"

namespace {

using e2e::GameTest;

constexpr const char* mainWindow = "##VellmarEd_Main";

// Every state the device reports, by a readable name.
using DeviceStates = std::vector<std::pair<std::string, std::string>>;

class StateRecorder {
 public:
  explicit StateRecorder(DeviceStates& states) : states(states) {}
  template <typename Value>
  void add(const std::string& name, HRESULT result, const Value& value) {
    std::ostringstream text;
    text << "hr " << result << " value " << value;
    states.emplace_back(name, text.str());
  }
  // Records a bound object by its address and releases the reference taken.
  // The object is taken by reference, so that it is read after the call that
  // fills it, whatever order the arguments are evaluated in.
  template <typename Object>
  void addObject(const std::string& name, HRESULT result, Object*& object) {
    add(name, result, static_cast<const void*>(object));
    if (object) object->Release();
  }

 private:
  DeviceStates& states;
};

DeviceStates readDeviceStates(IDirect3DDevice9* device) {
  DeviceStates states;
  StateRecorder record(states);
  for (DWORD state = D3DRS_ZENABLE; state <= D3DRS_BLENDOPALPHA; ++state) {
    DWORD value = 0;
    const HRESULT hr = device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value);
    record.add("render state " + std::to_string(state), hr, value);
  }
  for (DWORD stage = 0; stage < 8; ++stage) {
    for (DWORD type = D3DTSS_COLOROP; type <= D3DTSS_CONSTANT; ++type) {
      DWORD value = 0;
      const HRESULT hr = device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &value);
      record.add("stage " + std::to_string(stage) + " state " + std::to_string(type), hr, value);
    }
    IDirect3DBaseTexture9* texture = nullptr;
    const HRESULT hr = device->GetTexture(stage, &texture);
    record.addObject("texture " + std::to_string(stage), hr, texture);
  }
  for (DWORD sampler = 0; sampler < 16; ++sampler) {
    for (DWORD type = D3DSAMP_ADDRESSU; type <= D3DSAMP_DMAPOFFSET; ++type) {
      DWORD value = 0;
      const HRESULT hr = device->GetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(type), &value);
      record.add("sampler " + std::to_string(sampler) + " state " + std::to_string(type), hr, value);
    }
  }
  DWORD fvf = 0;
  record.add("FVF", device->GetFVF(&fvf), fvf);
  IDirect3DVertexDeclaration9* declaration = nullptr;
  record.addObject("vertex declaration", device->GetVertexDeclaration(&declaration), declaration);
  IDirect3DVertexShader9* vertexShader = nullptr;
  record.addObject("vertex shader", device->GetVertexShader(&vertexShader), vertexShader);
  IDirect3DPixelShader9* pixelShader = nullptr;
  record.addObject("pixel shader", device->GetPixelShader(&pixelShader), pixelShader);
  for (UINT stream = 0; stream < 4; ++stream) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT offset = 0, stride = 0;
    const HRESULT hr = device->GetStreamSource(stream, &buffer, &offset, &stride);
    record.addObject("stream " + std::to_string(stream), hr, buffer);
    record.add("stream " + std::to_string(stream) + " offset, stride", hr, offset * 65536 + stride);
    UINT frequency = 0;
    record.add("stream " + std::to_string(stream) + " frequency", device->GetStreamSourceFreq(stream, &frequency),
               frequency);
  }
  for (DWORD plane = 0; plane < 6; ++plane) {
    float coefficients[4] = {};
    const HRESULT hr = device->GetClipPlane(plane, coefficients);
    for (int i = 0; i < 4; ++i)
      record.add("clip plane " + std::to_string(plane) + " [" + std::to_string(i) + "]", hr, coefficients[i]);
  }
  IDirect3DIndexBuffer9* indices = nullptr;
  record.addObject("index buffer", device->GetIndices(&indices), indices);
  const D3DTRANSFORMSTATETYPE transforms[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0,
                                              D3DTS_WORLDMATRIX(1)};
  for (D3DTRANSFORMSTATETYPE transform : transforms) {
    D3DMATRIX matrix = {};
    const HRESULT hr = device->GetTransform(transform, &matrix);
    for (int i = 0; i < 16; ++i)
      record.add("transform " + std::to_string(transform) + " [" + std::to_string(i) + "]", hr, (&matrix._11)[i]);
  }
  D3DVIEWPORT9 viewport = {};
  const HRESULT viewportResult = device->GetViewport(&viewport);
  record.add("viewport x, y", viewportResult, viewport.X * 65536 + viewport.Y);
  record.add("viewport width, height", viewportResult, viewport.Width * 65536 + viewport.Height);
  record.add("viewport depth", viewportResult, viewport.MinZ * 1000 + viewport.MaxZ);
  RECT scissor = {};
  const HRESULT scissorResult = device->GetScissorRect(&scissor);
  record.add("scissor left, top", scissorResult, scissor.left * 65536 + scissor.top);
  record.add("scissor right, bottom", scissorResult, scissor.right * 65536 + scissor.bottom);
  IDirect3DSurface9* target = nullptr;
  record.addObject("render target 0", device->GetRenderTarget(0, &target), target);
  IDirect3DSurface9* depth = nullptr;
  record.addObject("depth stencil", device->GetDepthStencilSurface(&depth), depth);
  record.add("software vertex processing", D3D_OK, device->GetSoftwareVertexProcessing());
  return states;
}

// States a game leaves set that the widget library's renderer sets otherwise,
// so that a state it fails to restore shows.
void setGameLikeStates(IDirect3DDevice9* device) {
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  D3DMATRIX world = {};
  world._11 = 2.0f, world._22 = 3.0f, world._33 = 1.0f, world._44 = 1.0f, world._41 = 7.0f;
  device->SetTransform(D3DTS_WORLD, &world);
  RECT scissor = {10, 20, 300, 400};
  device->SetScissorRect(&scissor);
}

// The back buffer as 32-bit pixels.
struct Picture {
  UINT width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(UINT x, UINT y) const { return pixels[y * width + x]; }
};

Picture readBackBuffer(IDirect3DDevice9* device) {
  Picture picture;
  IDirect3DSurface9* target = nullptr;
  if (FAILED(device->GetRenderTarget(0, &target))) return picture;
  D3DSURFACE_DESC desc = {};
  target->GetDesc(&desc);
  IDirect3DSurface9* copy = nullptr;
  if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                    nullptr)) &&
      SUCCEEDED(device->GetRenderTargetData(target, copy))) {
    D3DLOCKED_RECT locked = {};
    if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      picture.width = desc.Width;
      picture.height = desc.Height;
      picture.pixels.resize(std::size_t(desc.Width) * desc.Height);
      for (UINT y = 0; y < desc.Height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                                 std::size_t(y) * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) picture.pixels[y * desc.Width + x] = row[x] & 0x00FFFFFFu;
      }
      copy->UnlockRect();
    }
  }
  if (copy) copy->Release();
  target->Release();
  return picture;
}

// The device and the picture right before and right after the plug-ins'
// frame callbacks, in one frame.
struct FrameCapture {
  DeviceStates statesBefore, statesAfter;
  Picture before, after;
};

// `atTheEnd` runs on the game thread right after the captured frame's
// callbacks, while what the probe reports is still that frame's;
// `atTheStart` right before them.
FrameCapture captureOneFrame(const std::function<void()>& atTheEnd = {},
                             const std::function<void()>& atTheStart = {}) {
  FrameCapture capture;
  std::atomic<bool> done{false};
  simgame::observePluginFrame([&](IDirect3DDevice9* device, bool afterPlugins) {
    if (done.load()) return;
    if (!afterPlugins) {
      if (atTheStart) atTheStart();
      setGameLikeStates(device);
      capture.statesBefore = readDeviceStates(device);
      capture.before = readBackBuffer(device);
    } else if (!capture.statesBefore.empty()) {
      capture.statesAfter = readDeviceStates(device);
      capture.after = readBackBuffer(device);
      if (atTheEnd) atTheEnd();
      done.store(true);
    }
  });
  const bool captured = simgame::waitUntil([&] { return done.load(); });
  simgame::observePluginFrame(nullptr);
  EXPECT_TRUE(captured) << "no frame was captured";
  return capture;
}

// The names of the states that differ.
std::string changedStates(const DeviceStates& before, const DeviceStates& after) {
  std::string changed;
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] != after[i])
      changed += before[i].first + ": " + before[i].second + " -> " + after[i].second + "\n";
  }
  return changed;
}

struct PixelChanges {
  int inside = 0;   // in the window's rectangle
  int outside = 0;  // anywhere else
};

// Compares the pictures; pixels within `rect` grown by 2 (the edge's
// anti-aliasing) count as inside.
PixelChanges changedPixels(const Picture& before, const Picture& after, const ProbeItem* rect) {
  PixelChanges changes;
  for (UINT y = 0; y < before.height; ++y) {
    for (UINT x = 0; x < before.width; ++x) {
      if (before.at(x, y) == after.at(x, y)) continue;
      const bool inside = rect && x + 2 >= rect->minX && x <= rect->maxX + 2 && y + 2 >= rect->minY &&
                          y <= rect->maxY + 2;
      ++(inside ? changes.inside : changes.outside);
    }
  }
  return changes;
}

TEST_F(GameTest, TheDeviceLeavesTheCallbacksAsItEnteredThemAndOnlyTheMenuIsDrawn) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  // The menu complete: its last button comes once the world has loaded.
  ASSERT_TRUE(waitForItem("Time of day and lighting editor", 20000, mainWindow)) << "the menu never got all its pages";
  // The pointer away from the menu, so that the library draws no cursor.
  moveMouseTo(1200, 700);

  {
    SCOPED_TRACE("menu shown");
    // The menu's rectangle as the captured frame drew it.
    std::optional<ProbeItem> window;
    const FrameCapture frame = captureOneFrame([&] { window = findItem("#WINDOW", mainWindow); });
    ASSERT_TRUE(window);
    ASSERT_EQ(frame.before.pixels.size(), std::size_t(1280) * 720);
    ASSERT_EQ(frame.after.pixels.size(), frame.before.pixels.size());
    EXPECT_EQ(changedStates(frame.statesBefore, frame.statesAfter), "");
    const PixelChanges changes = changedPixels(frame.before, frame.after, &*window);
    EXPECT_GT(changes.inside, 1000) << "the menu was not drawn";
    EXPECT_EQ(changes.outside, 0) << "pixels outside the menu changed";
  }

  pressKey(VK_INSERT);
  ASSERT_TRUE(simgame::waitUntil([&] { return !state().isMainWindowVisible && !windowDrawn(mainWindow); }));
  {
    SCOPED_TRACE("menu hidden");
    const FrameCapture frame = captureOneFrame();
    ASSERT_EQ(frame.before.pixels.size(), std::size_t(1280) * 720);
    ASSERT_EQ(frame.after.pixels.size(), frame.before.pixels.size());
    EXPECT_EQ(changedStates(frame.statesBefore, frame.statesAfter), "");
    const PixelChanges changes = changedPixels(frame.before, frame.after, nullptr);
    EXPECT_EQ(changes.outside, 0) << "the hidden menu changed the picture";
  }

  // Hidden frames do not follow the pointer; shown again, the menu does.
  pressKey(VK_INSERT);
  ASSERT_TRUE(simgame::waitUntil([&] { return state().isMainWindowVisible; }));
  const std::optional<ProbeItem> window = waitForItem("#WINDOW", 10000, mainWindow);
  ASSERT_TRUE(window);
  moveMouseTo((window->minX + window->maxX) / 2, (window->minY + window->maxY) / 2);
  EXPECT_TRUE(simgame::waitUntil([&] { return state().mouseDrawCursor; }, 2000))
      << "the menu did not see the pointer over it after being hidden";
}

// A frame whose menu is the last frame's is drawn from the buffers that frame
// filled and looks as it did; each change shows from the frame it is made in,
// in the frames drawn from the buffers it filled too, and the buffers made
// anew after a reset draw the same picture.
TEST_F(GameTest, AMenuLikeTheLastFrameIsDrawnFromTheBuffersItFilledAndEveryChangeShows) {
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("test");
  options.stillWorld = true;
  startGame(options, e2e::settingsDocument(false));
  waitForAddOn();
  ASSERT_TRUE(waitForItem("Time of day and lighting editor", 20000, mainWindow)) << "the menu never got all its pages";
  const std::optional<ProbeItem> button = findItem("Car Configurator", mainWindow);
  ASSERT_TRUE(button);
  moveMouseTo(1200, 700);

  // The frames drawn so far that filled the buffers.
  const auto fills = [&] {
    const ProbeState now = state();
    return now.overlayFramesDrawn - now.overlayFramesFromFilledBuffers;
  };
  struct OverlayFrame {
    FrameCapture capture;
    bool fromFilledBuffers = false;
  };
  OverlayFrame frame;
  // Captures frames until one is `wanted`.
  const auto waitForFrame = [&](const std::function<bool(const OverlayFrame&)>& wanted) {
    return simgame::waitUntil([&] {
      ProbeState before = {}, after = {};
      frame.capture = captureOneFrame([&] { after = state(); }, [&] { before = state(); });
      frame.fromFilledBuffers = after.overlayFramesDrawn == before.overlayFramesDrawn + 1 &&
                                after.overlayFramesFromFilledBuffers == before.overlayFramesFromFilledBuffers + 1;
      return wanted(frame);
    });
  };
  const auto fromFilledBuffers = [](const OverlayFrame& f) { return f.fromFilledBuffers; };

  ASSERT_TRUE(waitForFrame(fromFilledBuffers)) << "no frame of the still menu was drawn from the buffers filled before it";
  EXPECT_EQ(changedStates(frame.capture.statesBefore, frame.capture.statesAfter), "");
  const Picture still = frame.capture.after;
  EXPECT_GT(changedPixels(frame.capture.before, still, nullptr).outside, 1000) << "the menu was not drawn";

  {
    SCOPED_TRACE("the pointer over a button");
    const auto fillsBefore = fills();
    moveMouseTo((button->minX + button->maxX) / 2, (button->minY + button->maxY) / 2);
    // The hovered button takes another colour, and the pointer is drawn over it.
    ASSERT_TRUE(waitForFrame([&](const OverlayFrame& f) {
      return changedPixels(still, f.capture.after, &*button).inside > 1000;
    })) << "the hovered button was not drawn";
    EXPECT_GT(fills(), fillsBefore);
    const Picture hovered = frame.capture.after;
    ASSERT_TRUE(waitForFrame(fromFilledBuffers));
    EXPECT_TRUE(frame.capture.after.pixels == hovered.pixels) << "the frames after the change lost it";
    EXPECT_EQ(changedStates(frame.capture.statesBefore, frame.capture.statesAfter), "");
  }
  {
    SCOPED_TRACE("the pointer away again");
    moveMouseTo(1200, 700);
    EXPECT_TRUE(waitForFrame([&](const OverlayFrame& f) {
      return f.fromFilledBuffers && f.capture.after.pixels == still.pixels;
    })) << "the menu did not come back as it was";
  }
  {
    SCOPED_TRACE("after a reset");
    const int resets = simgame::resetCount();
    const auto fillsBefore = fills();
    simgame::requestReset();
    ASSERT_TRUE(simgame::waitUntil([&] { return simgame::resetCount() > resets; })) << "failures " << simgame::resetFailures() << " resets " << simgame::resetCount();
    EXPECT_TRUE(waitForFrame([&](const OverlayFrame& f) {
      return f.fromFilledBuffers && f.capture.after.pixels == still.pixels;
    })) << "the buffers made after the reset did not draw the menu as before";
    EXPECT_GT(fills(), fillsBefore) << "the reset kept the old buffers";
  }
}

// [SECTION] States the game leaves set
// ---------------------------------------------------------------------------

D3DMATRIX scaling(float factor) {
  D3DMATRIX matrix = {};
  matrix._11 = matrix._22 = matrix._33 = factor;
  matrix._44 = 1.0f;
  return matrix;
}

// Shaders and a vertex declaration of the game's, made on its device before
// the cases run.
struct GameObjects {
  IDirect3DPixelShader9* redPixels = nullptr;
  IDirect3DVertexShader9* untransformed = nullptr;
  IDirect3DVertexDeclaration9* fourFloatPosition = nullptr;

  void make(IDirect3DDevice9* device) {
    // ps_2_0: def c0, 1, 0, 0, 1; mov oC0, c0
    const DWORD redPixelsCode[] = {0xFFFF0200, 0x05000051, 0xA00F0000, 0x3F800000, 0x00000000, 0x00000000,
                                   0x3F800000, 0x02000001, 0x800F0800, 0xA0E40000, 0x0000FFFF};
    // vs_2_0: dcl_position v0; mov oPos, v0
    const DWORD untransformedCode[] = {0xFFFE0200, 0x0200001F, 0x80000000, 0x900F0000,
                                       0x02000001, 0xC00F0000, 0x90E40000, 0x0000FFFF};
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    device->CreatePixelShader(redPixelsCode, &redPixels);
    device->CreateVertexShader(untransformedCode, &untransformed);
    device->CreateVertexDeclaration(elements, &fourFloatPosition);
  }
  void release() {
    for (IUnknown* object : {static_cast<IUnknown*>(redPixels), static_cast<IUnknown*>(untransformed),
                             static_cast<IUnknown*>(fourFloatPosition)}) {
      if (object) object->Release();
    }
    *this = {};
  }
};
GameObjects gameObjects;

// What a game leaves set after its own drawing, each of which draws the
// menu otherwise, or not at all, when the overlay leaves it as it is.
struct LeftStateCase {
  const char* name;
  void (*set)(IDirect3DDevice9* device);
};
const LeftStateCase leftStateCases[] = {
    {"colour writes off", [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_COLORWRITEENABLE, 0); }},
    {"colour writes to red alone",
     [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED); }},
    {"sRGB writes", [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_SRGBWRITEENABLE, TRUE); }},
    {"a user clip plane that cuts everything away",
     [](IDirect3DDevice9* d) {
       const float everything[4] = {0.0f, 0.0f, 0.0f, -1.0f};
       d->SetClipPlane(0, everything);
       d->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
     }},
    {"vertex blending over two world matrices",
     [](IDirect3DDevice9* d) {
       const D3DMATRIX half = scaling(0.5f);
       d->SetTransform(D3DTS_WORLDMATRIX(1), &half);
       d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS);
     }},
    {"indexed vertex blending", [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE); }},
    {"tweening", [](IDirect3DDevice9* d) {
       d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
       d->SetRenderState(D3DRS_TWEENFACTOR, 0x3F000000);  // 0.5
     }},
    {"the alpha blended apart, subtracted",
     [](IDirect3DDevice9* d) {
       d->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
       d->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_REVSUBTRACT);
     }},
    {"texture coordinates wrapped", [](IDirect3DDevice9* d) {
       d->SetRenderState(D3DRS_WRAP0, D3DWRAPCOORD_0 | D3DWRAPCOORD_1);
     }},
    {"no samples written", [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_MULTISAMPLEMASK, 0); }},
    {"dithering", [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_DITHERENABLE, TRUE); }},
    {"a stencil test that never passes",
     [](IDirect3DDevice9* d) {
       d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
       d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NEVER);
     }},
    {"a depth test that never passes",
     [](IDirect3DDevice9* d) {
       d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
       d->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
     }},
    {"an alpha test that never passes",
     [](IDirect3DDevice9* d) {
       d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
       d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NEVER);
     }},
    {"table fog in red",
     [](IDirect3DDevice9* d) {
       d->SetRenderState(D3DRS_FOGENABLE, TRUE);
       d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
       d->SetRenderState(D3DRS_FOGDENSITY, 0x40000000);  // 2.0
       d->SetRenderState(D3DRS_FOGCOLOR, 0xFFFF0000);
     }},
    {"wireframe, flat shading and front faces culled",
     [](IDirect3DDevice9* d) {
       d->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
       d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
       d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
     }},
    {"lit without the vertex colours",
     [](IDirect3DDevice9* d) {
       d->SetRenderState(D3DRS_LIGHTING, TRUE);
       d->SetRenderState(D3DRS_COLORVERTEX, FALSE);
     }},
    {"coordinates generated from the reflection vector",
     [](IDirect3DDevice9* d) {
       d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
     }},
    {"coordinates from the second set",
     [](IDirect3DDevice9* d) { d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1); }},
    {"a texture transform",
     [](IDirect3DDevice9* d) {
       const D3DMATRIX triple = scaling(3.0f);
       d->SetTransform(D3DTS_TEXTURE0, &triple);
       d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
     }},
    {"stage 0's result into the temporary register",
     [](IDirect3DDevice9* d) { d->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP); }},
    {"stage 0 adding the texture factor, stage 1 on",
     [](IDirect3DDevice9* d) {
       d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
       d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
       d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
       d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
       d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
       d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
       d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
     }},
    {"sampler 0 bordered in red",
     [](IDirect3DDevice9* d) {
       d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER);
       d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER);
       d->SetSamplerState(0, D3DSAMP_ADDRESSW, D3DTADDRESS_BORDER);
       d->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFFFF0000);
     }},
    {"sampler 0 mirrored", [](IDirect3DDevice9* d) {
       d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
       d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRRORONCE);
     }},
    {"sampler 0 point filtered between mip levels, biased",
     [](IDirect3DDevice9* d) {
       d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
       d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
       d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
       d->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0x40000000);  // 2.0
       d->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 3);
     }},
    {"sampler 0 anisotropic",
     [](IDirect3DDevice9* d) {
       d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
       d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
       d->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 16);
     }},
    {"sRGB texture reads", [](IDirect3DDevice9* d) { d->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, TRUE); }},
    {"stream 0 drawn as instances", [](IDirect3DDevice9* d) {
       d->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 3);
     }},
    {"a pixel shader", [](IDirect3DDevice9* d) { d->SetPixelShader(gameObjects.redPixels); }},
    {"a vertex shader", [](IDirect3DDevice9* d) { d->SetVertexShader(gameObjects.untransformed); }},
    {"a vertex declaration of another vertex",
     [](IDirect3DDevice9* d) { d->SetVertexDeclaration(gameObjects.fourFloatPosition); }},
};

// The number of pixels that differ.
int differingPixels(const Picture& a, const Picture& b) {
  if (a.pixels.size() != b.pixels.size()) return -1;
  int count = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i];
  return count;
}

TEST_F(GameTest, TheMenuLooksAsOverTheDeviceDefaultsWhateverStateTheGameLeftSet) {
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("test");
  options.stillWorld = true;
  startGame(options, e2e::settingsDocument(false));
  waitForAddOn();
  ASSERT_TRUE(waitForItem("Time of day and lighting editor", 20000, mainWindow)) << "the menu never got all its pages";
  moveMouseTo(1200, 700);
  simgame::runOnGameThread([] { gameObjects.make(simgame::device()); });
  ASSERT_TRUE(gameObjects.redPixels && gameObjects.untransformed && gameObjects.fourFloatPosition)
      << "the game's shaders or declaration could not be made";

  // The menu over the device's own states, once two frames in a row look alike.
  FrameCapture plain;
  Picture last;
  ASSERT_TRUE(simgame::waitUntil([&] {
    plain = captureOneFrame();
    const bool settled = plain.after.pixels == last.pixels;
    last = plain.after;
    return settled;
  })) << "the menu never stood still";
  ASSERT_GT(changedPixels(plain.before, plain.after, nullptr).outside, 1000) << "the menu was not drawn";

  for (const LeftStateCase& leftCase : leftStateCases) {
    SCOPED_TRACE(leftCase.name);
    simgame::leaveStatesSet(leftCase.set);
    const FrameCapture frame = captureOneFrame();
    EXPECT_NE(changedStates(plain.statesBefore, frame.statesBefore), "") << "the game left nothing set";
    EXPECT_EQ(differingPixels(plain.before, frame.before), 0) << "the game's own picture changed";
    EXPECT_EQ(differingPixels(plain.after, frame.after), 0) << "pixels of the menu differ from the plain menu's";
    EXPECT_EQ(changedStates(frame.statesBefore, frame.statesAfter), "") << "the game lost a state it left";
    simgame::leaveStatesSet({});
  }
  // The device has its own states again.
  const FrameCapture frame = captureOneFrame();
  EXPECT_EQ(changedStates(plain.statesBefore, frame.statesBefore), "");
  EXPECT_EQ(differingPixels(plain.after, frame.after), 0);
  simgame::runOnGameThread([] { gameObjects.release(); });
}

// [SECTION] The device's life
// ---------------------------------------------------------------------------

// The hook host's after-reset callbacks, called twice with no reset and no
// before-reset call: the overlay makes no device objects over those it
// holds, so the game's next Reset, which fails while any default-pool object
// is left, succeeds.
TEST_F(GameTest, AfterResetCallsWithoutAResetLeaveTheNextResetPossible) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  ASSERT_TRUE(waitForItem("Car Configurator", 10000, mainWindow));
  for (int call = 0; call < 2; ++call)
    simgame::runBeforeNextFrame([] { simgame::hookHost()->afterReset(simgame::device()); });
  const int resets = simgame::resetCount();
  simgame::requestReset();
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::resetCount() > resets; }, 3000))
      << "the Reset failed " << simgame::resetFailures() << " times";
  EXPECT_EQ(simgame::resetFailures(), 0);
  EXPECT_TRUE(simgame::waitUntil([&] { return windowDrawn(mainWindow); })) << "no menu after the reset";
}

// A mode change that makes a new device on the same window: by the end of
// the first frame on the new device the overlay holds nothing of the old
// one, which the game then destroys, and the menu is drawn on the new one.
TEST_F(GameTest, ANewDeviceReleasesTheOldOneAtOnceAndTheMenuIsDrawnOnTheNewOne) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  ASSERT_TRUE(waitForItem("Time of day and lighting editor", 20000, mainWindow));
  moveMouseTo(1200, 700);
  IDirect3DDevice9* const old = simgame::device();

  // The first frame on the new device, as the add-on's callbacks left it.
  std::atomic<bool> seen{false};
  int heldOnTheOld = -1;
  simgame::observePluginFrame([&](IDirect3DDevice9* device, bool afterPlugins) {
    if (seen.load() || device == old || !afterPlugins) return;
    heldOnTheOld = simgame::oldDeviceReferences();
    seen.store(true);
  });
  simgame::replaceDevice();
  ASSERT_TRUE(simgame::waitUntil([&] { return seen.load(); })) << "no frame on a new device";
  simgame::observePluginFrame(nullptr);
  EXPECT_EQ(simgame::deviceReplacements(), 1);
  EXPECT_EQ(heldOnTheOld, 0) << "references to the old device left after the first frame on the new one";
  EXPECT_EQ(simgame::oldDeviceReferences(), 0);

  // The overlay is built on the new device; its menu is drawn there.
  ASSERT_TRUE(simgame::waitUntil([&] { return windowDrawn(mainWindow); })) << "no menu on the new device";
  const FrameCapture frame = captureOneFrame();
  EXPECT_GT(changedPixels(frame.before, frame.after, nullptr).outside, 1000) << "the menu was not drawn";
  EXPECT_EQ(changedStates(frame.statesBefore, frame.statesAfter), "");
}

// A host that reports another device to the after-reset callbacks (a game
// that made a new device in place of a reset): the overlay lets go of
// everything it made on its own device right there, makes nothing on the
// other, and is built anew on the device of the next frame; the game's next
// Reset succeeds.
TEST_F(GameTest, AnotherDeviceAfterAResetLetsTheOverlayGoOfItsOwn) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  ASSERT_TRUE(waitForItem("Car Configurator", 10000, mainWindow));
  const int contexts = state().contextsCreated;

  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_TRUE(d3d);
  D3DPRESENT_PARAMETERS params = {};
  params.BackBufferWidth = 64;
  params.BackBufferHeight = 64;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = simgame::window();
  params.Windowed = TRUE;
  IDirect3DDevice9* other = nullptr;
  ASSERT_TRUE(SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, simgame::window(),
                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &other)));

  bool setUpAfterTheCall = true;
  ULONG otherReferences = 0;
  simgame::runOnGameThread([&] {
    simgame::hookHost()->afterReset(other);
    setUpAfterTheCall = state().isImGuiInitialized;
    other->AddRef();
    otherReferences = other->Release();
  });
  EXPECT_FALSE(setUpAfterTheCall) << "the overlay kept what it made on its own device";
  EXPECT_EQ(otherReferences, 1u) << "the overlay holds the other device";
  EXPECT_TRUE(simgame::waitUntil([&] { return state().contextsCreated == contexts + 1 && windowDrawn(mainWindow); }))
      << "the overlay was not built again on the game's device";

  const int resets = simgame::resetCount();
  simgame::requestReset();
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::resetCount() > resets; }, 3000))
      << "the Reset failed " << simgame::resetFailures() << " times";
  other->Release();
  d3d->Release();
}

}  // namespace
