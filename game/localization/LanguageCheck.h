#pragma once
// The content check of the language tables: every key that a scene, a
// template or the code uses is in every table, every table has the same keys,
// and no line of a shipped table is skipped by the parser. One error line per
// problem; returns the number of problems.
#include <map>
#include <set>
#include <string>

// Keys used by content: the "textID" of every UITextLanguageUpdate in every
// JSON file of the content roots, each with the first file that uses it.
std::map<std::string, std::string> ContentTextKeys();
int CheckLanguageTables();
