// Picture entries against PNG, measured side by side on the same pictures:
// entry size against a default-compression PNG, and decoding time against
// libpng decoding that PNG.
//
// The pictures are made here: photograph-like ones (smooth light and texture
// with film grain) and game-style ones (flat-shaded sprite with outlines and
// alpha, a flat background, a translucent window frame).
//
// BM_Compare/<picture> decodes both per iteration and reports
//   size_ratio     = entry bytes / PNG bytes        (goal: at most 1.25)
//   decode_speedup = libpng time / entry time       (goal: at least 3)
// BM_CompareDemo does the same over every picture of the demo game's picture
// archives in this build folder (totals over all pictures), once they exist.
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <random>
#include <stdexcept>

#include <filesystem>

#include "resources/archive.h"
#include "resources/picture.h"
#include "resources/png_io.h"

namespace {

using quor::kit::Image;
using Bytes = std::vector<std::uint8_t>;

// Six synthetic pictures are drawn by the generator functions, and each is turned into a Subject
// holding the pixels and both encodings. Building a Subject decodes both encodings and throws if
// either loses a pixel, so timings are taken only from data that round-trips. The lists of
// subjects are built once, on first use, and shared by the benchmarks, which pick a picture by its
// index. The comparing benchmarks time both decoders back to back in one iteration, while the
// single-codec ones leave timing to the benchmark library.
constexpr int kWidth = 800;
// The generators place their shapes with literal coordinates meant for 800 x 600, such as 759 =
// 799 - 40 in window_frame, so changing the size means revisiting them.
constexpr int kHeight = 600;

// Packs 0xAARRGGBB after clamping each channel, so callers may overshoot: argb(255, 300, -5, 16)
// gives 0xFFFF0010. Without the clamp a negative or large value would spill into the neighbouring
// channels.
std::uint32_t argb(int a, int r, int g, int b) {
  auto clamp = [](int v) { return static_cast<std::uint32_t>(std::min(255, std::max(0, v))); };
  return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// Starts at zero, which is fully transparent; window_frame relies on this for the pixels it skips.
Image blank() {
  Image image;
  image.width = kWidth;
  image.height = kHeight;
  image.pixels.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
  return image;
}

// Smooth random field in -1..1: bilinear interpolation of a random grid.
struct ValueNoise {
  int cell;
  // Two more than the whole cells across, because at() also reads the grid point to the right.
  // With cell 64 there are 12 + 2 = 14 columns; x=799 falls in column 12 and reads column 13, the
  // last one. The rows follow the same rule.
  int columns;
  std::vector<float> grid;
  ValueNoise(int cell_size, unsigned seed) : cell(cell_size), columns(kWidth / cell_size + 2) {
    // A fixed seed gives the same grid on every run with the same standard library, so results can
    // be compared between runs.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.f, 1.f);
    grid.resize(static_cast<std::size_t>(columns) * (kHeight / cell_size + 2));
    for (float& v : grid) v = unit(random);
  }
  // Takes coordinates inside the picture only; there is no bounds check. With cell 8, x=10 lies in
  // column 1 with fx = 0.25, so the value is three quarters of grid column 1 and one quarter of
  // column 2, then blended the same way between rows.
  float at(int x, int y) const {
    const int gx = x / cell, gy = y / cell;
    const float fx = static_cast<float>(x % cell) / cell, fy = static_cast<float>(y % cell) / cell;
    auto g = [&](int cx, int cy) { return grid[static_cast<std::size_t>(cy) * columns + cx]; };
    const float top = g(gx, gy) * (1 - fx) + g(gx + 1, gy) * fx;
    const float bottom = g(gx, gy + 1) * (1 - fx) + g(gx + 1, gy + 1) * fx;
    return top * (1 - fy) + bottom * fy;
  }
};

// A photograph: broad light, texture at two scales, a few soft-edged shapes
// and grain of +-`grain` per channel.
Image photograph(int grain, unsigned seed) {
  Image image = blank();
  // The two noise grids and the grain use consecutive seeds, so the three random streams differ.
  ValueNoise broad(64, seed), fine(8, seed + 1);
  std::mt19937 random(seed + 2);
  // A grain of 0 gives the range 0..0, which adds nothing; that is how photo_clean is made.
  std::uniform_int_distribution<int> noise(-grain, grain);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Light stays within 20..200. Texture, disc and grain can still push a channel out of range
      // (red up to 200 + 14 + 60 + 3 = 277), which argb clamps.
      const float light = 110 + 50 * std::sin(x * 0.006f + y * 0.002f) + 40 * broad.at(x, y);
      const float texture = 14 * fine.at(x, y);
      const float dx = x - 520.f, dy = y - 260.f;
      // 1 up to 134 pixels from the centre, 0 from 140 on, with a linear ramp between: a distance
      // of 137 gives 0.5.
      const float disc = std::clamp((140.f - std::sqrt(dx * dx + dy * dy)) / 6.f, 0.f, 1.f);
      const int r = static_cast<int>(light + texture + 60 * disc) + noise(random);
      const int g = static_cast<int>(light * 0.9f + texture - 20 * disc) + noise(random);
      const int b = static_cast<int>(light * 0.75f + 30 + texture * 0.5f - 40 * disc) + noise(random);
      image.pixels[static_cast<std::size_t>(y) * kWidth + x] = argb(255, r, g, b);
    }
  }
  return image;
}

