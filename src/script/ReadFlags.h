// The read-flag table as the interpreter sees it: where the story is, and which pages were read.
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
};
