/*
 * Turns a project's sources into the files of a game folder or, when no game folder is given,
 * checks them without writing anything. run_build reads the project, plans a list of jobs and runs
 * them on several threads; then, on its own thread, it checks names across the scripts, packs the
 * products into archives and folders, and writes what changed. The job list and the result list
 * run in parallel, so one index means the same source in both. Results other than plain copies are
 * cached inside the game folder under a hash of source and settings. Faults are gathered as
 * messages and a count, so one bad source does not stop the others.
 */
#include "authoring/builder.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "authoring/checks.h"
#include "authoring/project.h"
#include "authoring/sources.h"
#include "kit/audio.h"
#include "kit/files.h"
#include "kit/sjis.h"
#include "resources/archive.h"
#include "resources/archive_pack.h"
#include "resources/config.h"
#include "resources/picture.h"
#include "resources/png_io.h"
#include "resources/text_language.h"
#include "script/compiler.h"
#include "script/source.h"
#include "script/unicode_text.h"

namespace fs = std::filesystem;

namespace quor::authoring {

using Bytes = std::vector<std::uint8_t>;

// Mixes the input in 8-byte words, then a last word for the 0-7 bytes left over: 13 bytes make one
// full word and a tail of 5. Words are read in the machine's own byte order, so keys and output
// hashes compare only between machines of the same order. The seed lets run_job chain several
// fields into one key.
std::uint64_t content_hash(const void* data, std::size_t size, std::uint64_t seed) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint64_t h = seed ^ (size * kMultiplier);
  auto mix = [&](std::uint64_t word) {
    h = (h ^ word) * kMultiplier;
    h ^= h >> 29;
  };
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    mix(word);
  }
  // Unused bytes of the tail stay zero. Inputs that differ only by zero bytes at the end still
  // start from different states, because the size was mixed into h at the beginning.
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes + i, size - i);
  mix(tail ^ 0xFF);
  h ^= h >> 32;
  h *= kMultiplier;
  return h ^ (h >> 29);
}

namespace {

// Raised whenever a kind of job starts making different bytes from the same
// source, so that no result of the old code is taken from a cache.
constexpr std::string_view kFormatVersion = "quor-build 1";
// Lies inside the game folder and holds "objects" (the cached results) and the output list.
// safe_relative refuses paths that start with it, so removing stale files cannot reach the cache.
constexpr std::string_view kCacheFolder = ".quor-build";
constexpr std::string_view kOutputList = "outputs";

// The numeric value seeds the cache key in run_job, so a kind that moves to another position gets
// new keys and its sources are made again.
enum class JobKind { Script, Picture, Music, Sound, Copy };

struct Job {
  JobKind kind;
  SourceFile file;
  // A code shared by plan_jobs, names_of and pack_outputs: 0 for archived kinds and loose music,
  // 10 + i for voice folder i, 20 + i for effect folder i, 30 for movies, 40 for loose files. A
  // change must be made in all three, and in Packer::loose_files.
  int folder = 0;            // which voice or effect folder
  std::string settings;      // what beside the bytes changes the result
  std::int64_t loop = 0;     // music and loose music: the loop sample
  int rate = 0;              // loose music: the Ogg file's sample rate
};

// ok says that the product can be used, not that there were no errors: a script with compile
// errors may be ok with errors above 0. Code that packs looks at ok, the summary adds up errors.
struct JobResult {
  bool ok = false;
  bool made = false;  // not from the cache
  Bytes product;
  int errors = 0;
  std::vector<std::string> messages;
  std::string entry_name;  // Shift_JIS, upper-cased
  std::string source;      // scripts: the Shift_JIS text
  std::string key;         // of the cached result
};

// Sixteen digits with leading zeros and the terminator fill the 17 characters. The text serves
// both as a file name in the cache and as the hash column of the output list.
std::string hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// ---------------------------------------------------------------------------
// The jobs.

struct Context {
  const Project& project;
  CompileOptions compile;
  fs::path cache;  // empty: no cache (a check)
  bool check_only = false;
};

// Leaves r.ok as it is, which is false until a job succeeds. It returns nothing, so the void job
// functions can end with "return fail(...)".
void fail(JobResult& r, const std::string& message) {
  r.messages.push_back(message);
  ++r.errors;
}

// The cached result of a key: its product and its messages (the first line
// of the log is the error count).
bool read_cached(const Context& c, const std::string& key, JobResult& r) {
  // The product file decides whether there is a result; a missing log just means that there were
  // no messages. With no cache folder, as in a check, nothing is ever found.
  if (c.cache.empty()) return false;
  auto product = kit::read_file(c.cache / "objects" / key);
  if (!product) return false;
  if (auto log = kit::read_file_as_string(c.cache / "objects" / (key + ".log"))) {
    std::size_t start = 0;
    bool first = true;
    while (start < log->size()) {
      std::size_t end = log->find('\n', start);
      if (end == std::string::npos) end = log->size();
      std::string line = log->substr(start, end - start);
      if (first) {
        // The count is stored apart from the messages because warnings are messages too: two
        // errors and one warning give "2" and three lines.
        r.errors = std::atoi(line.c_str());
        first = false;
      } else {
        r.messages.push_back(std::move(line));
      }
      start = end + 1;
    }
  }
  r.product = std::move(*product);
  r.ok = true;
  return true;
}

// Stores an empty product when keep_product is false. That is enough to say that the source
// passed, and run_job fills in the bytes from the source itself.
void write_cached(const Context& c, const std::string& key, const JobResult& r, bool keep_product) {
  if (c.cache.empty()) return;
  const fs::path objects = c.cache / "objects";
  const fs::path temporary = objects / (key + ".part");
  // The log goes first and the product last, since read_cached takes the product as the sign of a
  // finished result. In the other order, a build stopped in between would leave a result that had
  // lost its errors.
  if (!r.messages.empty()) {
    std::string log = std::to_string(r.errors) + "\n";
    for (const std::string& m : r.messages) log += m + "\n";
    kit::write_file(objects / (key + ".log"), log);
  }
  // Written then renamed: a build stopped half-way leaves no short result.
  const std::span<const std::uint8_t> product = keep_product ? std::span<const std::uint8_t>(r.product)
                                                             : std::span<const std::uint8_t>();
  // A failed write or rename is not reported: the result in memory is still good, and the next
  // build finds no product and makes it again.
  std::error_code ec;
  if (kit::write_file(temporary, product)) fs::rename(temporary, objects / key, ec);
}

// The entry name of a source: its file name without extension, as Shift_JIS.
bool entry_name_of(const SourceFile& file, JobResult& r) {
  std::size_t bad = 0;
  auto name = kit::utf8_to_sjis(file.path.stem().string(), &bad);
  if (!name || name->empty()) {
    fail(r, file.shown + ": the name has no Shift_JIS form");
    return false;
  }
  r.entry_name = kit::sjis_upper(*name);
  return true;
}

// The source in the form the compiler reads: Shift_JIS, or for a Unicode
// script its compiler form (script/unicode_text.h), which has no encoding
// errors. The checks read the set lists from this text too.
std::optional<std::string> compiler_text(const Context& c, const Job& job, const Bytes& bytes,
                                         std::vector<std::string>& encoding_errors) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!c.project.unicode) return script_source_text(job.file.shown, text, c.project.build.utf8, encoding_errors);
  // Drops the three bytes of a UTF-8 byte order mark, which would otherwise stand as text before
  // the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return compiler_form(text);
}

