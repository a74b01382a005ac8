// Scene recollection: a scene of the scene view played again, and the way
// back to the viewer when it ends.
#include "graphics/layers.h"
#include "kit/sjis.h"
#include "script/interpreter.h"
#include "viewer/viewer_internal.h"

namespace quor {
namespace {

constexpr const char* kEndReplayItem = "回想終了";
constexpr const char* kQuitMenu = "終了";
constexpr const char* kBlankBackground = "S000";
constexpr int kReplayEffect = 2;
constexpr int kAtOnce = -1;  // no transition

}  // namespace

void start_scene_replay(Engine& e, int cell) {
  Viewer& v = e.viewer;
  const ViewRules& view = open_view(e);
  const auto page = static_cast<std::size_t>(v.page);
  if (cell < 1 || cell > kViewerCells || page >= view.pages.size()) return;
  const std::string script = view.pages[page].cells[static_cast<std::size_t>(cell - 1)].script;
  const int view_number = v.view;
  e.backlog_lists = BacklogLists{};
  close_viewer(e);
  v.view = view_number;  // the view the replay comes back to
  system_variable(e.vars, kPlayStateVariable) = kPlayStateRecollection;
  v.replay_block_depth = e.interpreter.block_depth;
  if (change_script(e, script, true) != 0) {
    end_scene_replay(e);  // a missing scene script: straight back to the viewer
    return;
  }
  set_background(e, kBlankBackground, kReplayEffect);
  kit::menu_add(e.kit, kit::sjis(kQuitMenu), kit::sjis(kEndReplayItem));
}

void end_scene_replay(Engine& e) {
  Viewer& v = e.viewer;
  EngineState& s = e.state;
  kit::menu_remove(e.kit, kit::sjis(kEndReplayItem));
  set_background(e, kBlankBackground, kAtOnce);
  clear_sprites(e, kAtOnce);
  s.skip_mode = 0;
  s.unread_skip = 0;
  if (change_script(e, v.story_script, false) == 0) {
    Interpreter& in = e.interpreter;
    set_block_depth(e, v.replay_block_depth);
    in.slots[kStorySlot].resume_offset = v.story_resume;
    in.program_counter = v.story_resume;
    in.command_start = v.story_command_start;
  }
  open_viewer(e, v.view);
  s.text_wait = kWaitNone;
  system_variable(e.vars, kWindowShownVariable) = 0;
}

}  // namespace quor
