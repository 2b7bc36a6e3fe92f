#include "hud/hud_draw_list.h"

#include <cmath>
#include <cstdint>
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

// [SECTION] Repeated drawings
// ---------------------------------------------------------------------------
// A drawing made with the same arguments into a draw list in the same state as
// before gives the same vertices and indices again, and much of the HUD stays
// the same from frame to frame: the nitrous bar changes only with the fill,
// the red range's arcs only past the redline, every arc only with the engine
// speed. The last drawings are kept and copied, their indices moved to where
// the draw list now stands.

// A drawing's arguments and the draw list's anti-aliasing state, compared
// word by word.
class DrawingKey {
 public:
  DrawingKey() = default;
  DrawingKey(const ImDrawList* drawList, int kind, float thickness) {
    add(kind).add(thickness).add(drawList->Flags).add(drawList->_FringeScale).add(drawList->_Data->TexUvWhitePixel);
    // The baked line the library strokes this width with, if any.
    const int lineWidth = int(ImMax(thickness, 1.0f));
    ImVec4 lineUv;
    if (drawList->_Data->TexUvLines && lineWidth >= 0 && lineWidth < IM_DRAWLIST_TEX_LINES_WIDTH_MAX)
      lineUv = drawList->_Data->TexUvLines[lineWidth];
    add(lineUv);
  }
  template <typename Value>
  DrawingKey& add(const Value& value) {
    static_assert(sizeof(Value) % sizeof(std::uint32_t) == 0, "whole words only");
    constexpr int words = int(sizeof(Value) / sizeof(std::uint32_t));
    if (count_ + words <= capacity) std::memcpy(words_ + count_, &value, sizeof value);
    count_ += words;
    return *this;
  }
  bool fits() const { return count_ <= capacity; }
  bool operator==(const DrawingKey& other) const {
    return count_ == other.count_ && std::memcmp(words_, other.words_, sizeof words_) == 0;
  }

 private:
  static constexpr int capacity = 24;
  std::uint32_t words_[capacity] = {};
  int count_ = 0;
};

enum DrawingKind : int { plainArcKind = 1, gradientArcKind, dashedArcKind };

// The largest drawing kept: the full nitrous bar, 116 dashes of two points,
// at most 4 vertices a point and 18 indices a segment.
constexpr int copyVertexCapacity = 1024;
constexpr int copyIndexCapacity = 2304;

struct DrawingCopy {
  DrawingKey key;
  bool valid = false;
  unsigned lastUse = 0;
  int vertexCount = 0, indexCount = 0;
  // The draw list's index of the drawing's first vertex when it was kept: a
  // frame that draws the same things in the same order finds it there again
  // and takes the indices as they are.
  unsigned firstVertexIndex = 0;
  ImDrawVert vertices[copyVertexCapacity];
  ImDrawIdx indices[copyIndexCapacity];
};

// The HUD's four arcs and two dashed arcs of a frame.
DrawingCopy copies[6];
unsigned uses = 0;

DrawingCopy* copyOf(const DrawingKey& key) {
  for (DrawingCopy& copy : copies) {
    if (copy.valid && copy.key == key) return &copy;
  }
  return nullptr;
}

void replay(ImDrawList* drawList, DrawingCopy& copy) {
  copy.lastUse = ++uses;
  if (copy.vertexCount > 0) {
    drawList->PrimReserve(copy.indexCount, copy.vertexCount);
    std::memcpy(drawList->_VtxWritePtr, copy.vertices, sizeof(ImDrawVert) * std::size_t(copy.vertexCount));
    const unsigned first = drawList->_VtxCurrentIdx;
    if (first == copy.firstVertexIndex) {
      std::memcpy(drawList->_IdxWritePtr, copy.indices, sizeof(ImDrawIdx) * std::size_t(copy.indexCount));
    } else {
      const unsigned shift = first - copy.firstVertexIndex;
      for (int i = 0; i < copy.indexCount; ++i) drawList->_IdxWritePtr[i] = ImDrawIdx(copy.indices[i] + shift);
    }
    drawList->_VtxWritePtr += copy.vertexCount;
    drawList->_IdxWritePtr += copy.indexCount;
    drawList->_VtxCurrentIdx += unsigned(copy.vertexCount);
  }
  drawList->PathClear();
}

// Where the draw list stood before a drawing.
struct DrawListMark {
  int vertices, indices, commands;
  unsigned vertexIndex;
};

