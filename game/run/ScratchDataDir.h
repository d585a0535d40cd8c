#pragma once
// A private data folder for a headless tool run without --data-dir, so that
// it never changes the player's own progress (runs select the character) and
// parallel runs never share a preference store. One per process, made with an
// unguessable name and mode 0700, removed when it goes out of scope or when
// the process is ended by SIGTERM, SIGINT or SIGHUP.
#include <string>

#include "engine/core/TempDir.h"

class ScratchDataDir {
 public:
  explicit ScratchDataDir(const std::string& tag = "simulate") : dir_(tag) {}
  std::string Path() const { return dir_.Path(); }

 private:
  engine::TempDir dir_;
};
