// quor-demo-assets: draws the demo game's pictures into PNG files.
//
//   quor-demo-assets OUT_DIR [NAME...]
//   quor-demo-assets --movie OUT.webm SOUND.wav
//
// With names, only those pictures are drawn (an unknown name is an error);
// without, every picture is. Backgrounds are 1280 x 720 like the demo
// screen: plain scenes, a base picture with parts for a background set, and
// two oversized pictures for scrolling. Characters are a body with face
// parts placed by the sprite set list; there are an overlay, object pictures
// and grey rule pictures for the wipes. The system pictures (window, buttons,
// choices, click map, title) come from window_pictures.cpp, those of the
// save and load screen from save_pictures.cpp, the settings screen's from
// settings_pictures.cpp, the backlog screen's from backlog_pictures.cpp, the
// viewer's screens, plates and thumbnails from viewer_pictures.cpp; a name ending in
// ".BMP" is written as that Windows bitmap file instead of a PNG. The second
// form draws the opening movie's pictures over a tune and encodes the movie
// (movie_pictures.cpp).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "kit/bytes.h"
#include "kit/files.h"
#include "backlog_pictures.h"
#include "movie_pictures.h"
#include "painter.h"
#include "save_pictures.h"
#include "settings_pictures.h"
#include "viewer_pictures.h"
#include "window_pictures.h"
#include "resources/png_io.h"

using quor::kit::Image;
using namespace demo;

