#pragma once
// Language keys that code asks for by name (labels set from code rather than
// by a UITextLanguageUpdate in content). Every key listed here must be in
// every language table; the content checker fails otherwise. Add a key here
// when code starts to look it up.
#include <span>
#include <string_view>

namespace textkeys {

inline constexpr std::string_view kStart = "Start";  // the start button before the launch
inline constexpr std::string_view kReset = "Reset";  // the start button after it
inline constexpr std::string_view kSeconds = "Seconds";
inline constexpr std::string_view kFlips = "Flips";
inline constexpr std::string_view kTimes = "Times";
inline constexpr std::string_view kParts = "Parts";
// The same words for a count of exactly one ("1 second", "1 break").
inline constexpr std::string_view kSecond = "Second";
inline constexpr std::string_view kFlip = "Flip";
inline constexpr std::string_view kTime = "Time";
inline constexpr std::string_view kPart = "Part";
inline constexpr std::string_view kLanguageName = "LanguageName";  // the language's own name
inline constexpr std::string_view kMap = "Map";                    // "Map" before a map's number

// The consent dialog's labels: the engine's local consent service asks the
// game's tables for the keys of LocalConsentDialog::kTextKeys (a test checks
// both lists match).
inline constexpr std::string_view kConsentTitle = "ConsentTitle";
inline constexpr std::string_view kConsentBody = "ConsentBody";
inline constexpr std::string_view kConsentNote = "ConsentNote";
inline constexpr std::string_view kConsentAccept = "ConsentAccept";
inline constexpr std::string_view kConsentDecline = "ConsentDecline";

inline constexpr std::string_view kAll[] = {
    kStart,        kReset,       kSeconds,     kFlips,         kTimes,         kParts,
    kSecond,       kFlip,        kTime,        kPart,          kLanguageName,  kMap,
    kConsentTitle, kConsentBody, kConsentNote, kConsentAccept, kConsentDecline};

inline std::span<const std::string_view> CodeKeys() { return kAll; }

}  // namespace textkeys
