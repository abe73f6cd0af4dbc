// Picture loading of the message family.
#include "script/message/MessagePictures.h"

#include "core/GameErrorLog.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/image/ImageLoaders.h"
#include "platform/Sjis.h"

// Loads a message picture and judges success by whether the surface has pixel memory afterwards; a
// null name is logged as empty text.
bool LoadMessagePicture(const char* name, CDirectDrawSurface& surface) {
  LoadSurface(name, &surface);
  if (surface.HasPixelMemory()) return true;
  GameErrorLog().ReportDetail(sjis(u8"[×]画像ファイルを読み込めませんでした"), name ? name : "");
  return false;
}
