/*
 * Draws a made-up picture from a theme, a seed and a size. DrawSamplePicture passes one seeded
 * Random and a Canvas of float colours to the routine for the theme, then converts the result to
 * 24-bit rows. Each routine settles the random values its shading needs before a parallel fill;
 * the night sky and the bokeh then add their small lights on one thread, since these build on
 * pixels already there. Random is used up in sequence, so adding, removing or moving a draw
 * changes what later draws give for the same seed.
 */
#include "newsfeed_artwork.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

namespace pixmere::newsfeed {
namespace {

constexpr float kTau = 6.2831853f;

struct Colour {
  float r = 0, g = 0, b = 0;
};

Colour operator+(Colour a, Colour b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Colour operator*(Colour a, float k) {
  return {a.r * k, a.g * k, a.b * k};
}
Colour Mix(Colour a, Colour b, float t) {
  return a * (1 - t) + b * t;
}
// Light added the way a lens adds it: bright areas saturate instead of clipping.
Colour Screen(Colour base, Colour light) {
  // Two channels of 0.5 give 1 - 0.5 * 0.5 = 0.75, and channels within 0 to 1 never leave that
  // range.
  return {1 - (1 - base.r) * (1 - light.r), 1 - (1 - base.g) * (1 - light.g),
          1 - (1 - base.b) * (1 - light.b)};
}

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
// edge0 may lie above edge1, which turns the ramp round: callers pass radius + 1.5 and then radius
// - 1.5 to get 1 inside a disc and 0 outside it. The two must differ, as their difference is the
// divisor.
float Smoothstep(float edge0, float edge1, float x) {
  const float t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

// A cosine gradient: a + b cos(2 pi (c t + d)) per channel, smooth and endless.
struct Palette {
  // a is the middle and b the swing, so 0.5 and 0.5 cover 0 to 1. c counts the cycles per unit of
  // t and d shifts the start; a channel whose c is 0 keeps one value for every t.
  Colour a, b, c, d;
  Colour At(float t) const {
    return {a.r + b.r * std::cos(kTau * (c.r * t + d.r)), a.g + b.g * std::cos(kTau * (c.g * t + d.g)),
            a.b + b.b * std::cos(kTau * (c.b * t + d.b))};
  }
};

const Palette kPalettes[] = {
    {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1.0f, 1.0f, 1.0f}, {0.00f, 0.10f, 0.20f}},
    {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1.0f, 1.0f, 1.0f}, {0.30f, 0.20f, 0.20f}},
    {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1.0f, 1.0f, 0.5f}, {0.80f, 0.90f, 0.30f}},
    {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1.0f, 0.7f, 0.4f}, {0.00f, 0.15f, 0.20f}},
    {{0.8f, 0.5f, 0.4f}, {0.2f, 0.4f, 0.2f}, {2.0f, 1.0f, 1.0f}, {0.00f, 0.25f, 0.25f}},
    {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {2.0f, 1.0f, 0.0f}, {0.50f, 0.20f, 0.25f}},
};

// mt19937 is the same everywhere; the library's distributions are not, so draws are made here.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // Dropping the low 8 bits leaves 24, which a float holds exactly, so the fraction starts at 0
  // and stays below 1.
  float Uniform(float low, float high) {
    return low + (high - low) * static_cast<float>(engine_() >> 8) / static_cast<float>(1u << 24);
  }
  // n must be above 0. The remainder favours small results very slightly, which is negligible for
  // the small n used here.
  int Below(int n) { return static_cast<int>(engine_() % static_cast<uint32_t>(n)); }
  const Palette& AnyPalette() { return kPalettes[Below(std::size(kPalettes))]; }

 private:
  std::mt19937 engine_;
};

