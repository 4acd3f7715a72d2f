#pragma once
// The user's number format, where the platform tells it: the desktop reads
// the locale the environment names (LC_ALL, LC_NUMERIC, then LANG, as the C
// library does), the browser its language (navigator.language). The game
// itself always formats in the C locale and puts this separator in.
#include <string>

namespace Engine::Locale {

// The decimal separator of the user's number format: ',' or '.'. '.' when
// the platform gives none (no locale named, "C", one not installed) or one
// the game's font may not have. Asked once, at the first call.
char DecimalSeparator();

// The separator of the locale `name` ("de_DE.UTF-8" on the desktop, a
// language tag such as "de-DE" in the browser), by the same rules.
char DecimalSeparatorOf(const std::string& name);

// Fixes the separator for the rest of the process (tests: numbers read the
// same whatever the machine's locale); 0 asks the platform again.
void SetDecimalSeparator(char separator);

}  // namespace Engine::Locale
