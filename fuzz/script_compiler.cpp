// Fuzz target: the script compiler on any source bytes, as Shift_JIS and as
// a Unicode script, and the decompiler on what it wrote and on the raw bytes
// taken as a compiled script.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "script/compiler.h"
#include "script/decompiler.h"
#include "script/unicode_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  quor::CompileResult compiled = quor::compile_script(source, {});
  quor::DecompileResult decompiled;
  quor::decompile_script(compiled.bytes, {}, decompiled);
  quor::decompile_script(std::span<const std::uint8_t>(data, size), {}, decompiled);

  // The compiler form of any bytes must come back to the same bytes.
  if (quor::utf8_from_compiler_form(quor::compiler_form(source)) != source) __builtin_trap();
  quor::CompileOptions unicode;
  unicode.unicode = true;
  quor::CompileResult unicode_compiled = quor::compile_script(source, unicode);
  quor::decompile_script(unicode_compiled.bytes, {}, decompiled);
  return 0;
}
