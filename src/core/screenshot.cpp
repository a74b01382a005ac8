/*
 * Copies the game's rectangle out of the back buffer and writes it as a PNG under the first free
 * name for the current second. The folder, the picture, the directory and the name are checked in
 * turn, and a failure at any of them is reported and gives an empty path. The pixels are copied
 * before the notice opens, so a screenshot does not show its own notice.
 */
#include "core/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "kit/files.h"
#include "kit/sjis.h"
#include "resources/png_io.h"
#include "screens/dialog.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// Short enough for one line of the notice's panel, as "セーブしました" is.
constexpr const char* kSavedNotice = "画面を保存しました";
// More than a player takes in one second; past it the name would be taken
// again and again, so the screenshot is refused rather than overwriting.
constexpr int kMostPerSecond = 99;

void report_failure(Engine& e, const std::string& what_utf8) {
  // Text that cannot be converted to Shift_JIS is dropped, and the report still goes out with its
  // fixed first part.
  kit::report(e.kit.reporter, kit::sjis("スクリーンショットを保存できない: ") +
                                  kit::utf8_to_sjis(what_utf8).value_or(std::string()));
}

}  // namespace

std::string screenshot_name(const kit::LocalTime& t, int n) {
  char name[48];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d-%02d-%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::string out = name;
  if (n > 1) out += "-" + std::to_string(n);
  return out + ".png";
}

fs::path screenshot_folder(const Engine& e) {
  if (e.saves.folder.empty()) return {};
  // A save folder "game/save" gives "game/screenshots".
  return fs::path(e.saves.folder).parent_path() / "screenshots";
}

kit::Image screen_picture(const Engine& e) {
  const kit::Image& surface = e.kit.back_buffer;
  const EngineState& s = e.state;
  const int x1 = std::clamp(s.screen_offset_x, 0, surface.width), y1 = std::clamp(s.screen_offset_y, 0, surface.height);
  // The far edges are clamped from x1 and y1 up, so the size cannot go negative. On a surface 1280
  // wide, an offset of 700 and a screen width of 800 give 700 to 1280, a picture 580 wide.
  const int x2 = std::clamp(s.screen_offset_x + s.screen_width, x1, surface.width);
  const int y2 = std::clamp(s.screen_offset_y + s.screen_height, y1, surface.height);
  kit::Image out;
  // The loop below finds rows by y * width, so a buffer whose pixel count does not match its size
  // would be read out of bounds. The caller takes the image without a size as no picture yet.
  if (surface.pixels.size() != static_cast<std::size_t>(surface.width) * surface.height) return out;
  out.width = x2 - x1;
  out.height = y2 - y1;
  out.has_alpha = false;
  out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height);
  for (int y = y1; y < y2; ++y) {
    const std::uint32_t* row = surface.pixels.data() + static_cast<std::size_t>(y) * surface.width;
    // Sets the top byte, the alpha, and keeps the colour: 0x00123456 becomes 0xFF123456.
    for (int x = x1; x < x2; ++x) out.pixels.push_back(row[x] | 0xFF000000u);
  }
  return out;
}

std::string take_screenshot(Engine& e) {
  const fs::path folder = screenshot_folder(e);
  if (folder.empty()) {
    report_failure(e, "no save folder");
    return {};
  }
  const kit::Image picture = screen_picture(e);
  if (picture.width <= 0 || picture.height <= 0) {
    report_failure(e, "no picture yet");
    return {};
  }
  if (!kit::make_folders(folder)) {
    report_failure(e, folder.string());
    return {};
  }
  const kit::LocalTime now = kit::local_time(e.kit);
  fs::path path;
  for (int n = 1; n <= kMostPerSecond && path.empty(); ++n) {
    fs::path candidate = folder / screenshot_name(now, n);
    std::error_code error;
    // A name counts as free only when the lookup itself succeeded; on an error the next number is
    // tried. If all 99 fail, path stays empty and the test below reports the folder.
    if (!fs::exists(candidate, error) && !error) path = candidate;
  }
  std::string error;
  if (path.empty() || !write_png_file(path.string(), picture, error)) {
    report_failure(e, path.empty() ? folder.string() : error);
    return {};
  }
  if (e.state.dialog_kind == kDialogNone) open_dialog(e, kit::sjis(kSavedNotice), kDialogNotice);
  return path.string();
}

}  // namespace quor
