#pragma once
// A private data folder for a headless tool run without --data-dir, so that
// it never changes the player's own progress (runs select the character) and
// parallel runs never share a preference store. One per process, removed
// when it goes out of scope.
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

class ScratchDataDir {
 public:
  explicit ScratchDataDir(const std::string& tag = "simulate") {
    std::error_code ec;
    dir_ = std::filesystem::temp_directory_path(ec) / ("tumblewreck-" + tag + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_, ec);
    std::filesystem::create_directories(dir_, ec);
  }
  ~ScratchDataDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchDataDir(const ScratchDataDir&) = delete;
  ScratchDataDir& operator=(const ScratchDataDir&) = delete;
  std::string Path() const { return dir_.string(); }

 private:
  std::filesystem::path dir_;
};
