// Placement words of the image commands: "左", "中" and "右" centre a picture at 256, 512 or 768.
#pragma once

#include <string_view>

// The horizontal centre a placement word names, or -1 for any other text.
int PlacementCentre(std::string_view word);
