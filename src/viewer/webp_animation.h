#pragma once

#include <memory>

#include "pictures/byte_source.h"
#include "viewer/animation.h"

// Animated WebP through libwebp's animation decoder, which composes each frame (blending and
// disposal as the file says) on a canvas of its own; the frames are drawn from there over the
// view's background onto the animation's 24-bit canvas. libwebp reads the file from memory, so
// the file's bytes are held whole for as long as the animation plays (on top of libwebp's two
// canvases and ours; the file itself is closed): a file that could not justify that is not
// played. One thread at a time.

namespace pixmere {

// Whether the bytes begin as a WebP file does.
bool IsWebpFile(ByteSource& source);

// Nothing for a still WebP, a damaged one or one too large to hold.
std::unique_ptr<Animation> OpenWebpAnimation(ByteSource& source, ColourEntry background);

}  // namespace pixmere
