// One command family as the game-main task sees it: it executes the family's commands, takes part in the
// start and end of a game, and saves and restores its state. The task keeps one object per family in a
// table indexed by the family column of the command table.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "script/CommandTable.h"
#include "script/StateStream.h"

class CGameMain;
struct ParsedTag;

class ICommandFamily {
 public:
  virtual ~ICommandFamily() = default;

  // One command of this family with its parsed tag; returns its stop code (StopCode).
  virtual int Execute(Command command, const ParsedTag& tag) = 0;
  // A game starts (the script is resident by then) or ends.
  virtual void StartGame() {}
  virtual void EndGame() {}
  // The family's part of a save, as little-endian fields. Restore is false when the bytes are short; what
  // was read is in place then, checked as outside data.
  virtual void SaveState(StateWriter&) const {}
  [[nodiscard]] virtual bool RestoreState(StateReader&) { return true; }
  // Asked once a frame before the script runs: true while the family holds the story (an open choice, a
  // movie that plays), so the script does not run in this frame.
  [[nodiscard]] virtual bool HoldsStory() { return false; }
};

constexpr size_t kCommandFamilyCount = static_cast<size_t>(CommandFamily::kCount);
using CommandFamilyTable = std::array<std::unique_ptr<ICommandFamily>, kCommandFamilyCount>;

// The object of every family for `game`. CommandFamilies.cpp is the one place where a family is registered.
CommandFamilyTable MakeCommandFamilies(CGameMain& game);
