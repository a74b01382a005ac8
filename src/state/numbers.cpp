/*
 * Turns the numeric mode fields of the engine state into words. Each public function hands its own
 * constant table of values and names to one shared search, so no state changes between calls. The
 * returned views point at string literals and stay valid for the whole run.
 */
#include "state/numbers.h"

#include <array>
#include <utility>

namespace quor {
namespace {

// Compares values instead of indexing, because the numbers may have gaps: scene mode 6 has no
// entry and ends as "unknown". The first match wins.
template <std::size_t N>
std::string_view name_of(const std::array<std::pair<int, std::string_view>, N>& names, int value) {
  for (const auto& [v, name] : names)
    if (v == value) return name;
  return "unknown";
}

}  // namespace

std::string_view scene_mode_name(int v) {
  // The size is written by hand and must grow with each new entry, or the list does not compile. A
  // size too large would add pairs of value 0 with an empty name at the end.
  static constexpr std::array<std::pair<int, std::string_view>, 8> names = {{
      {kSceneStopped, "stopped"}, {kSceneStory, "story"}, {kSceneChoice, "choice"},
      {kSceneClickMap, "click map"}, {kSceneNone, "none"}, {kSceneViewer, "viewer"},
      {kSceneStaffRoll, "staff roll"}, {kSceneBlank, "blank"},
  }};
  return name_of(names, v);
}

std::string_view overlay_name(int v) {
  // Overlay 6 has no entry, so the seven names cover 0 to 5 and 7.
  static constexpr std::array<std::pair<int, std::string_view>, 7> names = {{
      {kOverlayNone, "none"}, {kOverlayWindowHidden, "window hidden"}, {kOverlayBacklog, "backlog"},
      {kOverlayWindowBacklog, "window backlog"}, {kOverlaySettings, "settings"},
      {kOverlaySaveLoad, "save/load"}, {kOverlayPanic, "panic"},
  }};
  return name_of(names, v);
}

std::string_view dialog_kind_name(int v) {
  static constexpr std::array<std::pair<int, std::string_view>, 11> names = {{
      {kDialogNone, "none"}, {kDialogNameEntry, "name entry"}, {kDialogQuit, "quit"},
      {kDialogBackToTitle, "back to title"}, {kDialogOverwriteSlot, "overwrite slot"},
      {kDialogDeleteSlot, "delete slot"}, {kDialogNotice, "notice"}, {kDialogLoadSlot, "load slot"},
      {kDialogEndRecollection, "end recollection"}, {kDialogOverwriteCopy, "overwrite copy"},
      {kDialogMessage, "message"},
  }};
  return name_of(names, v);
}

std::string_view panel_kind_name(int v) {
  static constexpr std::array<std::pair<int, std::string_view>, 3> names = {{
      {kPanelNone, "none"}, {kPanelPopUp, "pop-up"}, {kPanelTopBar, "top bar"},
  }};
  return name_of(names, v);
}

std::string_view text_wait_name(int v) {
  static constexpr std::array<std::pair<int, std::string_view>, 6> names = {{
      {kWaitNone, "none"}, {kWaitPageClick, "page click"}, {kWaitLineClick, "line click"},
      {kWaitVoice, "voice"}, {kWaitEffect, "effect"}, {kWaitVoiceAndEffect, "voice and effect"},
  }};
  return name_of(names, v);
}

std::string_view blocking_visual_name(int v) {
  static constexpr std::array<std::pair<int, std::string_view>, 4> names = {{
      {kBlockingNone, "none"}, {kBlockingUncuttable, "uncuttable"}, {kBlockingTransition, "transition"},
      {kBlockingSpriteTransition, "sprite transition"},
  }};
  return name_of(names, v);
}

}  // namespace quor
