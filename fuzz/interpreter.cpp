// Interpreter: any bytes as the code area of a story script, with a small
// string table and two labels whose offsets come from the input, run for up
// to 8 frames on the headless kit. Waits end and the first offered option
// is chosen between frames, as a player clicking through would. Inputs that
// hold a whole compiled script are also reachable by name ("RAW"). Nothing
// may crash, read outside the script, or keep a frame's step loop running
// past its time budget.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine.h"
#include "kit/bytes.h"
#include "kit/headless/headless.h"
#include "script/commands.h"
#include "script/compiled.h"
#include "script/interpreter.h"

namespace {

using namespace quor;

constexpr int kFrames = 8;
constexpr int kBudgetSlackMs = 2;

kit::Kit& shared_kit() {
  static kit::Kit* kit = [] {
    auto* k = new kit::Kit;
    k->platform = kit::make_headless_platform();
    k->reporter.enabled = true;  // the report formatting runs too
    k->reporter.echo = false;
    return k;
  }();
  return *kit;
}

std::vector<std::uint8_t> script_from(const std::uint8_t* data, std::size_t size) {
  CompiledScript script;
  std::size_t code_size = size < static_cast<std::size_t>(kMaxCodeSize) ? size : static_cast<std::size_t>(kMaxCodeSize);
  script.code.assign(data, data + code_size);
  if (script.code.empty()) script.code.push_back(0);
  script.strings = {"A", "MAIN", "MAIN:L1", "SUB", "SUB:L0", "RAW", "NOWHERE", "L0", "L1", ""};
  script.label_names = {"L0", "L1"};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::size_t at = kit::read_u16({data, size}, 2 * i);  // 0 past the end of the input
    script.label_offsets.push_back(static_cast<std::uint16_t>(at % script.code.size()));
  }
  return write_compiled_script(script);
}

// What a player and the other modules would do between frames.
void settle(Engine& e) {
  EngineState& s = e.state;
  if (s.scene_mode == kSceneChoice || s.scene_mode == kSceneClickMap) {
    const Interpreter& in = e.interpreter;
    const ChoiceTable& table = in.choices[static_cast<std::size_t>(in.block_depth)];
    if (table.count > 0) e.interpreter.slots[kStorySlot].resume_offset = table.offsets[0];
    s.scene_mode = kSceneStory;
  }
  s.text_wait = kWaitNone;
  s.wait_timer = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Kit& kit = shared_kit();
  kit.reporter.lines.clear();
  Engine e(kit);
  // The interpreter alone: the other modules' commands stay unregistered.
  start_script(e);
  set_idle_text_services(e.services);
  create_script_slots(e);
  const std::vector<std::uint8_t> main_script = script_from(data, size);
  const std::vector<std::uint8_t> raw(data, data + size);
  e.interpreter.loader = [&](std::string_view name, std::vector<std::uint8_t>& out, int& base) {
    base = size > 0 ? data[0] * 100 - 1000 : -1;  // negative bases too
    if (name == "MAIN" || name == "SUB") {
      out = main_script;
      return true;
    }
    if (name == "RAW") {
      out = raw;
      return true;
    }
    return false;
  };
  e.vars.random_state = 1;
  e.state.scene_mode = kSceneStory;
  if (change_script(e, "MAIN", false) != 0) std::abort();  // the script built above always reads

  for (int frame = 0; frame < kFrames && e.state.scene_mode != kSceneStopped; ++frame) {
    e.state.frame_start = kit::now_ms(kit);
    run_story_steps(e);
    if (kit::now_ms(kit) - e.state.frame_start > kScriptBudgetMs + kBudgetSlackMs) std::abort();
    settle(e);
  }
  return 0;
}
