// Placement words.
#include "script/image/Placement.h"

#include "platform/Sjis.h"

// The whole word must match; -1 cannot be confused with a real centre.
int PlacementCentre(std::string_view word) {
  if (word == sjis(u8"左")) return 256;
  if (word == sjis(u8"中")) return 512;
  if (word == sjis(u8"右")) return 768;
  return -1;
}
