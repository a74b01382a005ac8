// quor-config: builds "_CONFIG.QRX" from its readable TOML description, dumps
// a configuration file back into that form, and writes a complete commented
// description to start a game from.
//
//   quor-config init [-o FILE]
//   quor-config build FILE.toml [-o _CONFIG.QRX]
//   quor-config dump _CONFIG.QRX [-o FILE]
//
// build warns (on stderr, exit status 0) of values that make the game
// unusable and of fields that contradict each other.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "kit/files.h"
#include "resources/config_guide.h"
#include "resources/config_text.h"

namespace {

int build(const std::string& input, const std::string& output) {
  const auto text = quor::kit::read_file_as_string(input);
  if (!text) {
    std::cerr << "quor-config: cannot read " << input << "\n";
    return 1;
  }
  std::array<std::uint8_t, quor::kConfigSize> raw{};
  std::string error;
  if (!quor::build_config_from_text(*text, raw, error)) {
    std::cerr << input << ": " << error << "\n";
    return 1;
  }
  if (!quor::kit::write_file(output, raw)) {
    std::cerr << "quor-config: cannot write " << output << "\n";
    return 1;
  }
  for (const std::string& warning : quor::config_warnings(quor::parse_game_config(raw)))
    std::cerr << input << ": warning: " << warning << "\n";
  return 0;
}

// The commented description, to standard output or a new file (an existing
// file is left alone: it may be the author's work).
int init(const std::string& output) {
  const std::string text = quor::config_init_text();
  if (output.empty() || output == "-") {
    std::cout << text;
    return 0;
  }
  std::error_code ec;
  if (std::filesystem::exists(output, ec)) {
    std::cerr << "quor-config: " << output << " exists; not overwritten\n";
    return 1;
  }
  if (!quor::kit::write_file(output, text)) {
    std::cerr << "quor-config: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}

int dump(const std::string& input, const std::string& output) {
  const auto bytes = quor::kit::read_file(input);
  if (!bytes) {
    std::cerr << "quor-config: cannot read " << input << "\n";
    return 1;
  }
  if (bytes->size() != quor::kConfigSize)
    std::cerr << "quor-config: warning: " << input << " has " << bytes->size() << " bytes, not "
              << quor::kConfigSize << "\n";
  std::array<std::uint8_t, quor::kConfigSize> raw{};
  std::copy_n(bytes->begin(), std::min<std::size_t>(bytes->size(), raw.size()), raw.begin());
  std::string text = quor::dump_config_text(raw);
  if (output.empty() || output == "-") {
    std::cout << text;
    return 0;
  }
  if (!quor::kit::write_file(output, text)) {
    std::cerr << "quor-config: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds and dumps the game configuration file _CONFIG.QRX"};
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Print the help of every command and exit");
  // Each command has its own variables: a default of one must not leak into the other.
  std::string build_input, build_output = "_CONFIG.QRX", dump_input, dump_output, init_output;
  auto* init_cmd = app.add_subcommand("init", "a complete commented TOML description to start from");
  init_cmd->add_option("-o,--output", init_output, "new file (default: standard output)");
  auto* build_cmd = app.add_subcommand("build", "TOML description -> _CONFIG.QRX");
  build_cmd->add_option("input", build_input, "TOML description")->required();
  build_cmd->add_option("-o,--output", build_output, "output file (default: _CONFIG.QRX)");
  auto* dump_cmd = app.add_subcommand("dump", "_CONFIG.QRX -> TOML description");
  dump_cmd->add_option("input", dump_input, "configuration file")->required();
  dump_cmd->add_option("-o,--output", dump_output, "output file (default: standard output)");
  CLI11_PARSE(app, argc, argv);
  if (init_cmd->parsed()) return init(init_output);
  if (build_cmd->parsed()) return build(build_input, build_output);
  return dump(dump_input, dump_output);
}
