// Replays inputs through a fuzz target when libFuzzer is not available:
// every argument is a file, or a folder whose files are all replayed. An
// argument that does not exist, or a run with no inputs at all, fails, so a
// test that replays a corpus cannot pass on a misspelt or empty folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "kit/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

static void replay_file(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = quor::kit::read_file(path).value_or(std::vector<std::uint8_t>{});
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path path = argv[i];
    if (!path.empty() && path.native()[0] == '-') continue;  // libFuzzer options
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        if (entry.is_regular_file()) replay_file(entry.path()), ++count;
    } else if (std::filesystem::is_regular_file(path, error)) {
      replay_file(path), ++count;
    } else {
      std::fprintf(stderr, "replay: no such input: %s\n", path.c_str());
      return 2;
    }
  }
  std::printf("replayed %d inputs\n", count);
  return count > 0 ? 0 : 1;
}
