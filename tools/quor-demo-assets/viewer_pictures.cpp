// The viewer's screens of the demo game. Each view has a base picture, a lit
// one and a hover one of the same layout: the engine cuts a cell or a
// button out of the lit or hover picture where it lights it up. The plates,
// the digit strip and the sliding pieces of the scene page come with them,
// and two pictures the story never shows (so the gallery has something left
// to find).
#include "viewer_pictures.h"

#include <algorithm>
#include <string>

namespace demo {
namespace {

using quor::kit::Image;

constexpr int kW = 1280, kH = 720;
constexpr Rgba kGold{232, 200, 120}, kPale{220, 214, 200}, kDim{120, 116, 130};

struct Box {
  int x1, y1, x2, y2;
};

// Shared by every view (the ":VIEW_0" block and EXIT of each view).
constexpr Box kModeButtons[3] = {{80, 640, 280, 690}, {300, 640, 500, 690}, {520, 640, 720, 690}};
constexpr const char* kModeLabels[3] = {"CG", "回想", "音楽"};
constexpr Box kExit{1060, 640, 1220, 690};
// The gallery: four cells in a row, two pages, the page and arrow buttons.
constexpr int kCellW = 240, kCellH = 135;
constexpr Box kGalleryCells[4] = {{100, 200, 340, 335}, {400, 200, 640, 335}, {700, 200, 940, 335}, {1000, 200, 1240, 335}};
constexpr Box kGalleryPages[2] = {{100, 536, 160, 584}, {170, 536, 230, 584}};
constexpr Box kPrev{860, 540, 1000, 590}, kNext{1040, 540, 1180, 590};
// The scene view: two scenes inside the sliding frame, one page.
constexpr Box kSceneCells[2] = {{240, 160, 560, 340}, {720, 160, 1040, 340}};
constexpr Box kScenePage{508, 541, 568, 589};
// The music room: three themes and four buttons.
constexpr Box kThemes[3] = {{160, 200, 460, 320}, {490, 200, 790, 320}, {820, 200, 1120, 320}};
constexpr const char* kThemeNames[3] = {"1  はじまりの坂", "2  夕暮れの商店街", "3  星降る夜"};
constexpr Box kMusicButtons[4] = {{360, 420, 480, 470}, {500, 420, 620, 470}, {640, 420, 760, 470}, {780, 420, 900, 470}};
constexpr const char* kMusicLabels[4] = {"前へ", "再生", "一時停止", "次へ"};

enum Style { kBase, kLit, kHover };

Rgba face_colour(Style style) { return style == kBase ? Rgba{40, 44, 80, 230} : style == kLit ? Rgba{150, 110, 50, 240} : Rgba{70, 90, 160, 240}; }
Rgba line_colour(Style style) { return style == kBase ? kDim : kGold; }

void centred_text(Image& image, const char* utf8, int size, const Box& b, Rgba colour) {
  const int width = text_width(utf8, "gothic", size);
  text(image, utf8, "gothic", size, (b.x1 + b.x2 - width) / 2, (b.y1 + b.y2) / 2 + size * 2 / 5, colour);
}

void button(Image& image, const Box& b, const char* label, Style style) {
  rounded_rect(image, b.x1, b.y1, b.x2, b.y2, 10, face_colour(style));
  rounded_outline(image, b.x1, b.y1, b.x2, b.y2, 10, 2, line_colour(style));
  centred_text(image, label, 22, b, style == kBase ? kPale : Rgba{255, 250, 235});
}

// A cell's frame: the thumbnail is composited over its inside by the engine.
void cell_frame(Image& image, const Box& b, Style style) {
  rect(image, b.x1 - 6, b.y1 - 6, b.x2 + 6, b.y2 + 6, style == kBase ? Rgba{30, 30, 50} : line_colour(style));
  rect(image, b.x1, b.y1, b.x2, b.y2, {12, 14, 28});
}

Image screen(const char* heading, Rgba top, Rgba bottom, Style style) {
  Image image = blank(kW, kH);
  vertical_gradient(image, 0, kH, top, bottom);
  stars(image, 0, 0, kW, 500, 120, 21);
  text(image, heading, "mincho", 40, 80, 90, kPale);
  for (int i = 0; i < 3; ++i) button(image, kModeButtons[i], kModeLabels[i], style);
  button(image, kExit, "戻る", style);
  return image;
}

Image gallery_screen(Style style) {
  Image image = screen("CG鑑賞", {20, 24, 60}, {60, 40, 80}, style);
  for (const Box& cell : kGalleryCells) cell_frame(image, cell, style);
  for (int i = 0; i < 2; ++i) button(image, kGalleryPages[i], i == 0 ? "1" : "2", style);
  button(image, kPrev, "前へ", style);
  button(image, kNext, "次へ", style);
  text(image, "%", "gothic", 36, 1092, 96, kPale);
  return image;
}

Image scene_screen(Style style) {
  Image image = screen("", {16, 16, 40}, {50, 30, 60}, style);
  for (const Box& cell : kSceneCells) cell_frame(image, cell, style);
  button(image, kScenePage, "1", style);
  text(image, "%", "gothic", 36, 1092, 466, kPale);
  return image;
}

Image music_screen(Style style) {
  Image image = screen("音楽鑑賞", {10, 30, 50}, {40, 60, 90}, style);
  for (int i = 0; i < 3; ++i) {
    const Box& b = kThemes[i];
    rounded_rect(image, b.x1, b.y1, b.x2, b.y2, 14, face_colour(style));
    rounded_outline(image, b.x1, b.y1, b.x2, b.y2, 14, 2, line_colour(style));
    text(image, kThemeNames[i], "mincho", 26, b.x1 + 24, b.y1 + 70, style == kBase ? kPale : Rgba{255, 250, 235});
  }
  for (int i = 0; i < 4; ++i) button(image, kMusicButtons[i], kMusicLabels[i], style);
  return image;
}

// The digits 0-9 stacked, 30 x 40 each.
Image digit_strip() {
  Image image = blank(30, 400);
  for (int d = 0; d < 10; ++d) {
    const std::string digit(1, static_cast<char>('0' + d));
    centred_text(image, digit.c_str(), 34, {0, d * 40, 30, d * 40 + 40}, kGold);
  }
  return image;
}

// Under the page buttons: a translucent plate they show through.
Image page_plate() {
  Image image = blank(200, 60);
  rounded_rect(image, 0, 0, 200, 60, 12, {255, 255, 255, 40});
  rounded_outline(image, 0, 0, 200, 60, 12, 2, {kGold.r, kGold.g, kGold.b, 160});
  return image;
}

Image locked_plate(int width, int height) {
  Image image = blank(width, height);
  rect(image, 0, 0, width, height, {36, 36, 56});
  centred_text(image, "？", 48, {0, 0, width, height}, kDim);
  return image;
}

Image partly_seen_plate() {
  Image image = blank(kCellW, kCellH);
  rect(image, 0, kCellH - 30, kCellW, kCellH, {20, 20, 40, 200});
  centred_text(image, "一部未読", 18, {0, kCellH - 30, kCellW, kCellH}, kGold);
  return image;
}

// The scene page's pieces: the band that slides in, its title, its frame.
Image scene_band() {
  Image image = blank(kW, kH);
  for (int y = 120; y < 380; ++y) {
    const double t = std::abs(y - 250) / 130.0;
    rect(image, 0, y, kW, y + 1, {90, 60, 130, static_cast<int>(160 * (1 - t))});
  }
  return image;
}

Image scene_title() {
  Image image = blank(840, 64);
  centred_text(image, "回想 ― 思い出の場面", 40, {0, 0, 840, 64}, kPale);
  return image;
}

Image scene_frame() {
  Image image = blank(960, 300);
  rounded_outline(image, 0, 0, 960, 300, 16, 3, kGold);
  return image;
}

// Two pictures only the gallery knows: the promise on the hill and the
// night of the stars, never shown by the story.
Image promise() {
  Image image = blank(kW, kH);
  vertical_gradient(image, 0, kH, {30, 20, 70}, {200, 120, 120});
  ellipse(image, 640, 1000, 1100, 440, {30, 60, 50}, 2);
  disc(image, 560, 430, 40, {250, 230, 210}, 2);
  disc(image, 720, 430, 40, {250, 230, 210}, 2);
  return image;
}

Image star_night() {
  Image image = blank(kW, kH);
  vertical_gradient(image, 0, kH, {4, 6, 30}, {40, 30, 80});
  stars(image, 0, 0, kW, kH, 700, 31);
  falling_stars(image, 100, 40, 1200, 500, 30);
  return image;
}

// The title menu: the title art with its four buttons (the click map's areas).
constexpr Box kTitleButtons[5] = {{520, 570, 760, 630}, {330, 645, 530, 690}, {540, 645, 740, 690},
                                  {750, 645, 950, 690}, {1060, 24, 1260, 69}};
constexpr const char* kTitleLabels[5] = {"はじめから", "CG鑑賞", "回想", "音楽鑑賞", "オープニング"};

Image title_art() {
  Image image = blank(kW, kH);
  vertical_gradient(image, 0, kH, {8, 10, 40}, {90, 60, 110});
  stars(image, 0, 0, kW, 520, 420, 7);
  falling_stars(image, 180, 40, 1180, 190, 9);
  ellipse(image, 640, 980, 1000, 420, {20, 40, 40}, 2);
  const char* name = "星降る坂の手紙";
  const int width = text_width(name, "mincho", 84);
  text(image, name, "mincho", 84, (kW - width) / 2 + 3, 303, {0, 0, 20, 160});
  text(image, name, "mincho", 84, (kW - width) / 2, 300, {250, 240, 215});
  return image;
}

Image title_menu(Style style) {
  Image image = title_art();
  for (int i = 0; i < 5; ++i) button(image, kTitleButtons[i], kTitleLabels[i], style);
  return image;
}

}  // namespace

Image thumbnail(const Image& picture, int width, int height, bool lit) {
  Image image = blank(width, height);
  if (picture.width <= 0 || picture.height <= 0) return image;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int sx1 = x * picture.width / width, sx2 = std::max(sx1 + 1, (x + 1) * picture.width / width);
      const int sy1 = y * picture.height / height, sy2 = std::max(sy1 + 1, (y + 1) * picture.height / height);
      std::uint64_t sum[4] = {};
      for (int sy = sy1; sy < sy2; ++sy)
        for (int sx = sx1; sx < sx2; ++sx) {
          const std::uint32_t p = picture.pixels[static_cast<std::size_t>(sy) * picture.width + sx];
          for (int c = 0; c < 4; ++c) sum[c] += p >> (8 * c) & 0xFF;
        }
      const std::uint64_t n = static_cast<std::uint64_t>(sx2 - sx1) * static_cast<std::uint64_t>(sy2 - sy1);
      std::uint32_t out = 0;
      for (int c = 0; c < 4; ++c) out |= static_cast<std::uint32_t>(sum[c] / n) << (8 * c);
      image.pixels[static_cast<std::size_t>(y) * width + x] = out | 0xFF000000u;
    }
  }
  if (lit) rounded_outline(image, 0, 0, width, height, 2, 4, kGold);
  return image;
}

