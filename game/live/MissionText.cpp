/*
 * Builds the player-facing mission text from language table keys. Two switches turn a goal type
 * into a verb key and a noun key, and the mission text joins their translations around the target
 * number. The progress text is plain digits and needs no translation, and the key list names the
 * fixed keys that the sentences can ask for.
 */
#include "game/live/MissionText.h"

#include "game/live/LiveHost.h"

namespace mission_text {

const char* VerbKey(GoalType type) {
  switch (type) {
    case GoalType::Score:
    case GoalType::ScoreWithoutVehicle:
      return "Get";
    case GoalType::Bones:
    case GoalType::VehicleParts:
      return "Break";
    case GoalType::Flips:
      return "Do";
    case GoalType::Air:
      return "Hold";
    case GoalType::Velocity:
      return "Reach";
  }
  // Reached only by a value outside the cases above; such a goal reads like a Score goal, here and
  // in NounKey.
  return "Get";
}

const char* NounKey(GoalType type) {
  switch (type) {
    case GoalType::Score:
      return "Points";
    case GoalType::Bones:
      return "bones";
    case GoalType::Flips:
      return "flips";
    case GoalType::Air:
      return "seconds";
    case GoalType::VehicleParts:
      return "vehicleparts";
    case GoalType::ScoreWithoutVehicle:
      return "pointswithoutvehicle";
    case GoalType::Velocity:
      return "velocity";
  }
  return "Points";
}

std::string Mission(GoalType type, int target, bool isOnceTime, const std::string& bone) {
  std::string amount = std::to_string(target);
  // The body part is a language key too, and it is dropped for any goal other than Bones.
  if (type == GoalType::Bones && !bone.empty()) amount += " " + live_host::Text(bone);
  std::string text = live_host::Text(VerbKey(type)) + " " + amount + " " + live_host::Text(NounKey(type));
  if (isOnceTime) text += " " + live_host::Text(kAtOnce);
  return text;
}

std::string Progress(int progress, int target) {
  // The stored progress may run past the target; the row shows it full.
  if (target > 0 && progress > target) progress = target;
  // 12 of 10 gives "10/10"; a target of zero or less skips the cap, so 12 of 0 gives "12/0".
  return std::to_string(progress) + "/" + std::to_string(target);
}

std::span<const std::string_view> Keys() {
  // Static storage keeps the returned span valid after the call. A key added to either switch must
  // be added here too.
  static constexpr std::string_view kKeys[] = {"Get",
                                               "Break",
                                               "Do",
                                               "Hold",
                                               "Reach",
                                               "Points",
                                               "bones",
                                               "flips",
                                               "seconds",
                                               "vehicleparts",
                                               "pointswithoutvehicle",
                                               "velocity",
                                               kAtOnce};
  return kKeys;
}

}  // namespace mission_text
