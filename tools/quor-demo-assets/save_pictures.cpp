// The demo game's save and load screen. The engine cuts every button and
// tab out of whole-screen pictures: "sys_sv1"/"sys_ld1" are the screen as it
// stands, "sys_sv2"/"sys_ld2" the same with every control lit (the current
// page, the current mode, the active tool) and "sys_sv_on"/"sys_ld_on" with
// every control under the mouse. "sys_sv3" and "sys_sv4" are a slot's frame
// and its frame under the mouse: a letter card, light enough for the
// engine's black summary text, with a dark window for the thumbnail.
//
// Every place below is the save screen's layout block in
// games/demo/config.toml (save_layout, save_layout_extra, save_rects,
// save_rects_more): change both together.
#include "save_pictures.h"

#include <string>

namespace demo {
namespace {

using quor::kit::Image;

constexpr int kW = 1280, kH = 720;
constexpr Rgba kGold{232, 200, 120}, kCream{250, 240, 215}, kInk{20, 24, 40};

struct Box {
  int x1, y1, x2, y2;
};

// The layout block's places.
constexpr Box kClose{1100, 22, 1220, 60}, kToSave{820, 22, 940, 60}, kToLoad{950, 22, 1070, 60};
constexpr Box kCopy{960, 82, 1040, 118}, kMove{1050, 82, 1130, 118}, kDelete{1140, 82, 1220, 118};
constexpr Box kPrevious{60, 82, 100, 118}, kNext{774, 82, 814, 118};
constexpr int kTabX = 110, kTabY = 82, kTabW = 60, kTabH = 36, kTabStep = 66;
constexpr int kSlotW = 570, kSlotH = 104;
constexpr Box kThumbnail{12, 7, 172, 97};  // 160 x 90 inside the slot
constexpr int kTextX = 188, kTextY = 20, kTextLineStep = 21;

enum class Look { Normal, Lit, Hovered };
enum class Mode { Save, Load };

// One control: glass as the dialog buttons have it, gold when lit.
Image control(int width, int height, Look look) {
  Image image = blank(width, height);
  switch (look) {
    case Look::Normal:
      window_panel(image, {30, 38, 88, 215}, {14, 18, 48, 215}, {kGold.r, kGold.g, kGold.b, 150}, 12);
      break;
    case Look::Hovered: window_panel(image, {96, 108, 190, 240}, {52, 62, 130, 240}, {255, 240, 190}, 12); break;
    case Look::Lit: window_panel(image, {242, 214, 140, 245}, {214, 176, 96, 245}, {255, 244, 210}, 12); break;
  }
  return image;
}

Rgba ink(Look look) {
  switch (look) {
    case Look::Lit: return kInk;
    case Look::Hovered: return {255, 248, 220};
    default: return {214, 206, 186};
  }
}

void labelled(Image& screen, Box box, const char* label, Look look) {
  Image c = control(box.x2 - box.x1, box.y2 - box.y1, look);
  const int size = 18, width = text_width(label, "gothic", size);
  text(c, label, "gothic", size, (c.width - width) / 2, (c.height + size) / 2 - 3, ink(look));
  draw_picture(screen, c, box.x1, box.y1);
}

// A page button: a small triangle pointing left or right.
void arrow(Image& screen, Box box, bool left, Look look) {
  Image c = control(box.x2 - box.x1, box.y2 - box.y1, look);
  const double cx = c.width / 2.0, cy = c.height / 2.0, r = 7;
  if (left)
    triangle(c, cx - r, cy, cx + r * 0.7, cy - r, cx + r * 0.7, cy + r, ink(look));
  else
    triangle(c, cx + r, cy, cx - r * 0.7, cy - r, cx - r * 0.7, cy + r, ink(look));
  draw_picture(screen, c, box.x1, box.y1);
}

void backdrop(Image& screen, Mode mode) {
  // Nearly opaque: the story shows through only faintly.
  if (mode == Mode::Save)
    vertical_gradient(screen, 0, kH, {12, 18, 50, 238}, {36, 28, 74, 244});
  else
    vertical_gradient(screen, 0, kH, {10, 30, 52, 238}, {44, 26, 60, 244});
  stars(screen, 0, 124, kW, kH, 110, mode == Mode::Save ? 21 : 22);  // none behind the controls
  const char* title = mode == Mode::Save ? "セーブ" : "ロード";
  const char* motto = mode == Mode::Save ? "― 手紙をしまう ―" : "― 手紙をひらく ―";
  const int width = text(screen, title, "mincho", 40, 60, 58, kCream);
  text(screen, motto, "mincho", 18, 60 + width + 24, 54, {214, 204, 184});
  rect(screen, 60, 70, 1220, 71, {kGold.r, kGold.g, kGold.b, 150});
  star(screen, 640, 70.5, 6, kGold);
}

// The whole screen with every control in one look.
Image screen_picture(Mode mode, Look look) {
  Image screen = blank(kW, kH);
  backdrop(screen, mode);
  labelled(screen, kToSave, "セーブ", look);
  labelled(screen, kToLoad, "ロード", look);
  labelled(screen, kClose, "閉じる", look);
  labelled(screen, kCopy, "コピー", look);
  labelled(screen, kMove, "移動", look);
  labelled(screen, kDelete, "削除", look);
  arrow(screen, kPrevious, true, look);
  arrow(screen, kNext, false, look);
  for (int page = 0; page < 10; ++page) {
    const std::string label = page < 8 ? std::to_string(page + 1) : page == 8 ? "Q" : "AUTO";
    const int x = kTabX + page * kTabStep;
    labelled(screen, {x, kTabY, x + kTabW, kTabY + kTabH}, label.c_str(), look);
  }
  return screen;
}

// A slot: a cream letter card with ruled lines under the summary's three
// lines and a dark window, with a star, where the thumbnail goes.
Image slot_frame(bool hovered) {
  Image card = blank(kSlotW, kSlotH);
  rounded_rect(card, 0, 0, kSlotW, kSlotH, 10, hovered ? Rgba{255, 249, 232, 255} : Rgba{240, 233, 214, 246});
  if (hovered)
    rounded_outline(card, 2, 2, kSlotW - 2, kSlotH - 2, 8, 3, {232, 186, 80});
  else
    rounded_outline(card, 3, 3, kSlotW - 3, kSlotH - 3, 7, 1.2, {196, 164, 104, 210});
  for (int line = 0; line < 3; ++line) {
    const int y = kTextY + line * kTextLineStep + 17;
    rect(card, kTextX, y, kSlotW - 16, y + 1, {210, 194, 166, 200});
  }
  const Box t = kThumbnail;
  rect(card, t.x1 - 2, t.y1 - 2, t.x2 + 2, t.y2 + 2, {170, 140, 84});
  rect(card, t.x1, t.y1, t.x2, t.y2, {22, 28, 64});
  star(card, (t.x1 + t.x2) / 2.0, (t.y1 + t.y2) / 2.0, 10, {kGold.r, kGold.g, kGold.b, hovered ? 220 : 120});
  return card;
}

}  // namespace

std::vector<NamedPicture> save_pictures() {
  return {
      {"sys_sv1", [] { return screen_picture(Mode::Save, Look::Normal); }},
      {"sys_sv2", [] { return screen_picture(Mode::Save, Look::Lit); }},
      {"sys_sv_on", [] { return screen_picture(Mode::Save, Look::Hovered); }},
      {"sys_ld1", [] { return screen_picture(Mode::Load, Look::Normal); }},
      {"sys_ld2", [] { return screen_picture(Mode::Load, Look::Lit); }},
      {"sys_ld_on", [] { return screen_picture(Mode::Load, Look::Hovered); }},
      {"sys_sv3", [] { return slot_frame(false); }},
      {"sys_sv4", [] { return slot_frame(true); }},
  };
}

}  // namespace demo