// A compiler message as UTF-8 (a Unicode script's quote its compiler form).
std::string shown_message(const Context& c, const std::string& message) {
  return c.project.unicode ? utf8_from_compiler_form(message) : kit::sjis_to_utf8(message);
}

void run_script(const Context& c, const Job& job, const Bytes& bytes, JobResult& r) {
  auto source = compiler_text(c, job, bytes, r.messages);
  // Counts the encoding errors by the number of messages, which is right only while nothing else
  // has been added. This must stay ahead of the compile errors and warnings below.
  r.errors += static_cast<int>(r.messages.size());
  if (!source) return;  // the encoding errors say why
  r.source = std::move(*source);
  // A Unicode script is given as UTF-8: the compiler makes the same form and turns its strings back.
  const std::string_view given(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  CompileResult compiled = compile_script(c.project.unicode ? given : std::string_view(r.source), c.compile);
  for (const CompileError& e : compiled.errors)
    r.messages.push_back(format_compile_error(job.file.shown, {e.line, shown_message(c, e.message)}));
  for (const CompileError& w : compiled.warnings)
    r.messages.push_back(format_compile_warning(job.file.shown, {w.line, shown_message(c, w.message)}));
  // Warnings were added to the messages but are left out of the count. Compile errors do not end
  // the job: as long as the result is writable, it is kept, cached and packed.
  r.errors += static_cast<int>(compiled.errors.size());
  if (!compiled.writable) {
    fail(r, job.file.shown + ": too large for the compiled format");
    return;
  }
  r.product = std::move(compiled.bytes);
  r.ok = true;
}

void run_picture(const Context& c, const Job& job, const Bytes& bytes, JobResult& r) {
  kit::Image image;
  std::string error;
  if (!read_png_memory(bytes, image, error)) return fail(r, job.file.shown + ": " + error);
  // A check needs to know only that the file decodes. The size limit, which encode_picture reports
  // by an empty result, is therefore tested in a build alone.
  if (c.check_only) {
    r.ok = true;
    return;
  }
  r.product = encode_picture(image);
  if (r.product.empty()) return fail(r, job.file.shown + ": the picture is too large for the format");
  r.ok = true;
}

void run_music(const Context& c, const Job& job, const Bytes& bytes, JobResult& r) {
  kit::Pcm pcm;
  std::string error;
  if (!decode_sound_source(bytes, pcm, error)) return fail(r, job.file.shown + ": " + error);
  // A check skips the encoding and tests the loop point directly. Samples of all channels are
  // counted together, so 88200 samples in stereo are 44100 frames and the loop may be 0 to 44099.
  // A piece without frames fails even with loop 0.
  if (c.check_only) {
    const std::int64_t frames = pcm.channels ? static_cast<std::int64_t>(pcm.samples.size()) / pcm.channels : 0;
    if (job.loop < 0 || job.loop >= frames)
      return fail(r, job.file.shown + ": loop point " + std::to_string(job.loop) + " is not one of its " +
                         std::to_string(frames) + " samples");
    r.ok = true;
    return;
  }
  MusicEncoding music;
  if (!encode_music(std::move(pcm), job.loop, 0, music, error)) return fail(r, job.file.shown + ": " + error);
  r.product = std::move(music.wady.bytes);
  r.ok = true;
}

// Decodes the file only to prove that it can be decoded and that its loop point lies inside; the
// decoded sound is dropped. The game gets the Ogg file unchanged, and run_job sets it as the
// product. Loop 0 passes for any length, unlike in run_music.
void run_sound(const Job& job, const Bytes& bytes, JobResult& r) {
  kit::Pcm pcm;
  if (kit::decode_ogg(bytes, pcm) != 0)
    return fail(r, job.file.shown + ": not a mono or stereo Ogg Vorbis file that decodes");
  const std::int64_t frames = pcm.channels ? static_cast<std::int64_t>(pcm.samples.size()) / pcm.channels : 0;
  if (job.loop < 0 || (job.loop > 0 && job.loop >= frames))
    return fail(r, job.file.shown + ": loop point " + std::to_string(job.loop) + " is not one of its " +
                       std::to_string(frames) + " samples");
  r.ok = true;
}

// The path of one source: read it, derive its entry name, build its key, then take the cached
// result or do the work and store it. It runs on several threads at once, so it writes to nothing
// shared except its own result and the cache file of its key.
void run_job(const Context& c, const Job& job, JobResult& r) {
  const auto read = kit::read_file(job.file.path);
  if (!read) return fail(r, job.file.shown + ": cannot be read");
  const Bytes& bytes = *read;
  // Copied files keep their own file name in the game folder, so they need no Shift_JIS form. They
  // also leave before the key is built and stay out of the cache, and made stays false for them.
  if (job.kind != JobKind::Copy && !entry_name_of(job.file, r)) return;
  if (job.kind == JobKind::Copy) {  // copied as they are, nothing to check
    r.product = bytes;
    r.ok = true;
    return;
  }
  // Each hash is the seed of the next, so the key depends on all the fields and their order. As
  // every step mixes in its length, moving a character from the end of the settings to the start
  // of the name gives another key.
  std::uint64_t key_hash = content_hash(kFormatVersion.data(), kFormatVersion.size(), static_cast<int>(job.kind));
  key_hash = content_hash(job.settings.data(), job.settings.size(), key_hash);
  key_hash = content_hash(job.file.shown.data(), job.file.shown.size(), key_hash);  // messages name it
  key_hash = content_hash(bytes.data(), bytes.size(), key_hash);
  const std::string key = hex(key_hash);
  r.key = key;
  const std::string entry_name = r.entry_name;
  if (read_cached(c, key, r)) {
    r.entry_name = entry_name;
    r.key = key;
    // The cached product of a sound is an empty file, so the bytes just read from the source take
    // its place.
    if (job.kind == JobKind::Sound) r.product = bytes;
    // The cache keeps the compiled script but not its text, which check_references needs. The
    // encoding errors found on the way are dropped because the log has already given them back.
    if (job.kind == JobKind::Script) {
      std::vector<std::string> ignored;
      r.source = compiler_text(c, job, bytes, ignored).value_or("");
    }
    return;
  }
  // Set before the work, so a job that fails is counted as made and named in the progress too.
  r.made = true;
  switch (job.kind) {
    case JobKind::Script: run_script(c, job, bytes, r); break;
    case JobKind::Picture: run_picture(c, job, bytes, r); break;
    case JobKind::Music: run_music(c, job, bytes, r); break;
    case JobKind::Sound: run_sound(job, bytes, r); break;
    case JobKind::Copy: break;
  }
  // A failure is made again next time (its file may have become readable);
  // a script with compile errors is kept, messages and all.
  if (r.ok && !c.check_only) write_cached(c, key, r, job.kind != JobKind::Sound);
  // Must follow write_cached, which was told to store no product for a sound; it applies to checks
  // as well as builds.
  if (job.kind == JobKind::Sound && r.ok) r.product = bytes;
}

// Runs every job on `threads` threads, calling `progress` on this thread.
void run_jobs(const Context& c, const std::vector<Job>& jobs, std::vector<JobResult>& results, int threads,
              const std::function<void(const BuildProgress&)>& progress) {
  // The list gets its full size before a thread starts and is not resized afterwards. Each thread
  // then writes only the element whose index it drew from next, which needs no lock.
  results.assign(jobs.size(), {});
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable changed;
  int done = 0;
  std::vector<std::string> finished;
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      run_job(c, jobs[i], results[i]);
      // The lock guards done and finished. It also makes the finished result visible to the
      // calling thread once that thread reads done under the same lock.
      std::lock_guard lock(mutex);
      ++done;
      if (results[i].made) finished.push_back(jobs[i].file.shown);
      changed.notify_one();
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  // One worker starts whatever the number asked for: 4 threads are three in the pool and this one,
  // and 1 or less is this one alone.
  std::thread last(work);
  const int total = static_cast<int>(jobs.size());
  for (;;) {
    BuildProgress report;
    {
      std::unique_lock lock(mutex);
      // The condition holds only when all jobs are done, so a single finished job does not end the
      // wait. Reports come about every 100 ms, each with the names finished since the last one.
      // With no jobs it holds at once and there is one report.
      changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return done == total; });
      report = {done, total, std::move(finished)};
      finished.clear();
    }
    // Called without the lock, so a slow callback does not hold up the workers. The loop is left
    // only after the report with done equal to total, so the last names are passed on too.
    if (progress) progress(report);
    if (report.done == total) break;
  }
  last.join();
  for (std::thread& t : pool) t.join();
}

