// The HUD's per-frame drawing: an invisible window "##HUD" whose three texts
// size it, with the arcs, the needle and the nitrous dashes drawn straight
// into its draw list; a frame whose gauges would be the frame before's copies
// them from it. Nothing is written into the game.
#include "hud/custom_hud.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "hud/hud_draw_list.h"
#include "hud/hud_scale.h"
#include "hud/speed_text.h"
#include "imgui_internal.h"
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

// Where a text went and the room it takes in the window's layout.
struct TextPlace {
  ImVec2 at, size;
};

// Gives a text its room in the window's layout, which sizes the window.
void takeRoom(const TextPlace& place) {
  ImGui::SetCursorScreenPos(place.at);
  ImGui::ItemSize(place.size, 0.0f);
}

// Right-aligns `text` at `rightX` with its top at `top`, in the current font:
// drawn straight into the window's draw list as a text widget draws it.
TextPlace textRightAligned(ImDrawList* drawList, const char* text, float rightX, float top, const ImVec4& colour) {
  const ImVec2 size = ImGui::CalcTextSize(text);
  const TextPlace place = {ImVec2(rightX - size.x, top), size};
  takeRoom(place);
  drawList->AddText(ImGui::GetFont(), ImGui::GetFontSize(), place.at, ImGui::GetColorU32(colour), text);
  return place;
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
    const float from = arc.from * degreesToRadians, to = arc.to * degreesToRadians;
    if (colours.DrawGradients) {
      strokeArcGradient(drawList, C, R, from, to, arcSegments, arc.gradientFrom, arc.gradientTo, packed(arc.colour),
                        packed(arc.gradientEnd), arcThickness);
    } else {
      strokeArc(drawList, C, R, from, to, arcSegments, packed(arc.colour), arcThickness);
    }
  }

  // The needle: a triangle along the 0-degree axis, turned to the needle angle.
  const int needleFirstVertex = drawList->VtxBuffer.Size;
  drawList->AddTriangleFilled(ImVec2(C.x + 0.25f * R, C.y - 0.05f * R), ImVec2(C.x + R, C.y),
                              ImVec2(C.x + 0.25f * R, C.y + 0.05f * R), packed(colours.RPMGauge_Needle_Foreground_Colour));
  rotateVertices(drawList, needleFirstVertex, C, needle * degreesToRadians);
}

//-----------------------------------------------------------------------------
// [SECTION] The gauges of a frame
//-----------------------------------------------------------------------------

// Everything the gauges' drawing depends on: where the window's draw list
// stands, its anti-aliasing and clipping, the fonts, the style's alpha, the
// place and size of the gauges, the game's values as they are shown and the
// colours. Two frames with the same inputs draw the same vertices and
// indices; the inputs are compared byte for byte, their padding zeroed.
struct GaugeInputs {
  int vertexCount, indexCount, commandCount;
  unsigned vertexIndex;
  ImDrawCmdHeader header;
  ImDrawListFlags flags;
  float fringeScale;
  const ImDrawListSharedData* shared;
  ImVec2 whitePixel;
  const ImVec4* bakedLines;
  float curveTolerance;
  struct Font {
    const ImFont* font;
    float size, scale;
    const ImFontGlyph* glyphs;
    int glyphCount;
  } fonts[2];
  ImTextureID atlasTexture;
  int atlasWidth, atlasHeight;
  float globalFontScale, windowFontScale, alpha;

  ImVec2 cursor;
  float radius;
  float rpm, redline;
  int unit;
  char padded[speedTextCapacity], value[speedTextCapacity];
  bool hasNitrous;
  int nitrousFill;  // the steps of the bar that are full
  Settings::HUDColourPreset colours;
};

GaugeInputs::Font fontInputs(const ImFont* font) {
  GaugeInputs::Font inputs;
  std::memset(static_cast<void*>(&inputs), 0, sizeof inputs);
  inputs.font = font;
  inputs.size = font->FontSize;
  inputs.scale = font->Scale;
  inputs.glyphs = font->Glyphs.Data;
  inputs.glyphCount = font->Glyphs.Size;
  return inputs;
}