// Float colours stored row by row, so that many layers of light can be added before anything is
// rounded to bytes. Channels are clamped only in StoreInto.
class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}
  int width() const { return width_; }
  int height() const { return height_; }
  // There is no bounds check: callers clip their coordinates or choose them so that they stay
  // inside.
  Colour& at(int x, int y) { return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + x]; }

  // Every pixel from shade(x, y), which only reads what it captured: rows are shared out among
  // a few threads, each taking every nth row so that costly parts of a picture spread evenly.
  template <typename Shade>
  void Fill(const Shade& shade) {
    // With four threads, helper 1 draws rows 1, 5, 9 and so on. No pixel is written by two
    // threads, so no lock is needed, and the number of threads does not alter the picture.
    const auto rows = [&](int first, int step) {
      for (int y = first; y < height_; y += step)
        for (int x = 0; x < width_; ++x) at(x, y) = shade(static_cast<float>(x), static_cast<float>(y));
    };
    // hardware_concurrency may return 0 when the count is not known; the clamp makes that 1, and
    // the calling thread then draws everything.
    const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<std::thread> helpers;
    try {
      // Starting a thread can fail part-way. If the second of three helpers fails, one is in the
      // list, and the handler draws shares 2 and 3 here; share 0 belongs to the calling thread in
      // every case.
      for (int i = 1; i < threads; ++i) helpers.emplace_back(rows, i, threads);
    } catch (const std::system_error&) {
      // Fewer helpers: the rows they would have drawn are drawn here.
      for (int i = static_cast<int>(helpers.size()) + 1; i < threads; ++i) rows(i, threads);
    }
    rows(0, threads);
    // The helpers use shade and this canvas by reference, so none may outlive the call.
    for (std::thread& helper : helpers) helper.join();
  }

  // Into the picture's blue, green, red rows, with an ordered dither so that wide gradients show
  // no steps.
  void StoreInto(Picture& picture) const {
    // The cast below truncates, so the threshold decides the rounding. The thresholds run from
    // 0.5/16 to 15.5/16: a level of 100.25 becomes 101 where the table holds 12 to 15, a quarter
    // of each 4 by 4 block, and 100 elsewhere.
    static const float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < height_; ++y) {
      // The picture must have the canvas's size and three bytes per pixel.
      uint8_t* row = picture.row(y);
      for (int x = 0; x < width_; ++x) {
        const Colour& c = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + x];
        const float dither = (kBayer[y & 3][x & 3] + 0.5f) / 16.0f;
        const auto level = [dither](float v) {
          return static_cast<uint8_t>(std::min(255.0f, Clamp01(v) * 255.0f + dither));
        };
        row[3 * x] = level(c.b);
        row[3 * x + 1] = level(c.g);
        row[3 * x + 2] = level(c.r);
      }
    }
  }

 private:
  int width_, height_;
  std::vector<Colour> pixels_;
};

// A ridge line across the picture: octaves of sines, each a little under half the height of the
// one before; past the first two the folded sine gives sharp crests, as rock has.
std::vector<float> Ridge(Random& random, int width, float base, float amplitude, float waves) {
  std::vector<float> heights(static_cast<size_t>(width), base);
  float height = amplitude;
  // The frequency doubles with each octave while the height falls to 0.42 of the last, so the
  // sixth adds only about 0.013 of the amplitude.
  for (int octave = 0; octave < 6; ++octave, height *= 0.42f) {
    const float frequency =
        kTau * waves * random.Uniform(0.8f, 1.3f) * static_cast<float>(1 << octave) / width;
    const float phase = random.Uniform(0, kTau);
    for (int x = 0; x < width; ++x) {
      const float s = std::sin(frequency * x + phase);
      // y grows downward, so subtracting raises the line. The folded form also stays within -1 to
      // 1, but peaks with a kink where the sine crosses zero.
      heights[static_cast<size_t>(x)] -= height * (octave < 2 ? s : 1 - 2 * std::abs(s));
    }
  }
  return heights;
}

