#pragma once
// The text of a mission or achievement: a verb, the target and a noun from
// the language tables, "Break 5 Head bones at once":
//   getText(verb) + " {0} " + getText(noun) [+ " " + getText("atonce")]
// where {0} is the target in decimal, followed by a space and getText(part)
// for a Bones goal that names a body part.
#include <span>
#include <string>
#include <string_view>

#include "game/core/GameTypes.h"

namespace mission_text {

const char* VerbKey(GoalType type);  // "Get", "Break", "Do", "Hold", "Reach"
const char* NounKey(GoalType type);  // "Points", "bones", "flips", ...
inline constexpr const char* kAtOnce = "atonce";

std::string Mission(GoalType type, int target, bool isOnceTime, const std::string& bone);
// "progress/target".
std::string Progress(int progress, int target);

// Every key the texts above can ask for, without body parts.
std::span<const std::string_view> Keys();

}  // namespace mission_text
