/*
 * Accepts a loaded record only if its count is finite and not negative; 0 passes.
 */
#include "data/ItemData.h"

#include <cmath>

namespace Data {

bool ItemData::ValidateLoaded(std::string& problem) const {
  if (std::isfinite(Count) && Count >= 0) return true;
  problem = "Count " + std::to_string(Count) + " is not a count the game can have saved";
  return false;
}

}  // namespace Data