// ---------------------------------------------------------------------------
// Planning: the jobs of a project.

// A file beside the sources in `folder`, under any root; empty when none.
std::optional<fs::path> find_beside(const Project& p, const std::string& folder, const std::string& name) {
  // The roots are tried in their listed order and the first one that has the file wins.
  for (const fs::path& root : p.roots) {
    std::error_code ec;
    const fs::path candidate = root / folder / name;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

// The loop sample of a music source in `folder`: its sidecar "NAME.loop" (a
// sample number), else its Ogg LOOPSTART comment, else 0 (the whole piece
// loops). `rate` receives an Ogg file's sample rate.
std::int64_t music_loop(const Project& p, const std::string& folder, const SourceFile& file,
                        std::vector<std::string>& messages, int& errors, int* rate = nullptr) {
  // Read before the sidecar is looked for, because it also fills in the rate: set_loose_loop needs
  // that even when the loop point comes from the sidecar.
  const std::int64_t comment = ogg_file_loop_start(file.path, rate);
  if (auto sidecar = find_beside(p, folder, file.path.stem().string() + ".loop")) {
    const auto text = kit::read_file_as_string(*sidecar, 64);
    std::int64_t value = 0;
    bool digits = false;
    bool valid = text.has_value();
    for (char ch : text.value_or("")) {
      // The bound keeps the multiplication from overflowing. Once value has reached 2^40, a
      // further digit falls through to the branch below, which is for anything but blanks, and
      // makes the file invalid.
      if (ch >= '0' && ch <= '9' && value < (std::int64_t{1} << 40)) {
        value = value * 10 + (ch - '0');
        digits = true;
      } else if (ch != ' ' && ch != '\n' && ch != '\r' && ch != '\t') {
        valid = false;
      }
    }
    if (valid && digits) return value;
    // A sidecar that cannot be understood is an error and does not fall back on the Ogg comment,
    // since that could loop the piece at a point its sidecar was meant to replace.
    messages.push_back(file.shown + ": its .loop file does not hold one sample number");
    ++errors;
    return 0;
  }
  return comment < 0 ? 0 : comment;
}

// The number of a music entry name ("M01" -> 1, "BGM07" -> 7), or -1.
int music_number(const std::string& name, std::string_view prefix) {
  // The name must have something after the prefix, so "M" alone gives -1. The test against 100000
  // comes before the multiplication and keeps the number at 1000009 or below. "M0" gives 0, which
  // the callers turn away.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  int number = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || number > 100000) return -1;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

struct Plan {
  std::vector<Job> jobs;
  std::vector<std::string> messages;
  int errors = 0;
};

// One loose piece's loop point into the table; the fault, or empty.
std::string set_loose_loop(Project& p, const Job& job) {
  const int number = music_number(kit::sjis_upper(job.file.path.stem().string()), "BGM");
  if (number < 1 || number > kMusicLoopNumbers) return "a loop point, but the engine keeps loop points for BGM01-BGM32 only";
  if (job.rate <= 0) return "a loop point, but no Ogg Vorbis sample rate to turn it into milliseconds";
  // Rounds to the nearest millisecond by adding half the rate: sample 100000 at 44100 Hz is
  // 2267.57 ms, and (100000000 + 22050) / 44100 gives 2268.
  const std::int64_t ms = (job.loop * 1000 + job.rate / 2) / job.rate;
  if (ms > 0xFFFF) return "loop point " + std::to_string(ms) + " ms is past the 65535 ms the configuration holds";
  // Two bytes for each number, the low byte first. BGM07 stands 12 bytes into the table, and 2268
  // ms (0x08DC) is stored as DC 08.
  const std::size_t at = static_cast<std::size_t>(kMusicLoopTableOffset + 2 * (number - 1));
  const int given = p.config[at] | p.config[at + 1] << 8;
  if (given != 0 && given != ms)
    return "loop point " + std::to_string(ms) + " ms, but game.toml's music_loop_ms says " + std::to_string(given) + " ms";
  p.config[at] = static_cast<std::uint8_t>(ms & 0xFF);
  p.config[at + 1] = static_cast<std::uint8_t>(ms >> 8);
  return {};
}

// The engine loops loose music BGM01-BGM32 at the configuration's table of
// milliseconds, and reads no comment of the file: a loose piece's loop point
// (its sidecar or LOOPSTART) is written into that table, where game.toml
// leaves the entry 0. An entry game.toml gives wins only when it agrees
// with the file's (to the millisecond); a point the table cannot hold is
// an error, never a piece that loops somewhere else.
void set_loose_music_loops(Project& p, Plan& plan) {
  for (const Job& job : plan.jobs) {
    // A sound job in folder 0 is loose music. Loop 0 means that the whole piece repeats, which is
    // what a 0 left in the table stands for, so there is nothing to write.
    if (job.kind != JobKind::Sound || job.folder != 0 || job.loop <= 0) continue;
    if (std::string fault = set_loose_loop(p, job); !fault.empty()) {
      plan.messages.push_back(job.file.shown + ": " + fault);
      ++plan.errors;
    }
  }
}

// For kinds without a loop point: loop is 0 and the rate keeps its default of 0.
void add_jobs(Plan& plan, JobKind kind, const std::vector<SourceFile>& files, int folder,
              const std::string& settings) {
  for (const SourceFile& file : files) plan.jobs.push_back({kind, file, folder, settings, 0});
}

Plan plan_jobs(const Project& p, const CompileOptions& compile, const std::string& def_text) {
  Plan plan;
  const BuildSettings& b = p.build;
  // The text of the global defines is part of the settings of all scripts, because a define can
  // change any of them. Editing one define therefore compiles every script again.
  const std::string script_settings =
      std::string(p.unicode ? "unicode" : b.utf8 ? "utf8" : "sjis") + (compile.no_wait ? " nowait " : " wait ") + def_text;
  add_jobs(plan, JobKind::Script, list_sources(p, b.scripts, {".s"}), 0, script_settings);
  add_jobs(plan, JobKind::Picture, list_sources(p, b.pictures, {".png"}), 0, "");
  for (const SourceFile& file : list_sources(p, b.music, {".wav", ".ogg"})) {
    const std::int64_t loop = music_loop(p, b.music, file, plan.messages, plan.errors);
    // The loop point goes into the settings because it may come from a sidecar: changing that file
    // leaves the music's bytes, and so the rest of the key, as they were.
    plan.jobs.push_back({JobKind::Music, file, 0, "loop " + std::to_string(loop), loop});
  }
  for (const SourceFile& file : list_sources(p, b.loose_music, {".ogg"})) {
    int rate = 0;
    const std::int64_t loop = music_loop(p, b.loose_music, file, plan.messages, plan.errors, &rate);
    plan.jobs.push_back({JobKind::Sound, file, 0, "loop " + std::to_string(loop), loop, rate});
  }
  for (int i = 0; i < kSoundFolders; ++i) {
    add_jobs(plan, JobKind::Sound, list_sources(p, b.voices[i], {".ogg"}), 10 + i, "");
    add_jobs(plan, JobKind::Sound, list_sources(p, b.effects[i], {".ogg"}), 20 + i, "");
  }
  add_jobs(plan, JobKind::Copy, list_sources(p, b.movies, {}), 30, "");
  add_jobs(plan, JobKind::Copy, list_sources(p, b.loose, {}), 40, "");
  return plan;
}

// The global defines: the [build] table's "def", else a script named _DEF.
std::string def_source(const Project& p, std::vector<std::string>& messages, int& errors) {
  std::optional<SourceFile> def;
  if (!p.build.def.empty()) {
    for (const fs::path& root : p.roots) {
      std::error_code ec;
      if (fs::is_regular_file(root / p.build.def, ec)) {
        def = SourceFile{root / p.build.def, p.build.def};
        break;
      }
    }
    if (!def) {
      // A define script that is named but missing is an error, without a second try at _DEF. The
      // scripts are then compiled with no global defines.
      messages.push_back(p.build.def + ": the define script cannot be read");
      ++errors;
      return {};
    }
  } else {
    // There is no break, so if several sources have this name, letter case aside, the last one
    // listed counts.
    for (const SourceFile& file : list_sources(p, p.build.scripts, {".s"}))
      if (kit::sjis_upper(file.path.stem().string()) == "_DEF") def = file;
  }
  if (!def) return {};
  const auto bytes = kit::read_file_as_string(def->path);
  if (!bytes) {
    messages.push_back(def->shown + ": cannot be read");
    ++errors;
    return {};
  }
  if (p.unicode) {  // the defines of a Unicode script are in the compiler form
    std::string_view text(*bytes);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return compiler_form(text);
  }
  std::vector<std::string> ignored;  // its own job reports them
  return script_source_text(def->shown, *bytes, p.build.utf8, ignored).value_or("");
}

// ---------------------------------------------------------------------------
// Packing: the files of the game folder.

struct Output {
  std::string path;  // relative to the game folder, '/'-separated
  Bytes bytes;
};

// Collects the files of the game folder in memory; write_outputs puts them on disk. pack_outputs
// fills the members by position, so their order here matters.
struct Packer {
  const Project& project;
  const std::vector<Job>& jobs;
  const std::vector<JobResult>& results;
  ScrambleKey key;
  std::vector<Output> outputs;
  std::vector<std::string> messages;
  int errors = 0;

  // Keeps the order of the jobs and leaves out those that failed, so an archive lacks a broken
  // source but is still made.
  std::vector<PackEntry> entries(JobKind kind, int folder = 0) const {
    std::vector<PackEntry> list;
    for (std::size_t i = 0; i < jobs.size(); ++i)
      if (jobs[i].kind == kind && jobs[i].folder == folder && results[i].ok)
        list.push_back({results[i].entry_name, results[i].product});
    return list;
  }

  void archive(ArchiveKind kind, const std::string& name, const std::vector<PackEntry>& list) {
    // An empty list makes no file. If the last build had this archive, write_outputs then finds it
    // no longer made and removes it.
    if (list.empty()) return;
    Output out{name, {}};
    std::string error;
    if (!pack_archive(kind, list, key, out.bytes, error)) {
      messages.push_back(name + ": " + kit::sjis_to_utf8(error));
      ++errors;
      return;
    }
    outputs.push_back(std::move(out));
  }

  // Pictures fill qx_gra.qrx, then qx_gra2.qrx ... up to the volume size.
  void pictures() {
    const std::vector<PackEntry> all = entries(JobKind::Picture);
    const std::uint64_t limit = project.build.picture_volume_bytes;
    std::vector<std::vector<PackEntry>> volumes(1);
    std::uint64_t size = 0;
    for (const PackEntry& entry : all) {
      // Fills volumes in order without going back: with a limit of 100, pictures of 60, 30 and 20
      // give one volume of 60 and 30 and one of 20. A picture above the limit gets a volume of its
      // own, as the test for an empty volume stops a blank one before it. Limit 0 puts everything
      // into one volume.
      if (limit > 0 && !volumes.back().empty() && size + entry.data.size() > limit) {
        volumes.emplace_back();
        size = 0;
      }
      volumes.back().push_back(entry);
      size += entry.data.size();
    }
    // With too many volumes no picture archive is made at all, rather than the first ones with the
    // rest of the pictures missing.
    if (volumes.size() > static_cast<std::size_t>(kPictureVolumes)) {
      messages.push_back("pictures: " + std::to_string(volumes.size()) + " volumes of " +
                         std::to_string(limit >> 20) + " MB needed, the engine reads 4");
      ++errors;
      return;
    }
    for (std::size_t v = 0; v < volumes.size(); ++v)
      archive(ArchiveKind::Pictures, v == 0 ? "qx_gra.qrx" : "qx_gra" + std::to_string(v + 1) + ".qrx", volumes[v]);
  }

  // A folder of loose files with its marker file.
  void folder(JobKind kind, int group, const std::string& name) {
    bool any = false;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      if (jobs[i].kind != kind || jobs[i].folder != group || !results[i].ok) continue;
      outputs.push_back({name + "/" + jobs[i].file.path.filename().string(), results[i].product});
      any = true;
    }
    // The marker is an empty file beside the folder, "qx_cv.qrx" for "qx_cv". It is made only when
    // the folder has at least one file.
    if (any) outputs.push_back({name + ".qrx", {}});
  }

  void loose_files() {
    for (std::size_t i = 0; i < jobs.size(); ++i)
      if (jobs[i].folder == 40 && results[i].ok) outputs.push_back({jobs[i].file.path.filename().string(), results[i].product});
  }
};

// Two files of one name (the engine finds names in any letter case): a
// loose file or a folder's file named like one the build makes.
void check_unique_names(const std::vector<Output>& outputs, std::vector<std::string>& messages, int& errors) {
  // Compares whole paths, so one file name in two folders is no clash. Only ASCII letters are
  // folded, and the message names the later file of the pair.
  std::map<std::string, std::string> seen;
  for (const Output& out : outputs) {
    std::string folded = out.path;
    for (char& c : folded)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!seen.emplace(folded, out.path).second) {
      messages.push_back(out.path + ": two files of this name in the game folder (letter case aside)");
      ++errors;
    }
  }
}

// The files of the game folder. A check packs only the scripts (what the
// packing refuses is worth knowing); the other results hold nothing to pack.
std::vector<Output> pack_outputs(const Project& p, const std::vector<Job>& jobs, const std::vector<JobResult>& results,
                                 bool check_only, std::vector<std::string>& messages, int& errors) {
  Packer packer{p, jobs, results, *parse_scramble_key(p.build.key), {}, {}, 0};
  // The configuration is copied here, so set_loose_music_loops must have filled in the loop table
  // before.
  packer.outputs.push_back({"_CONFIG.QRX", Bytes(p.config.begin(), p.config.end())});
  if (!p.language_file.empty()) packer.outputs.push_back({kTextLanguageFileName, p.language_file});
  packer.archive(ArchiveKind::Scripts, "qx_scr.qrx", packer.entries(JobKind::Script));
  if (check_only) {
    messages.insert(messages.end(), packer.messages.begin(), packer.messages.end());
    errors += packer.errors;
    return std::move(packer.outputs);
  }
  packer.pictures();
  packer.archive(ArchiveKind::Music, "qx_bgm.qrx", packer.entries(JobKind::Music));
  packer.folder(JobKind::Sound, 0, "qx_ogm");
  // The position in these lists is the i of the codes 10 + i and 20 + i given out by plan_jobs.
  const char* const voice_folders[] = {"qx_cv", "qx_cv2", "qx_cv3"};
  const char* const effect_folders[] = {"qx_se", "qx_se2", "qx_se3"};
  for (int i = 0; i < kSoundFolders; ++i) {
    packer.folder(JobKind::Sound, 10 + i, voice_folders[i]);
    packer.folder(JobKind::Sound, 20 + i, effect_folders[i]);
  }
  packer.folder(JobKind::Copy, 30, "qx_anim");
  packer.loose_files();
  check_unique_names(packer.outputs, packer.messages, packer.errors);
  messages.insert(messages.end(), packer.messages.begin(), packer.messages.end());
  errors += packer.errors;
  return std::move(packer.outputs);
}

// ---------------------------------------------------------------------------
// The checks.

GameNames names_of(const std::vector<Job>& jobs, const std::vector<JobResult>& results) {
  GameNames names;
  bool archive_music = false;
  // Loose BGM numbers count as music only in a project without archive music, so this has to be
  // known before the first job is looked at.
  for (const Job& job : jobs) archive_music = archive_music || job.kind == JobKind::Music;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const Job& job = jobs[i];
    const std::string& name = results[i].entry_name;
    // ok is not asked for: a picture that does not decode has its name already, so scripts that
    // use it are not reported on top of the real fault. Copies and files that could not be read
    // have no name.
    if (name.empty()) continue;
    switch (job.kind) {
      case JobKind::Script: names.scripts.insert(name); break;
      case JobKind::Picture: names.pictures.insert(name); break;
      case JobKind::Music:
        if (int n = music_number(name, "M"); n > 0) names.music.insert(n);
        break;
      case JobKind::Sound:
        if (job.folder == 0 && !archive_music) {
          if (int n = music_number(name, "BGM"); n > 0) names.music.insert(n);
        }
        if (job.folder >= 10 && job.folder < 20) names.voices.insert(name);
        if (job.folder >= 20 && job.folder < 30) names.effects.insert(name);
        break;
      case JobKind::Copy: break;
    }
  }
  return names;
}

