// The demo game's system pictures: the message window frame and its parts,
// the name plate, the click-wait icon, the quick buttons, the choice frames,
// the confirmation dialog and its buttons, the click-map pictures, the title
// picture and the panic screen. Sizes match the window geometry of
// games/demo/config.toml.
#include "window_pictures.h"

#include <cmath>
#include <cstdio>

namespace demo {

using quor::kit::Image;

void window_panel(Image& image, Rgba top, Rgba bottom, Rgba line, double radius) {
  const int w = image.width, h = image.height;
  Image shape = blank(w, h);
  rounded_rect(shape, 0, 0, w, h, radius, {255, 255, 255});
  for (int y = 0; y < h; ++y) {
    Rgba c = mix(top, bottom, h > 1 ? double(y) / (h - 1) : 0.0);
    for (int x = 0; x < w; ++x) {
      std::uint32_t cover = shape.pixels[static_cast<std::size_t>(y) * w + x] >> 24;
      if (cover == 0) continue;
      Rgba painted = c;
      painted.a = c.a * static_cast<int>(cover) / 255;
      rect(image, x, y, x + 1, y + 1, painted);
    }
  }
  rounded_outline(image, 4, 4, w - 4, h - 4, radius - 3, 1.5, line);
}

void star(Image& image, double cx, double cy, double r, Rgba colour) {
  triangle(image, cx, cy - r, cx + r * 0.4, cy, cx - r * 0.4, cy, colour);
  triangle(image, cx, cy + r, cx + r * 0.4, cy, cx - r * 0.4, cy, colour);
  triangle(image, cx - r, cy, cx, cy - r * 0.4, cx, cy + r * 0.4, colour);
  triangle(image, cx + r, cy, cx, cy - r * 0.4, cx, cy + r * 0.4, colour);
}

namespace {

constexpr int kFrameW = 1160, kFrameH = 216;
constexpr Rgba kGold{232, 200, 120}, kNavy{16, 22, 54}, kInk{20, 24, 40};

Image message_frame(Rgba top, Rgba bottom, Rgba line) {
  Image image = blank(kFrameW, kFrameH);
  window_panel(image, top, bottom, line, 18);
  // A small four-pointed star on the line at the top-right corner (the name
  // plate sits at the left).
  const double cx = kFrameW - 30, cy = 14;
  triangle(image, cx, cy - 10, cx + 4, cy, cx - 4, cy, line);
  triangle(image, cx, cy + 10, cx + 4, cy, cx - 4, cy, line);
  triangle(image, cx - 10, cy, cx, cy - 4, cx, cy + 4, line);
  triangle(image, cx + 10, cy, cx, cy - 4, cx, cy + 4, line);
  return image;
}

// The 3 x 3 pieces other frames are built from: 16-pixel corners, edges and inside.
Image window_parts() {
  Image image = blank(48, 48);
  window_panel(image, {kNavy.r, kNavy.g, kNavy.b, 220}, {kNavy.r, kNavy.g, kNavy.b, 220}, kGold, 12);
  return image;
}

Image name_plate() {
  Image image = blank(220, 44);
  window_panel(image, {40, 46, 96, 235}, {18, 22, 56, 235}, kGold, 12);
  return image;
}

// Eight frames of a gold star that swells and fades, side by side.
Image click_wait_icon() {
  constexpr int kSide = 32, kFrames = 8;
  Image image = blank(kSide * kFrames, kSide);
  for (int f = 0; f < kFrames; ++f) {
    double t = 0.5 + 0.5 * std::sin(f * 2 * M_PI / kFrames);
    double cx = f * kSide + kSide / 2.0, cy = kSide / 2.0, r = 6 + 5 * t;
    disc(image, cx, cy, r + 4, {255, 230, 150, static_cast<int>(60 + 60 * t)}, 4);
    triangle(image, cx, cy - r, cx + r / 3, cy, cx - r / 3, cy, kGold);
    triangle(image, cx, cy + r, cx + r / 3, cy, cx - r / 3, cy, kGold);
    triangle(image, cx - r, cy, cx, cy - r / 3, cx, cy + r / 3, kGold);
    triangle(image, cx + r, cy, cx, cy - r / 3, cx, cy + r / 3, kGold);
  }
  return image;
}

// Quick buttons: A normal, B under the mouse, C switched on.
constexpr int kButtonW = 64, kButtonH = 22;
constexpr const char* kButtonLabels[16] = {"SKIP", "HIDE",  "LOG", "AUTO", "Q.SAVE", "Q.LOAD", "SAVE", "LOAD",
                                           "SETUP", "VOICE", "",   "QUIT", "",       "",       "",     "PANIC"};

Image quick_button(int number, char state) {
  Image image = blank(kButtonW, kButtonH);
  const char* label = kButtonLabels[number - 1];
  Rgba fill{0, 0, 0, 0}, line{kGold.r, kGold.g, kGold.b, 110}, ink{200, 196, 180};
  if (state == 'B') fill = {60, 70, 130, 200}, line = kGold, ink = {255, 240, 190};
  if (state == 'C') fill = {kGold.r, kGold.g, kGold.b, 230}, line = {255, 240, 200}, ink = kInk;
  rounded_rect(image, 0, 0, kButtonW, kButtonH, 10, fill);
  rounded_outline(image, 0, 0, kButtonW, kButtonH, 10, 1.2, line);
  int width = text_width(label, "gothic", 12);
  text(image, label, "gothic", 12, (kButtonW - width) / 2, 16, ink);
  return image;
}

Image choice_frame(bool hovered) {
  Image image = blank(600, 52);
  if (hovered)
    window_panel(image, {70, 80, 150, 235}, {36, 44, 100, 235}, {255, 236, 170}, 14);
  else
    window_panel(image, {24, 30, 70, 215}, {12, 16, 44, 215}, {kGold.r, kGold.g, kGold.b, 160}, 14);
  return image;
}

// The confirmation dialog: a smaller pane of the message window's glass
// with a star on its top line. The engine writes the question in white into
// its upper half and puts the buttons on its lower quarter points, so the
// pane stays plain there.
constexpr int kDialogW = 420, kDialogH = 160;

Image dialog_panel() {
  Image image = blank(kDialogW, kDialogH);
  window_panel(image, {28, 34, 78, 240}, {8, 10, 30, 248}, kGold, 16);
  // The top line parts around a small star in its middle.
  clear_rect(image, kDialogW / 2 - 14, 2, kDialogW / 2 + 14, 8);
  rect(image, kDialogW / 2 - 14, 2, kDialogW / 2 + 14, 8, {28, 34, 78, 240});
  star(image, kDialogW / 2.0, 6, 7, kGold);
  // A faint rule between the question and the buttons.
  rect(image, 40, 92, kDialogW - 40, 93, {kGold.r, kGold.g, kGold.b, 70});
  return image;
}

// Yes, no and OK: rounded buttons of one size, the label drawn in; under the
// mouse the glass lights up and the line and label brighten.
constexpr int kDialogButtonW = 112, kDialogButtonH = 36;

Image dialog_button(const char* label, bool hovered) {
  Image image = blank(kDialogButtonW, kDialogButtonH);
  if (hovered)
    window_panel(image, {96, 108, 190, 245}, {52, 62, 130, 245}, {255, 240, 190}, 14);
  else
    window_panel(image, {30, 38, 88, 230}, {14, 18, 48, 230}, {kGold.r, kGold.g, kGold.b, 170}, 14);
  const Rgba ink = hovered ? Rgba{255, 248, 220} : Rgba{214, 206, 186};
  const int width = text_width(label, "gothic", 18);
  text(image, label, "gothic", 18, (kDialogButtonW - width) / 2, 24, ink);
  return image;
}

// The title: the hill under falling stars and the game's name.
Image title_picture() {
  Image image = blank(1280, 720);
  vertical_gradient(image, 0, 720, {8, 10, 40}, {90, 60, 110});
  stars(image, 0, 0, 1280, 520, 420, 7);
  falling_stars(image, 180, 40, 1180, 190, 9);
  ellipse(image, 640, 980, 1000, 420, {20, 40, 40}, 2);
  const char* name = "星降る坂の手紙";
  int width = text_width(name, "mincho", 84);
  text(image, name, "mincho", 84, (1280 - width) / 2 + 3, 303, {0, 0, 20, 160});
  text(image, name, "mincho", 84, (1280 - width) / 2, 300, {250, 240, 215});
  return image;
}

// The hill seen from above for the click map: the clock tower, the bench and
// the street lamp, dim in the base picture and lit in the hover picture.
Image hill_map(bool lit) {
  Image image = blank(1280, 720);
  vertical_gradient(image, 0, 720, lit ? Rgba{60, 70, 130} : Rgba{20, 26, 60}, lit ? Rgba{110, 90, 150} : Rgba{40, 36, 70});
  stars(image, 0, 0, 1280, 300, 160, 11);
  ellipse(image, 640, 900, 1000, 420, lit ? Rgba{70, 130, 90} : Rgba{30, 60, 44}, 2);
  Rgba stone = lit ? Rgba{230, 210, 170} : Rgba{110, 100, 90}, glow{255, 230, 140, lit ? 120 : 0};
  // Clock tower (120..420 x 120..420).
  rect(image, 230, 170, 310, 370, stone);
  triangle(image, 215, 170, 325, 170, 270, 120, stone);
  disc(image, 270, 220, 28, lit ? Rgba{255, 250, 230} : Rgba{170, 160, 140}, 1.5);
  rect(image, 268, 200, 272, 222, kInk);
  rect(image, 268, 218, 288, 222, kInk);
  // Bench (520..820 x 380..620).
  rect(image, 560, 500, 780, 516, stone);
  rect(image, 560, 470, 780, 482, stone);
  rect(image, 575, 516, 587, 560, stone);
  rect(image, 753, 516, 765, 560, stone);
  // Street lamp (900..1180 x 160..520).
  disc(image, 1040, 220, 70, glow, 30);
  rect(image, 1034, 230, 1046, 500, stone);
  disc(image, 1040, 220, 22, lit ? Rgba{255, 245, 200} : Rgba{140, 130, 100}, 1.5);
  if (lit) {
    for (int area = 0; area < 3; ++area) {
      const int x1[] = {120, 520, 900}, y1[] = {120, 380, 160}, x2[] = {420, 820, 1180}, y2[] = {420, 620, 520};
      rounded_outline(image, x1[area], y1[area], x2[area], y2[area], 2, 3, kGold);
    }
  }
  const char* labels[] = {"時計台", "ベンチ", "街灯"};
  const int label_x[] = {231, 631, 1060}, label_y[] = {404, 600, 400};
  for (int i = 0; i < 3; ++i) text(image, labels[i], "gothic", 26, label_x[i], label_y[i], lit ? Rgba{255, 240, 190} : Rgba{150, 150, 170});
  return image;
}

// The panic screen: a plain ledger, in case somebody looks over the shoulder.
Image panic_picture() {
  Image image = blank(1280, 720);
  fill(image, {255, 255, 255});
  rect(image, 0, 0, 1280, 36, {40, 90, 150});
  text(image, "月次集計 ― 第3四半期", "gothic", 18, 16, 25, {255, 255, 255});
  for (int x = 0; x <= 1280; x += 128) rect(image, x, 36, x + 1, 720, {200, 200, 200});
  for (int y = 36; y <= 720; y += 28) rect(image, 0, y, 1280, y + 1, {200, 200, 200});
  rect(image, 0, 37, 1280, 64, {230, 236, 245});
  const char* heads[] = {"項目", "4月", "5月", "6月", "7月", "8月", "9月", "計", "前年比", "備考"};
  for (int c = 0; c < 10; ++c) text(image, heads[c], "gothic", 15, c * 128 + 10, 57, {30, 30, 30});
  char cell[32];
  for (int r = 0; r < 23; ++r) {
    const int baseline = 64 + r * 28 + 20;
    std::snprintf(cell, sizeof cell, "品目 %02d", r + 1);
    text(image, cell, "gothic", 15, 10, baseline, {40, 40, 40});
    for (int c = 1; c < 9; ++c) {
      std::snprintf(cell, sizeof cell, "%d", (r * 7919 + c * 104729) % 90000 + 1000);
      text(image, cell, "gothic", 15, c * 128 + 40, baseline, {40, 40, 40});
    }
  }
  return image;
}

}  // namespace

std::vector<NamedPicture> window_pictures() {
  std::vector<NamedPicture> pictures = {
      {"win_parts", window_parts},
      {"sys_tw", [] { return message_frame({20, 26, 64, 235}, {8, 10, 30, 245}, kGold); }},
      {"sys_tw2", [] { return message_frame({92, 70, 44, 235}, {52, 38, 24, 245}, {240, 220, 180}); }},
      {"sys_np", name_plate},
      {"sys_clickw", click_wait_icon},
      {"sys_sel", [] { return choice_frame(false); }},
      {"sys_sel2", [] { return choice_frame(true); }},
      {"sys_panel", dialog_panel},
      {"sys_panel_y1", [] { return dialog_button("はい", false); }},
      {"sys_panel_y2", [] { return dialog_button("はい", true); }},
      {"sys_panel_n1", [] { return dialog_button("いいえ", false); }},
      {"sys_panel_n2", [] { return dialog_button("いいえ", true); }},
      {"sys_panel_o1", [] { return dialog_button("OK", false); }},
      {"sys_panel_o2", [] { return dialog_button("OK", true); }},
      {"TITLE", title_picture},
      {"MAP_HILL", [] { return hill_map(false); }},
      {"MAP_HILL_LIT", [] { return hill_map(true); }},
      {"PANIC.BMP", panic_picture},
  };
  for (int n = 1; n <= 16; ++n) {
    if (kButtonLabels[n - 1][0] == '\0') continue;
    for (char state : {'A', 'B', 'C'}) {
      char name[16];
      std::snprintf(name, sizeof name, "SYS_QB%02d%c", n, state);
      pictures.push_back({name, [n, state] { return quick_button(n, state); }});
    }
  }
  return pictures;
}

}  // namespace demo
