#pragma once
// Records of the system screens that sit above everything the game shows:
// the system panel (a pop-up menu or a bar along the top edge), the
// confirmation dialog, and the staff roll. Data only: the operations are in
// panel.h, dialog.h and staff_roll.h. The kinds themselves (panel kind,
// dialog kind) live in the engine state, where input and the frame read them.
#include <array>
#include <string>
#include <vector>

#include "kit/image.h"
#include "text/text_state.h"

namespace quor {

// ---------------------------------------------------------------------------
// System panel.

constexpr int kPanelEntries = 6;

struct SystemPanel {
  std::array<bool, kPanelEntries> enabled{};
  int hovered = 0;               // 0 none, 1-6
  int x = 0, y = 0;              // the pop-up's top-left corner, screen coordinates
  int image = kit::kNoHandle;    // memory image the panel is drawn into
  int drawable = kit::kNoHandle; // its drawable copy
};

// ---------------------------------------------------------------------------
// Confirmation dialog.

enum DialogPicture : int {
  kDialogPanel = 0,
  kDialogYes = 1, kDialogYesHovered = 2,
  kDialogNo = 3, kDialogNoHovered = 4,
  kDialogOk = 5, kDialogOkHovered = 6,
};
constexpr int kDialogPictures = 7;

struct Dialog {
  std::string text;  // Shift_JIS, lines split at "\n"
  std::array<KeptPicture, kDialogPictures> pictures;  // by DialogPicture
  KeptPicture text_lines;  // the panel's size, transparent, holding the lines
  int x = 0, y = 0;        // the panel's top-left corner, screen coordinates
  int button_width = 0, button_height = 0;  // of the yes button
  int yes_x = 0, yes_y = 0, no_x = 0, no_y = 0;  // screen coordinates
  int hovered = 0;         // 0 none, 1 yes, 2 no (or OK)
  int notice_counter = 0;  // frames since a timed notice opened
  int input_field = kit::kNoHandle;  // the name entry's text field
};

// ---------------------------------------------------------------------------
// Staff roll: lines rising over one or two cross-fading pictures.

struct RollLine {
  // Memory image of the text and its drawable; both kNoHandle: the slot is
  // empty. The fade-out keeps only the drawable.
  int image = kit::kNoHandle;
  int drawable = kit::kNoHandle;
  int x = 0, y = 0;
  int opacity = 0;
};

struct RollPicture {
  int image = kit::kNoHandle;     // the roll's own copy of the picture
  int drawable = kit::kNoHandle;
  int opacity = 0;  // 0-255, a step at a time
};

struct StaffRoll {
  int centre_x = 0;
  int interval = 0;        // between line requests, tenths of a millisecond
  int pace_clock = 0;      // tenths of a millisecond since the last request
  bool line_wanted = false;  // the frame step may run the script once for the next line
  bool fast = false;       // a click after the game was cleared
  int ending = 0;          // 0 rolling; 1, 2 ... frames of the final fade-out
  std::vector<RollLine> lines;  // a ring of screen height / 40 + 10 slots
  int write_position = 0;
  std::array<RollPicture, 2> pictures;
  int current_picture = 0;
};

}  // namespace quor
