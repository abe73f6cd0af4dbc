// The system-button table "system1.lib": the pictures the buttons are cut from, and every button with
// its five states, its name (the input action it runs), its place (absolute, or relative to another
// button) and whether it starts hidden.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SystemButtonState {
  int32_t picture = -1;  // index into the table's pictures
  int32_t x = 0, y = 0;  // on the screen; for a relative button, from its parent's place in the same state
  int32_t sourceX = 0, sourceY = 0;
  int32_t width = 0, height = 0;
};

struct SystemButton {
  // 0 idle, 1 under the mouse, 2 pressed, 3 not available, 4 the hover overlay.
  static constexpr int kStates = 5;
  static constexpr size_t kMaxName = 259;
  static constexpr int32_t kAbsolute = -1;

  bool clickable = false;
  bool draggable = false;
  SystemButtonState states[kStates];
  std::string name;  // Shift_JIS, at most kMaxName bytes
  int32_t parent = kAbsolute;
  bool visible = true;  // read for absolute buttons; a relative one follows its parent's
};

struct SystemButtonTable {
  // The group list holds the absolute buttons in file order, at most this many.
  static constexpr size_t kMaxGroups = 10;

  std::vector<std::string> pictures;  // file names; empty for a slot the table leaves empty ("×")
  std::vector<SystemButton> buttons;
  std::vector<int> groups;  // button indexes

  void Clear() { *this = {}; }
};

// Parses the descrambled text of "system1.lib". False (and the table left empty) when the text ends
// before the line that closes the button blocks.
[[nodiscard]] bool ParseSystemButtonTable(std::string_view text, SystemButtonTable& table);