namespace {

constexpr int kW = 1280, kH = 720;

Image night_sky() {
  Image image = blank(kW, kH);
  vertical_gradient(image, 0, kH, {10, 14, 48}, {70, 40, 90});
  stars(image, 0, 0, kW, kH * 2 / 3, 260, 1);
  disc(image, 1000, 140, 60, {250, 245, 210}, 3);
  rect(image, 0, 600, kW, kH, {20, 20, 36});
  return image;
}

Image room() {
  Image image = blank(kW, kH);
  vertical_gradient(image, 0, 520, {214, 196, 170}, {180, 160, 136});
  vertical_gradient(image, 520, kH, {120, 84, 60}, {86, 58, 40});
  rect(image, 760, 110, 1120, 400, {60, 40, 30});
  rect(image, 776, 126, 1104, 384, {130, 170, 220});
  rect(image, 936, 126, 944, 384, {60, 40, 30});
  rect(image, 776, 250, 1104, 258, {60, 40, 30});
  rect(image, 120, 420, 520, 470, {140, 100, 70});  // desk
  rect(image, 140, 470, 170, 600, {110, 76, 52});
  rect(image, 470, 470, 500, 600, {110, 76, 52});
  return image;
}

Image street() {
  Image image = blank(kW, kH);
  vertical_gradient(image, 0, 420, {250, 170, 110}, {250, 220, 170});
  for (int i = 0; i < 7; ++i) {
    int x = 40 + i * 180, h = 160 + (i * 53) % 120;
    rect(image, x, 420 - h, x + 150, 420, {90 + i * 8, 70 + i * 5, 80});
    triangle(image, x - 10, 420 - h, x + 160, 420 - h, x + 75, 360 - h, {70, 50, 60});
    for (int w = 0; w < 3; ++w) rect(image, x + 20 + w * 42, 440 - h, x + 46 + w * 42, 470 - h, {255, 230, 150});
  }
  vertical_gradient(image, 420, kH, {120, 110, 110}, {70, 66, 70});
  return image;
}

Image hill() {
  Image image = blank(kW, kH);
  vertical_gradient(image, 0, kH, {30, 40, 90}, {120, 90, 140});
  stars(image, 0, 0, kW, 360, 140, 2);
  ellipse(image, 640, 900, 1100, 420, {40, 80, 60}, 2);
  return image;
}

Image moon_part() {
  Image image = blank(200, 200);
  disc(image, 100, 100, 90, {255, 250, 220, 90}, 12);
  disc(image, 100, 100, 70, {250, 245, 205}, 2);
  disc(image, 75, 85, 12, {220, 215, 180}, 2);
  return image;
}

Image tree_part() {
  Image image = blank(260, 420);
  rect(image, 115, 240, 145, 420, {60, 40, 30});
  for (int i = 0; i < 3; ++i) triangle(image, 10 + i * 20, 300 - i * 90, 250 - i * 20, 300 - i * 90, 130, 120 - i * 90, {30, 70 + i * 15, 45});
  return image;
}

Image lamp_part() {
  Image image = blank(120, 360);
  rect(image, 55, 60, 65, 360, {40, 40, 50});
  disc(image, 60, 50, 50, {255, 220, 120, 80}, 20);
  disc(image, 60, 50, 18, {255, 240, 190}, 2);
  return image;
}

// A tall or wide picture with bands and a landmark near its end, for scrolling.
Image scroll_picture(int width, int height) {
  Image image = blank(width, height);
  bool tall = height > width;
  int length = tall ? height : width;
  for (int i = 0; i < length; i += 90) {
    Rgba c = mix({40, 60, 120}, {240, 170, 120}, double(i) / length);
    if (tall) rect(image, 0, i, width, i + 90, c);
    else rect(image, i, 0, i + 90, height, c);
  }
  stars(image, 0, 0, width, height, 500, 3);
  if (tall) disc(image, width / 2, 200, 120, {250, 240, 200}, 4);
  else disc(image, width - 400, height / 2, 120, {250, 240, 200}, 4);
  return image;
}

// Character bodies: 360 x 620, face parts drawn separately.
Image body(Rgba hair, Rgba dress) {
  Image image = blank(360, 620);
  ellipse(image, 180, 470, 150, 220, dress, 2);           // dress
  rect(image, 150, 230, 210, 280, {250, 220, 200});      // neck
  ellipse(image, 180, 150, 105, 125, hair, 2);           // hair behind
  ellipse(image, 180, 170, 85, 100, {252, 226, 206}, 2);  // face
  ellipse(image, 180, 95, 95, 50, hair, 2);              // fringe
  return image;
}

Image eyes(bool open, Rgba iris) {
  Image image = blank(120, 40);
  for (int side = 0; side < 2; ++side) {
    double cx = 25 + side * 70;
    if (open) {
      ellipse(image, cx, 20, 14, 18, {255, 255, 255}, 1.5);
      disc(image, cx, 22, 10, iris, 1.5);
      disc(image, cx - 3, 17, 3, {255, 255, 255}, 1);
    } else {
      ellipse(image, cx, 22, 15, 3, {80, 50, 50}, 1.5);
    }
  }
  return image;
}

// Half an ellipse: the lower half smiles, the upper half is sad.
Image mouth(bool smile) {
  Image image = blank(60, 30);
  ellipse(image, 30, 15, 18, 10, {200, 80, 90}, 1.5);
  if (smile) clear_rect(image, 0, 0, 60, 15);
  else clear_rect(image, 0, 15, 60, 30);
  return image;
}

Image blush() {
  Image image = blank(170, 30);
  ellipse(image, 25, 15, 22, 10, {255, 120, 140, 120}, 6);
  ellipse(image, 145, 15, 22, 10, {255, 120, 140, 120}, 6);
  return image;
}

// A face for the message window: the head and shoulders of a body with its
// eyes and smile painted in.
Image face(Rgba hair, Rgba dress, Rgba iris) {
  Image whole = body(hair, dress);
  draw_picture(whole, eyes(true, iris), 120, 150);
  draw_picture(whole, mouth(true), 150, 215);
  return crop(whole, 40, 0, 280, 320);
}

Image rain() {
  Image image = blank(kW, kH);
  for (int i = 0; i < 400; ++i) {
    int x = (i * 733) % kW, y = (i * 389) % kH;
    for (int k = 0; k < 28; ++k) {
      int px = x - k / 4, py = y + k;
      if (px >= 0 && py < kH) image.pixels[static_cast<std::size_t>(py) * kW + px] = 0x80C8D8FFu;
    }
  }
  return image;
}

Image butterfly() {
  Image image = blank(80, 60);
  ellipse(image, 22, 22, 20, 16, {250, 170, 60}, 1.5);
  ellipse(image, 58, 22, 20, 16, {250, 170, 60}, 1.5);
  ellipse(image, 26, 44, 12, 10, {240, 120, 50}, 1.5);
  ellipse(image, 54, 44, 12, 10, {240, 120, 50}, 1.5);
  ellipse(image, 40, 32, 4, 22, {40, 30, 30}, 1.5);
  return image;
}

Image letter() {
  Image image = blank(140, 100);
  rect(image, 0, 0, 140, 100, {245, 240, 225});
  triangle(image, 0, 0, 140, 0, 70, 55, {225, 215, 195});
  disc(image, 70, 52, 10, {190, 40, 50}, 1.5);
  return image;
}

Image star_object() {
  Image image = blank(64, 64);
  triangle(image, 32, 2, 44, 60, 20, 60, {255, 230, 90});
  triangle(image, 2, 24, 62, 24, 32, 46, {255, 230, 90});
  triangle(image, 20, 60, 62, 24, 2, 24, {255, 230, 90});
  return image;
}

const std::map<std::string, std::function<Image()>> kSceneryPictures = {
    {"BG_SKY", night_sky},
    {"BG_SKY_FALL", [] {
       Image image = night_sky();
       falling_stars(image, 80, 30, 860, 420, 14);  // left of the moon
       return image;
     }},
    {"BG_ROOM", room},
    {"BG_STREET", street},
    {"BG_HILL", hill},
    {"BG_HILL_MOON", moon_part},
    {"BG_HILL_TREE", tree_part},
    {"BG_HILL_LAMP", lamp_part},
    {"BG_SCROLL_TALL", [] { return scroll_picture(kW, 1440); }},
    {"BG_SCROLL_WIDE", [] { return scroll_picture(2560, kH); }},
    {"CH_A_BODY", [] { return body({150, 60, 50}, {220, 120, 140}); }},
    {"CH_B_BODY", [] { return body({40, 50, 90}, {90, 130, 200}); }},
    {"CH_C_BODY", [] { return body({200, 180, 100}, {100, 170, 110}); }},
    {"CH_A_EYES", [] { return eyes(true, {120, 60, 40}); }},
    {"CH_B_EYES", [] { return eyes(true, {40, 70, 140}); }},
    {"CH_C_EYES", [] { return eyes(true, {60, 120, 60}); }},
    {"CH_EYES_CLOSED", [] { return eyes(false, {}); }},
    {"FACE_A", [] { return face({150, 60, 50}, {220, 120, 140}, {120, 60, 40}); }},
    {"FACE_B", [] { return face({40, 50, 90}, {90, 130, 200}, {40, 70, 140}); }},
    {"CH_SMILE", [] { return mouth(true); }},
    {"CH_SAD", [] { return mouth(false); }},
    {"CH_BLUSH", blush},
    {"OV_RAIN", rain},
    {"OBJ_BUTTERFLY", butterfly},
    {"OBJ_LETTER", letter},
    {"OBJ_STAR", star_object},
    {"RULE_DIAG", [] { return grey_picture(kW, kH, [](int x, int y) { return (x + y) * 255 / (kW + kH); }); }},
    {"RULE_RADIAL", [] {
       return grey_picture(kW, kH, [](int x, int y) {
         double d = std::hypot(x - kW / 2.0, y - kH / 2.0) / std::hypot(kW / 2.0, kH / 2.0);
         return static_cast<int>(255 - d * 255);
       });
     }},
    {"RULE_BLINDS", [] { return grey_picture(kW, kH, [](int, int y) { return (y % 48) * 255 / 47; }); }},
};

std::map<std::string, std::function<Image()>> all_pictures() {
  std::map<std::string, std::function<Image()>> pictures = kSceneryPictures;
  for (NamedPicture& p : window_pictures()) pictures.emplace(p.name, std::move(p.draw));
  for (NamedPicture& p : backlog_pictures()) pictures.emplace(p.name, std::move(p.draw));
  for (NamedPicture& p : save_pictures()) pictures.emplace(p.name, std::move(p.draw));
  for (NamedPicture& p : settings_pictures()) pictures.emplace(p.name, std::move(p.draw));
  for (NamedPicture& p : viewer_pictures()) pictures.emplace(p.name, std::move(p.draw));
  // The viewer's thumbnails: "THM2_" plain under the cell, "THM1_" edged in gold.
  for (const ThumbnailSource& t : thumbnail_sources()) {
    const std::function<Image()> picture = pictures.at(t.picture);
    for (bool lit : {true, false})
      pictures.emplace(std::string(lit ? "THM1_" : "THM2_") + t.name,
                       [picture, t, lit] { return thumbnail(picture(), t.width, t.height, lit); });
  }
  return pictures;
}

// An uncompressed 24-bit bottom-up Windows bitmap.
bool write_bmp_file(const std::filesystem::path& path, const Image& image) {
  const int row = (image.width * 3 + 3) & ~3;
  const auto data_size = static_cast<std::uint32_t>(row * image.height);
  std::vector<std::uint8_t> out = {'B', 'M'};
  quor::kit::append_u32(out, 54 + data_size);
  quor::kit::append_u32(out, 0);
  quor::kit::append_u32(out, 54);
  quor::kit::append_u32(out, 40);
  quor::kit::append_u32(out, static_cast<std::uint32_t>(image.width));
  quor::kit::append_u32(out, static_cast<std::uint32_t>(image.height));
  quor::kit::append_u16(out, 1);
  quor::kit::append_u16(out, 24);
  quor::kit::append_u32(out, 0);
  quor::kit::append_u32(out, data_size);
  out.resize(out.size() + 16, 0);  // resolution and palette counts
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x)
      quor::kit::append_le(out, image.pixels[static_cast<std::size_t>(y) * image.width + x], 3);
    out.resize(out.size() + static_cast<std::size_t>(row - image.width * 3), 0);
  }
  return quor::kit::write_file(path, out);
}