// Needs the products and texts of all scripts, so it runs after the jobs. A script that was not
// compiled, or whose product cannot be read back, is left out as a user of names, but its own name
// still counts as present.
std::vector<std::string> check_references(const std::vector<Job>& jobs, const std::vector<JobResult>& results,
                                          bool unicode) {
  std::vector<CheckedScript> scripts;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].kind != JobKind::Script || !results[i].ok) continue;
    CheckedScript script{results[i].entry_name, jobs[i].file.shown, results[i].source, {}, unicode};
    if (read_compiled_script(results[i].product, script.compiled) != 0) continue;
    scripts.push_back(std::move(script));
  }
  return check_names(scripts, names_of(jobs, results));
}

// ---------------------------------------------------------------------------
// Writing the game folder.

// The files the last build wrote, with their hashes: "HASH SIZE PATH" lines.
std::map<std::string, std::pair<std::string, std::uint64_t>> read_output_list(const fs::path& cache) {
  std::map<std::string, std::pair<std::string, std::uint64_t>> list;
  // Without a list, as in a first build, the map is empty: all files are written and none is
  // removed.
  const auto text = kit::read_file_as_string(cache / std::string(kOutputList));
  if (!text) return list;
  std::size_t start = 0;
  while (start < text->size()) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(start, end - start);
    start = end + 1;
    // Splits at the first two spaces only, so a path may itself contain spaces. Lines with fewer
    // than two are skipped.
    const std::size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1);
    if (b == std::string::npos) continue;
    list[line.substr(b + 1)] = {line.substr(0, a), std::strtoull(line.c_str() + a + 1, nullptr, 10)};
  }
  return list;
}

