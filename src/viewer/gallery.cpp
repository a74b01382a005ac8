// The gallery index, the gallery marks and the cell states.
#include <algorithm>

#include "kit/sjis.h"
#include "kit/utf8.h"
#include "script/interpreter.h"
#include "viewer/viewer_internal.h"

namespace quor {

bool read_rules(Engine& e) {
  if (load_script(e, "_view", kRuleSlot) != 0) return false;
  // A Western game's rules come from a Unicode script: its pan arrows are UTF-8.
  e.viewer.rules = read_viewer_rules(e.interpreter.slots[kRuleSlot].strings, text_is_utf8(e.language));
  for (const std::string& problem : e.viewer.rules.problems) kit::report(e.kit.reporter, problem);
  return true;
}

void build_gallery_index(Engine& e) {
  int code_size = 0;
  if (!script_available(e, "_view", code_size)) return;  // a game without a viewer
  read_rules(e);
}

bool picture_seen(const Engine& e, int mark) { return test_bit(e.vars.gallery_marks, mark); }

// Every place the name holds in the index: a picture listed in two entries
// is seen in both.
void mark_gallery_seen(Engine& e, std::string_view name) {
  const std::string wanted = text_is_utf8(e.language) ? kit::ascii_upper(name) : kit::sjis_upper(name);
  const std::vector<std::string>& index = e.viewer.rules.gallery;
  for (std::size_t i = 0; i < index.size(); ++i)
    if (index[i] == wanted) set_bit(e.vars.gallery_marks, static_cast<int>(i), true);
}

namespace {

int gallery_cell_state(Engine& e, const ViewRules& view, const ViewerEntry& entry) {
  Viewer& v = e.viewer;
  const int count = static_cast<int>(entry.pictures.size());
  int seen = 0;
  for (int i = 0; i < count; ++i) seen += picture_seen(e, entry.first_mark + i) ? 1 : 0;
  if (seen > 0 && seen < count && view.plate2.empty()) {
    for (int i = 0; i < count; ++i) set_bit(e.vars.gallery_marks, entry.first_mark + i, true);
    seen = count;
  }
  v.seen += seen;
  v.total += count;
  if (seen == 0) return kCellLocked;
  return seen == count ? kCellAllSeen : kCellPartlySeen;
}

int scene_cell_state(Engine& e, const ViewerEntry& entry) {
  Viewer& v = e.viewer;
  const bool unlocked = test_bit(e.vars.e, entry.flag);
  v.seen += unlocked ? 1 : 0;
  v.total += 1;
  return unlocked ? kCellAllSeen : kCellLocked;
}

}  // namespace

void compute_cell_states(Engine& e, const ViewRules& view) {
  Viewer& v = e.viewer;
  v.seen = v.total = 0;
  for (auto& page : v.states) page.fill(kCellNone);
  for (std::size_t p = 0; p < view.pages.size() && p < v.states.size(); ++p) {
    for (int n = 0; n < kViewerCells; ++n) {
      const ViewerEntry& entry = view.pages[p].cells[static_cast<std::size_t>(n)];
      int& state = v.states[p][static_cast<std::size_t>(n)];
      if (view.type == kViewMusic) {
        state = kCellPartlySeen;  // every number can be played
      } else if (!entry.given) {
        state = kCellNone;
      } else if (view.type == kViewGallery) {
        state = gallery_cell_state(e, view, entry);
      } else if (view.type == kViewScenes) {
        state = scene_cell_state(e, entry);
      } else {
        state = kCellPartlySeen;
      }
    }
  }
  // A music room has no page blocks: its one page is all cells.
  if (view.type == kViewMusic) v.states[0].fill(kCellPartlySeen);
}

int viewer_percentage(const Viewer& v) {
  if (v.total <= 0) return 0;
  return static_cast<int>(static_cast<long long>(v.seen) * 100 / v.total);
}

}  // namespace quor
