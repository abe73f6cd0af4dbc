// The drawing rule of image objects: how a picture is put on the frame for its scale and opacity.
#pragma once

class CDirectDrawSurface;
struct ScrollState;

enum class DrawRule {
  kNothing,        // scale 0
  kScroll,         // scrolling picture at full size
  kBlit,           // BitBlt, mode 2 with an alpha channel, else 0
  kCrossFade,      // opaque top-left pixel: mixed with the frame at the opacity
  kOpacityScaled,  // ScaleAlphaBltOpacity
  kScaleAlpha,     // ScaleAlphaBlt
  kStretch,        // StretchBlt
};

// The picture blends by its own alpha plane (loaded pictures always have one).
bool HasAlphaChannel(const CDirectDrawSurface& picture);
// Every alpha byte is 255.
bool IsFullyOpaque(const CDirectDrawSurface& picture);

DrawRule ChooseDrawRule(int scale, int opacity, bool hasAlpha, int topLeftAlpha, bool scrolling);

// Draws `picture` with its top-left at (x, y) by the rule (scale in percent, opacity 0..255). A scrolling
// picture advances its offsets. True when a drawing call was made.
bool DrawPicture(CDirectDrawSurface& target, CDirectDrawSurface& picture, int x, int y, int scale, int opacity,
                 ScrollState* scroll);
