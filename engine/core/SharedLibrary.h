#pragma once
// A shared library opened when first needed instead of at process start (a
// process that never uses it does not pay for loading it and what it pulls
// in). Opened for the life of the process: never closed.
#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "engine/core/Log.h"

namespace engine {

class SharedLibrary {
 public:
  // Opens `file` (a soname such as "libcurl.so.4"); `what` names it in the
  // reason when it cannot be opened ("the HTTP library").
  SharedLibrary(const char* file, const char* what) : file_(file), what_(what) {
    dlerror();  // a reason left over from an earlier dlopen (SDL tries many) is not ours
    handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = dlerror();
      openError_ = why ? why : "unknown reason";
    }
  }

  // Sets `fn` to the library's function `symbol` (null when it is missing).
  template <class Fn>
  void Bind(Fn& fn, const char* symbol) {
    fn = reinterpret_cast<std::remove_reference_t<Fn>>(Symbol(symbol));
    if (!fn) missing_ = true;
  }
  // Whether the library opened and every Bind found its function.
  bool Complete() const { return handle_ && !missing_; }
  // Why the library is not usable ("" when Complete()).
  std::string Error() const {
    if (!handle_) return Cat(what_, " ", file_, " could not be opened: ", openError_);
    if (missing_) return Cat(what_, " ", file_, " lacks a function this game needs (too old?)");
    return "";
  }

 private:
  void* Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }
  void* handle_ = nullptr;
  bool missing_ = false;
  std::string file_, what_, openError_;
};

}  // namespace engine
