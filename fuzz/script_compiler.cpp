// Fuzz target: the script compiler on any source bytes, and the decompiler on
// what it wrote and on the raw bytes taken as a compiled script.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "script/compiler.h"
#include "script/decompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  quor::CompileResult compiled = quor::compile_script(source, {});
  quor::DecompileResult decompiled;
  quor::decompile_script(compiled.bytes, {}, decompiled);
  quor::decompile_script(std::span<const std::uint8_t>(data, size), {}, decompiled);
  return 0;
}
