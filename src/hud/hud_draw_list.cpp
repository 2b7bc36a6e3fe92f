#include "hud/hud_draw_list.h"

#include <algorithm>
#include <cmath>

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

// One 8-bit channel of the gradient at t, truncated.
ImU32 channelAt(ImU32 colour0, ImU32 colour1, int shift, float t) {
  const float from = float((colour0 >> shift) & 0xFF), to = float((colour1 >> shift) & 0xFF);
  return ImU32(int(from + (to - from) * t)) << shift;
}

}  // namespace

void pathStrokeGradient(ImDrawList* drawList, const ImVec2& p0, const ImVec2& p1, ImU32 colour0, ImU32 colour1,
                        float thickness) {
  const int firstVertex = drawList->VtxBuffer.Size;
  drawList->PathStroke(opaqueWhite, ImDrawFlags_None, thickness);

  const ImVec2 direction(p1.x - p0.x, p1.y - p0.y);
  const float lengthSquared = direction.x * direction.x + direction.y * direction.y;
  for (int i = firstVertex; i < drawList->VtxBuffer.Size; ++i) {
    ImDrawVert& vertex = drawList->VtxBuffer[i];
    // Two equal points give no direction: the whole stroke takes colour0
    // rather than 0 / 0.
    float t = 0.0f;
    if (lengthSquared >= equalPointsDistanceSquared) {
      t = ((vertex.pos.x - p0.x) * direction.x + (vertex.pos.y - p0.y) * direction.y) / lengthSquared;
      t = std::clamp(t, 0.0f, 1.0f);
    }
    const bool isFringe = (vertex.col & IM_COL32_A_MASK) == 0;
    ImU32 colour = channelAt(colour0, colour1, IM_COL32_R_SHIFT, t) | channelAt(colour0, colour1, IM_COL32_G_SHIFT, t) |
                   channelAt(colour0, colour1, IM_COL32_B_SHIFT, t);
    if (!isFringe) colour |= channelAt(colour0, colour1, IM_COL32_A_SHIFT, t);
    vertex.col = colour;
  }
}

void addDashedArc(ImDrawList* drawList, const ImVec2& centre, float radius, ImU32 colour, float thickness,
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
      if (i >= firstStep) drawList->PathStroke(colour, ImDrawFlags_None, thickness);
    }
  }
  // A single point left over draws nothing.
  drawList->PathStroke(colour, ImDrawFlags_None, thickness);
}

}  // namespace Extensions::InGameMenu
