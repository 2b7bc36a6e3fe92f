#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hud/hud_draw_list.h"
#include "imgui_internal.h"

namespace {

using namespace Extensions::InGameMenu;

// What a draw list holds from a given vertex and index on.
struct Drawing {
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;  // less the draw list's vertex index where the drawing began
};

// A draw list as the widget library starts one in every frame, on shared data
// of the test's own: the white pixel and the baked lines at distinct places of
// the atlas.
class DrawListFixture {
 public:
  explicit DrawListFixture(ImDrawListFlags flags) : list_(&data_) {
    for (int i = 0; i <= IM_DRAWLIST_TEX_LINES_WIDTH_MAX; ++i)
      lines_[i] = ImVec4(0.01f * float(i), 0.02f, 0.01f * float(i) + 0.005f, 0.03f);
    data_.TexUvWhitePixel = ImVec2(0.25f, 0.75f);
    data_.TexUvLines = lines_;
    data_.InitialFlags = flags;
    data_.SetCircleTessellationMaxError(0.3f);
    data_.ClipRectFullscreen = ImVec4(0, 0, 4096, 4096);
  }
  ImDrawList* newFrame() {
    list_._ResetForNewFrame();
    list_.PushClipRectFullScreen();
    list_.PushTextureID(ImTextureID(nullptr));
    return &list_;
  }
  template <typename Draw>
  Drawing drawn(Draw draw) {
    const int firstVertex = list_.VtxBuffer.Size, firstIndex = list_.IdxBuffer.Size;
    const unsigned vertexIndex = list_._VtxCurrentIdx;
    draw(&list_);
    Drawing drawing;
    drawing.vertices.assign(list_.VtxBuffer.Data + firstVertex, list_.VtxBuffer.Data + list_.VtxBuffer.Size);
    for (int i = firstIndex; i < list_.IdxBuffer.Size; ++i)
      drawing.indices.push_back(ImDrawIdx(list_.IdxBuffer[i] - vertexIndex));
    EXPECT_EQ(list_._VtxCurrentIdx, vertexIndex + unsigned(drawing.vertices.size()));
    EXPECT_EQ(list_._Path.Size, 0) << "the path is left empty";
    return drawing;
  }

 private:
  ImDrawListSharedData data_;
  ImVec4 lines_[IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1];
  ImDrawList list_;
};

bool sameBytes(const Drawing& a, const Drawing& b) {
  return a.vertices.size() == b.vertices.size() && a.indices == b.indices &&
         std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(ImDrawVert)) == 0;
}

void expectSameBytes(const Drawing& seen, const Drawing& expected, const std::string& what) {
  ASSERT_EQ(seen.vertices.size(), expected.vertices.size()) << what;
  ASSERT_EQ(seen.indices, expected.indices) << what;
  EXPECT_EQ(std::memcmp(seen.vertices.data(), expected.vertices.data(), seen.vertices.size() * sizeof(ImDrawVert)), 0)
      << what << ": the vertices differ";
}

// An arc of the gauge, drawn by the add-on and by the widget library itself.
struct Arc {
  const char* what;
  ImVec2 centre;
  float radius, from, to;
  int segments;
  ImU32 colour;
  float thickness;
  bool gradient;
};

void drawArcAsTheLibraryDoes(ImDrawList* list, const Arc& arc) {
  list->PathArcTo(arc.centre, arc.radius, arc.from, arc.to, arc.segments);
  if (arc.gradient) {
    pathStrokeGradient(list, ImVec2(60, 240), ImVec2(240, 60), arc.colour, IM_COL32(0, 0, 255, 128), arc.thickness);
  } else {
    list->PathStroke(arc.colour, ImDrawFlags_None, arc.thickness);
  }
}

void drawArc(ImDrawList* list, const Arc& arc) {
  if (arc.gradient) {
    strokeArcGradient(list, arc.centre, arc.radius, arc.from, arc.to, arc.segments, ImVec2(60, 240), ImVec2(240, 60),
                      arc.colour, IM_COL32(0, 0, 255, 128), arc.thickness);
  } else {
    strokeArc(list, arc.centre, arc.radius, arc.from, arc.to, arc.segments, arc.colour, arc.thickness);
  }
}

