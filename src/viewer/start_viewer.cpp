#include "viewer/start_viewer.h"

#include "script/compiled.h"
#include "viewer/viewer.h"

namespace quor {
namespace {

// VIEWER n: the story waits in the viewer until it closes.
int viewer_command(Engine& e, const CommandRecord& r) {
  remember_story_place(e);
  open_viewer(e, r.number(0));
  return kStepYield;
}

int gallery_entry(Engine& e, const CommandRecord& r) {
  mark_gallery_seen(e, r.text(e, 0));
  return kStepContinue;
}

}  // namespace

void start_viewer(Engine& e) {
  set_handler(e.commands, RecordKind::viewer, viewer_command);
  set_handler(e.commands, RecordKind::gra_entry, gallery_entry);
  e.services.mark_gallery_seen = mark_gallery_seen;
  e.services.end_scene_replay = end_scene_replay;
}

}  // namespace quor
