// The HUD's per-frame drawing: an invisible window "##HUD" whose three texts
// size it, with the arcs, the needle and the nitrous dashes drawn straight
// into its draw list, all of it anew every frame. Nothing is written into the
// game.
#include "hud/custom_hud.h"

#include <algorithm>
#include <cmath>

#include "hud/hud_draw_list.h"
#include "hud/hud_scale.h"
#include "hud/speed_text.h"
#include "memory/game_addresses.h"
#include "memory/memory.h"
#include "overlay/font_scale.h"
#include "overlay/overlay.h"
#include "overlay/window_place.h"

namespace Extensions::InGameMenu {
namespace {

// byte: while nonzero the game wants no HUD over its picture.
constexpr std::uintptr_t hudBlockedByGame = 0x91CAE4;
// Relative base of the engine chain: [base] + 0x20 holds the engine record.
constexpr std::uintptr_t engineRootRelative = 0x5142D0;
constexpr std::uint32_t engineSlotOffset = 0x20;
// What the game leaves in the engine slot once it has freed the record.
constexpr std::uintptr_t freedEngineRecord = 0xEEEEEEEE;
// Relative base of the nitrous chain: [[base] + 0x08] + 0x60 holds the record.
constexpr std::uintptr_t nitrousRootRelative = 0x513E80;
constexpr std::uint32_t nitrousHolderOffset = 0x08;
constexpr std::uint32_t nitrousRecordOffset = 0x60;

constexpr float degreesToRadians = 0.01745329f;
// The scale maps engine speeds 0 to 9000 onto 135 to 365 degrees.
constexpr float scaleStartDegrees = 135.0f;
constexpr float scaleEndDegrees = 365.0f;
constexpr float degreesPerEngineSpeed = 0.025555556f;
constexpr int arcSegments = 32;
constexpr int nitrousSteps = 229;
constexpr float milesPerHourPerMetrePerSecond = 2.23694f;
constexpr float kilometresPerHourPerMetrePerSecond = 3.6f;
// The HUD first shows this many pixels from the display's lower right corner.
constexpr float hudCornerMargin = 24.0f;
// The HUD's window: never focused and never brought to the front on its own,
// since focusing a window closes the menu's popups and ends its text input.
constexpr ImGuiWindowFlags hudWindowFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                           ImGuiWindowFlags_NoFocusOnAppearing |
                                           ImGuiWindowFlags_NoBringToFrontOnFocus;

// Recomputed by every drawn frame.
float hudScale = 1.0f;
float gaugeRadius = 90.0f;

CornerPlace hudPlace(ImVec2(1.0f, 1.0f), ImVec2(hudCornerMargin, hudCornerMargin));

// The scale's angle for an engine speed, held to the scale: a speed the game
// holds for a moment below 0 or above 9000 points at the scale's end.
float angleOf(float engineSpeed) {
  return std::clamp(engineSpeed * degreesPerEngineSpeed + scaleStartDegrees, scaleStartDegrees, scaleEndDegrees);
}

ImU32 packed(const ImVec4& colour) { return ImGui::ColorConvertFloat4ToU32(colour); }

// The engine record, or null while the chain ends in null or in a freed
// record.
const EngineRecord* readEngineRecord() {
  const std::uintptr_t slot = Memory::readPointer(engineRootRelative, false, 1, engineSlotOffset);
  if (slot == 0) return nullptr;
  const std::uintptr_t record = *reinterpret_cast<const std::uintptr_t*>(slot);
  if (record == 0 || record == freedEngineRecord) return nullptr;
  return reinterpret_cast<const EngineRecord*>(record);
}

// The game's speed unit byte; 2 (metres per second) when the record cannot be
// reached.
int readSpeedUnit() {
  const GameAddresses::GameRecord* record = GameAddresses::gameRecord();
  return record ? record->speedUnit : 2;
}

// The nitrous fill; false when its record cannot be reached.
bool readNitrousLevel(float& level) {
  const std::uintptr_t slot = Memory::readPointer(nitrousRootRelative, false, 2, nitrousHolderOffset, nitrousRecordOffset);
  if (slot == 0) return false;
  const auto* record = *reinterpret_cast<const NitrousRecord* const*>(slot);
  if (record == nullptr) return false;
  level = record->NitrousLevel;
  return true;
}

void setHUDScale() {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  hudScale = hudScaleForDisplay(display.x, display.y);
  gaugeRadius = 90.0f * hudScale;
  setHudFontScales(display.x, display.y);
}

// Turns every vertex from `firstVertex` on by `angle` radians about `centre`.
void rotateVertices(ImDrawList* drawList, int firstVertex, const ImVec2& centre, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  for (int i = firstVertex; i < drawList->VtxBuffer.Size; ++i) {
    ImVec2& p = drawList->VtxBuffer[i].pos;
    const float dx = p.x - centre.x, dy = p.y - centre.y;
    p = ImVec2(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c);
  }
}

// Right-aligns `text` at `rightX` with its top at `top`, in the current font.
void textRightAligned(const char* text, float rightX, float top, const ImVec4& colour) {
  const float width = ImGui::CalcTextSize(text).x;
  ImGui::SetCursorScreenPos(ImVec2(rightX - width, top));
  ImGui::TextColored(colour, "%s", text);
}

// The tachometer: four arcs and the needle about `C`, radius `R`, for a
// finite engine speed and redline.
void drawTachometer(ImDrawList* drawList, const Settings::HUDColourPreset& colours, const ImVec2& C, float R,
                    float rpm, float redline) {
  const auto pointAt = [&](float degrees) {
    const float a = degrees * degreesToRadians;
    return ImVec2(C.x + R * std::cos(a), C.y + R * std::sin(a));
  };

  // Engine speed and the scale's angles, in degrees. The red range fills up
  // to the needle; a redline at or past the top of the scale leaves no red
  // range to fill.
  const float needle = angleOf(rpm);
  const float redStart = angleOf(redline);
  const float normalEnd = std::min(needle, redStart);
  const float redEnd = std::max(needle, redStart);

  // The four arcs; with cleared backgrounds each background starts where its
  // foreground ends. The gradients' points are worked out only for gradients.
  const ImVec2 scaleStartPoint(C.x + R * -0.70710677f, C.y + R * 0.70710677f);
  const ImVec2 scaleEndPoint(C.x + R * 0.99619466f, C.y + R * 0.0871559f);
  ImVec2 redStartPoint, normalEndPoint, redEndPoint;
  if (colours.DrawGradients) {
    redStartPoint = pointAt(redStart);
    normalEndPoint = pointAt(normalEnd);
    redEndPoint = pointAt(redEnd);
  }
  const bool clear = colours.ClearBackgroundColours;
  struct Arc {
    float from, to;
    const ImVec4& colour;
    const ImVec4& gradientEnd;
    ImVec2 gradientFrom, gradientTo;
  };
  const Arc arcs[] = {
      {clear ? normalEnd : scaleStartDegrees, redStart, colours.RPMGauge_NormalRange_Background_Colour,
       colours.RPMGauge_NormalRange_Background_Colour_GradientEnd, scaleStartPoint, redStartPoint},
      {scaleStartDegrees, normalEnd, colours.RPMGauge_NormalRange_Foreground_Colour,
       colours.RPMGauge_NormalRange_Foreground_Colour_GradientEnd, scaleStartPoint, normalEndPoint},
      {clear ? redEnd : redStart, scaleEndDegrees, colours.RPMGauge_Redline_Background_Colour,
       colours.RPMGauge_Redline_Background_Colour_GradientEnd, redStartPoint, scaleEndPoint},
      {redStart, redEnd, colours.RPMGauge_Redline_Foreground_Colour,
       colours.RPMGauge_Redline_Foreground_Colour_GradientEnd, redStartPoint, redEndPoint},
  };
  const float arcThickness = 0.1f * R;
  for (const Arc& arc : arcs) {
    drawList->PathArcTo(C, R, arc.from * degreesToRadians, arc.to * degreesToRadians, arcSegments);
    if (colours.DrawGradients) {
      pathStrokeGradient(drawList, arc.gradientFrom, arc.gradientTo, packed(arc.colour), packed(arc.gradientEnd),
                         arcThickness);
    } else {
      drawList->PathStroke(packed(arc.colour), ImDrawFlags_None, arcThickness);
    }
  }

  // The needle: a triangle along the 0-degree axis, turned to the needle angle.
  const int needleFirstVertex = drawList->VtxBuffer.Size;
  drawList->AddTriangleFilled(ImVec2(C.x + 0.25f * R, C.y - 0.05f * R), ImVec2(C.x + R, C.y),
                              ImVec2(C.x + 0.25f * R, C.y + 0.05f * R), packed(colours.RPMGauge_Needle_Foreground_Colour));
  rotateVertices(drawList, needleFirstVertex, C, needle * degreesToRadians);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Frame
//-----------------------------------------------------------------------------

void CustomHUD::onFrame() {
  if (!isHUDEnabled || *reinterpret_cast<const volatile std::uint8_t*>(hudBlockedByGame) != 0) return;
  const EngineRecord* engine = readEngineRecord();
  if (engine == nullptr) return;

  setHUDScale();
  // The HUD first shows in the lower right corner, clear of the menu; it
  // keeps its distance from the corner the player drags it nearest to.
  hudPlace.beforeBegin("##HUD");
  ImGui::SetNextWindowBgAlpha(0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // The HUD follows its own scale, not the menu's paddings and spacings.
  pushUnscaledLayout();
  if (ImGui::Begin("##HUD", nullptr, hudWindowFlags)) {
    keepWindowInsideDisplay();
    drawGauges(*engine);
  }
  ImGui::End();
  popUnscaledLayout();
  ImGui::PopStyleVar();
}

void CustomHUD::drawGauges(const EngineRecord& engine) {
  ImDrawList* drawList = ImGui::GetWindowDrawList();
  const Settings::HUDColourPreset& colours = currentColours;
  const float R = gaugeRadius;
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  const ImVec2 O(cursor.x + 0.2f * R, cursor.y + 0.2f * R);
  const ImVec2 C(O.x + R, O.y + R);

  // A non-finite engine speed or redline has no place on the scale: no arcs,
  // no needle.
  const float redline = engine.RedlineEngineSpeed;
  const float rpm = std::max(engine.EngineSpeedRatio * 0.0001f * redline, engine.IdleEngineSpeed);
  if (std::isfinite(rpm) && std::isfinite(redline)) drawTachometer(drawList, colours, C, R, rpm, redline);

  // The speed: leading zeros in the filler colour under the value, the unit
  // above it. These texts are the window's only widgets and size it. Backing
  // up shows the speed without a sign.
  float speed = std::fabs(*reinterpret_cast<const volatile float*>(GameAddresses::playerSpeed));
  const int unit = readSpeedUnit();
  if (unit == 0) speed *= milesPerHourPerMetrePerSecond;
  if (unit == 1) speed *= kilometresPerHourPerMetrePerSecond;
  char padded[speedTextCapacity], value[speedTextCapacity];
  formatSpeed(speed, padded, value);
  const char* unitText = unit == 1 ? "KMH" : (unit == 0 ? "MPH" : "MPS");
  ImFont** fonts = ImGui::GetIO().Fonts->Fonts.Data;
  ImGui::PushFont(fonts[hudLargeFont]);
  textRightAligned(padded, O.x + 2.15f * R, O.y + 1.35f * R, colours.SpeedDisplay_FillerText_Colour);
  textRightAligned(value, O.x + 2.15f * R, O.y + 1.35f * R, colours.SpeedDisplay_ValueText_Colour);
  ImGui::PopFont();
  ImGui::PushFont(fonts[hudSmallFont]);
  textRightAligned(unitText, O.x + 2.2f * R, O.y + 1.15f * R, colours.SpeedDisplay_UnitTypeText_Colour);
  ImGui::PopFont();

  // The nitrous bar, its level held to 0..1; none at all while the nitrous
  // record cannot be reached or holds no number.
  float level = 0.0f;
  if (readNitrousLevel(level) && !std::isnan(level)) {
    const int steps = int(std::lround(std::clamp(level, 0.0f, 1.0f) * float(nitrousSteps)));
    const float radius = 1.125f * R;
    addDashedArc(drawList, C, radius, packed(colours.NOSBar_Value_Background_Colour), 0.08f * R, steps, nitrousSteps);
    addDashedArc(drawList, C, radius, packed(colours.NOSBar_Value_Foreground_Colour), 0.1f * R, 0, steps);
  }
}

}  // namespace Extensions::InGameMenu
