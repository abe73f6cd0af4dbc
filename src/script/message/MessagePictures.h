// Loading the message windows' pictures: a picture that cannot be read is reported and left out.
#pragma once

class CDirectDrawSurface;

// Loads `name` through the image search into `surface` (released first). False, after a game error log
// line naming the file, when the picture cannot be read.
[[nodiscard]] bool LoadMessagePicture(const char* name, CDirectDrawSurface& surface);