// Coverage 0..1 of a pixel by the inside of a shape given its signed distance.
float coverage(float distance) { return std::clamp(0.5f - distance, 0.f, 1.f); }

// A character sprite: transparent background, flat cel-shaded parts with two
// tones, anti-aliased dark outlines, a translucent shadow.
Image sprite() {
  Image image = blank();
  struct Ellipse {
    // Centre and radii in pixels; the colour below is the base tone in 0..255.
    float cx, cy, rx, ry;
    int r, g, b;
  };
  // Parts are painted in this order, each over the ones before it, so reordering the list changes
  // what is visible.
  const Ellipse parts[] = {{400, 470, 150, 130, 70, 90, 170},   {400, 230, 110, 120, 250, 220, 200},
                           {400, 170, 125, 90, 120, 60, 40},   {350, 250, 18, 24, 40, 120, 200},
                           {450, 250, 18, 24, 40, 120, 200},   {400, 330, 30, 8, 220, 120, 120}};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      float a = 0, r = 0, g = 0, b = 0;
      const float sy = (y - 585.f) / 12.f, sx = (x - 400.f) / 170.f;
      // The normalised ellipse distance is multiplied by the shorter radius, 12, to get roughly
      // pixels for coverage(). The factor 0.35 caps the shadow's alpha at 89 of 255, and its
      // colour stays black.
      const float shadow = coverage((std::sqrt(sx * sx + sy * sy) - 1.f) * 12.f) * 0.35f;
      a = shadow;
      for (const Ellipse& e : parts) {
        const float nx = (x + 0.5f - e.cx) / e.rx, ny = (y + 0.5f - e.cy) / e.ry;
        // An approximate signed distance in pixels, negative inside and exact only along the
        // shorter axis. For radii 150 and 130, a point 165 pixels to the side gives 0.1 * 130 = 13
        // rather than 15.
        const float distance = (std::sqrt(nx * nx + ny * ny) - 1.f) * std::min(e.rx, e.ry);
        const float inside = coverage(distance);
        if (inside <= 0) continue;
        const float outline = coverage(-distance - 3.f);  // 3-pixel dark rim
        // Splits each part along a slanted line through its centre, with the upper left lit: 10
        // pixels right and 30 above gives 10 - 15 = -5, so lit.
        const bool lit = (x - e.cx) + (y - e.cy) * 0.5f < 0;
        const float tone = lit ? 1.f : 0.78f;
        const float fr = e.r * tone * outline + 30 * (1 - outline);
        const float fg = e.g * tone * outline + 20 * (1 - outline);
        const float fb = e.b * tone * outline + 30 * (1 - outline);
        r = fr * inside + r * (1 - inside);
        g = fg * inside + g * (1 - inside);
        b = fb * inside + b * (1 - inside);
        // Alpha accumulates as "over": a half-covered edge on the 0.35 shadow gives 0.5 + 0.35 *
        // 0.5 = 0.675.
        a = inside + a * (1 - inside);
      }
      image.pixels[static_cast<std::size_t>(y) * kWidth + x] =
          a <= 0 ? 0u : argb(static_cast<int>(a * 255 + 0.5f), static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
    }
  }
  return image;
}