// A HUD frame's four arcs and two dashed arcs, drawn frame after frame: from
// the same vertex as before, after another widget's vertices, with one
// argument changed, and with the draw list in another anti-aliasing state.
// Every arc gives every byte the widget library's own drawing gives, and the
// dashes what their first drawing in that state gave.
TEST(HudDrawListTest, ARepeatedDrawingIsTheDrawingMadeAnew) {
  const ImU32 white = IM_COL32(255, 255, 255, 255);
  const std::vector<Arc> gauge = {
      {"scale background", {150, 150}, 90, 2.356f, 6.370f, 32, IM_COL32(40, 40, 40, 200), 12, false},
      {"normal range to the needle", {150, 150}, 90, 2.356f, 4.100f, 32, white, 12, false},
      {"red range", {150, 150}, 90, 5.800f, 6.370f, 32, IM_COL32(230, 30, 30, 255), 12, false},
      {"red range's background", {150, 150}, 96, 5.800f, 6.370f, 32, IM_COL32(90, 10, 10, 255), 4, false},
  };
  const std::vector<Arc> otherArguments = {
      {"one colour step apart", {150, 150}, 90, 2.356f, 6.370f, 32, IM_COL32(40, 40, 40, 201), 12, false},
      {"the needle a little on", {150, 150}, 90, 2.356f, 4.101f, 32, white, 12, false},
      {"with a gradient", {150, 150}, 90, 5.800f, 6.370f, 32, IM_COL32(230, 30, 30, 255), 12, true},
      {"a 4K display's gauge", {3500, 1900}, 270, 2.356f, 5.000f, 32, white, 36, false},
  };
  const ImDrawListFlags antiAliased =
      ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex | ImDrawListFlags_AllowVtxOffset;
  const ImDrawListFlags lines = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AllowVtxOffset;
  struct Frame {
    const char* what;
    ImDrawListFlags flags;
    int widgetsBefore;  // another widget's rectangles ahead of the HUD's
    const std::vector<Arc>* arcs;
  };
  const Frame frames[] = {
      {"first frame", antiAliased, 0, &gauge},
      {"the same frame again", antiAliased, 0, &gauge},
      {"after another widget", antiAliased, 1, &gauge},
      {"other arguments", antiAliased, 0, &otherArguments},
      {"baked lines off", lines, 2, &gauge},
      {"no anti-aliasing", ImDrawListFlags_None, 0, &gauge},
      {"as at first", antiAliased, 0, &gauge},
      {"as at first, again", antiAliased, 3, &gauge},
  };
  struct Dashes {
    ImU32 colour;
    int firstStep, stepCount;
  };
  const Dashes bar[] = {{IM_COL32(0, 200, 255, 255), 0, 115}, {IM_COL32(20, 40, 60, 255), 115, -1}};
  std::vector<std::pair<ImDrawListFlags, std::vector<Drawing>>> firstDashes;
  for (const Frame& frame : frames) {
    DrawListFixture expected(frame.flags), seen(frame.flags);
    ImDrawList* expectedList = expected.newFrame();
    ImDrawList* seenList = seen.newFrame();
    for (int i = 0; i < frame.widgetsBefore; ++i) {
      expectedList->AddRectFilled(ImVec2(0, 0), ImVec2(10, 10), white);
      seenList->AddRectFilled(ImVec2(0, 0), ImVec2(10, 10), white);
    }
    for (const Arc& arc : *frame.arcs) {
      const Drawing made = expected.drawn([&](ImDrawList* list) { drawArcAsTheLibraryDoes(list, arc); });
      const Drawing drawn = seen.drawn([&](ImDrawList* list) { drawArc(list, arc); });
      expectSameBytes(drawn, made, std::string(frame.what) + ", " + arc.what);
    }
    std::vector<Drawing> dashes;
    for (const Dashes& part : bar) {
      dashes.push_back(seen.drawn([&](ImDrawList* list) {
        addDashedArc(list, ImVec2(150, 150), 105, part.colour, 6, part.firstStep, part.stepCount);
      }));
    }
    auto first = firstDashes.begin();
    while (first != firstDashes.end() && first->first != frame.flags) ++first;
    if (first == firstDashes.end()) {
      // The bar drawn in another state has other vertices, so no drawing of
      // one state stands in for another's.
      for (const auto& other : firstDashes)
        EXPECT_FALSE(sameBytes(other.second[0], dashes[0])) << frame.what << ": the drawing of another state";
      firstDashes.emplace_back(frame.flags, dashes);
      continue;
    }
    for (std::size_t k = 0; k < dashes.size(); ++k)
      expectSameBytes(dashes[k], first->second[k], std::string(frame.what) + ", dashes " + std::to_string(k));
  }
}

}  // namespace
