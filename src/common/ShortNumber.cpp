#include "common/ShortNumber.h"

#include <cstdio>

#include "engine/Locale.h"

namespace Toolbox {

std::string ShortNumber(float number, int maxDigits) {
  char buf[48];
  if (!(number > 999.0f)) {  // also NaN: printed as it is
    std::snprintf(buf, sizeof buf, "%.0f", double(number));
    return buf;
  }
  int i = -1;
  do {
    number = number * 0.001f;
    ++i;
  } while (number > 999.0f && i < 4);
  int digits = maxDigits - (number > 10.0f ? 1 : 0) - (number > 100.0f ? 1 : 0);
  if (digits < 0) digits = 0;
  if (digits > 3) digits = 3;
  const int n = std::snprintf(buf, sizeof buf, "%.*f%s", digits, double(number), kShortNumberSuffixes[i]);
  // Printed in the C locale; shown in the user's number format.
  if (const char separator = Engine::Locale::DecimalSeparator(); separator != '.' && digits > 0)
    for (int k = 0; k < n && k < static_cast<int>(sizeof buf); ++k)
      if (buf[k] == '.') buf[k] = separator;
  return buf;
}

}  // namespace Toolbox
