#pragma once
// A private temporary folder for one process (headless tools run without a
// data folder): made fresh with an unguessable name and mode 0700 under
// $TMPDIR (or /tmp), so no other local user can plant files in it, and removed
// when it goes out of scope and when the process is ended by SIGTERM, SIGINT
// or SIGHUP (the process then still ends by that signal; a signal the process
// ignores stays ignored). At most 8 live at once are removed on a signal.
#include <string>
#include <string_view>

namespace engine {

class TempDir {
 public:
  // "tumblewreck-<tag>-XXXXXX". Path() is empty (with an error line) when the
  // folder cannot be made.
  explicit TempDir(std::string_view tag);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int slot_ = -1;
};

}  // namespace engine