DrawListMark markOf(const ImDrawList* drawList) {
  return {drawList->VtxBuffer.Size, drawList->IdxBuffer.Size, drawList->CmdBuffer.Size, drawList->_VtxCurrentIdx};
}

// Keeps what was added since `mark`, in place of the copy used least
// recently; nothing when it does not fit or the draw list moved on to a new
// draw command meanwhile.
void keep(const ImDrawList* drawList, const DrawingKey& key, const DrawListMark& mark) {
  const int vertexCount = drawList->VtxBuffer.Size - mark.vertices;
  const int indexCount = drawList->IdxBuffer.Size - mark.indices;
  if (vertexCount > copyVertexCapacity || indexCount > copyIndexCapacity || drawList->CmdBuffer.Size != mark.commands ||
      drawList->_VtxCurrentIdx != mark.vertexIndex + unsigned(vertexCount))
    return;
  DrawingCopy* oldest = &copies[0];
  for (DrawingCopy& copy : copies) {
    if (copy.lastUse < oldest->lastUse) oldest = &copy;
  }
  DrawingCopy& copy = *oldest;
  copy.key = key;
  copy.valid = true;
  copy.lastUse = ++uses;
  copy.vertexCount = vertexCount;
  copy.indexCount = indexCount;
  copy.firstVertexIndex = mark.vertexIndex;
  std::memcpy(copy.vertices, drawList->VtxBuffer.Data + mark.vertices, sizeof(ImDrawVert) * std::size_t(vertexCount));
  std::memcpy(copy.indices, drawList->IdxBuffer.Data + mark.indices, sizeof(ImDrawIdx) * std::size_t(indexCount));
}

// Copies the drawing `key` names when one is kept, otherwise draws it with
// `draw` and keeps it. A path the caller has begun would join the drawing:
// then it is drawn every time.
template <typename Draw>
void drawOrCopy(ImDrawList* drawList, const DrawingKey& key, Draw draw) {
  if (drawList->_Path.Size != 0 || !key.fits()) {
    draw();
    return;
  }
  DrawingCopy* copy = copyOf(key);
  if (copy && drawList->_VtxCurrentIdx + unsigned(copy->vertexCount) < (1u << 16)) {
    replay(drawList, *copy);
    return;
  }
  const DrawListMark mark = markOf(drawList);
  draw();
  keep(drawList, key, mark);
}

}  // namespace

void strokeArc(ImDrawList* drawList, const ImVec2& centre, float radius, float fromAngle, float toAngle, int segments,
               ImU32 colour, float thickness) {
  DrawingKey key(drawList, plainArcKind, thickness);
  key.add(centre).add(radius).add(fromAngle).add(toAngle).add(segments).add(colour);
  drawOrCopy(drawList, key, [&] {
    drawList->PathArcTo(centre, radius, fromAngle, toAngle, segments);
    strokePath(drawList, colour, thickness);
  });
}

void strokeArcGradient(ImDrawList* drawList, const ImVec2& centre, float radius, float fromAngle, float toAngle,
                       int segments, const ImVec2& p0, const ImVec2& p1, ImU32 colour0, ImU32 colour1,
                       float thickness) {
  DrawingKey key(drawList, gradientArcKind, thickness);
  key.add(centre).add(radius).add(fromAngle).add(toAngle).add(segments).add(p0).add(p1).add(colour0).add(colour1);
  drawOrCopy(drawList, key, [&] {
    drawList->PathArcTo(centre, radius, fromAngle, toAngle, segments);
    pathStrokeGradient(drawList, p0, p1, colour0, colour1, thickness);
  });
}

void addDashedArc(ImDrawList* drawList, const ImVec2& centre, float radius, ImU32 colour, float thickness,
                  int firstStep, int stepCount) {
  // The centre a zero radius adds joins the first dash, as a caller's path
  // would.
  if (radius == 0.0f) {
    drawDashedArc(drawList, centre, radius, colour, thickness, firstStep, stepCount);
    return;
  }
  DrawingKey key(drawList, dashedArcKind, thickness);
  key.add(centre).add(radius).add(colour).add(firstStep).add(stepCount);
  drawOrCopy(drawList, key, [&] { drawDashedArc(drawList, centre, radius, colour, thickness, firstStep, stepCount); });
}

}  // namespace Extensions::InGameMenu
