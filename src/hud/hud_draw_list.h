// Two draw-list operations the widget library does not offer: a stroke whose
// colour runs linearly between two points, and the nitrous bar's dashed arc.
#pragma once

#include "imgui.h"

namespace Extensions::InGameMenu {

// Strokes the draw list's current path (open, `thickness` wide) and clears
// it; each vertex of the stroke takes the colour at its projection onto
// p0 -> p1, from colour0 at p0 to colour1 at p1 (clamped at both ends; when
// p0 and p1 coincide, within a hundredth of a pixel, colour0 throughout).
// The anti-aliasing fringe, whose vertices the library adds fully
// transparent, stays transparent.
void pathStrokeGradient(ImDrawList* drawList, const ImVec2& p0, const ImVec2& p1, ImU32 colour0, ImU32 colour1,
                        float thickness);

// Draws the dashes of the nitrous bar on a circle around `centre`: the arc
// runs in steps of about 1.004 degrees from about 136.2 degrees; dash k joins
// steps 2k and 2k + 1 and is drawn when 2k + 1 < stepCount and
// 2k + 1 >= firstStep. A stepCount of -1 means 229 (114 dashes).
void addDashedArc(ImDrawList* drawList, const ImVec2& centre, float radius, ImU32 colour, float thickness,
                  int firstStep, int stepCount);

}  // namespace Extensions::InGameMenu
