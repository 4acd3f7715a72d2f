#pragma once
// A check of a TrueType file before the font library parses it. The library
// trusts every offset and count in the file, so a damaged or hostile font
// makes it read far outside the data. CheckTrueType walks everything the
// library will read for the game's glyphs: the table directory, the tables it
// looks up, the character map lookups of the code points the game bakes, and
// every glyph outline with its composite parts. Called by the font loader;
// a failure there is a load error naming the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// "" when the library can parse the font safely, else what is wrong.
// `codepoints` are the characters that will be looked up.
std::string CheckTrueType(const std::vector<uint8_t>& data, const std::vector<uint32_t>& codepoints);

}  // namespace Engine