// A flat game background: sky gradient by rows, buildings in flat colours
// with repeated windows, a road.
Image background() {
  Image image = blank();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Depends on y alone, so each sky row is one flat colour. The tests below overwrite this
      // value in order, and the last match wins.
      std::uint32_t pixel = argb(255, 90 + y / 4, 150 + y / 6, 230 - y / 8);
      const int block = x / 130;
      // Varies roof heights without random numbers: block 3 gives 159 % 140 = 19, so its top is at
      // 199. The shade works likewise, 70 + 111 % 60 = 121.
      const int top = 180 + (block * 53) % 140;
      if (y > top && y < 480) {
        const int shade = 70 + (block * 37) % 60;
        pixel = argb(255, shade, shade - 10, shade + 15);
        // Keeps windows off the block's side margins and makes them 12 pixels wide every 22, and
        // 13 high every 30. Rows are counted from the roof, so they shift with each building's
        // top.
        if ((x % 130) > 15 && (x % 130) < 115 && (x % 22) < 12 && (y - top) % 30 > 10 && (y - top) % 30 < 24)
          pixel = ((x / 22 + y / 30) % 3) ? argb(255, 250, 230, 140) : argb(255, 40, 50, 70);
      }
      if (y >= 480) pixel = argb(255, 60, 60, 66);
      // Must follow the road test, which also matches these rows and would paint over the dashes.
      if (y >= 530 && y < 536 && (x % 80) < 40) pixel = argb(255, 240, 240, 240);
      image.pixels[static_cast<std::size_t>(y) * kWidth + x] = pixel;
    }
  }
  return image;
}

// A message-window frame: translucent panel with a vertical alpha gradient,
// a rounded border and a transparent outside.
Image window_frame() {
  Image image = blank();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Distance to an inner rectangle, 0 anywhere within it. Subtracting the corner radius of 30
      // puts the edge 10 pixels from the picture's sides: x=10 at mid-height gives 30 - 30 = 0,
      // half coverage.
      const float dx = std::max({40.f - x, x - 759.f, 0.f}), dy = std::max({40.f - y, y - 559.f, 0.f});
      const float distance = std::sqrt(dx * dx + dy * dy) - 30.f;
      const float inside = coverage(distance);
      if (inside <= 0) continue;
      const bool border = distance > -6.f;
      // The border is opaque except on its smoothed edge; the panel's alpha rises downwards, so
      // y=300 gives 150 + 40 = 190.
      const int alpha = static_cast<int>(inside * (border ? 255.f : 150.f + 80.f * y / kHeight));
      image.pixels[static_cast<std::size_t>(y) * kWidth + x] =
          border ? argb(alpha, 230, 200, 120) : argb(alpha, 20, 30, 60 + y / 10);
    }
  }
  return image;
}

// libpng decoding from memory with its own row API, into 32-bit BGRA rows.
struct PngSource {
  // Borrowed, so the file bytes must outlive the decode; position is the next unread byte.
  const Bytes* bytes;
  std::size_t position;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // png_error does not return: it jumps back to the setjmp in libpng_decode, so the copy below
  // never reads beyond the buffer.
  if (source->position + count > source->bytes->size()) png_error(png, "read past the end");
  std::memcpy(out, source->bytes->data() + source->position, count);
  source->position += count;
}

