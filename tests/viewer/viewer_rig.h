#pragma once
// The engine rig with a viewer: "_view" rules from a UTF-8 text, the
// gallery index built from them, and a set of plain pictures the views use.
// Screen 640 x 480.
#include <string>
#include <string_view>

#include "support/engine_rig.h"
#include "graphics/transition.h"
#include "support/player_input.h"
#include "viewer/viewer.h"

namespace quor::test {

// Colours of the fixture pictures (0xAARRGGBB).
constexpr std::uint32_t kBaseColour = 0xFF202020u, kLitColour = 0xFF00C000u, kHoverColour = 0xFF0000E0u;
constexpr std::uint32_t kLockColour = 0xFFC00000u, kPartColour = 0xFFC0C000u;
// The picture named "P<n>" is one colour: 16 n in its red channel.
inline std::uint32_t picture_colour(int n) { return 0xFF000000u | static_cast<std::uint32_t>(16 * n) << 16 | 0x40u; }
// Digit d of the strip: d * 20 in its green channel; strip of 10 x 20 digits.
inline std::uint32_t digit_colour(int d) { return 0xFF000000u | static_cast<std::uint32_t>(d * 20) << 8; }

inline void add_viewer_pictures(EngineRig& rig) {
  rig.add_picture("G_BASE", 640, 480, kBaseColour);
  rig.add_picture("G_LIT", 640, 480, kLitColour);
  rig.add_picture("G_HOVER", 640, 480, kHoverColour);
  rig.add_picture("G_LOCK", 100, 60, kLockColour);
  rig.add_picture("G_PART", 100, 60, 0x80C0C000u);
  rig.add_painted("DIGITS", 10, 200, [](int, int y) { return digit_colour(y / 20); });
  for (int n = 1; n <= 12; ++n) rig.add_picture("P" + std::to_string(n), 640, 480, picture_colour(n));
  rig.add_picture("TALL", 640, 520, picture_colour(15));  // 40 pixels taller than the screen
  rig.add_picture("THM1_P1", 100, 60, 0xFFFFFFFFu);
  rig.add_picture("THM2_P1", 100, 60, 0xFF808080u);
}

// A gallery (view 1) of two pages with cells 1-3 and 50 on a row, its
// buttons and percentage; with or without PLATE2; `pages` the page blocks.
inline std::string gallery_rules(std::string_view pages, bool plate2 = true) {
  return std::string("#RULE_VIEWER\n:VIEW_0\n{\nM1:0,440,100,480\nM3:110,440,210,480\n}\n"
                     ":VIEW_1\n{\nTYPE:0\nGRA:G_BASE,G_LIT,G_HOVER\nPLATE:G_LOCK\n") +
         (plate2 ? "PLATE2:G_PART\n" : "") +
         "SET:2\nTHM_SIZE:100,60\nPREV:430,400,530,440\nNEXT:540,400,640,440\nEXIT:540,440,640,480\n"
         "PER_NUM:DIGITS\nPER_POS:500,10\nP1:10,400,50,430\nP2:60,400,100,430\n"
         "1:20,100\n2:140,100\n3:260,100\n50:380,100\n}\n" +
         std::string(pages);
}

constexpr std::string_view kTwoPages = "{\n1:P1,P2,P3\n2:P4\n3:P5\n50:P6,P7,P8,P9\n}\n{\n1:TALL↑,P10\n2:P11\n}\n";

// A music room (view 3) of three numbers.
constexpr std::string_view kMusicRoom =
    ":VIEW_3\n{\nTYPE:3\nGRA:G_BASE,G_LIT,G_HOVER\nTHM_SIZE:100,60\nPREV:20,300,120,340\nPLAY:140,300,240,340\n"
    "PAUSE:260,300,360,340\nNEXT:380,300,480,340\nEXIT:540,440,640,480\n1:20,100\n2:140,100\n3:260,100\n}\n";

struct ViewerRig : EngineRig {
  PlayerInput hand{*this};

  explicit ViewerRig(std::string_view rules) {
    add_viewer_pictures(*this);
    add_script("_view", rules);
    build_gallery_index(e);
    system_variable(e.vars, kPlayStateVariable) = kPlayStateOutside;  // the title's menus
  }
  void seen(std::string_view name) { mark_gallery_seen(e, name); }
  bool marked(int index) const { return test_bit(e.vars.gallery_marks, index); }
  // A click at a place of the screen, read as the engine reads input.
  void click(int x, int y, int buttons = kit::kMouseLeft) { hand.press(x, y, buttons); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      viewer_frame(e);
      frame();
    }
  }
  int state_of(int cell) const {
    return e.viewer.states[static_cast<std::size_t>(e.viewer.page)][static_cast<std::size_t>(cell - 1)];
  }
  // Which picture "P<n>" is shown large (0 none), read from its colour.
  int shown_picture() {
    const kit::Image* image = kit::find_image(kit.images, e.viewer.enlarged_picture.image);
    if (image == nullptr || image->pixels.empty()) return 0;
    return static_cast<int>((image->pixels[0] >> 16 & 0xFF) + 8) / 16;
  }
  // Lets a transition and a sliding page end, as frames of the viewer do.
  void settle() {
    end_transition(e);
    frames(kViewerZoomSteps + 1);
  }
};

}  // namespace quor::test
