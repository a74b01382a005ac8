// quor-pic: converts between PNG files and picture entries.
//
//   quor-pic encode IN.png OUT [--stages auto|lz|rle|delta|rle+delta]
//   quor-pic decode IN OUT.png
//   quor-pic info IN
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <map>

#include "kit/files.h"
#include "resources/picture.h"
#include "resources/png_io.h"

using namespace quor;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each command is one function whose return value becomes the exit status, 0 for success and 1 for
// failure. encode goes from PNG to image to entry bytes, decode goes back through load_entry, and
// info prints header fields before it tries a full decode. The table turns a --stages name into
// flag bits: 0 adds nothing to the LZ stage, and -1 is no flag value but asks for the automatic
// choice.
const std::map<std::string, int> kStages = {{"auto", -1},
                                            {"lz", 0},
                                            {"rle", kPictureTwoStages},
                                            {"delta", kPictureDelta},
                                            {"rle+delta", kPictureTwoStages | kPictureDelta}};

int encode(const std::string& in, const std::string& out, const std::string& stages) {
  kit::Image image;
  std::string error;
  if (!read_png_file(in, image, error)) {
    std::cerr << "quor-pic: " << error << "\n";
    return 1;
  }
  // at() throws for a name that is not in kStages, so the table must hold every name the IsMember
  // check in main lets through. The sign is tested before the narrowing cast, since -1 would
  // become 255 as a byte.
  const int flags = kStages.at(stages);
  const Bytes entry = flags < 0 ? encode_picture(image) : encode_picture_with(image, static_cast<std::uint8_t>(flags));
  // An empty result is the encoder's failure signal; testing it before write_file keeps a failed
  // run from touching the output.
  if (entry.empty()) {
    std::cerr << "quor-pic: " << in << ": the picture is too large for the format\n";
    return 1;
  }
  if (!kit::write_file(out, entry)) {
    std::cerr << "quor-pic: " << out << " cannot be written\n";
    return 1;
  }
  return 0;
}

bool load_entry(const std::string& in, Bytes& entry, kit::Image& image, std::string& error) {
  auto bytes = kit::read_file(in);
  if (!bytes) {
    error = in + " cannot be read";
    return false;
  }
  entry = std::move(*bytes);
  if (!decode_picture(entry, image, error)) {
    error = in + ": " + error;
    return false;
  }
  return true;
}

int decode(const std::string& in, const std::string& out) {
  Bytes entry;
  kit::Image image;
  std::string error;
  // The || runs write_png_file only after a successful load, and both report through the same
  // error string.
  if (!load_entry(in, entry, image, error) || !write_png_file(out, image, error)) {
    std::cerr << "quor-pic: " << error << "\n";
    return 1;
  }
  return 0;
}

// Reads the file itself instead of calling load_entry, so that the header fields are still printed
// when the pixel data does not decode.
int info(const std::string& in) {
  const auto read = kit::read_file(in);
  if (!read) {
    std::cerr << "quor-pic: " << in << " cannot be read\n";
    return 1;
  }
  const Bytes& entry = *read;
  PictureHeader header;
  if (!read_picture_header(entry, header)) {
    std::cerr << "quor-pic: " << in << " is shorter than a picture header\n";
    return 1;
  }
  const bool two_stages = header.flags & kPictureTwoStages;
  const bool delta = header.flags & kPictureDelta;
  std::printf("size:              %u x %u\n", header.width, header.height);
  std::printf("bytes per pixel:   %u\n", header.bytes_per_pixel);
  std::printf("stages:            LZ%s%s (flags 0x%02X)\n", two_stages ? " + run-length" : "",
              delta ? " + delta" : "", header.flags);
  std::printf("compressed size:   %u\n", header.compressed_size);
  if (two_stages) std::printf("run-length size:   %u\n", header.intermediate_size);
  // Starting with 4.0 makes the whole product floating point, so large dimensions cannot overflow
  // an integer. Raw means 4 bytes per pixel whatever the header says: 100 x 50 gives 20000, and a
  // 5000-byte entry prints 25.00%. A zero dimension skips the line instead of dividing by zero.
  const double raw = 4.0 * header.width * header.height;
  if (raw > 0) std::printf("entry / raw:       %.2f%%\n", 100.0 * static_cast<double>(entry.size()) / raw);
  kit::Image image;
  std::string error;
  if (!decode_picture(entry, image, error)) {
    std::printf("decodes:           no: %s\n", error.c_str());
    return 1;
  }
  std::printf("decodes:           yes\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Converts between PNG files and picture entries"};
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Print the help of every command and exit");

  // The commands can share these variables because exactly one subcommand is accepted per run.
  std::string in, out, stages = "auto";
  auto* encode_command = app.add_subcommand("encode", "PNG to picture entry");
  encode_command->add_option("input", in, "PNG file")->required()->check(CLI::ExistingFile);
  encode_command->add_option("output", out, "Picture entry to write")->required();
  encode_command->add_option("--stages", stages, "Stages to use (auto keeps the smallest)")
      ->check(CLI::IsMember({"auto", "lz", "rle", "delta", "rle+delta"}));

  auto* decode_command = app.add_subcommand("decode", "Picture entry to PNG");
  decode_command->add_option("input", in, "Picture entry")->required()->check(CLI::ExistingFile);
  decode_command->add_option("output", out, "PNG file to write")->required();

  auto* info_command = app.add_subcommand("info", "Header fields of a picture entry, and whether it decodes");
  info_command->add_option("input", in, "Picture entry")->required()->check(CLI::ExistingFile);

  CLI11_PARSE(app, argc, argv);
  if (*encode_command) return encode(in, out, stages);
  if (*decode_command) return decode(in, out);
  if (*info_command) return info(in);
  return 1;
}
