/*
 * Tests whether a name is plain and logs a refusal under the caller's context, so callers need
 * only return.
 */
#include "game/util/HalvekFileName.h"

#include "engine/core/Log.h"

namespace Corvane::detail {

bool CheckPlainFileName(const std::string& name, const char* context) {
  // The length 3 keeps the NUL in the search set; without it the literal would end after the
  // backslash.
  bool plain = !name.empty() && name != "." && name != ".." &&
               name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
  if (!plain) {
    // Control characters would garble the log line; show them as '?'.
    std::string shown = name;
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and show
    // as '?'.
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    engine::Log::Error(engine::Cat(context, ": refused file name \"", shown,
                                   "\" (it must be a plain name inside its folder)"));
  }
  return plain;
}

}  // namespace Corvane::detail
