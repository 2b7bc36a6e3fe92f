// What each plug-in of the frame benchmark reports through frame_probe.cpp,
// which is linked into each of them: the widget library's own CPU time per
// frame (NewFrame to the end of Render, without the renderer back end's device
// work), the draw commands and vertices it hands the back end, and the heap
// allocations made in the plug-in. The benchmark finds the functions with
// GetProcAddress in each plug-in and calls them on the game thread between
// frames.
#pragma once

#include <cstdint>

struct FrameProbeReport {
  int frames;                      // frames rendered while recording
  std::uint64_t drawCalls;         // draw commands, summed over those frames
  std::uint64_t vertices;          // vertices, summed
  std::uint64_t imguiAllocations;  // through the widget library's allocator
  std::uint64_t ownAllocations;    // through operator new (the plug-in's own code)
};

// Hooks the plug-in's current widget-library context and turns its item
// recording off.
using FrameProbeAttachFunction = void(__cdecl*)();
// Starts recording; stops it, fills `report` and copies up to `capacity`
// per-frame CPU times in seconds, returning how many frames there were.
using FrameProbeStartFunction = void(__cdecl*)();
using FrameProbeStopFunction = int(__cdecl*)(FrameProbeReport* report, double* imguiSeconds, int capacity);
// Records, from the next frame on, the rectangle of the first item labelled
// `label` (client coordinates); null stops. `found` fills min x, min y, max x,
// max y once such an item was drawn; it may be called from any thread.
using FrameProbeSeekFunction = void(__cdecl*)(const char* label);
using FrameProbeFoundFunction = bool(__cdecl*)(float* rectangle);

constexpr const char* frameProbeAttachExport = "FrameProbe_attach";
constexpr const char* frameProbeStartExport = "FrameProbe_start";
constexpr const char* frameProbeStopExport = "FrameProbe_stop";
constexpr const char* frameProbeSeekExport = "FrameProbe_seek";
constexpr const char* frameProbeFoundExport = "FrameProbe_found";
