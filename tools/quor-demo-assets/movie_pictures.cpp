#include "movie_pictures.h"

#include <algorithm>
#include <cmath>

#include "kit/files.h"
#include "kit/movie_writer.h"
#include "painter.h"
#include "sound/wady_wav.h"

using quor::kit::Image;

namespace demo {
namespace {

constexpr int kW = 1280, kH = 720, kFps = 30;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Picture `index` of `count`: the night sky fades in from black, a shooting
// star crosses it, the moon rises behind the hill, and the title appears.
void draw_opening(int index, int count, Image& picture) {
  const double t = static_cast<double>(index) / count;  // 0..1 over the movie
  vertical_gradient(picture, 0, kH, {8, 10, 40}, {90, 60, 110});
  stars(picture, 0, 0, kW, 520, 320, 11);
  disc(picture, 1090, 420 - 290 * clamp01(t * 1.4), 64, {250, 244, 214}, 3);
  ellipse(picture, 640, 980, 1200, 420, {26, 40, 50}, 2);
  // The shooting star: a head and a fading tail along its path.
  const double head = clamp01((t - 0.1) / 0.45);
  if (head > 0 && head < 1) {
    for (int k = 0; k < 24; ++k) {
      const double along = head - k * 0.012;
      if (along < 0) break;
      const double x = 1180 - 900 * along, y = 60 + 360 * along;
      const int light = 255 - k * 10;
      disc(picture, x, y, 6.0 - k * 0.2, {light, light, std::min(255, light + 20), 255 - k * 10}, 2);
    }
  }
  const int title_alpha = static_cast<int>(255 * clamp01((t - 0.55) / 0.25));
  if (title_alpha > 0) {
    const char* title = "星降る坂の手紙";
    const int width = text_width(title, "mincho", 96);
    text(picture, title, "mincho", 96, (kW - width) / 2, 300, {255, 250, 230, title_alpha});
  }
  // Fade in from black and out to black at the ends.
  const double light = std::min(clamp01(t / 0.12), clamp01((1.0 - t) / 0.12));
  if (light < 1) rect(picture, 0, 0, kW, kH, {0, 0, 0, static_cast<int>(255 * (1 - light))});
}

}  // namespace

bool write_opening_movie(const std::filesystem::path& out, const std::filesystem::path& sound, std::string& error) {
  const auto bytes = quor::kit::read_file(sound);
  if (!bytes) {
    error = "cannot read " + sound.string();
    return false;
  }
  quor::kit::MovieRecipe recipe;
  if (quor::read_wav(*bytes, recipe.sound, error) != 0) return false;
  const int frames = static_cast<int>(recipe.sound.samples.size() / recipe.sound.channels * kFps / recipe.sound.rate);
  recipe.width = kW;
  recipe.height = kH;
  recipe.frames_per_second = kFps;
  recipe.frame_count = std::max(frames, 1);
  recipe.draw = [&](int index, Image& picture) { draw_opening(index, recipe.frame_count, picture); };
  return quor::kit::write_movie(out.string(), recipe, error);
}

}  // namespace demo
