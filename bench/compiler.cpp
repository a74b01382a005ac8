// Compiling a 30,000-line story script against reading and converting the
// same file alone (the UTF-8 source read from disk and turned into
// Shift_JIS, as quorc --encoding utf8 does). Goal: the whole compile takes
// less than 5 times as long as the baseline. BM_CompileRatio measures both
// in the same iterations and reports the ratio as a counter.
//
// A story this long needs far more than the 32767 bytes of code one compiled
// script can address, so a game splits it; the compiler still compiles every
// line before it refuses the result, and that whole work is what is timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "kit/files.h"
#include "script/compiler.h"
#include "script/source.h"

namespace {

// A story script of `lines` lines in the shape of real ones: messages with
// speakers and voices, scene changes, labels, conditions, loops, choices,
// comments and a few local defines.
std::string generate_story(int lines) {
  static const char* texts[] = {
      "「おはよう。今日はいい天気だね」", "窓の外から、鳥の声が聞こえてくる。",
      "僕は少しだけ考えてから、うなずいた。\\", "「それじゃあ、行こうか」",
      "校舎の廊下は、まだひんやりとしていた。", "#HEROは振り返って、小さく笑った。"};
  std::string out = "; generated story\n#LOCALNAME\tミナ\n";
  int line = 2;
  for (int scene = 0; line < lines; ++scene) {
    std::string n = std::to_string(scene);
    std::string label = "scene" + std::to_string(scene / 2);  // 256 labels at most
    if (scene % 2 == 0) out += ":" + label + "\n";
    out += "@BG bg" + std::to_string(scene % 40) + ",500\n@SPR ch" + std::to_string(scene % 7) +
           "a,,ch2b,0\n";
    line += 3;
    for (int i = 0; i < 24 && line < lines; ++i, line += 3) {
      out += i % 3 == 0 ? ">$0\n" : ">#LOCALNAME\n";
      out += "@CV v" + n + "_" + std::to_string(i) + "\n";
      out += std::string(texts[(scene + i) % 6]) + "\n";
    }
    out += "@IF F" + n + "=1 @GO " + label + "\n!V10=V10+1\n@IF V10>=3\n{\n\t@SE se01\n\t!V10=0\n}\n";
    out += "@SELECT\n{\n<(V1=0)はい\n\t!V1=V1+1\n<いいえ\n\t@BREAK\n}\n;; end of scene " + n + "\n\n";
    line += 17;
  }
  return out;
}

std::string generate_defines() {
  std::string out = "; global defines\n#HERO\tアキラ\n";
  for (int i = 0; i < 60; ++i) out += "#DEF" + std::to_string(i) + " value" + std::to_string(i) + "\n";
  return out;
}

struct StoryFile {
  std::filesystem::path path;
  quor::CompileOptions options;
  StoryFile() {
    path = std::filesystem::temp_directory_path() / "quor-bench-story.S";
    if (!quor::kit::write_file(path, generate_story(30000)))
      std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    options.global_defines = quor::read_global_defines(generate_defines());
  }
  ~StoryFile() { std::filesystem::remove(path); }
};

const StoryFile& story() {
  static StoryFile file;
  return file;
}

std::string read_and_convert(const std::filesystem::path& path) {
  const std::string utf8 = quor::kit::read_file_as_string(path).value_or("");
  std::vector<quor::EncodingError> errors;
  return quor::source_from_utf8(utf8, errors).value_or(std::string());
}

void BM_ReadAndConvert(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_and_convert(story().path));
}
BENCHMARK(BM_ReadAndConvert)->Unit(benchmark::kMillisecond);

void BM_ReadConvertAndCompile(benchmark::State& state) {
  for (auto _ : state) {
    quor::CompileResult result = quor::compile_script(read_and_convert(story().path), story().options);
    benchmark::DoNotOptimize(result.bytes.data());
  }
}
BENCHMARK(BM_ReadConvertAndCompile)->Unit(benchmark::kMillisecond);

// Both in each iteration, so the ratio comes from one run on one machine
// load: (reading, converting and compiling) / (reading and converting).
void BM_CompileRatio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  double baseline = 0;
  double compile = 0;
  bool writable = true;
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::string source = read_and_convert(story().path);
    auto t1 = Clock::now();
    quor::CompileResult result = quor::compile_script(source, story().options);
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(result.bytes.data());
    writable = result.writable;
    baseline += std::chrono::duration<double>(t1 - t0).count();
    compile += std::chrono::duration<double>(t2 - t1).count();
  }
  double iterations = static_cast<double>(state.iterations());
  state.counters["ratio"] = (baseline + compile) / baseline;
  state.counters["baseline_ms"] = baseline * 1000 / iterations;
  state.counters["compile_ms"] = compile * 1000 / iterations;
  state.counters["writable"] = writable ? 1 : 0;
}
BENCHMARK(BM_CompileRatio)->Unit(benchmark::kMillisecond);

}  // namespace
