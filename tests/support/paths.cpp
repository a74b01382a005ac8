/*
 * Gives tests the build-time source and build folders and a scratch folder.
 */
#include "support/paths.h"

#include <unistd.h>

namespace quor::test {

std::filesystem::path source_dir() { return QUOR_SOURCE_DIR; }
std::filesystem::path binary_dir() { return QUOR_BINARY_DIR; }

std::filesystem::path fresh_temp_dir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("quor-test-" + std::to_string(getpid()) + "-" + name);
  // Process ids get reused, so leftovers under this name are deleted first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace quor::test
