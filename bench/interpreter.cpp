// Interpreter speed: records per second of script loops of assignments and
// conditions on the headless kit, each against the same variable updates done
// directly through the bank functions in the same run (x_direct: how many
// times longer the script takes).
//
// Instructions per record, counted by valgrind:
//   valgrind --tool=callgrind --instr-atstart=no bench/bench_interpreter \
//       --benchmark_filter=Callgrind
// CallgrindWindow instruments exactly kWindowRecords calls of the step on a
// straight run of one kind of assignment (range 0: "!V1=V1+1", range 1:
// "!V2=7"): callgrind's "Collected" total divided by kWindowRecords is the
// figure. CallgrindStepLoop instruments the frame's step loop as the engine
// runs it, with the text module's wait questions in place and the clock read
// after every record: divide by its "records" counter. Goal: at most 60 for
// a simple assignment.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <string>

#include "core/engine.h"
#include "kit/headless/headless.h"
#include "kit/sjis.h"
#include "script/commands.h"
#include "script/compiler.h"
#include "script/interpreter.h"

namespace {

using namespace quor;

constexpr int kWindowRecords = 2000;

// A headless engine running one script compiled in memory.
struct ScriptEngine {
  kit::Kit kit;
  Engine e{kit};
  std::vector<std::uint8_t> bytes;

  explicit ScriptEngine(const std::string& source) {
    kit.platform = kit::make_headless_platform();
    bytes = compile_script(kit::sjis(source), {}).bytes;
    start_script(e);
    set_idle_text_services(e.services);
    create_script_slots(e);
    e.interpreter.loader = [this](std::string_view, std::vector<std::uint8_t>& out, int& base) {
      out = bytes;
      base = -1;
      return true;
    };
    e.state.scene_mode = kSceneStory;
    change_script(e, "BENCH", false);
  }
};

std::string repeated(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

template <typename Body>
double seconds_of(Body body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 100 assignments and a GO back to the top.
void BM_AssignmentLoop(benchmark::State& state) {
  ScriptEngine s(":top\n" + repeated("!V1=V1+1\n", 100) + "@GO top\n");
  constexpr int kSteps = 1010;
  double script = 0;
  for (auto _ : state) {
    script += seconds_of([&] {
      for (int i = 0; i < kSteps; ++i) interpreter_step(s.e);
    });
  }
  double direct = seconds_of([&] {
    for (std::int64_t n = 0; n < state.iterations(); ++n)
      for (int i = 0; i < kSteps; ++i) {
        write_variable(s.e.vars, 1, read_variable(s.e.vars, 1) + 1);
        benchmark::ClobberMemory();
      }
  });
  state.SetItemsProcessed(state.iterations() * kSteps);
  state.counters["x_direct"] = script / direct;
}

// Assignments, conditions with && and blocks with ELSE, in a loop.
void BM_ConditionLoop(benchmark::State& state) {
  ScriptEngine s(
      ":top\n"
      "!V1=V1+1\n"
      "@IF V1>100 !V1=0\n"
      "@IF V2=0 && V3<5\n"
      "{\n"
      "!V4=V4+V1*2\n"
      "}\n"
      "@ELSE\n"
      "{\n"
      "!V5=V5-1\n"
      "}\n"
      "@GO top\n");
  constexpr int kSteps = 1000;
  double script = 0;
  for (auto _ : state) {
    script += seconds_of([&] {
      for (int i = 0; i < kSteps; ++i) interpreter_step(s.e);
    });
  }
  // The same work: 8 records per pass (one assignment, two conditions, the
  // block, the skipped ELSE block and the GO), done directly.
  VariableBanks& v = s.e.vars;
  double direct = seconds_of([&] {
    for (std::int64_t n = 0; n < state.iterations(); ++n)
      for (int i = 0; i < kSteps / 8; ++i) {
        write_variable(v, 1, read_variable(v, 1) + 1);
        if (read_variable(v, 1) > 100) write_variable(v, 1, 0);
        if (read_variable(v, 2) == 0 && read_variable(v, 3) < 5)
          write_variable(v, 4, read_variable(v, 4) + read_variable(v, 1) * 2);
        else
          write_variable(v, 5, read_variable(v, 5) - 1);
        benchmark::ClobberMemory();
      }
  });
  state.SetItemsProcessed(state.iterations() * kSteps);
  state.counters["x_direct"] = script / direct;
}

// Exactly kWindowRecords assignment steps between the callgrind
// instrumentation marks.
void BM_CallgrindWindow(benchmark::State& state) {
  const std::string line = state.range(0) == 0 ? "!V1=V1+1\n" : "!V2=7\n";
  ScriptEngine s(repeated(line, kWindowRecords));
  for (auto _ : state) {
    s.e.interpreter.slots[kStorySlot].resume_offset = 0;
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < kWindowRecords; ++i) interpreter_step(s.e);
    CALLGRIND_STOP_INSTRUMENTATION;
  }
  state.SetItemsProcessed(state.iterations() * kWindowRecords);
  state.SetLabel(state.range(0) == 0 ? "V1=V1+1" : "V2=7");
}

// The step loop of story frames over "!V1=V1+1" records, until at least
// kWindowRecords of them ran.
void BM_CallgrindStepLoop(benchmark::State& state) {
  ScriptEngine s(repeated("!V1=V1+1\n", kWindowRecords + 1000));
  int records = 0;
  for (auto _ : state) {
    s.e.interpreter.slots[kStorySlot].resume_offset = 0;
    s.e.vars.v[1] = 0;
    CALLGRIND_START_INSTRUMENTATION;
    while (s.e.vars.v[1] < kWindowRecords) {
      s.e.state.frame_start = kit::now_ms(s.kit);
      run_story_steps(s.e);
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    records = s.e.vars.v[1];
  }
  state.counters["records"] = records;
}

BENCHMARK(BM_AssignmentLoop);
BENCHMARK(BM_ConditionLoop);
BENCHMARK(BM_CallgrindWindow)->Arg(0)->Arg(1)->Iterations(1);
BENCHMARK(BM_CallgrindStepLoop)->Iterations(1);

}  // namespace
