#include "overlay/overlay_renderer.h"

#include <cstring>

#include <d3d9.h>

#include "imgui.h"

namespace {

// [SECTION] Buffers
// ---------------------------------------------------------------------------

// The vertex the fixed-function pipeline draws: position, colour, texture
// coordinates.
struct OverlayVertex {
  float position[3];
  D3DCOLOR colour;
  float uv[2];
};
constexpr DWORD overlayVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Room made beyond a frame's need when a buffer grows.
constexpr int spareVertices = 5000;
constexpr int spareIndices = 10000;

// What a buffer holds: the widget library's vertices or indices of the frame
// that last filled it, list after list. The two are kept apart, so that a
// frame whose widgets only moved (a slider following a value the game
// changes) locks the vertex buffer alone. The copies keep their size when the
// buffers go, so that filling them again allocates nothing.
template <typename Element>
struct HeldElements {
  ImVector<Element> copy;
  bool filled = false;

  // Whether the buffer holds exactly the frame's elements.
  bool holds(const ImDrawData& drawData, ImVector<Element> ImDrawList::*elements, int total) const {
    if (!filled || total != copy.Size) return false;
    const Element* held = copy.Data;
    for (int n = 0; n < drawData.CmdListsCount; ++n) {
      const ImVector<Element>& list = drawData.CmdLists[n]->*elements;
      if (std::memcmp(held, list.Data, list.size_in_bytes()) != 0) return false;
      held += list.Size;
    }
    return true;
  }

  void keep(const ImDrawData& drawData, ImVector<Element> ImDrawList::*elements, int total) {
    copy.resize(total);
    Element* kept = copy.Data;
    for (int n = 0; n < drawData.CmdListsCount; ++n) {
      const ImVector<Element>& list = drawData.CmdLists[n]->*elements;
      std::memcpy(kept, list.Data, list.size_in_bytes());
      kept += list.Size;
    }
  }

  // Writes the frame's elements into `buffer` unless it holds them already;
  // `locked` is set when it had to be filled. The copy of what it will hold is
  // taken before the lock, so that the work after the lock's wait is only
  // `write`, which turns the copy into the `bytes` the buffer takes.
  template <typename Buffer, typename Write>
  bool fill(Buffer* buffer, const ImDrawData& drawData, ImVector<Element> ImDrawList::*elements, int total,
            UINT bytes, bool& locked, Write write) {
    if (holds(drawData, elements, total)) return true;
    locked = true;
    filled = false;
    keep(drawData, elements, total);
    void* out = nullptr;
    if (FAILED(buffer->Lock(0, bytes, &out, D3DLOCK_DISCARD))) return false;
    write(out);
    buffer->Unlock();
    filled = true;
    return true;
  }
};
}  // namespace

// The buffers, with what each holds.
struct OverlayRenderer::Buffers {
  IDirect3DVertexBuffer9* vertexBuffer = nullptr;
  IDirect3DIndexBuffer9* indexBuffer = nullptr;
  int vertexCapacity = 0;
  int indexCapacity = 0;
  HeldElements<ImDrawVert> heldVertices;
  HeldElements<ImDrawIdx> heldIndices;
};