const std::vector<ThumbnailSource>& thumbnail_sources() {
  static const std::vector<ThumbnailSource> sources = {
      {"BG_HILL", "BG_HILL", kCellW, kCellH},         {"BG_STREET", "BG_STREET", kCellW, kCellH},
      {"BG_SKY", "BG_SKY", kCellW, kCellH},           {"CG_PROMISE", "CG_PROMISE", kCellW, kCellH},
      {"BG_SCROLL_TALL", "BG_SCROLL_TALL", kCellW, kCellH}, {"BG_SCROLL_WIDE", "BG_SCROLL_WIDE", kCellW, kCellH},
      {"CG_STARS", "CG_STARS", kCellW, kCellH},       {"SC_HILL", "MAP_HILL", 320, 180},
      {"SC_STARS", "BG_SKY_FALL", 320, 180},
  };
  return sources;
}

std::vector<NamedPicture> viewer_pictures() {
  return {
      {"VW_GALLERY", [] { return gallery_screen(kBase); }},
      {"VW_GALLERY_LIT", [] { return gallery_screen(kLit); }},
      {"VW_GALLERY_ON", [] { return gallery_screen(kHover); }},
      {"VW_SCENES", [] { return scene_screen(kBase); }},
      {"VW_SCENES_LIT", [] { return scene_screen(kLit); }},
      {"VW_SCENES_ON", [] { return scene_screen(kHover); }},
      {"VW_MUSIC", [] { return music_screen(kBase); }},
      {"VW_MUSIC_LIT", [] { return music_screen(kLit); }},
      {"VW_MUSIC_ON", [] { return music_screen(kHover); }},
      {"VW_DIGITS", digit_strip},
      {"VW_PLATE", [] { return locked_plate(kCellW, kCellH); }},
      {"VW_PLATE2", partly_seen_plate},
      {"VW_SCENE_LOCK", [] { return locked_plate(320, 180); }},
      {"SYS_VW_PP", page_plate},
      {"VSC_BC01", scene_band},
      {"VSC_SCENE", scene_title},
      {"VSC_FRAME", scene_frame},
      {"CG_LETTER", [] {
         Image image = blank(kW, kH);
         vertical_gradient(image, 0, kH, {214, 196, 170}, {180, 160, 136});
         rect(image, 340, 120, 940, 600, {245, 240, 225});
         text(image, "星の降る夜に、坂の上で待っています。", "mincho", 30, 380, 360, {60, 50, 60});
         return image;
       }},
      {"CG_PROMISE", promise},
      {"CG_STARS", star_night},
      {"TITLE_MENU", [] { return title_menu(kBase); }},
      {"TITLE_MENU_LIT", [] { return title_menu(kLit); }},
  };
}

}  // namespace demo
