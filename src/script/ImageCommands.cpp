// Image-object commands (ImageCreate … ImageScroll): handled by the image objects of script/image/.
#include "script/GameMain.h"
#include "script/image/GameImages.h"

int CGameMain::ImageCommand(Command command, const ParsedTag& tag) {
  return GameImageCommand(*this, command, tag);
}

void CGameMain::ImageStartGame() {
  GameImageStartGame(*this);
}

void CGameMain::ImageEndGame() {
  GameImageEndGame(*this);
}
