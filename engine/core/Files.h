#pragma once
// File operations for the player's data and cache folders, which other local
// programs can write to: nothing here follows a symbolic link planted in
// place of a file, and a replaced file is either the old one or the new one
// after a crash or power loss. POSIX; logs nothing (callers say what failed,
// with `error` set to the reason).
#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

// Writes `data` to a temporary file with a fresh unique name in the target's
// folder (created exclusively, never through a link), syncs it, renames it
// over `path` and syncs the folder. A symbolic link at `path` is replaced,
// never followed. False with `error` set when any step fails; the temporary
// file is removed then.
bool WriteAtomic(const std::string& path, std::string_view data, std::string* error = nullptr);
// The same, but never replaces anything at `path` (false, "exists already").
bool WriteNew(const std::string& path, std::string_view data, std::string* error = nullptr);

// The bytes of a regular file, refusing a symbolic link (nullopt, `error`).
std::optional<std::string> ReadNoFollow(const std::string& path, std::string* error = nullptr);

// Whether `path` itself is a symbolic link (not what it points to).
bool IsSymlink(const std::string& path);
// Whether `path` names a regular file, without following a link.
bool IsRegularNoFollow(const std::string& path);

// Renames within one folder; refuses (false, `error`) when `to` exists or
// either name is a symbolic link. Syncs the folder.
bool RenameNoReplace(const std::string& from, const std::string& to, std::string* error = nullptr);

// Removes a regular file; refuses a symbolic link. True when it is gone.
bool RemoveNoFollow(const std::string& path, std::string* error = nullptr);

// Flushes a folder's entries (after a rename or a new file) to the disk.
bool SyncFolder(const std::string& dir);

// Whether `name` is a plain file name: not empty, not "." or "..", no '/',
// '\\' or NUL, at most 255 bytes. Names that come from settings or from
// outside must pass before they are joined to a folder.
bool IsPlainFileName(std::string_view name);

}  // namespace engine::files
