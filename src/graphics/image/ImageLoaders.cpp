// Image loaders: release, find the archive, read.
#include "graphics/image/ImageLoaders.h"

#include "graphics/AlphaPlane.h"
#include "graphics/DIB.h"
#include "graphics/DirectDrawSurface.h"
#include "resource/FileSystem.h"

namespace {

// Empties the target, picks the caller's archive or else the one the image search finds for the
// name, and starts the read. The read's result is dropped, so a return of 1 does not mean a
// picture was loaded.
CArchive* ImageArchive(const char* name, CArchive* archive) {
  return archive ? archive : Files().FindImageArchive(name);
}

}  // namespace

int LoadSurface(const char* name, CDirectDrawSurface* surface, CArchive* archive) {
  if (!name || !surface) return 0;
  if (surface->HasPixelMemory() || surface->IsCreated()) surface->Release();
  surface->Load(name, ImageArchive(name, archive));
  return 1;
}

int LoadPlane(const char* name, CAlphaPlane* plane, CArchive* archive) {
  if (!name || !plane) return 0;
  if (plane->HasStorage()) plane->Destroy();
  plane->LoadImage(name, ImageArchive(name, archive));
  return 1;
}

int LoadDib(const char* name, CDIB* dib, CArchive* archive) {
  if (!name || !dib) return 0;
  // A leftover alpha plane without pixels counts too, because CDIB::Read answers kImageInUse for
  // either.
  if (dib->IsCreated() || dib->GetAlphaPlane().HasStorage()) dib->Release();
  dib->Read(name, ImageArchive(name, archive));
  return 1;
}
