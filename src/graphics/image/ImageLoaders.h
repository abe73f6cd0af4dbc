// The application's image loaders: the image search of the archives joined to the readers.
#pragma once

class CArchive;
class CAlphaPlane;
class CDIB;
class CDirectDrawSurface;

// Each releases what the target holds, then reads `name` from `archive`; with no archive given, from
// the first image sub-archive that has the name, or else from the data folder on disk. A missing or
// unreadable picture leaves the target empty. Return 1 (0 only for a null target or name).
int LoadSurface(const char* name, CDirectDrawSurface* surface, CArchive* archive = nullptr);
int LoadPlane(const char* name, CAlphaPlane* plane, CArchive* archive = nullptr);
int LoadDib(const char* name, CDIB* dib, CArchive* archive = nullptr);
