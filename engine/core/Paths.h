#pragma once
// Where things live on disk: the player's data folder, the cache folder, and
// the content folders shipped with (or generated for) the game.
#include <string>
#include <vector>

namespace engine {

namespace paths {

// The player's data folder: --data-dir when given, else $XDG_DATA_HOME/<app>
// or ~/.local/share/<app> (SDL's preference path on other platforms).
// Created when missing. Set once at start-up.
void SetDataDir(const std::string& dir);
const std::string& DataDir();
// A temporary cache folder inside the data folder ("<data>/cache").
std::string CacheDir();
// Default data folder for this user, without creating it.
std::string DefaultDataDir(const std::string& appName);

// Content roots are searched in order; the first is the shipped content
// folder, later ones hold generated content.
void SetContentRoots(std::vector<std::string> roots);
const std::vector<std::string>& ContentRoots();
// Finds the shipped content next to the executable (./content, ../content,
// ../../content) or falls back to the folder the build was made from.
std::vector<std::string> DefaultContentRoots(const std::string& executablePath);

// Creates a folder and its parents; false when that fails.
bool MakeDirs(const std::string& dir);
std::string Join(const std::string& a, const std::string& b);

}  // namespace paths

}  // namespace engine