namespace {

OverlayDrawCounts counts = {};

void releaseBuffers(OverlayRenderer::Buffers& b) {
  if (b.vertexBuffer) b.vertexBuffer->Release();
  if (b.indexBuffer) b.indexBuffer->Release();
  b.vertexBuffer = nullptr;
  b.indexBuffer = nullptr;
  b.vertexCapacity = b.indexCapacity = 0;
  b.heldVertices.filled = b.heldIndices.filled = false;
}

// Buffers with room for the frame; a new buffer holds nothing yet.
bool makeRoom(IDirect3DDevice9* device, OverlayRenderer::Buffers& b, const ImDrawData& drawData) {
  if (!b.vertexBuffer || b.vertexCapacity < drawData.TotalVtxCount) {
    if (b.vertexBuffer) b.vertexBuffer->Release();
    b.vertexBuffer = nullptr;
    b.heldVertices.filled = false;
    b.vertexCapacity = drawData.TotalVtxCount + spareVertices;
    if (FAILED(device->CreateVertexBuffer(b.vertexCapacity * sizeof(OverlayVertex),
                                                 D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, overlayVertexFormat,
                                                 D3DPOOL_DEFAULT, &b.vertexBuffer, nullptr)))
      return false;
  }
  if (!b.indexBuffer || b.indexCapacity < drawData.TotalIdxCount) {
    if (b.indexBuffer) b.indexBuffer->Release();
    b.indexBuffer = nullptr;
    b.heldIndices.filled = false;
    b.indexCapacity = drawData.TotalIdxCount + spareIndices;
    if (FAILED(device->CreateIndexBuffer(b.indexCapacity * sizeof(ImDrawIdx),
                                                D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                sizeof(ImDrawIdx) == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32,
                                                D3DPOOL_DEFAULT, &b.indexBuffer, nullptr)))
      return false;
  }
  return true;
}

// The library packs colours as ABGR; the device takes ARGB.
D3DCOLOR deviceColour(ImU32 colour) {
  return (colour & 0xFF00FF00u) | ((colour & 0x00FF0000u) >> 16) | ((colour & 0x000000FFu) << 16);
}

// The vertices converted to the device's vertex; the indices as they are.
bool fillVertexBuffer(OverlayRenderer::Buffers& b, const ImDrawData& drawData, bool& locked) {
  const int total = drawData.TotalVtxCount;
  const ImVector<ImDrawVert>& held = b.heldVertices.copy;
  return b.heldVertices.fill(b.vertexBuffer, drawData, &ImDrawList::VtxBuffer, total,
                             UINT(total * sizeof(OverlayVertex)), locked, [&held](void* to) {
                             auto* out = static_cast<OverlayVertex*>(to);
                             for (const ImDrawVert& v : held)
                               *out++ = {{v.pos.x, v.pos.y, 0.0f}, deviceColour(v.col), {v.uv.x, v.uv.y}};
                           });
}

bool fillIndexBuffer(OverlayRenderer::Buffers& b, const ImDrawData& drawData, bool& locked) {
  const int total = drawData.TotalIdxCount;
  const ImVector<ImDrawIdx>& held = b.heldIndices.copy;
  return b.heldIndices.fill(b.indexBuffer, drawData, &ImDrawList::IdxBuffer, total, UINT(total * sizeof(ImDrawIdx)),
                            locked, [&held](void* to) { std::memcpy(to, held.Data, held.size_in_bytes()); });
}

// [SECTION] Device states
// ---------------------------------------------------------------------------

// Fixed-function pipeline, alpha blending, no culling, depth or stencil,
// scissor on; the texture modulated by the vertex colour; an orthographic
// projection of the display onto the viewport, offset by half a pixel so
// that texels fall on pixel centres.
//
// Every state that changes how a fixed-function triangle reaches the render
// target is set, not only those a polite game leaves at the device's values:
// games leave colour writes masked, user clip planes, vertex blending,
// generated or transformed texture coordinates, sRGB conversion, another
// result register and instancing set after their own drawing, and each of
// those garbles the menu or hides it. States that only matter with another
// primitive type (points, lines, patches) or with a state set here off
// (lighting, fog, depth, stencil, stages after the first) are left alone.
struct RenderStateValue {
  D3DRENDERSTATETYPE state;
  DWORD value;
};
const RenderStateValue overlayRenderStates[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, FALSE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_ZENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_SEPARATEALPHABLENDENABLE, TRUE},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA},
    {D3DRS_SCISSORTESTENABLE, TRUE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, FALSE},
    // Beyond what a polite game leaves alone.
    {D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE |
                                 D3DCOLORWRITEENABLE_ALPHA},
    {D3DRS_SRGBWRITEENABLE, FALSE},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_WRAP0, 0},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
    {D3DRS_DITHERENABLE, FALSE},
};