// A path the list may name: inside the game folder, never its cache.
bool safe_relative(const std::string& path) {
  return !path.empty() && path[0] != '/' && path.find("..") == std::string::npos &&
         !path.starts_with(std::string(kCacheFolder));
}

bool write_outputs(const fs::path& game, const fs::path& cache, const std::vector<Output>& outputs,
                   BuildSummary& summary) {
  auto previous = read_output_list(cache);
  std::string list;
  for (const Output& out : outputs) {
    const std::string hash = hex(content_hash(out.bytes.data(), out.bytes.size()));
    const fs::path target = game / out.path;
    std::error_code ec;
    // A file is left alone when the last build recorded the same hash and the file on disk still
    // has the right size. Its contents are not read again, so a change by hand that keeps the size
    // goes unnoticed.
    const auto it = previous.find(out.path);
    const bool same = it != previous.end() && it->second.first == hash && fs::is_regular_file(target, ec) &&
                      fs::file_size(target, ec) == out.bytes.size();
    if (!same) {
      fs::create_directories(target.parent_path(), ec);
      // Written beside the target and then renamed, so a build that stops half-way does not leave
      // a cut-off file under the real name.
      const fs::path temporary = target.string() + ".part";
      if (!kit::write_file(temporary, out.bytes) || (fs::rename(temporary, target, ec), ec)) {
        summary.messages.push_back(target.string() + ": cannot be written");
        ++summary.errors;
        continue;
      }
      ++summary.written;
    }
    // What is still in the map after this loop was not written by this build and counts as stale
    // below.
    if (it != previous.end()) previous.erase(it);
    list += hash + " " + std::to_string(out.bytes.size()) + " " + out.path + "\n";
    ++summary.files;
    summary.bytes += out.bytes.size();
  }
  // What the last build wrote and this one did not make is gone from the sources.
  for (const auto& [path, entry] : previous) {
    if (!safe_relative(path)) continue;
    std::error_code ec;
    fs::remove(game / path, ec);
    // A folder that has just lost its last file goes too, one level up at most; the game folder
    // itself is kept.
    const fs::path parent = (game / path).parent_path();
    if (parent != game && fs::is_empty(parent, ec)) fs::remove(parent, ec);
  }
  return kit::write_file(cache / std::string(kOutputList), list);
}