bool write_picture(const std::filesystem::path& dir, const std::string& name) {
  static const std::map<std::string, std::function<Image()>> pictures = all_pictures();
  auto it = pictures.find(name);
  if (it == pictures.end()) {
    std::fprintf(stderr, "quor-demo-assets: no picture named %s\n", name.c_str());
    return false;
  }
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".BMP") == 0) {
    if (write_bmp_file(dir / name, it->second())) return true;
    std::fprintf(stderr, "quor-demo-assets: cannot write %s\n", (dir / name).string().c_str());
    return false;
  }
  std::string error;
  if (!quor::write_png_file((dir / (name + ".png")).string(), it->second(), error)) {
    std::fprintf(stderr, "quor-demo-assets: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--movie") {
    std::string error;
    if (demo::write_opening_movie(argv[2], argv[3], error)) return 0;
    std::fprintf(stderr, "quor-demo-assets: %s\n", error.c_str());
    return 1;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: quor-demo-assets OUT_DIR [NAME...] | --movie OUT.webm SOUND.wav\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  bool ok = true;
  if (argc == 2) {
    for (const auto& entry : all_pictures()) ok &= write_picture(dir, entry.first);
  }
  for (int i = 2; i < argc; ++i) ok &= write_picture(dir, argv[i]);
  return ok ? 0 : 1;
}