// How much of the pixel at y lies below the ridge, smoothing its edge.
float Below(float y, float ridge) {
  // With the ridge at 100.3, row 99 gives 0, row 100 gives 0.2 and row 101 gives 1.
  return Clamp01(y + 0.5f - ridge);
}

// The lambda scene gives the colour of sky, sun and ranges at a point. It is kept apart from the
// fill because the lake calls it a second way, for the mirrored point, while the meadow is laid
// over it.
void DrawLandscape(Canvas& canvas, Random& random) {
  struct Sky {
    Colour top, horizon, sun;
  };
  static const Sky kSkies[] = {
      {{0.09f, 0.11f, 0.32f}, {0.98f, 0.56f, 0.32f}, {1.0f, 0.85f, 0.55f}},  // dusk
      {{0.22f, 0.32f, 0.62f}, {1.0f, 0.78f, 0.62f}, {1.0f, 0.93f, 0.80f}},   // dawn
      {{0.16f, 0.40f, 0.80f}, {0.72f, 0.86f, 0.97f}, {1.0f, 1.0f, 0.92f}},   // midday
      {{0.28f, 0.12f, 0.38f}, {0.95f, 0.42f, 0.38f}, {1.0f, 0.75f, 0.50f}},  // late evening
  };
  const Sky& sky = kSkies[random.Below(std::size(kSkies))];
  const float w = static_cast<float>(canvas.width()), h = static_cast<float>(canvas.height());
  const float horizon = h * random.Uniform(0.56f, 0.68f);
  const float sunX = w * random.Uniform(0.15f, 0.85f), sunY = horizon - h * random.Uniform(0.2f, 0.38f);
  const float sunRadius = h * random.Uniform(0.03f, 0.05f);
  const bool lake = random.Below(3) != 0;

  constexpr int kLayers = 4;  // far to near: the far ranges stand higher and take on the air's colour
  std::vector<float> ridges[kLayers];
  Colour layerColour[kLayers];
  const Colour air = Mix(sky.horizon, sky.top, 0.45f) * 0.9f,
               near = Mix(sky.top, Colour{0.02f, 0.03f, 0.03f}, 0.75f);
  for (int k = 0; k < kLayers; ++k) {
    const float amplitude = h * (0.075f - 0.01f * k);
    ridges[k] = Ridge(random, canvas.width(), horizon - h * (0.17f - 0.035f * k), amplitude,
                      random.Uniform(0.7f, 1.6f));
    // The share of the near colour rises from about 0.165 for the farthest range to 1 for the
    // nearest.
    layerColour[k] = Mix(air, near, std::pow((k + 1.0f) / kLayers, 1.3f));
  }
  const std::vector<float> meadow = Ridge(random, canvas.width(), horizon + h * 0.04f, h * 0.02f, 1.5f);
  const Colour grass = Mix(Colour{0.16f, 0.26f, 0.10f}, sky.horizon, 0.15f);

  const auto scene = [&](float x, float y) {
    // Clamped because the meadow asks for points below the horizon too, where the sky colour stays
    // that of the horizon.
    const float t = Clamp01(y / horizon);
    Colour c = Mix(sky.top, sky.horizon, std::pow(t, 1.6f));
    const float d = std::hypot(x - sunX, y - sunY);
    // A narrow halo and a wide, faint one, together 0.8 at the sun's centre.
    const float glow = 0.55f * std::exp(-std::pow(d / (sunRadius * 4), 2.0f)) +
                       0.25f * std::exp(-std::pow(d / (sunRadius * 14), 2.0f));
    c = Screen(c, sky.sun * glow);
    c = Mix(c, sky.sun, Smoothstep(sunRadius + 1.5f, sunRadius - 1.5f, d));
    const size_t column = static_cast<size_t>(std::clamp(x, 0.0f, w - 1));
    // Each range is mixed over those behind it, so this order decides which hides which.
    for (int k = 0; k < kLayers; ++k) {
      // Each range darkens to three quarters of its colour over the first quarter of the picture's
      // height below its crest.
      const float depth = Clamp01((y - ridges[k][column]) / (h * 0.25f));
      c = Mix(c, Mix(layerColour[k], layerColour[k] * 0.75f, depth), Below(y, ridges[k][column]));
    }
    return c;
  };

  const Colour water{0.10f, 0.18f, 0.30f};
  canvas.Fill([&](float x, float y) {
    if (y < horizon) return scene(x, y);
    const float below = (y - horizon) / (h - horizon);
    if (lake) {
      // The scene mirrored in the water, the ripples growing toward the viewer.
      const float ripple = std::sin(y * 0.9f + 3 * std::sin(x * 0.013f)) * (y - horizon) * 0.03f;
      // Row y mirrors row 2 * horizon - y: with the horizon at 300, row 340 shows row 260, moved a
      // little by the ripple. The share of water colour grows from 0.2 at the horizon toward 0.65
      // at the bottom.
      return Mix(scene(x, std::max(0.0f, 2 * horizon - y + ripple)) * 0.8f, water, 0.2f + 0.45f * below);
    }
    const size_t column = static_cast<size_t>(x);
    return Mix(scene(x, y), Mix(grass, grass * 0.45f, below), Below(y, meadow[column]));
  });
}

