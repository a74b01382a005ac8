// The viewer rules of "_view": the input is the text of the rule section, a
// line per line, read as the script's string table holds it. The rules are
// read on their own, then through the engine: every view they name is
// opened on the headless kit (each picture a small square), the mouse goes
// over a grid of places with a left click at each, a few frames run and the
// viewer closes. Nothing may crash or touch memory outside its buffers,
// whatever the rectangles, cell numbers and page counts say.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/frame.h"
#include "core/start.h"
#include "kit/headless/headless.h"
#include "script/compiler.h"
#include "script/interpreter.h"
#include "viewer/viewer.h"
#include "viewer/viewer_rules.h"

namespace {

using namespace quor;

constexpr int kWidth = 64, kHeight = 48;
constexpr std::size_t kMaxViewsOpened = 4;

kit::Kit& shared_kit() {
  static kit::Kit* kit = [] {
    auto* k = new kit::Kit;
    k->platform = kit::make_headless_platform();
    kit::set_graphics_mode(*k, kWidth, kHeight);
    kit::init(*k);
    k->reporter.enabled = true;
    return k;
  }();
  return *kit;
}

std::vector<std::string> lines_of(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      lines.emplace_back();
    else
      lines.back() += static_cast<char>(data[i]);
  }
  return lines;
}

void visit(Engine& e, int view) {
  open_viewer(e, view);
  if (!viewer_open(e)) return;
  for (int y = 0; y < kHeight; y += 12) {
    for (int x = 0; x < kWidth; x += 16) {
      e.state.mouse_x = x;
      e.state.mouse_y = y;
      hover_viewer(e);
      click_viewer(e, kit::kMouseLeft);
      if (!viewer_open(e)) return;
      viewer_frame(e);
      compose_frame(e);
    }
  }
  click_viewer(e, kit::kMouseRight);
  close_viewer(e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // What the reader promises whatever it reads, as Shift_JIS or as a
  // Unicode script's UTF-8: no view holds more pages than it says or than
  // 20, and every gallery entry lies inside the index.
  for (const bool utf8 : {false, true}) {
    const ViewerRules read = read_viewer_rules(lines_of(data, size), utf8);
    for (const ViewRules& view : read.views) {
      if (view.page_count != static_cast<int>(view.pages.size()) || view.page_count > kViewerMaxPages) std::abort();
      for (const ViewerPageRules& page : view.pages)
        for (const ViewerEntry& entry : page.cells)
          if (entry.first_mark + entry.pictures.size() > read.gallery.size() && !entry.pictures.empty()) std::abort();
    }
  }

  kit::Kit& kit = shared_kit();
  kit.reporter.lines.clear();
  Engine e(kit);
  e.state.screen_width = kWidth;
  e.state.screen_height = kHeight;
  start_modules(e);
  create_script_slots(e);
  e.graphic_cache.picture_source = [](kit::ImageTable& images, std::string_view) {
    return kit::create_image(images, 16, 16);
  };
  e.state.scene_mode = kSceneStory;
  // "_view" as the compiler makes it from the same text.
  const std::vector<std::uint8_t> compiled =
      compile_script("#RULE_VIEWER\n" + std::string(reinterpret_cast<const char*>(data), size), {}).bytes;
  e.interpreter.loader = [&compiled](std::string_view name, std::vector<std::uint8_t>& out, int& base) {
    base = -1;
    out = compiled;
    return name == "_view" && !compiled.empty();  // the only script the viewer asks for
  };
  build_gallery_index(e);
  // Opening a view reads the rules again: take the numbers first.
  std::vector<int> numbers;
  for (const ViewRules& view : e.viewer.rules.views)
    if (numbers.size() < kMaxViewsOpened) numbers.push_back(view.number);
  for (int number : numbers) visit(e, number);
  kit::delete_all_drawables(kit);
  return 0;
}