struct StageStateValue {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE state;
  DWORD value;
};
const StageStateValue overlayStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_PASSTHRU | 0},
    {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {0, D3DTSS_RESULTARG, D3DTA_CURRENT},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

// Sampler 0, which reads the font atlas and the textures of the draw calls:
// bilinear, no mip levels, addresses wrapped as the device has them, linear
// values.
struct SamplerStateValue {
  D3DSAMPLERSTATETYPE state;
  DWORD value;
};
const SamplerStateValue overlaySamplerStates[] = {
    {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
    {D3DSAMP_MIPMAPLODBIAS, 0},
    {D3DSAMP_MAXMIPLEVEL, 0},
    {D3DSAMP_MAXANISOTROPY, 1},
    {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
    {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
    {D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP},
    {D3DSAMP_SRGBTEXTURE, FALSE},
};

void setOverlayStates(IDirect3DDevice9* device, const ImDrawData& drawData) {
  D3DVIEWPORT9 viewport = {0, 0, DWORD(drawData.DisplaySize.x), DWORD(drawData.DisplaySize.y), 0.0f, 1.0f};
  device->SetViewport(&viewport);
  device->SetPixelShader(nullptr);
  device->SetVertexShader(nullptr);
  for (const RenderStateValue& s : overlayRenderStates) device->SetRenderState(s.state, s.value);
  for (const StageStateValue& s : overlayStageStates) device->SetTextureStageState(s.stage, s.state, s.value);
  for (const SamplerStateValue& s : overlaySamplerStates) device->SetSamplerState(0, s.state, s.value);
  // Each vertex drawn once: no instancing.
  device->SetStreamSourceFreq(0, 1);

  const float left = drawData.DisplayPos.x + 0.5f, right = drawData.DisplayPos.x + drawData.DisplaySize.x + 0.5f;
  const float top = drawData.DisplayPos.y + 0.5f, bottom = drawData.DisplayPos.y + drawData.DisplaySize.y + 0.5f;
  const D3DMATRIX identity = {{{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, 1.0f}}};
  const D3DMATRIX projection = {{{2.0f / (right - left), 0.0f, 0.0f, 0.0f,
                                  0.0f, 2.0f / (top - bottom), 0.0f, 0.0f,
                                  0.0f, 0.0f, 0.5f, 0.0f,
                                  (left + right) / (left - right), (top + bottom) / (bottom - top), 0.5f, 1.0f}}};
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_PROJECTION, &projection);
}

// The buffers and the vertex format the draw calls read.
void setOverlayBuffers(IDirect3DDevice9* device, const OverlayRenderer::Buffers& b) {
  device->SetStreamSource(0, b.vertexBuffer, 0, sizeof(OverlayVertex));
  device->SetIndices(b.indexBuffer);
  device->SetFVF(overlayVertexFormat);
}

// The device's values of every state the overlay sets, and only those: a
// state block recorded from the very calls that set them (the overlay's
// states, its buffers, the texture and the scissor rectangle of a draw call),
// then filled with the values the device has now. Capturing and applying it
// costs a fraction of a block of all the device's states. The three
// transforms are also kept apart, as a state block does not restore them on
// every implementation. The block is made and released within the frame, so
// that it holds no reference to the game's resources past it.
class SavedDeviceStates {
 public:
  explicit SavedDeviceStates(IDirect3DDevice9* device) : device_(device) {}
  bool save(const OverlayRenderer::Buffers& buffers, const ImDrawData& drawData) {
    if (FAILED(device_->BeginStateBlock())) return false;
    setOverlayStates(device_, drawData);
    setOverlayBuffers(device_, buffers);
    device_->SetTexture(0, nullptr);
    const RECT anyScissor = {0, 0, 1, 1};
    device_->SetScissorRect(&anyScissor);
    if (FAILED(device_->EndStateBlock(&block_)) || !block_) return false;
    if (FAILED(block_->Capture())) return false;
    device_->GetTransform(D3DTS_WORLD, &world_);
    device_->GetTransform(D3DTS_VIEW, &view_);
    device_->GetTransform(D3DTS_PROJECTION, &projection_);
    saved_ = true;
    return true;
  }
  ~SavedDeviceStates() {
    if (saved_) {
      device_->SetTransform(D3DTS_WORLD, &world_);
      device_->SetTransform(D3DTS_VIEW, &view_);
      device_->SetTransform(D3DTS_PROJECTION, &projection_);
      block_->Apply();
    }
    if (block_) block_->Release();
  }

 private:
  IDirect3DDevice9* device_;
  IDirect3DStateBlock9* block_ = nullptr;
  D3DMATRIX world_ = {}, view_ = {}, projection_ = {};
  bool saved_ = false;
};

// [SECTION] Draw calls
// ---------------------------------------------------------------------------

void drawCommands(IDirect3DDevice9* device, const OverlayRenderer::Buffers& buffers, const ImDrawData& drawData) {
  setOverlayBuffers(device, buffers);
  int listFirstVertex = 0, listFirstIndex = 0;
  const ImVec2 origin = drawData.DisplayPos;
  for (int n = 0; n < drawData.CmdListsCount; ++n) {
    const ImDrawList* list = drawData.CmdLists[n];
    for (const ImDrawCmd& command : list->CmdBuffer) {
      if (command.UserCallback == ImDrawCallback_ResetRenderState) {
        setOverlayStates(device, drawData);
        continue;
      }
      if (command.UserCallback) {
        command.UserCallback(list, &command);
        continue;
      }
      const ImVec2 clipMin(command.ClipRect.x - origin.x, command.ClipRect.y - origin.y);
      const ImVec2 clipMax(command.ClipRect.z - origin.x, command.ClipRect.w - origin.y);
      if (clipMax.x <= clipMin.x || clipMax.y <= clipMin.y) continue;
      const RECT scissor = {LONG(clipMin.x), LONG(clipMin.y), LONG(clipMax.x), LONG(clipMax.y)};
      device->SetTexture(0, static_cast<IDirect3DTexture9*>(command.GetTexID()));
      device->SetScissorRect(&scissor);
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, INT(command.VtxOffset) + listFirstVertex, 0,
                                   UINT(list->VtxBuffer.Size), command.IdxOffset + UINT(listFirstIndex),
                                   command.ElemCount / 3);
    }
    listFirstVertex += list->VtxBuffer.Size;
    listFirstIndex += list->IdxBuffer.Size;
  }
}

}  // namespace

// [SECTION] Life cycle
// ---------------------------------------------------------------------------

OverlayRenderer::OverlayRenderer(IDirect3DDevice9* device) : device_(device), buffers_(new Buffers) {
  device_->AddRef();
}

OverlayRenderer::~OverlayRenderer() {
  releaseBuffers(*buffers_);
  delete buffers_;
  device_->Release();
}

void OverlayRenderer::invalidate() { releaseBuffers(*buffers_); }

// The states are set before the buffers are filled, so that setting them
// overlaps the wait of the lock for the device's command thread.
void OverlayRenderer::render(const ImDrawData& drawData) {
  if (drawData.DisplaySize.x <= 0.0f || drawData.DisplaySize.y <= 0.0f) return;
  if (!makeRoom(device_, *buffers_, drawData)) return;
  SavedDeviceStates saved(device_);
  if (!saved.save(*buffers_, drawData)) return;
  setOverlayStates(device_, drawData);
  bool locked = false;
  if (!fillVertexBuffer(*buffers_, drawData, locked) || !fillIndexBuffer(*buffers_, drawData, locked)) return;
  drawCommands(device_, *buffers_, drawData);
  ++counts.frames;
  if (!locked) ++counts.fromFilledBuffers;
}

OverlayDrawCounts overlayDrawCounts() { return counts; }