// Three passes whose order matters: the fill paints sky, aurora or galaxy, and moon; the stars are
// screened on top; the land comes last and covers the stars that fell behind the hills.
void DrawNightSky(Canvas& canvas, Random& random) {
  const int width = canvas.width(), height = canvas.height();
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const Colour top{0.004f, 0.01f, 0.05f};
  const Colour horizon = random.Below(2) ? Colour{0.05f, 0.08f, 0.22f} : Colour{0.12f, 0.06f, 0.20f};
  // Either curtains of aurora or the band of the galaxy across the sky.
  const bool aurora = random.Below(2) == 0;
  static const Colour kCurtains[][2] = {{{0.15f, 0.95f, 0.55f}, {0.55f, 0.25f, 0.85f}},
                                        {{0.20f, 0.90f, 0.70f}, {0.10f, 0.45f, 0.90f}},
                                        {{0.35f, 0.95f, 0.40f}, {0.95f, 0.30f, 0.55f}}};
  const Colour* curtain = kCurtains[random.Below(std::size(kCurtains))];
  const float f1 = random.Uniform(1.0f, 2.0f) * kTau / w, f2 = random.Uniform(2.5f, 4.0f) * kTau / w;
  const float p1 = random.Uniform(0, kTau), p2 = random.Uniform(0, kTau), p3 = random.Uniform(0, kTau);
  float rayFrequency[3];
  for (float& f : rayFrequency) f = random.Uniform(12, 70) * kTau / w;
  const float strength = random.Uniform(0.5f, 0.9f), thickness = h * random.Uniform(0.06f, 0.1f);
  const float level = random.Uniform(0.35f, 0.5f), slant = random.Uniform(-0.4f, 0.4f);
  // The galaxy: a line through the sky, and its dark lanes of dust.
  const float bandAngle = random.Uniform(-1.1f, 1.1f), bandX = w * random.Uniform(0.3f, 0.7f);
  const float bandWidth = h * random.Uniform(0.08f, 0.14f);
  const float bandCos = std::cos(bandAngle), bandSin = std::sin(bandAngle);
  const auto bandDistance = [&](float x, float y) {
    // The position turned by bandAngle about the point (bandX, 0.4 h): this is the part across the
    // band, and bandAlong gives the part along it. The star loop below uses the inverse turn, so
    // the two must change together.
    return (x - bandX) * bandCos + (y - h * 0.4f) * bandSin;
  };
  const auto bandAlong = [&](float x, float y) { return -(x - bandX) * bandSin + (y - h * 0.4f) * bandCos; };
  const float moonX = w * random.Uniform(0.1f, 0.9f), moonY = h * random.Uniform(0.08f, 0.3f);
  const float moonRadius = h * random.Uniform(0.025f, 0.04f);
  // An aurora always comes with a moon, the galaxy in one case of three. The draw is made only for
  // the galaxy.
  const bool moon = aurora || random.Below(3) == 0;
  const std::vector<float> hills = Ridge(random, width, h * random.Uniform(0.8f, 0.88f), h * 0.04f, 1.2f);

  canvas.Fill([&](float x, float y) {
    Colour c = Mix(top, horizon, std::pow(Clamp01(y / (h * 0.85f)), 1.8f));
    if (aurora) {
      const float curve = h * (level + 0.07f * std::sin(x * f1 + p1) + 0.04f * std::sin(x * f2 + p2));
      // Curtains: a sharp lower edge, rays leaning with the height and fading upward.
      const float fall = y < curve ? std::exp(-std::pow((curve - y) / (thickness * 2.0f), 2.0f))
                                   : std::exp(-std::pow((y - curve) / (thickness * 0.4f), 2.0f));
      // Shifts x by the height above the curtain's lower edge, which makes the rays lean: with a
      // slant of 0.4, a point 100 pixels above the edge is shifted by 40.
      const float u = x + (curve - y) * slant;
      // The three weights add up to 0.5, so rays stays within 0 to 1 before it is squared below.
      const float rays = 0.5f + 0.25f * std::sin(u * rayFrequency[0] + p1) +
                         0.15f * std::sin(u * rayFrequency[1] + p2) +
                         0.1f * std::sin(u * rayFrequency[2] + p3);
      c = Screen(c, Mix(curtain[0], curtain[1], Clamp01((curve - y) / (thickness * 2.5f))) *
                        (fall * rays * rays * 1.6f * strength));
    } else {
      // Both are measured in band widths, so the shape of glow and dust does not depend on the
      // picture's size.
      const float d = bandDistance(x, y) / bandWidth, along = bandAlong(x, y) / bandWidth;
      const float glow = std::exp(-d * d) * (0.7f + 0.3f * std::sin(along * 0.9f + p1));
      // A lane much narrower than the glow, winding about its middle, that takes away up to three
      // quarters of the light.
      const float dust = std::exp(-std::pow((d - 0.25f * std::sin(along * 0.6f + p2)) * 3.5f, 2.0f));
      c = Screen(c, Colour{0.55f, 0.50f, 0.62f} * (0.6f * glow * (1 - 0.75f * dust)));
    }
    if (!moon) return c;
    const float d = std::hypot(x - moonX, y - moonY);
    c = Screen(c, Colour{0.75f, 0.78f, 0.9f} * (0.35f * std::exp(-std::pow(d / (moonRadius * 5), 2.0f))));
    return Mix(c, Colour{0.95f, 0.93f, 0.85f}, Smoothstep(moonRadius + 1.2f, moonRadius - 1.2f, d));
  });
  // Stars: small soft points, most of them faint, crowding along the galaxy.
  const int stars = width * height / (aurora ? 700 : 400);
  // For 800 by 600 this makes 685 tries with an aurora and 1200 without; the checks below drop
  // some of them.
  for (int i = 0; i < stars; ++i) {
    // Each star covers 3 by 3 pixels, and these limits keep that block on the canvas: at x = w - 2
    // its last column is w - 1.
    float x = random.Uniform(1, w - 2), y = random.Uniform(1, h * 0.85f);
    if (!aurora && random.Below(2) == 0) {
      // The product of two draws gathers the stars near the middle of the band, at most 1.5 widths
      // from it.
      const float across = random.Uniform(-1, 1) * random.Uniform(0, 1) * bandWidth * 1.5f;
      const float along = random.Uniform(-1.5f, 1.5f) * std::max(w, h);
      x = bandX + across * bandCos - along * bandSin;
      y = h * 0.4f + across * bandSin + along * bandCos;
      // A point along the band may fall outside the picture or too close to its edge for the 3 by
      // 3 block, so it is dropped.
      if (x < 1 || x > w - 2 || y < 1 || y > h * 0.85f) continue;
    }
    // Cubing keeps most stars faint: a draw of 0.5 gives 0.15 + 0.85 * 0.125, about 0.26.
    const float brightness = 0.15f + 0.85f * std::pow(random.Uniform(0, 1), 3.0f);
    if (moon && std::hypot(x - moonX, y - moonY) < moonRadius * 2) continue;
    const Colour tint =
        Mix(Colour{1, 1, 1}, random.Below(2) ? Colour{1.0f, 0.85f, 0.7f} : Colour{0.75f, 0.85f, 1.0f}, 0.4f);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
        // Measured from the pixel's centre to the star's exact position, so a star between two
        // pixels shares its light between them.
        const float r2 = std::pow(px + 0.5f - x, 2.0f) + std::pow(py + 0.5f - y, 2.0f);
        canvas.at(px, py) = Screen(canvas.at(px, py), tint * (brightness * std::exp(-r2 / 0.5f)));
      }
  }
  const Colour land{0.015f, 0.02f, 0.035f};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      canvas.at(x, y) =
          Mix(canvas.at(x, y), land, Below(static_cast<float>(y), hills[static_cast<size_t>(x)]));
}

