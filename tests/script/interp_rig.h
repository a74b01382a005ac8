#pragma once
// A headless engine with the script commands registered and scripts compiled
// in memory from UTF-8 sources written beside the assertions.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine.h"
#include "kit/headless/headless.h"
#include "kit/sjis.h"
#include "script/commands.h"
#include "script/compiler.h"
#include "script/interpreter.h"

namespace quor::test {

struct ScriptRig {
  kit::Kit kit;
  Engine e{kit};
  std::map<std::string, std::vector<std::uint8_t>> scripts;  // by upper-cased name
  std::map<std::string, int> read_mark_bases;

  ScriptRig() {
    kit.platform = kit::make_headless_platform();
    kit.reporter.enabled = true;
    kit.reporter.echo = false;
    register_script_commands(e.commands);
    create_script_slots(e);
    e.interpreter.loader = [this](std::string_view name, std::vector<std::uint8_t>& bytes, int& base) {
      auto found = scripts.find(kit::sjis_upper(name));
      if (found == scripts.end()) return false;
      bytes = found->second;
      base = read_mark_bases[found->first];
      return true;
    };
    e.state.scene_mode = kSceneStory;
  }

  // Compiles `utf8_source` as script `name`; a compile error fails the test.
  void add(std::string_view name, std::string_view utf8_source, int read_mark_base = -1) {
    CompileResult result = compile_script(kit::sjis(utf8_source), {});
    for (const auto& error : result.errors)
      ADD_FAILURE() << name << " line " << error.line << ": " << kit::sjis_to_utf8(error.message);
    std::string key = kit::sjis_upper(name);
    scripts[key] = result.bytes;
    read_mark_bases[key] = read_mark_base;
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

  int var(int code) const { return read_variable(e.vars, code); }
  ScriptSlot& story() { return e.interpreter.slots[kStorySlot]; }

  // Reports kept so far, in UTF-8; clears them.
  std::vector<std::string> take_reports() {
    std::vector<std::string> out;
    for (const auto& line : kit.reporter.lines) out.push_back(kit::sjis_to_utf8(line));
    kit.reporter.lines.clear();
    return out;
  }
};

// True when one of `reports` contains `text`.
inline bool has_report(const std::vector<std::string>& reports, std::string_view text) {
  for (const auto& r : reports)
    if (r.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace quor::test
