/*
 * Encodes a list of flat colours as a lossless animated WebP in memory and opens the target file
 * only after the animation has been assembled, so an encoding that fails does not touch a file
 * already at the path.
 */
#include "webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdio>

namespace pixmere::test {

bool WriteAnimatedWebp(const std::string& path, int width, int height,
                       const std::vector<std::array<uint8_t, 3>>& colours, int frameMs, int loopCount) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) return false;
  options.anim_params.loop_count = loopCount;
  // Every frame whole, as a key frame: the decoder's composition is not what is tested here.
  options.kmax = 1;
  options.kmin = 0;
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
  if (!encoder) return false;
  WebPConfig config;
  bool ok = WebPConfigInit(&config) != 0;
  config.lossless = 1;
  int timestamp = 0;
  for (const auto& colour : colours) {
    WebPPicture frame;
    if (!ok || !WebPPictureInit(&frame)) break;
    frame.use_argb = 1;
    frame.width = width;
    frame.height = height;
    ok = WebPPictureAlloc(&frame) != 0;
    for (int i = 0; ok && i < width * height; ++i)
      frame.argb[i] = 0xFF000000u | uint32_t{colour[0]} << 16 | uint32_t{colour[1]} << 8 | colour[2];
    ok = ok && WebPAnimEncoderAdd(encoder, &frame, timestamp, &config);
    WebPPictureFree(&frame);
    timestamp += frameMs;
  }
  // The null frame ends the sequence, and its timestamp is where the last frame stops: three
  // frames of 100 ms start at 0, 100 and 200, and this call passes 300.
  ok = ok && WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
  WebPData data;
  WebPDataInit(&data);
  ok = ok && WebPAnimEncoderAssemble(encoder, &data);
  WebPAnimEncoderDelete(encoder);
  if (ok) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ok = file && std::fwrite(data.bytes, 1, data.size, file) == data.size;
    // Buffered bytes may reach the disk only in fclose, so a failed close counts as a failed
    // write.
    if (file && std::fclose(file) != 0) ok = false;
  }
  WebPDataClear(&data);
  return ok;
}

}  // namespace pixmere::test