// Repeats z = z * z + a for each pixel. For a Julia set the pixel is the starting z and a is the
// fixed c; for the Mandelbrot set z starts at 0 and the pixel is a.
void DrawFractal(Canvas& canvas, Random& random) {
  struct View {
    double x, y, width;
  };
  // Places of the Mandelbrot set worth a look, and Julia sets of the points near its edge.
  static const View kMandelbrot[] = {
      {-0.6, 0.0, 3.2},         {-0.7436439, 0.1318259, 0.012}, {0.2850, 0.0123, 0.03},
      {-0.0880, 0.6540, 0.025}, {-0.1011, 0.9563, 0.02},        {-0.7453, 0.1127, 0.0065},
  };
  static const std::complex<double> kJulia[] = {{-0.8, 0.156},       {0.285, 0.01},  {-0.4, 0.6},
                                                {-0.70176, -0.3842}, {0.355, 0.355}, {-0.835, -0.2321},
                                                {-0.7269, 0.1889}};
  const bool julia = random.Below(2) == 0;
  const View view = julia ? View{0, 0, 3.3} : kMandelbrot[random.Below(std::size(kMandelbrot))];
  const std::complex<double> c =
      kJulia[random.Below(std::size(kJulia))] +
      std::complex<double>(random.Uniform(-0.004f, 0.004f), random.Uniform(-0.004f, 0.004f));
  const Palette& palette = random.AnyPalette();
  const float offset = random.Uniform(0, 1), speed = random.Uniform(0.025f, 0.05f);
  // One scale serves both axes, so shapes are not stretched; the view's height follows from the
  // picture's proportions. topEdge is the largest imaginary part, as that axis points up while
  // rows run down.
  const double scale = view.width / canvas.width();
  const double left = view.x - view.width / 2, topEdge = view.y + scale * canvas.height() / 2;
  constexpr int kLimit = 400;

  canvas.Fill([&](float x, float y) {
    // Plain doubles: std::complex's product checks for infinities at every step.
    const double px = left + x * scale, py = topEdge - y * scale;
    double zx = julia ? px : 0, zy = julia ? py : 0;
    const double ax = julia ? c.real() : px, ay = julia ? c.imag() : py;
    // Points inside settle into a cycle: met again, they are known to stay (Brent's check).
    double seenX = zx, seenY = zy;
    int n = 0, sinceSeen = 0, checkEvery = 8;
    // The bound is 256 squared. Passing 2 would already prove the escape, but a larger radius
    // makes the fractional count below more even.
    while (n < kLimit && zx * zx + zy * zy < 65536.0) {
      // Kept aside because the next line still needs the old zx.
      const double nextX = zx * zx - zy * zy + ax;
      zy = 2 * zx * zy + ay;
      zx = nextX;
      ++n;
      // Jumping to the limit ends the loop and marks the point as inside, just as using up all the
      // steps does.
      if (std::abs(zx - seenX) < 1e-13 && std::abs(zy - seenY) < 1e-13) n = kLimit;
      // The remembered point is replaced after 8 steps, then 16, then 32: later points lie past
      // the unsettled start, and the longer gaps can catch longer cycles.
      if (++sinceSeen == checkEvery) {
        sinceSeen = 0;
        checkEvery *= 2;
        seenX = zx;
        seenY = zy;
      }
    }
    if (n == kLimit) return Colour{0.02f, 0.02f, 0.05f};
    // The fractional escape count keeps the bands smooth.
    const float smooth = static_cast<float>(n + 1 - std::log2(0.5 * std::log(zx * zx + zy * zy)));
    return palette.At(offset + speed * smooth) * 0.95f;
  });
}

