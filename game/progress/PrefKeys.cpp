/*
 * Gives typed access to the preference store through a table built once from the header's key
 * list. A typed call looks up the key's row by its ID, checks that the row has the type the call
 * deals in, builds the stored name and only then touches the store. Numbers are checked against
 * the row's range when read, not when written. Deleting a key and asking whether it exists skip
 * the type check.
 */
#include "game/progress/PrefKeys.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"

namespace PrefKeys {
namespace {

const char* TypeName(PrefType type) {
  switch (type) {
    case PrefType::Int:
      return "an integer";
    case PrefType::Float:
      return "a number";
    case PrefType::String:
      return "a text";
  }
  return "?";
}

// True when the key is of `type`; a mismatch is a programming error.
bool Expect(const PrefKeyInfo& info, PrefType type) {
  if (info.type == type) return true;
  engine::Log::Error(
      engine::Cat("Preference \"", info.key, "\" is ", TypeName(info.type), ", not ", TypeName(type)));
  return false;
}

}  // namespace

const std::vector<PrefKeyInfo>& All() {
  // Expands the same macro list as PrefId, so a row's position equals its enum value. Info()
  // indexes by that value and does no bounds check.
  static const std::vector<PrefKeyInfo> table = {
#define TW_PREF_INFO(id, key, owner, type, number, text, lo, hi, scope) \
  {PrefId::id, key, owner, PrefType::type, number, text, lo, hi, PrefScope::scope},
      TW_PREF_KEYS(TW_PREF_INFO)
#undef TW_PREF_INFO
  };
  return table;
}

const PrefKeyInfo& Info(PrefId id) { return All()[static_cast<std::size_t>(id)]; }

std::string Name(PrefId id, int perId) {
  const PrefKeyInfo& info = Info(id);
  // A fixed key ignores perId. The key playlevel_ with ID 3 becomes "playlevel_3".
  return info.scope == PrefScope::PerId ? info.key + std::to_string(perId) : info.key;
}

int GetInt(PrefId id, int perId) {
  const PrefKeyInfo& info = Info(id);
  if (!Expect(info, PrefType::Int)) return 0;
  const int fallback = static_cast<int>(info.numberDefault);
  int value = engine::Prefs().GetInt(Name(id, perId), fallback);
  // The bounds are doubles, which hold an int exactly, so the comparison loses nothing. A
  // SpinPendingCoins of -3 lies below its minimum 0 and reads as 0; the stored -3 stays in place.
  if (value < info.min || value > info.max) {
    engine::Log::Warning(engine::Cat("Preference \"", Name(id, perId), "\" holds ", value, ", outside ",
                                     info.min, "..", info.max, "; using the default ", fallback));
    return fallback;
  }
  return value;
}

float GetFloat(PrefId id, int perId) {
  const PrefKeyInfo& info = Info(id);
  if (!Expect(info, PrefType::Float)) return 0.f;
  const float fallback = static_cast<float>(info.numberDefault);
  float value = engine::Prefs().GetFloat(Name(id, perId), fallback);
  // The negated test also catches NaN.
  if (!(value >= info.min && value <= info.max)) {
    engine::Log::Warning(engine::Cat("Preference \"", Name(id, perId), "\" holds ", value, ", outside ",
                                     info.min, "..", info.max, "; using the default ", fallback));
    return fallback;
  }
  return value;
}

std::string GetString(PrefId id, int perId) {
  const PrefKeyInfo& info = Info(id);
  if (!Expect(info, PrefType::String)) return {};
  return engine::Prefs().GetString(Name(id, perId), info.textDefault);
}

void SetInt(PrefId id, int value, int perId) {
  // On a type mismatch the error is logged and the store is left as it was.
  if (Expect(Info(id), PrefType::Int)) engine::Prefs().SetInt(Name(id, perId), value);
}

void SetFloat(PrefId id, float value, int perId) {
  if (Expect(Info(id), PrefType::Float)) engine::Prefs().SetFloat(Name(id, perId), value);
}

void SetString(PrefId id, std::string_view value, int perId) {
  if (Expect(Info(id), PrefType::String)) engine::Prefs().SetString(Name(id, perId), value);
}

void Delete(PrefId id, int perId) { engine::Prefs().DeleteKey(Name(id, perId)); }

bool Has(PrefId id, int perId) { return engine::Prefs().HasKey(Name(id, perId)); }

}  // namespace PrefKeys
