// State that belongs to the widget-library context: what a page or widget
// keeps between frames (a value being typed, a name being typed, where the
// focus was) is made on its first use in a context and destroyed with that
// context, so that an overlay set up anew starts clean and nothing of the old
// context's edits reaches the game. The overlay has one context at a time.
#pragma once

#include "imgui.h"
#include "imgui_internal.h"

template <typename State>
class ContextState {
 public:
  // The current context's state, made on first use; render thread only.
  State& get() {
    if (state_ == nullptr) {
      state_ = new State();
      ImGuiContextHook hook;
      hook.Type = ImGuiContextHookType_Shutdown;
      hook.Callback = &ContextState::destroy;
      hook.UserData = this;
      ImGui::AddContextHook(ImGui::GetCurrentContext(), &hook);
    }
    return *state_;
  }
  State* operator->() { return &get(); }
  // The current context's state, or null before its first use; makes none.
  const State* existing() const { return state_; }

 private:
  static void destroy(ImGuiContext*, ImGuiContextHook* hook) {
    auto* self = static_cast<ContextState*>(hook->UserData);
    delete self->state_;
    self->state_ = nullptr;
  }

  State* state_ = nullptr;
};