// The background is filled in parallel, but the lights are drawn on one thread: their discs
// overlap, and each is screened onto what is already there.
void DrawBokeh(Canvas& canvas, Random& random) {
  const float w = static_cast<float>(canvas.width()), h = static_cast<float>(canvas.height());
  const Palette& palette = random.AnyPalette();
  const float hue = random.Uniform(0, 1), spread = random.Uniform(0.15f, 0.4f);
  const Colour dark1 = palette.At(hue + 0.5f) * 0.16f, dark2 = palette.At(hue) * 0.05f;
  canvas.Fill([&](float x, float y) {
    // The corners lie 0.5 from the middle on both axes, which leaves 1 - 0.9 * 0.5 = 0.55 of the
    // brightness.
    const float vignette = 1 - 0.9f * (std::pow(x / w - 0.5f, 2.0f) + std::pow(y / h - 0.5f, 2.0f));
    return Mix(dark1, dark2, Clamp01(0.6f * x / w + 0.4f * y / h)) * vignette;
  });

  struct Light {
    float x, y, radius, alpha;
    Colour colour;
  };
  std::vector<Light> lights(static_cast<size_t>(45 + random.Below(60)));
  for (Light& light : lights) {
    // Squaring makes small lights common: radii run from 0.01 h to 0.12 h, and a draw of 0.5 gives
    // 0.0375 h.
    light.radius = h * (0.01f + 0.11f * std::pow(random.Uniform(0, 1), 2.0f));
    // Centres may lie a little outside the picture, so that some discs are cut by its edge.
    light.x = random.Uniform(-0.05f, 1.05f) * w;
    light.y = random.Uniform(-0.05f, 1.05f) * h;
    // The small ones are the sharp, bright ones.
    light.alpha = random.Uniform(0.15f, 0.4f) + 0.4f * (1 - light.radius / (h * 0.12f));
    // Each light at full strength in its own hue, however dark that part of the palette is.
    const Colour hueColour = palette.At(hue + random.Uniform(-spread, spread));
    // The floor of 0.05 keeps the divisor away from zero. A hue of (0.4, 0.2, 0.1) is scaled to
    // (1, 0.5, 0.25) before some white is mixed in.
    const float brightest = std::max({hueColour.r, hueColour.g, hueColour.b, 0.05f});
    light.colour = Mix(hueColour * (1 / brightest), Colour{1, 1, 1}, random.Uniform(0, 0.3f));
  }
  // The large, blurred ones lie behind.
  std::sort(lights.begin(), lights.end(), [](const Light& a, const Light& b) { return a.radius > b.radius; });
  for (const Light& light : lights) {
    // Only the disc's box is visited, clipped to the canvas. For a light wholly outside, the range
    // is empty: a centre at -40 with radius 10 gives x0 = 0 and x1 = -28.
    const int x0 = std::max(0, static_cast<int>(light.x - light.radius - 2));
    const int x1 = std::min(canvas.width() - 1, static_cast<int>(light.x + light.radius + 2));
    const int y0 = std::max(0, static_cast<int>(light.y - light.radius - 2));
    const int y1 = std::min(canvas.height() - 1, static_cast<int>(light.y + light.radius + 2));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const float d = std::hypot(x + 0.5f - light.x, y + 0.5f - light.y) / light.radius;
        // d is in radii, so 1.5 / radius softens the edge by 1.5 pixels to either side, whatever
        // the size.
        const float cover = Smoothstep(1 + 1.5f / light.radius, 1 - 1.5f / light.radius, d);
        if (cover <= 0) continue;
        // Slightly brighter toward the edge, as out-of-focus lights are: 0.75 in the middle, about
        // 0.77 at half the radius, 1 at the rim.
        const float rim = 0.75f + 0.25f * std::pow(std::min(d, 1.0f), 4.0f);
        canvas.at(x, y) = Screen(canvas.at(x, y), light.colour * (light.alpha * rim * cover));
      }
  }
}

