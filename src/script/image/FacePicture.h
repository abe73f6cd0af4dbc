// The face picture of the message window (Face): its file name and its picture. The message windows draw
// it (bottom at y = 600).
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/DirectDrawSurface.h"

class CFacePicture {
 public:
  static constexpr size_t kFileNameSize = 260;

  // The Face command: the picture is released; "OFF" (any case) clears the name, anything else becomes
  // the name and, when not empty, is loaded.
  void Set(std::string_view argument);
  void Clear();
  // Follows a face file name kept elsewhere: loads it when it differs from the one shown, releases the
  // picture when it is empty.
  void Sync(const char* fileName);

  const char* FileName() const { return m_fileName; }
  bool IsShown() const { return m_fileName[0] != 0; }
  CDirectDrawSurface& Picture() { return m_picture; }

 private:
  char m_fileName[kFileNameSize] = {};
  CDirectDrawSurface m_picture;
};