// The gauges as a frame drew them. A frame with the last frame's inputs (the
// car standing, nothing edited) copies their vertices and indices from here
// and gives the texts their room again, without drawing anything anew.
struct GaugeCopy {
  bool valid = false;
  GaugeInputs inputs;
  ImVector<ImDrawVert> vertices;
  ImVector<ImDrawIdx> indices;
  TextPlace texts[3];
};
GaugeCopy lastGauges;
std::uint64_t gaugesCopied = 0;

bool copyLastGauges(ImDrawList* drawList, const GaugeInputs& inputs) {
  if (!lastGauges.valid || std::memcmp(&lastGauges.inputs, &inputs, sizeof inputs) != 0) return false;
  const int vertexCount = lastGauges.vertices.Size, indexCount = lastGauges.indices.Size;
  if (vertexCount > 0 || indexCount > 0) {
    drawList->PrimReserve(indexCount, vertexCount);
    std::memcpy(drawList->_VtxWritePtr, lastGauges.vertices.Data, lastGauges.vertices.size_in_bytes());
    std::memcpy(drawList->_IdxWritePtr, lastGauges.indices.Data, lastGauges.indices.size_in_bytes());
    drawList->_VtxWritePtr += vertexCount;
    drawList->_IdxWritePtr += indexCount;
    drawList->_VtxCurrentIdx += unsigned(vertexCount);
  }
  for (const TextPlace& text : lastGauges.texts) takeRoom(text);
  ++gaugesCopied;
  return true;
}

// Keeps what the frame added to the draw list since `inputs` were taken; none
// when the drawing went on to a new draw command or another one's header.
void keepGauges(const ImDrawList* drawList, const GaugeInputs& inputs, const TextPlace (&texts)[3]) {
  lastGauges.valid = false;
  const int vertexCount = drawList->VtxBuffer.Size - inputs.vertexCount;
  const int indexCount = drawList->IdxBuffer.Size - inputs.indexCount;
  if (drawList->CmdBuffer.Size != inputs.commandCount ||
      std::memcmp(&drawList->_CmdHeader, &inputs.header, sizeof inputs.header) != 0 ||
      drawList->_VtxCurrentIdx != inputs.vertexIndex + unsigned(vertexCount) || drawList->_Path.Size != 0)
    return;
  std::memcpy(static_cast<void*>(&lastGauges.inputs), &inputs, sizeof inputs);
  lastGauges.vertices.resize(vertexCount);
  lastGauges.indices.resize(indexCount);
  std::memcpy(lastGauges.vertices.Data, drawList->VtxBuffer.Data + inputs.vertexCount,
              lastGauges.vertices.size_in_bytes());
  std::memcpy(lastGauges.indices.Data, drawList->IdxBuffer.Data + inputs.indexCount,
              lastGauges.indices.size_in_bytes());
  std::copy(std::begin(texts), std::end(texts), lastGauges.texts);
  lastGauges.valid = true;
}

// The gauges drawn from their inputs: the tachometer, the speed's texts (the
// window's only widgets) and the nitrous bar.
void drawGaugesAnew(ImDrawList* drawList, const GaugeInputs& inputs, TextPlace (&texts)[3]) {
  const Settings::HUDColourPreset& colours = inputs.colours;
  const float R = inputs.radius;
  const ImVec2 O(inputs.cursor.x + 0.2f * R, inputs.cursor.y + 0.2f * R);
  const ImVec2 C(O.x + R, O.y + R);

  // A non-finite engine speed or redline has no place on the scale: no arcs,
  // no needle.
  if (std::isfinite(inputs.rpm) && std::isfinite(inputs.redline))
    drawTachometer(drawList, colours, C, R, inputs.rpm, inputs.redline);

  // The speed: leading zeros in the filler colour under the value, the unit
  // above it.
  const char* unitText = inputs.unit == 1 ? "KMH" : (inputs.unit == 0 ? "MPH" : "MPS");
  ImGui::PushFont(const_cast<ImFont*>(inputs.fonts[0].font));
  texts[0] = textRightAligned(drawList, inputs.padded, O.x + 2.15f * R, O.y + 1.35f * R,
                              colours.SpeedDisplay_FillerText_Colour);
  texts[1] = textRightAligned(drawList, inputs.value, O.x + 2.15f * R, O.y + 1.35f * R,
                              colours.SpeedDisplay_ValueText_Colour);
  ImGui::PopFont();
  ImGui::PushFont(const_cast<ImFont*>(inputs.fonts[1].font));
  texts[2] = textRightAligned(drawList, unitText, O.x + 2.2f * R, O.y + 1.15f * R,
                              colours.SpeedDisplay_UnitTypeText_Colour);
  ImGui::PopFont();

  if (inputs.hasNitrous) {
    const float radius = 1.125f * R;
    addDashedArc(drawList, C, radius, packed(colours.NOSBar_Value_Background_Colour), 0.08f * R,
                 inputs.nitrousFill, nitrousSteps);
    addDashedArc(drawList, C, radius, packed(colours.NOSBar_Value_Foreground_Colour), 0.1f * R, 0,
                 inputs.nitrousFill);
  }
}

}  // namespace

