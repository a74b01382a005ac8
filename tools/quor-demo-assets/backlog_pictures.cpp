// The demo game's backlog screen: a pane of the message window's glass over
// the night sky, with a slim scroll bar on its right, arrow buttons, a gold
// thumb, and a small speaker for each line's voice.
//
// The layout (games/demo/config.toml, backlog_layout): the text area at
// (160, 80), 960 x 600 with 40-pixel lines; the voice buttons at x 110; the
// scroll bar at (1180, 80), 24 x 560, with the up button at its top, the
// down button at its bottom (536 down) and the 20 x 40 thumb travelling
// from 28 to 496 down it.
#include "backlog_pictures.h"

namespace demo {
namespace {

using quor::kit::Image;

constexpr Rgba kGold{232, 200, 120}, kPale{255, 240, 200};
constexpr int kBarW = 24, kBarH = 560, kButton = 24;

Image backlog_screen() {
  Image image = blank(1280, 720);
  vertical_gradient(image, 0, 720, {6, 8, 30}, {40, 30, 66});
  stars(image, 0, 0, 1280, 720, 240, 23);
  rounded_rect(image, 90, 52, 1160, 692, 20, {12, 16, 44, 225});
  rounded_outline(image, 94, 56, 1156, 688, 17, 1.5, kGold);
  text(image, "BACKLOG", "gothic", 16, 104, 42, kGold);
  const char* hint = "右クリックで戻る";
  text(image, hint, "gothic", 16, 1156 - text_width(hint, "gothic", 16), 712, {200, 190, 170});
  return image;
}

Image scroll_bar() {
  Image image = blank(kBarW, kBarH);
  rounded_rect(image, 4, kButton + 2, kBarW - 4, kBarH - kButton - 2, 8, {24, 30, 70, 230});
  rounded_outline(image, 4, kButton + 2, kBarW - 4, kBarH - kButton - 2, 8, 1.2, {kGold.r, kGold.g, kGold.b, 140});
  return image;
}

Image thumb() {
  Image image = blank(20, 40);
  rounded_rect(image, 0, 0, 20, 40, 8, kGold);
  rounded_outline(image, 0, 0, 20, 40, 8, 1.2, kPale);
  return image;
}

// An arrow button pointing up or down, brighter under the mouse.
Image arrow_button(bool up, bool hovered) {
  Image image = blank(kButton, kButton);
  rounded_rect(image, 0, 0, kButton, kButton, 7, hovered ? Rgba{70, 80, 150, 240} : Rgba{24, 30, 70, 230});
  rounded_outline(image, 0, 0, kButton, kButton, 7, 1.2, hovered ? kPale : kGold);
  const Rgba ink = hovered ? kPale : kGold;
  if (up)
    triangle(image, 12, 7, 18.5, 16, 5.5, 16, ink);
  else
    triangle(image, 12, 17, 5.5, 8, 18.5, 8, ink);
  return image;
}

// A small speaker with two sound waves: the right halves of two rounded
// outlines, then the speaker drawn over where their left halves were.
Image voice_button(bool hovered) {
  Image image = blank(40, 32);
  const Rgba ink = hovered ? kPale : Rgba{kGold.r, kGold.g, kGold.b, 200};
  rounded_outline(image, 17, 9, 29, 23, 6, 1.4, ink);
  rounded_outline(image, 17, 4, 35, 28, 10, 1.4, ink);
  clear_rect(image, 0, 0, 24, 32);
  if (hovered) {
    Image glow = blank(40, 32);
    rounded_rect(glow, 0, 0, 40, 32, 10, {70, 80, 150, 200});
    draw_picture(glow, image, 0, 0);
    image = glow;
  }
  rect(image, 8, 12, 14, 20, ink);
  triangle(image, 13, 12, 22, 5, 22, 16, ink);
  triangle(image, 13, 20, 22, 27, 22, 16, ink);
  return image;
}

}  // namespace

std::vector<NamedPicture> backlog_pictures() {
  return {
      {"sys_bl_base", backlog_screen},
      {"sys_bl_bar", scroll_bar},
      {"sys_bl_cur", thumb},
      {"sys_bl_up1", [] { return arrow_button(true, false); }},
      {"sys_bl_up2", [] { return arrow_button(true, true); }},
      {"sys_bl_down1", [] { return arrow_button(false, false); }},
      {"sys_bl_down2", [] { return arrow_button(false, true); }},
      {"sys_bl_vr1", [] { return voice_button(false); }},
      {"sys_bl_vr2", [] { return voice_button(true); }},
  };
}

}  // namespace demo
