// The face picture shown with the message window.
#include "script/image/FacePicture.h"

#include <cstring>
#include <string>

#include "core/TextLimits.h"
#include "graphics/image/ImageLoaders.h"
#include "platform/Sjis.h"

// Keeps the face picture's file name and its loaded surface in step, whether the name comes from
// the script through Set or from elsewhere through Sync.
void CFacePicture::Clear() {
  m_picture.Release();
  m_fileName[0] = 0;
}

void CFacePicture::Set(std::string_view argument) {
  m_picture.Release();
  if (platform::SjisEqualNoCase(argument, "OFF")) {
    m_fileName[0] = 0;
    return;
  }
  std::string name = CutSjis(argument, kFileNameSize - 1);
  std::memcpy(m_fileName, name.c_str(), name.size() + 1);
  if (!name.empty()) LoadSurface(m_fileName, &m_picture);
}

void CFacePicture::Sync(const char* fileName) {
  // An unchanged name returns here, so repeated calls do not load the picture again; null changes
  // nothing.
  if (!fileName || std::strncmp(fileName, m_fileName, kFileNameSize) == 0) return;
  // Unlike in Set, the word "OFF" has no special meaning here.
  std::string name = CutSjis(fileName, kFileNameSize - 1);
  m_picture.Release();
  std::memcpy(m_fileName, name.c_str(), name.size() + 1);
  if (!name.empty()) LoadSurface(m_fileName, &m_picture);
}
