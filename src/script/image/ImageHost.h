// What the image objects need from the interpreter that owns them: argument values, waits, skip mode and
// the tables loaded at start-up. Every method has a harmless default, so tests and tools can use a bare host.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/image/ObjectSurface.h"

class CAnimePreloadList;
class CDirectDrawSurface;
class CEventCgList;
class CImageAliasTable;
class CRandom;

class ImageHost {
 public:
  virtual ~ImageHost() = default;

  // An integer argument: the integer variable of that name when one exists, else the decimal number.
  virtual int32_t IntArgument(std::string_view text);
  // The timed wait of the interpreter (0 clears it).
  virtual void SetTimedWait(uint32_t) {}
  // Skip mode is on, or the option to skip effects: animations jump to their end and never wait.
  virtual bool IsSkipping() { return false; }
  // A script movie is playing: its frame is drawn first and the cache is not used.
  virtual bool IsMoviePlaying() { return false; }
  virtual void DrawMovieFrame(CDirectDrawSurface&) {}
  // The hover picture of an open mask choice, drawn over the composed objects.
  virtual void DrawMaskChoiceHover(CDirectDrawSurface&) {}

  virtual const CImageAliasTable* AliasTable() { return nullptr; }
  virtual const CAnimePreloadList* PreloadList() { return nullptr; }
  virtual CEventCgList* EventCgs() { return nullptr; }
  // The random source of the shakes and the blinks (the engine's, by default).
  virtual CRandom& Random();
  // A picture the script asked for is missing or damaged; the interpreter reports it at the command.
  virtual void PictureProblem(PictureLoad, std::string_view /*fileName*/) {}
};
