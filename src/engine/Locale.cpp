#include "engine/Locale.h"

#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

#ifdef __EMSCRIPTEN__
// The browser formats 1.5 in the page's language (or in `tag`); the character
// after the 1 is the separator.
// clang-format off
EM_JS(int, cubedrive_decimal_separator, (const char* tag), {
  try {
    var name = tag ? UTF8ToString(tag) : (navigator.language || "en");
    return (1.5).toLocaleString(name).charCodeAt(1);
  } catch (e) {
    return 46;
  }
});
// clang-format on
#endif

namespace Engine::Locale {

namespace {

char g_separator = 0;  // 0: not asked yet

// Only what the labels' font is sure to draw.
char Usable(const char* separator) { return separator && separator[0] == ',' && separator[1] == '\0' ? ',' : '.'; }

#ifdef __EMSCRIPTEN__

char Ask(const char* name) {
  const char text[2] = {static_cast<char>(cubedrive_decimal_separator(name)), '\0'};
  return Usable(text);
}

#else

char Ask(const char* name) {
  if (!name || !*name) return '.';
  locale_t locale = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
  if (!locale) return '.';  // not installed
  const char separator = Usable(nl_langinfo_l(RADIXCHAR, locale));
  freelocale(locale);
  return separator;
}

// The locale the environment names for numbers, as the C library looks it up.
const char* NamedLocale() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"})
    if (const char* value = std::getenv(variable); value && *value) return value;
  return nullptr;
}

#endif

}  // namespace

char DecimalSeparatorOf(const std::string& name) { return Ask(name.c_str()); }

char DecimalSeparator() {
  if (g_separator == 0) {
#ifdef __EMSCRIPTEN__
    g_separator = Ask(nullptr);
#else
    g_separator = Ask(NamedLocale());
#endif
  }
  return g_separator;
}

void SetDecimalSeparator(char separator) { g_separator = separator; }

}  // namespace Engine::Locale