// Drops every cached result that no job of this build used.
void prune_cache(const fs::path& cache, const std::set<std::string>& used) {
  std::error_code ec;
  // The paths are gathered first and removed afterwards, so the folder does not change while it is
  // being walked.
  std::vector<fs::path> unused;
  for (const auto& entry : fs::directory_iterator(cache / "objects", ec)) {
    std::string name = entry.path().filename().string();
    // A log belongs to the key it is named after. A ".part" file left by a stopped build keeps its
    // ending, matches no key and is removed.
    if (name.ends_with(".log")) name.resize(name.size() - 4);
    if (!used.contains(name)) unused.push_back(entry.path());
  }
  for (const fs::path& path : unused) fs::remove(path, ec);
}

std::set<std::string> used_keys(const std::vector<JobResult>& results) {
  std::set<std::string> keys;
  for (const JobResult& r : results)
    if (!r.key.empty()) keys.insert(r.key);
  return keys;
}

}  // namespace

bool run_build(const BuildOptions& options, BuildSummary& summary) {
  const auto start = std::chrono::steady_clock::now();
  summary = {};
  Project project;
  std::string error;
  if (!read_project(options.source_dir, options.asset_dirs, project, error)) {
    summary.messages.push_back(error);
    summary.errors = 1;
    return false;
  }
  summary.messages = project.config_warnings;

  Context context{project, {}, {}, options.game_dir.empty()};
  context.compile.no_wait = parse_game_config(project.config).no_auto_wait;
  context.compile.unicode = project.unicode;
  // Used twice: the defines read from it go to the compiler, and the text itself goes into the
  // scripts' cache keys. Both must come from the same text, or old results would be taken for new
  // defines.
  const std::string def_text = def_source(project, summary.messages, summary.errors);
  context.compile.global_defines = read_global_defines(def_text);
  if (!context.check_only) {
    context.cache = options.game_dir / std::string(kCacheFolder);
    std::error_code ec;
    fs::create_directories(context.cache / "objects", ec);
    // Tested before the jobs run, so that a folder that refuses files is reported at once and not
    // after all the work.
    if (!kit::folder_accepts_files(context.cache / "objects")) {
      summary.messages.push_back(options.game_dir.string() + ": the game folder cannot be written");
      summary.errors += 1;
      return false;
    }
  }

  Plan plan = plan_jobs(project, context.compile, def_text);
  // Has to come after the planning, which finds the loop points, and before pack_outputs, which
  // copies the configuration.
  set_loose_music_loops(project, plan);
  summary.messages.insert(summary.messages.end(), plan.messages.begin(), plan.messages.end());
  summary.errors += plan.errors;
  summary.sources = static_cast<int>(plan.jobs.size());

  std::vector<JobResult> results;
  // hardware_concurrency may return 0 when the number is not known, so at least one thread is
  // asked for.
  const int threads = options.threads > 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  const auto jobs_start = std::chrono::steady_clock::now();
  run_jobs(context, plan.jobs, results, threads, options.progress);
  summary.job_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - jobs_start).count();
  // The messages are joined in the order of the jobs, so the report does not depend on which
  // thread finished first.
  for (const JobResult& r : results) {
    summary.messages.insert(summary.messages.end(), r.messages.begin(), r.messages.end());
    summary.errors += r.errors;
    summary.made += r.made ? 1 : 0;
  }

  const std::vector<std::string> missing = check_references(plan.jobs, results, project.unicode);
  summary.messages.insert(summary.messages.end(), missing.begin(), missing.end());
  summary.errors += static_cast<int>(missing.size());

  const std::vector<Output> outputs =
      pack_outputs(project, plan.jobs, results, context.check_only, summary.messages, summary.errors);
  if (!context.check_only) {
    if (!write_outputs(options.game_dir, context.cache, outputs, summary)) {
      summary.messages.push_back(options.game_dir.string() + ": the build's list of files cannot be written");
      ++summary.errors;
    }
    // Removes the results that this build did not ask for, so going back to an earlier state of a
    // source means making it again.
    prune_cache(context.cache, used_keys(results));
  }
  summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return true;
}

}  // namespace quor::authoring