bool libpng_decode(const Bytes& file, Image& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngSource source{&file, 0};
  std::vector<png_bytep> rows;
  // Returns 0 when first called and nonzero when libpng reports an error in a later call, so this
  // branch is the cleanup path for all the reads below. It has to be set before the first of them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, read_from_memory);
  png_read_info(png, info);
  // Turns RGBA into BGRA, the byte order of a 0xAARRGGBB word on a little-endian machine. No other
  // conversion is requested, so a row fills its 32-bit pixels exactly only if the PNG holds 8-bit
  // RGBA.
  png_set_bgr(png);
  png_read_update_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  rows.resize(static_cast<std::size_t>(out.height));
  // Row pointers are taken after the resize above, since resizing may move the pixel buffer.
  for (int y = 0; y < out.height; ++y)
    rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_bytep>(&out.pixels[static_cast<std::size_t>(y) * out.width]);
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

struct Subject {
  const char* name;
  Image image;
  Bytes entry;
  Bytes png;
};

Subject make_subject(const char* name, Image image) {
  Subject subject{name, std::move(image), {}, {}};
  subject.entry = quor::encode_picture(subject.image);
  std::string error;
  if (!quor::write_png_memory(subject.image, subject.png, error)) throw std::runtime_error(error);
  // Both must give back the picture.
  Image check;
  // Compares pixels only, not width and height. A mismatch stops the run instead of letting a
  // lossy encoding report a good ratio.
  if (!quor::decode_picture(subject.entry, check, error) || check.pixels != subject.image.pixels)
    throw std::runtime_error(std::string(name) + ": entry does not round-trip " + error);
  if (!libpng_decode(subject.png, check) || check.pixels != subject.image.pixels)
    throw std::runtime_error(std::string(name) + ": PNG does not round-trip");
  return subject;
}

// Built on the first call, which the benchmarks make before their timed loops. Positions in the
// list are the benchmark arguments, so adding a picture also means widening the DenseRange calls
// at the end.
const std::vector<Subject>& subjects() {
  static const std::vector<Subject> all = [] {
    std::vector<Subject> list;
    list.push_back(make_subject("photo_grain3", photograph(3, 11)));
    list.push_back(make_subject("photo_grain1", photograph(1, 12)));
    list.push_back(make_subject("photo_clean", photograph(0, 13)));
    list.push_back(make_subject("sprite_alpha", sprite()));
    list.push_back(make_subject("flat_background", background()));
    list.push_back(make_subject("window_alpha", window_frame()));
    return list;
  }();
  return all;
}

using Clock = std::chrono::steady_clock;

// Decodes the subject both ways once, adding each decoder's time.
void time_decodes(const Subject& subject, Clock::duration& entry_time, Clock::duration& png_time) {
  std::string error;
  // Both decoders start from an empty image, so each pays for its own pixel allocation.
  Image a, b;
  const auto t0 = Clock::now();
  quor::decode_picture(subject.entry, a, error);
  const auto t1 = Clock::now();
  libpng_decode(subject.png, b);
  const auto t2 = Clock::now();
  benchmark::DoNotOptimize(a.pixels.data());
  benchmark::DoNotOptimize(b.pixels.data());
  entry_time += t1 - t0;
  png_time += t2 - t1;
}

void BM_Compare(benchmark::State& state) {
  const Subject& subject = subjects()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(subject.name);
  // Totals restart at zero whenever the library calls the function again with another iteration
  // count, so the ratio covers one run only.
  Clock::duration entry_time{}, png_time{};
  for (auto _ : state) time_decodes(subject, entry_time, png_time);
  state.counters["entry_bytes"] = static_cast<double>(subject.entry.size());
  state.counters["png_bytes"] = static_cast<double>(subject.png.size());
  state.counters["size_ratio"] = static_cast<double>(subject.entry.size()) / static_cast<double>(subject.png.size());
  // Above 1 means the entry decodes faster: 12 ms for libpng against 3 ms gives 4.
  state.counters["decode_speedup"] =
      std::chrono::duration<double>(png_time).count() / std::chrono::duration<double>(entry_time).count();
  quor::PictureHeader header;
  quor::read_picture_header(subject.entry, header);
  state.counters["flags"] = header.flags;
}

// The demo game's pictures, each encoded afresh and written as PNG.
const std::vector<Subject>& demo_subjects() {
  // Keeps every decoded picture and both its encodings in memory for the rest of the run.
  static const std::vector<Subject> all = [] {
    std::vector<Subject> list;
    const std::filesystem::path folder = std::filesystem::path(QUOR_BINARY_DIR) / "games" / "demo";
    for (const char* file : {"qx_gra.qrx", "qx_gra2.qrx", "qx_gra3.qrx", "qx_gra4.qrx"}) {
      quor::ArchiveVolume volume;
      std::string error;
      // An archive that cannot be read is skipped, as is an entry that cannot be read or decoded
      // below; only a failed round trip in make_subject throws.
      if (!quor::read_archive_index((folder / file).string(), quor::ArchiveKind::Pictures, volume, error)) continue;
      for (std::size_t i = 0; i < volume.names.size(); ++i) {
        Bytes entry;
        Image image;
        if (quor::read_archive_entry(volume, static_cast<int>(i), entry, error) &&
            quor::decode_picture(entry, image, error))
          list.push_back(make_subject("demo", std::move(image)));
      }
    }
    return list;
  }();
  return all;
}

void BM_CompareDemo(benchmark::State& state) {
  const std::vector<Subject>& pictures = demo_subjects();
  // Leaves before the totals are divided, which for an empty list would be 0 / 0.
  if (pictures.empty()) {
    state.SkipWithError("no demo game picture archives in this build folder");
    return;
  }
  Clock::duration entry_time{}, png_time{};
  for (auto _ : state)
    for (const Subject& subject : pictures) time_decodes(subject, entry_time, png_time);
  double entry_bytes = 0, png_bytes = 0;
  for (const Subject& subject : pictures) {
    entry_bytes += static_cast<double>(subject.entry.size());
    png_bytes += static_cast<double>(subject.png.size());
  }
  state.counters["pictures"] = static_cast<double>(pictures.size());
  // A ratio of totals, so large pictures weigh more: entries of 100 and 900 bytes against PNGs of
  // 200 and 800 give 1.0, while the mean of the two ratios would be 0.81.
  state.counters["size_ratio"] = entry_bytes / png_bytes;
  state.counters["decode_speedup"] =
      std::chrono::duration<double>(png_time).count() / std::chrono::duration<double>(entry_time).count();
}

void BM_DecodeEntry(benchmark::State& state) {
  const Subject& subject = subjects()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(subject.name);
  std::string error;
  for (auto _ : state) {
    // Created inside the loop, so each iteration includes allocating the pixels, as in
    // time_decodes.
    Image image;
    benchmark::DoNotOptimize(quor::decode_picture(subject.entry, image, error));
  }
  // Counts decoded 32-bit pixels, 1,920,000 bytes an iteration, not compressed input, so the
  // throughput of both decoders and the encoder can be compared directly. The 64-bit cast comes
  // first because an int would overflow after 1,118 iterations.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

void BM_DecodePng(benchmark::State& state) {
  const Subject& subject = subjects()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(subject.name);
  for (auto _ : state) {
    Image image;
    benchmark::DoNotOptimize(libpng_decode(subject.png, image));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

void BM_Encode(benchmark::State& state) {
  const Subject& subject = subjects()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(subject.name);
  for (auto _ : state) benchmark::DoNotOptimize(quor::encode_picture(subject.image));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

// The range includes both ends, so 0 to 5 covers the six pictures of subjects().
BENCHMARK(BM_Compare)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareDemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeEntry)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePng)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
// Encodes each picture once, so its time is a single sample rather than an average.
BENCHMARK(BM_Encode)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
