// quor-headless: plays a game folder on the headless display, with scripted
// input, a virtual clock, screenshots and state dumps at chosen frames.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "core/engine.h"
#include "core/main_loop.h"
#include "core/run.h"
#include "core/state_dump.h"
#include "kit/audio.h"
#include "kit/density.h"
#include "kit/files.h"
#include "kit/headless/headless.h"
#include "kit/sjis.h"
#include "resources/png_io.h"
#include "sound/wady_wav.h"

namespace {

// The command line's values, mostly as typed. run() and its helpers parse the text and turn the
// output names into absolute paths before the engine starts. The default 600 frames of 16 ms make
// 9.6 s of virtual time.
struct Options {
  std::string game_dir = ".";
  int frames = 600;
  int ms_per_frame = 16;
  std::string events_path;
  std::vector<std::string> shots, dumps;
  std::string wav_path;
  std::string desktop = "1920x1080";
  std::string work_area;      // empty: the desktop less a 40-pixel task bar
  std::string display_modes;  // empty: a typical list
  std::string dpi;            // empty: unknown, density 1
  bool fail_fullscreen = false;
  std::string registry_path;
  std::string scramble_key;
  std::string save_dir;
  std::string script;
  std::string date;  // empty: the system's local time
  bool debug = false;
};

// Output files are named from where the program was started: the engine
// moves into the game folder as it starts.
std::string from_start_folder(const std::string& path) { return std::filesystem::absolute(path).string(); }

// "FRAME=FILE" pairs.
bool parse_frame_files(const std::vector<std::string>& items, std::multimap<int, std::string>& out,
                       std::string& error) {
  for (const auto& item : items) {
    auto eq = item.find('=');
    // The frame stays -1 unless a number is read. std::stoi throws both for text that is no number
    // and for one too large for an int, and either case ends in the error below.
    int frame = -1;
    if (eq != std::string::npos) {
      try {
        frame = std::stoi(item.substr(0, eq));
      } catch (...) {
        frame = -1;
      }
    }
    // Without '=' the frame is still -1, so the first test refuses the item before `eq` is used.
    // "30=" is refused as well, since no file name follows.
    if (frame < 0 || eq + 1 >= item.size()) {
      error = "expected FRAME=FILE, got '" + item + "'";
      return false;
    }
    // A multimap lets several files ask for the same frame.
    out.emplace(frame, from_start_folder(item.substr(eq + 1)));
  }
  return true;
}

// The virtual display: the desktop, the work area inside it, the modes full
// screen may use and whether full screen fails.
bool set_display_options(const Options& o, quor::kit::HeadlessOptions& headless, std::string& error) {
  if (!quor::kit::parse_display_size(o.desktop, headless.desktop_width, headless.desktop_height, error)) {
    error = "--desktop: " + error;
    return false;
  }
  constexpr int kTaskBar = 40;
  headless.work_area_width = headless.desktop_width;
  // A desktop of 1920x1080 gets a work area of 1920x1040. The lower bound of 1 keeps the height
  // positive on a desktop no taller than the task bar.
  headless.work_area_height = std::max(1, headless.desktop_height - kTaskBar);
  if (!o.work_area.empty()) {
    if (!quor::kit::parse_display_size(o.work_area, headless.work_area_width, headless.work_area_height, error)) {
      error = "--work-area: " + error;
      return false;
    }
    // Only a work area given by the user needs this check, because the default is derived from the
    // desktop. Equal sizes are allowed.
    if (headless.work_area_width > headless.desktop_width || headless.work_area_height > headless.desktop_height) {
      error = "--work-area: " + o.work_area + " does not fit in the desktop " + o.desktop;
      return false;
    }
  }
  if (!o.display_modes.empty() && !quor::kit::parse_display_modes(o.display_modes, headless.modes, error)) {
    error = "--display-modes: " + error;
    return false;
  }
  if (!o.dpi.empty()) {
    // An unreadable number and one above the limit give the same message. When no dpi is given,
    // the field in `headless` keeps its own default.
    std::optional<double> dpi = quor::kit::plain_positive_decimal(o.dpi);
    if (!dpi || *dpi > quor::kit::kMaxTrustedDpi) {
      error = "--dpi: expected a plain decimal number above 0 and at most 960, got '" + o.dpi + "'";
      return false;
    }
    headless.dpi = *dpi;
  }
  headless.fail_fullscreen = o.fail_fullscreen;
  if (!o.date.empty()) {
    if (!quor::kit::parse_local_time(o.date, headless.date, error)) {
      error = "--date: " + error;
      return false;
    }
    // Set only once the date has been parsed, so the fixed date is switched on with a valid value
    // or not at all.
    headless.fixed_date = true;
  }
  return true;
}

const char* result_text(quor::RunResult result) {
  switch (result) {
    case quor::RunResult::Played: return "played";
    case quor::RunResult::SecondInstance: return "another engine holds the instance lock";
    case quor::RunResult::BadOption: return "--key must be 16 printable ASCII characters";
    case quor::RunResult::Failed: return "the engine failed";
    // Also catches any result added later without a case of its own, so a new RunResult value
    // needs its text here.
    default: return "the game could not start";
  }
}

// "N reports", and how to see them when there are any.
std::string reports_text(const quor::kit::Reporter& reporter, bool debug, const std::string& game_dir) {
  std::string text = std::to_string(reporter.count) + (reporter.count == 1 ? " report" : " reports");
  if (reporter.count == 0) return text;
  if (debug) return text + " (printed above and kept in " + game_dir + "/ERR_LOG.TXT)";
  return text + " (--debug prints them all and keeps them in ERR_LOG.TXT)";
}

// Checks all the input first, then builds the kit and engine, plays, and writes the sound. It
// returns 2 for a bad option value or events file, 1 when the game did not play or an output file
// could not be written, and 0 otherwise.
int run(const Options& o) {
  quor::kit::HeadlessOptions headless;
  headless.ms_per_frame = o.ms_per_frame;
  headless.frame_limit = o.frames;
  headless.capture_audio = !o.wav_path.empty();
  // Resolved now, although the file is written after the run: by then the current folder is the
  // game's, and a relative name would land there.
  const std::string wav_path = o.wav_path.empty() ? "" : from_start_folder(o.wav_path);
  std::string error;
  if (!set_display_options(o, headless, error)) {
    std::fprintf(stderr, "quor-headless: %s\n", error.c_str());
    return 2;
  }

  std::multimap<int, std::string> shots, dumps;
  if (!parse_frame_files(o.shots, shots, error) || !parse_frame_files(o.dumps, dumps, error)) {
    std::fprintf(stderr, "quor-headless: %s\n", error.c_str());
    return 2;
  }
  std::vector<quor::kit::InputEvent> events;
  if (!o.events_path.empty()) {
    // Read before the engine changes the current folder, so a relative path works as typed.
    const auto text = quor::kit::read_file_as_string(o.events_path);
    if (!text) {
      std::fprintf(stderr, "quor-headless: cannot read %s\n", o.events_path.c_str());
      return 2;
    }
    if (!quor::kit::parse_events(*text, events, error)) {
      std::fprintf(stderr, "%s: %s\n", o.events_path.c_str(), error.c_str());
      return 2;
    }
  }

  // The kit is declared before the engine that is built on it, so it is destroyed after the
  // engine. The platform and the scripted events are in place before the engine is made.
  quor::kit::Kit kit;
  kit.platform = quor::kit::make_headless_platform(headless);
  quor::kit::queue_events(kit, std::move(events));
  quor::Engine engine(kit);
  engine.options.game_dir = o.game_dir;
  engine.options.registry_path = o.registry_path;
  engine.options.debug = o.debug;
  engine.options.scramble_key = o.scramble_key;
  engine.options.save_dir = o.save_dir.empty() ? "" : from_start_folder(o.save_dir);
  // The script name is passed on in Shift-JIS. One that cannot be converted becomes an empty name,
  // the same as when the option is not given.
  engine.options.start_script = quor::kit::utf8_to_sjis(o.script).value_or("");
  engine.options.single_instance = false;  // batch runs may run side by side

  // The callback below counts into this by reference. A picture or dump that cannot be written
  // does not stop the run, but it makes the exit code 1.
  int failures = 0;
  // Frames count from 0, as the events do: frame N reads the events of frame
  // N, and its picture and state are saved when it is presented.
  kit.on_present = [&](const quor::kit::Image& frame) {
    // Both loops visit each file asked for at this frame, so "30=a.png" and "30=b.png" are both
    // written. Paths were made absolute earlier, since this runs after the engine has changed
    // folder.
    int n = quor::kit::presented_frames(kit);
    for (auto [it, end] = shots.equal_range(n); it != end; ++it)
      if (std::string why; !quor::write_png_file(it->second, frame, why)) {
        ++failures;
        std::fprintf(stderr, "quor-headless: %s: %s\n", it->second.c_str(), why.c_str());
      }
    for (auto [it, end] = dumps.equal_range(n); it != end; ++it) {
      if (!quor::kit::write_file(it->second, quor::dump_engine_state(engine))) {
        ++failures;
        std::fprintf(stderr, "quor-headless: cannot write %s\n", it->second.c_str());
      }
    }
  };

  // Missing files are what a new game gets wrong first: say them, with where
  // they were looked for, even without --debug.
  kit.reporter.tell_missing = true;
  // Plays the whole run; the callback above fires from inside this call, so it has to be set
  // first.
  quor::RunResult result = quor::run_engine_showing_failures(engine);
  // These early returns skip the sound file and the summary line. Here the engine supplies the
  // reason, which says more than result_text could.
  if (result == quor::RunResult::NoConfig) {
    std::fprintf(stderr, "quor-headless: %s\n", quor::no_config_reason(engine).c_str());
    return 1;
  }
  if (result == quor::RunResult::SecondInstance || result == quor::RunResult::BadOption) {
    std::fprintf(stderr, "quor-headless: %s (%s)\n", result_text(result), o.game_dir.c_str());
    return 1;
  }
  // A run that ended in Failed also gets here, so the sound captured up to that point is still
  // written.
  if (!wav_path.empty()) {
    const std::vector<std::int16_t>& samples = quor::kit::captured_audio(kit);
    std::vector<std::uint8_t> wav = quor::make_wav({quor::kit::kMixRate, quor::kit::kMixChannels, samples});
    if (!quor::kit::write_file(wav_path, wav)) {
      ++failures;
      std::fprintf(stderr, "quor-headless: cannot write %s\n", wav_path.c_str());
    }
  }
  // The summary goes to standard output and the errors to standard error, so a batch script can
  // read them apart.
  std::printf("quor-headless: %s, %d frames presented, scene mode %d, %s\n", result_text(result),
              quor::kit::presented_frames(kit), engine.state.scene_mode,
              reports_text(kit.reporter, o.debug, engine.state.current_dir).c_str());
  // A game that could not start (missing archives or start script) is not a normal end.
  return failures == 0 && result == quor::RunResult::Played ? 0 : 1;
}

}  // namespace

