#pragma once
// Record of the backlog's two views: the in-window backlog (overlay 3), which
// shows one past page at a time in the message window, and the backlog screen
// (overlay 2), a scrolling list of the past text. The history itself is the
// text module's BacklogLists. Data only: the operations are in backlog.h.
#include <array>
#include <string>
#include <vector>

#include "graphics/graphics_state.h"
#include "text/text_state.h"

namespace quor {

constexpr int kBacklogMostVisibleLines = 20;

// What the mouse is over on the backlog screen.
enum BacklogTarget : int {
  kBacklogTargetNone = 0,
  kBacklogTargetUp = 1,
  kBacklogTargetDown = 2,
  kBacklogTargetTrack = 3,
  kBacklogTargetVoice = 10,  // 10 + n: the voice button of visible line n
};

// One display line of the backlog screen: a piece of a page's text, or a
// page's header with its speaker and voice. An empty text line separates
// pages.
struct BacklogLine {
  std::string text;  // the text, or a header's speaker (Shift_JIS; UTF-8 in the Western mode)
  std::string voice;  // a header's voice
  bool header = false;
};

// What the in-window backlog changes and gives back on the way out.
struct BacklogPresent {
  std::string background;
  std::array<std::string, kSpriteSlots> sprites;
  int sprite_count = 0;
  std::string face;
  std::string speaker;
  std::string backlog_speaker;
  int name_plate = 0;
  int window_shown = 0;
};

struct Backlog {
  // In-window: entries back from the newest (1 = newest). Screen: display
  // lines scrolled back from the bottom (1 = bottom).
  int back = 0;

  // The backlog screen.
  std::vector<BacklogLine> lines;
  std::array<std::string, kBacklogMostVisibleLines> line_voices;  // by visible line
  int hovered = kBacklogTargetNone;
  int thumb = 0;        // pixels down the track
  // Kept once made: "sys_bl_base", and the visible lines, text-area sized.
  KeptPicture base;
  KeptPicture text;

  // The in-window backlog.
  BacklogPresent present;
};

}  // namespace quor
