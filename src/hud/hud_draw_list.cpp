#include "hud/hud_draw_list.h"

#include <cmath>
#include <cstring>

#include "imgui_internal.h"

namespace Extensions::InGameMenu {
namespace {

constexpr ImU32 opaqueWhite = 0xFFFFFFFF;
constexpr int defaultStepCount = 229;
constexpr int lastStep = 230;
constexpr float firstStepAngle = 2.3771384f;  // radians, about 136.2 degrees
constexpr float stepAngle = 0.017521888f;     // radians, about 1.0039 degrees
// Gradient points closer than a hundredth of a pixel count as equal: the
// scale's fixed start point and the same point computed from its angle differ
// in the last bits.
constexpr float equalPointsDistanceSquared = 1.0e-4f;

// The unit vectors of the dash steps 0 to lastStep, computed once: the same
// cosines and sines the steps' angles give, without their cost in every frame.
struct StepDirections {
  float cos[lastStep + 1];
  float sin[lastStep + 1];
  StepDirections() {
    for (int i = 0; i <= lastStep; ++i) {
      const float angle = firstStepAngle + float(i) * stepAngle;
      cos[i] = std::cos(angle);
      sin[i] = std::sin(angle);
    }
  }
};

const StepDirections& stepDirections() {
  static const StepDirections directions;
  return directions;
}

void strokePath(ImDrawList* drawList, ImU32 colour, float thickness) {
  drawList->AddPolyline(drawList->_Path.Data, drawList->_Path.Size, colour, ImDrawFlags_None, thickness);
  drawList->PathClear();
}

// One 8-bit channel of the gradient at t, truncated.
ImU32 channelAt(ImU32 colour0, ImU32 colour1, int shift, float t) {
  const float from = float((colour0 >> shift) & 0xFF), to = float((colour1 >> shift) & 0xFF);
  return ImU32(int(from + (to - from) * t)) << shift;
}

}  // namespace

void pathStrokeGradient(ImDrawList* drawList, const ImVec2& p0, const ImVec2& p1, ImU32 colour0, ImU32 colour1,
                        float thickness) {
  const int firstVertex = drawList->VtxBuffer.Size;
  strokePath(drawList, opaqueWhite, thickness);

  const ImVec2 direction(p1.x - p0.x, p1.y - p0.y);
  const float lengthSquared = direction.x * direction.x + direction.y * direction.y;
  for (int i = firstVertex; i < drawList->VtxBuffer.Size; ++i) {
    ImDrawVert& vertex = drawList->VtxBuffer[i];
    // Two equal points give no direction: the whole stroke takes colour0
    // rather than 0 / 0.
    float t = 0.0f;
    if (lengthSquared >= equalPointsDistanceSquared) {
      t = ((vertex.pos.x - p0.x) * direction.x + (vertex.pos.y - p0.y) * direction.y) / lengthSquared;
      t = ImClamp(t, 0.0f, 1.0f);
    }
    const bool isFringe = (vertex.col & IM_COL32_A_MASK) == 0;
    ImU32 colour = channelAt(colour0, colour1, IM_COL32_R_SHIFT, t) | channelAt(colour0, colour1, IM_COL32_G_SHIFT, t) |
                   channelAt(colour0, colour1, IM_COL32_B_SHIFT, t);
    if (!isFringe) colour |= channelAt(colour0, colour1, IM_COL32_A_SHIFT, t);
    vertex.col = colour;
  }
}

namespace {

// The dashes themselves, step by step.
void drawDashedArc(ImDrawList* drawList, const ImVec2& centre, float radius, ImU32 colour, float thickness,
                   int firstStep, int stepCount) {
  const int n = stepCount == -1 ? defaultStepCount : stepCount;
  if (radius == 0.0f) drawList->PathLineTo(centre);
  const StepDirections& directions = stepDirections();
  for (int i = 0; i != n && i <= lastStep; ++i) {
    const ImVec2 point(centre.x + radius * directions.cos[i], centre.y + radius * directions.sin[i]);
    if (i % 2 == 0) {
      if (i != 0) drawList->PathClear();
      drawList->PathLineTo(point);
    } else {
      drawList->PathLineTo(point);
      if (i >= firstStep) strokePath(drawList, colour, thickness);
    }
  }
  // A single point left over draws nothing.
  strokePath(drawList, colour, thickness);
}

// [SECTION] Repeated dashed arcs
// ---------------------------------------------------------------------------
// The nitrous bar changes only when the fill does, and its dashes are most of
// the HUD's geometry. A dashed arc drawn with the same arguments into a draw
// list in the same state as before gives the same vertices and indices, so
// they are copied from the last time, the indices moved to where the draw
// list now stands.

// Everything the dashes' vertices depend on besides the draw list's place.
struct DashedArcKey {
  ImVec2 centre;
  float radius;
  ImU32 colour;
  float thickness;
  int firstStep;
  int stepCount;
  ImDrawListFlags flags;
  float fringeScale;
  ImVec2 whitePixelUv;
  ImVec4 lineUv;  // the baked line the library draws a line of this width with
};
// Compared byte by byte: no padding between the fields.
static_assert(sizeof(DashedArcKey) == 15 * sizeof(float));

DashedArcKey keyOf(const ImDrawList* drawList, const ImVec2& centre, float radius, ImU32 colour, float thickness,
                   int firstStep, int stepCount) {
  DashedArcKey key{};
  key.centre = centre;
  key.radius = radius;
  key.colour = colour;
  key.thickness = thickness;
  key.firstStep = firstStep;
  key.stepCount = stepCount;
  key.flags = drawList->Flags;
  key.fringeScale = drawList->_FringeScale;
  key.whitePixelUv = drawList->_Data->TexUvWhitePixel;
  const int lineWidth = int(ImMax(thickness, 1.0f));
  if (drawList->_Data->TexUvLines && lineWidth < IM_DRAWLIST_TEX_LINES_WIDTH_MAX)
    key.lineUv = drawList->_Data->TexUvLines[lineWidth];
  return key;
}

// At most 116 dashes of two points, each at most 4 vertices and 18 indices a
// point and segment.
constexpr int copyVertexCapacity = 1024;
constexpr int copyIndexCapacity = 2304;

struct DashedArcCopy {
  DashedArcKey key;
  bool valid = false;
  unsigned lastUse = 0;
  int vertexCount = 0, indexCount = 0;
  ImDrawVert vertices[copyVertexCapacity];
  ImDrawIdx indices[copyIndexCapacity];  // from the arc's first vertex
};

// The HUD draws two dashed arcs a frame: the background and the foreground.
DashedArcCopy copies[2];
unsigned uses = 0;

DashedArcCopy* copyOf(const DashedArcKey& key) {
  for (DashedArcCopy& copy : copies) {
    if (copy.valid && std::memcmp(&copy.key, &key, sizeof key) == 0) return &copy;
  }
  return nullptr;
}

void replay(ImDrawList* drawList, DashedArcCopy& copy) {
  copy.lastUse = ++uses;
  if (copy.vertexCount > 0) {
    drawList->PrimReserve(copy.indexCount, copy.vertexCount);
    std::memcpy(drawList->_VtxWritePtr, copy.vertices, sizeof(ImDrawVert) * std::size_t(copy.vertexCount));
    const unsigned first = drawList->_VtxCurrentIdx;
    for (int i = 0; i < copy.indexCount; ++i) drawList->_IdxWritePtr[i] = ImDrawIdx(copy.indices[i] + first);
    drawList->_VtxWritePtr += copy.vertexCount;
    drawList->_IdxWritePtr += copy.indexCount;
    drawList->_VtxCurrentIdx += unsigned(copy.vertexCount);
  }
  drawList->PathClear();
}

// Keeps what the arc drawn from (firstVertex, firstIndex, firstVertexIndex)
// on added, in place of the copy used least recently; nothing when it does
// not fit or the draw list moved on to a new vertex offset meanwhile.
void keep(const ImDrawList* drawList, const DashedArcKey& key, int firstVertex, int firstIndex,
          unsigned firstVertexIndex, int commands) {
  const int vertexCount = drawList->VtxBuffer.Size - firstVertex;
  const int indexCount = drawList->IdxBuffer.Size - firstIndex;
  if (vertexCount > copyVertexCapacity || indexCount > copyIndexCapacity || drawList->CmdBuffer.Size != commands ||
      drawList->_VtxCurrentIdx != firstVertexIndex + unsigned(vertexCount))
    return;
  DashedArcCopy& copy = copies[0].lastUse <= copies[1].lastUse ? copies[0] : copies[1];
  copy.key = key;
  copy.valid = true;
  copy.lastUse = ++uses;
  copy.vertexCount = vertexCount;
  copy.indexCount = indexCount;
  std::memcpy(copy.vertices, drawList->VtxBuffer.Data + firstVertex, sizeof(ImDrawVert) * std::size_t(vertexCount));
  for (int i = 0; i < indexCount; ++i) copy.indices[i] = ImDrawIdx(drawList->IdxBuffer[firstIndex + i] - firstVertexIndex);
}

}  // namespace

void addDashedArc(ImDrawList* drawList, const ImVec2& centre, float radius, ImU32 colour, float thickness,
                  int firstStep, int stepCount) {
  // A path begun by the caller, or the centre a zero radius adds, joins the
  // first dash: such arcs are drawn every time.
  if (radius == 0.0f || drawList->_Path.Size != 0) {
    drawDashedArc(drawList, centre, radius, colour, thickness, firstStep, stepCount);
    return;
  }
  const DashedArcKey key = keyOf(drawList, centre, radius, colour, thickness, firstStep, stepCount);
  DashedArcCopy* copy = copyOf(key);
  if (copy && drawList->_VtxCurrentIdx + unsigned(copy->vertexCount) < (1u << 16)) {
    replay(drawList, *copy);
    return;
  }
  const int firstVertex = drawList->VtxBuffer.Size, firstIndex = drawList->IdxBuffer.Size;
  const unsigned firstVertexIndex = drawList->_VtxCurrentIdx;
  const int commands = drawList->CmdBuffer.Size;
  drawDashedArc(drawList, centre, radius, colour, thickness, firstStep, stepCount);
  keep(drawList, key, firstVertex, firstIndex, firstVertexIndex, commands);
}

}  // namespace Extensions::InGameMenu