// The audio driver is chosen before anything else because SDL reads the variable when its audio
// starts.
int main(int argc, char** argv) {
  // A headless run makes no sound: mix into SDL's silent driver unless told otherwise.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  CLI::App app{"quor-headless: plays a game folder without a window, for tests and batch runs"};
  Options o;
  app.add_option("--game", o.game_dir, "game folder")->capture_default_str();
  app.add_option("--frames", o.frames, "frames to present before the run ends")->capture_default_str();
  app.add_option("--ms-per-frame", o.ms_per_frame, "virtual milliseconds per frame")->capture_default_str();
  app.add_option("--events", o.events_path, "scripted input, one event a line");
  // This option and --dump fill vectors, so each can be given several times.
  app.add_option("--shot", o.shots, "FRAME=FILE.png: save the picture of a frame");
  app.add_option("--dump", o.dumps, "FRAME=FILE.json: save the engine state at a frame");
  app.add_option("--wav", o.wav_path, "FILE.wav: save the sound of the run (44.1 kHz stereo)");
  app.add_option("--desktop", o.desktop, "desktop size WxH")->capture_default_str();
  app.add_option("--work-area", o.work_area, "desktop work area WxH (default: the desktop less 40 pixels of height)");
  app.add_option("--display-modes", o.display_modes,
                 "WxHxBPP,...: the display modes full screen may use (BPP 16 or 32; default: a typical list)");
  app.add_option("--dpi", o.dpi, "the display's dpi: the window opens at its density (dpi / 96, in quarters)");
  app.add_flag("--fail-fullscreen", o.fail_fullscreen, "every switch to full screen fails");
  app.add_option("--registry", o.registry_path, "registry file (INI)");
  app.add_option("--key", o.scramble_key, "key of the scripts archive (16 ASCII characters)");
  app.add_option("--save-dir", o.save_dir, "folder of the saved games (default: \"save\" in the game folder)");
  app.add_option("--script", o.script, "the script to start at instead of _start");
  app.add_option("--date", o.date,
                 "YYYY-MM-DDTHH:MM:SS: the local date and time at the start, running on with the virtual clock");
  app.add_flag("--debug", o.debug, "print error reports and write ERR_LOG.TXT");
  // The macro returns from main by itself, both for --help and for a command line that does not
  // parse, so run() is reached only with parsed options.
  CLI11_PARSE(app, argc, argv);
  return run(o);
}