// One field f, made of sines bent by other sines, drives both the colour and the folds, so the
// highlights follow the flow of the colours.
void DrawSilk(Canvas& canvas, Random& random) {
  const float w = static_cast<float>(canvas.width()), h = static_cast<float>(canvas.height());
  const Palette& palette = random.AnyPalette();
  float k[5], p[4];
  for (float& v : k) v = random.Uniform(1.2f, 3.2f);
  for (float& v : p) v = random.Uniform(0, kTau);
  const float offset = random.Uniform(0, 1);
  canvas.Fill([&](float x, float y) {
    // v runs from -1 to 1 and u is widened by the proportions, to about 1.78 either way for 1280
    // by 720, so the waves are not stretched.
    const float u = (2 * x / w - 1) * (w / h), v = 2 * y / h - 1;
    const float f = std::sin(u * k[0] + p[0] + 1.8f * std::sin(v * k[1] + p[1])) +
                    0.6f * std::sin(v * k[2] - u * k[3] + p[2] + 1.2f * std::sin(u * k[4] + p[3]));
    // f stays within -1.6 to 1.6, so this passes through a little over two folds at most between
    // its extremes.
    const float fold = 0.5f + 0.5f * std::sin(f * 4.5f);
    const Colour base = palette.At(offset + 0.3f * f + 0.2f * v) * (0.5f + 0.5f * fold);
    // The high power keeps the sheen to the crests: a fold of 1 adds 0.35 of white, one of 0.9
    // only about 0.08.
    return Screen(base, Colour{1, 1, 1} * (0.35f * std::pow(fold, 14.0f)));
  });
}

}  // namespace

// Sides below 16 are raised to 16, so the result can be larger than asked for. The canvas starts
// black and stays so for a theme without a case.
Picture DrawSamplePicture(Theme theme, uint32_t seed, int width, int height, Picture::Format format) {
  width = std::max(width, 16);
  height = std::max(height, 16);
  Random random(seed);
  Canvas canvas(width, height);
  switch (theme) {
    case Theme::kLandscape:
      DrawLandscape(canvas, random);
      break;
    case Theme::kNightSky:
      DrawNightSky(canvas, random);
      break;
    case Theme::kFractal:
      DrawFractal(canvas, random);
      break;
    case Theme::kBokeh:
      DrawBokeh(canvas, random);
      break;
    case Theme::kSilk:
      DrawSilk(canvas, random);
      break;
  }
  Picture picture(format, width, height, 24);
  canvas.StoreInto(picture);
  return picture;
}

}  // namespace pixmere::newsfeed
