#pragma once
// The engine rig for the interpreter alone: scripts compiled in memory from
// UTF-8 sources written beside the assertions, stepped one record at a time.
// The text module's services answer as an idle, empty message window would,
// so that a message line or a choice does not start typing or drawing.
#include "support/engine_rig.h"

namespace quor::test {

struct ScriptRig : EngineRig {
  ScriptRig() { set_idle_text_services(e.services); }

  void add(std::string_view name, std::string_view utf8_source, int read_mark_base = -1) {
    add_script(name, utf8_source, read_mark_base);
  }

  // Adds and starts a script in the story slot.
  void run_script(std::string_view utf8_source, int step_limit = 1000) {
    add("MAIN", utf8_source);
    ASSERT_EQ(change_script(e, "MAIN", false), 0);
    run_steps(step_limit);
  }

  // Steps while the story can run, at most `limit` steps; returns how many ran.
  int run_steps(int limit = 1000) {
    int steps = 0;
    while (steps < limit && e.state.scene_mode == kSceneStory && e.state.text_wait == kWaitNone) {
      interpreter_step(e);
      ++steps;
    }
    return steps;
  }
};

}  // namespace quor::test
