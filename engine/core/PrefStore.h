#pragma once
// The player's preference store: integers, floats and strings by key, in one
// SQLite file (prefs.sqlite) in the data folder, table
//   prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)
// with kind "int", "float" or "string". Every write is committed at once, so a
// value survives a crash right after the call returns. A read of a key stored
// with another kind gives the default. A damaged file, or one whose tables
// are not exactly ours, is moved aside with an error line and a fresh store is
// used; a failed write logs an error line and the game goes on (the old value
// stays).
//
// Main thread only. Reads take a few microseconds, writes a few tens (WAL
// journal, synchronous=NORMAL: durable when the process dies, not on power
// loss; about every 1000th write also checkpoints, which takes milliseconds);
// bench/bench_prefs.cpp measures both.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class PrefStore {
 public:
  // Opens or creates the store at `path` (its folder is created when missing).
  // Never fails: on a damaged file (SQLite says it is not a database or is
  // corrupt, or its tables, indexes, views or triggers are not exactly ours)
  // the file is renamed to "<path>.broken-<unix time>" and a fresh one is
  // created; when even that fails the store works in memory only (with an
  // error line). Any other failure leaves the file exactly as it is: a
  // read-only one is read and its writes fail with error lines; one locked by
  // another program, unreadable for lack of permission, on a full disk or in a
  // read-only folder (where SQLite can't make its side files) is left alone
  // and the store works in memory for this launch; the next launch tries the
  // file again.
  static std::unique_ptr<PrefStore> Open(const std::string& path);
  // A store that keeps everything in memory (tests, tools).
  static std::unique_ptr<PrefStore> InMemory();
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // The path given to Open ("" for InMemory()).
  const std::string& Path() const { return path_; }
  // False when values live in memory only (InMemory() or a fallback).
  bool IsPersistent() const;

  struct Impl;

 private:
  explicit PrefStore(std::unique_ptr<Impl> impl, std::string path);
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

// The store the running game uses. Set once at start-up (and by tests).
// Prefs() never returns null: before Install (or after InstallPrefs(nullptr))
// it is an in-memory store.
PrefStore& Prefs();
void InstallPrefs(std::unique_ptr<PrefStore> store);
// Counts every write and delete on any store and every change of the installed
// store: a reader that keeps a value it read may keep it while this count
// stays the same (per-frame code reads a setting once, not every frame).
std::uint64_t PrefChangeCount();

}  // namespace engine
