// Reading "highlight.csv" and drawing its overlays over a thumbnail.
#include "script/image/ThumbnailOverlays.h"

#include "core/TextLimits.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/image/ImageLoaders.h"
#include "platform/Sjis.h"
#include "resource/FileSystem.h"
#include "resource/Tokenizer.h"
#include "script/image/ImageObjects.h"

int CThumbnailOverlays::Load(std::string_view fileName) {
  m_rows.clear();
  FileBuffer buffer;
  if (!Files().LoadFile(fileName, kKindData, buffer)) return 0;
  int result = LoadFromText(AsText(buffer));
  // Freed only after parsing, because the text is read from this buffer; the rows hold strings of
  // their own.
  Files().FreeFile(buffer);
  return result;
}

int CThumbnailOverlays::LoadFromText(std::string_view text) {
  m_rows.clear();
  size_t position = SkipLine(text, 0);
  std::string line, picture, overlay;
  while (position < text.size() && m_rows.size() < kMaxRows) {
    position += ReadLine(text, position, line);
    // An empty line ends the table, even when more rows follow it.
    if (line.empty()) break;
    // The strings are reused between rows, so they are emptied to keep one row's text out of the
    // next.
    picture.clear();
    overlay.clear();
    GetField(line, picture, ",", 0);
    GetField(line, overlay, ",", 1);
    m_rows.push_back({CutSjis(picture, kMaxNameBytes), CutSjis(overlay, kMaxNameBytes)});
  }
  return 1;
}

const std::string* CThumbnailOverlays::OverlayFor(std::string_view pictureFile) const {
  // An object that shows nothing has an empty file name and must not match a row with an empty
  // picture field.
  if (pictureFile.empty()) return nullptr;
  // When a picture is listed twice, the first row wins.
  for (const Row& row : m_rows)
    if (platform::SjisEqualNoCase(row.picture, pictureFile)) return &row.overlay;
  return nullptr;
}

void CThumbnailOverlays::DrawThumbnailOverlays(CDirectDrawSurface& target, CImageObjects& objects) const {
  for (int n = 0; n < objects.Count(); ++n) {
    const std::string* overlay = OverlayFor(objects.Object(n)->surface->FileName());
    // A row may name a picture without giving an overlay; it then draws nothing.
    if (!overlay || overlay->empty()) continue;
    CDirectDrawSurface picture;
    LoadSurface(overlay->c_str(), &picture);
    if (!picture.HasPixelMemory()) continue;
    // The first load serves only to give the surface its size, as its colours are overwritten with
    // white. The second load reads the same file as grey levels into the alpha plane, so brighter
    // places in the file cover the thumbnail with more white.
    picture.Fill(255, 255, 255);
    LoadPlane(overlay->c_str(), &picture.GetAlphaPlane());
    CAlphaPlane& alpha = picture.GetAlphaPlane();
    // A mask of another size than its picture would be read past its end: such an overlay is skipped.
    if (alpha.Width() != picture.GetWidth() || alpha.Height() != picture.GetHeight()) continue;
    target.BitBlt(0, 0, CImageObjects::kScreenWidth, CImageObjects::kScreenHeight, &picture, 0, 0, 2);
  }
}
