// The read-flag table as the interpreter sees it: where the story is, and which pages were read and
// which choices taken.
#pragma once

#include <cstdint>
#include <string_view>

class IReadFlags {
 public:
  virtual ~IReadFlags() = default;
  virtual void SetPosition(std::string_view script, int32_t position) = 0;
  virtual int IsPageRead() = 0;
  virtual void MarkPageRead() = 0;
  virtual void NextPage() = 0;
  virtual void Save() = 0;
  // The choice counter: SltAdd asks whether its choice was taken before, then moves on.
  virtual int IsChoiceChosen() { return 0; }
  virtual void NextChoice() {}
  // A text choice was taken.
  virtual void MarkChoiceChosen(int32_t /*id*/) {}
  // Read pages are drawn in the read-text style (the player's option); IsPageRead is 1 for every page
  // when they are not.
  virtual bool TellsReadTextApart() const { return true; }
};
