#pragma once
// Names of files that Halvek keeps in one folder. They may come from outside
// (downloaded creatives), so a name must not be able to leave its folder.
#include <string>

namespace Corvane::detail {

// True for a plain file name: not empty, not "." or "..", no '/' or '\\',
// no NUL. Otherwise logs "<context>: refused file name ..." and returns false.
bool CheckPlainFileName(const std::string& name, const char* context);

}  // namespace Corvane::detail