std::uint64_t hudGaugesCopied() { return gaugesCopied; }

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
  if (ImGui::Begin("##HUD", nullptr, hudWindowFlags)) {
    keepWindowInsideDisplay();
    drawGauges(*engine);
  }
  ImGui::End();
  ImGui::PopStyleVar();
}

void CustomHUD::drawGauges(const EngineRecord& engine) {
  ImDrawList* drawList = ImGui::GetWindowDrawList();
  GaugeInputs inputs;
  std::memset(static_cast<void*>(&inputs), 0, sizeof inputs);
  inputs.vertexCount = drawList->VtxBuffer.Size;
  inputs.indexCount = drawList->IdxBuffer.Size;
  inputs.commandCount = drawList->CmdBuffer.Size;
  inputs.vertexIndex = drawList->_VtxCurrentIdx;
  inputs.header = drawList->_CmdHeader;
  inputs.flags = drawList->Flags;
  inputs.fringeScale = drawList->_FringeScale;
  inputs.shared = drawList->_Data;
  inputs.whitePixel = drawList->_Data->TexUvWhitePixel;
  inputs.bakedLines = drawList->_Data->TexUvLines;
  inputs.curveTolerance = drawList->_Data->CurveTessellationTol;
  ImGuiIO& io = ImGui::GetIO();
  ImFont** fonts = io.Fonts->Fonts.Data;
  inputs.fonts[0] = fontInputs(fonts[hudLargeFont]);
  inputs.fonts[1] = fontInputs(fonts[hudSmallFont]);
  inputs.atlasTexture = io.Fonts->TexID;
  inputs.atlasWidth = io.Fonts->TexWidth;
  inputs.atlasHeight = io.Fonts->TexHeight;
  inputs.globalFontScale = io.FontGlobalScale;
  inputs.windowFontScale = ImGui::GetCurrentWindowRead()->FontWindowScale;
  inputs.alpha = ImGui::GetStyle().Alpha;

  inputs.cursor = ImGui::GetCursorScreenPos();
  inputs.radius = gaugeRadius;
  inputs.redline = engine.RedlineEngineSpeed;
  inputs.rpm = std::max(engine.EngineSpeedRatio * 0.0001f * inputs.redline, engine.IdleEngineSpeed);
  // Backing up shows the speed without a sign.
  float speed = std::fabs(*reinterpret_cast<const volatile float*>(GameAddresses::playerSpeed));
  inputs.unit = readSpeedUnit();
  if (inputs.unit == 0) speed *= milesPerHourPerMetrePerSecond;
  if (inputs.unit == 1) speed *= kilometresPerHourPerMetrePerSecond;
  formatSpeed(speed, inputs.padded, inputs.value);
  // The nitrous bar, its level held to 0..1; none at all while the nitrous
  // record cannot be reached or holds no number.
  float level = 0.0f;
  inputs.hasNitrous = readNitrousLevel(level) && !std::isnan(level);
  if (inputs.hasNitrous) inputs.nitrousFill = int(std::lround(std::clamp(level, 0.0f, 1.0f) * float(nitrousSteps)));
  std::memcpy(static_cast<void*>(&inputs.colours), &currentColours, sizeof inputs.colours);

  if (drawList->_Path.Size == 0 && copyLastGauges(drawList, inputs)) return;
  TextPlace texts[3];
  drawGaugesAnew(drawList, inputs, texts);
  keepGauges(drawList, inputs, texts);
}

}  // namespace Extensions::InGameMenu
