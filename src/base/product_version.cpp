/*
 * Turns the version numbers fixed at build time into a ProductVersion, from which come one packed
 * integer for storage and one line of text for display.
 */
#include "base/product_version.h"

#include <cstdio>

#include "build_version.h"
#include "resources/string_table.h"

namespace pixmere {

ProductVersion MakeProductVersion(int major, int minor, int patch, int build, bool isPrerelease) {
  ProductVersion v;
  v.major = major & 0xFFFF;
  // The digits run together: minor 2 and patch 3 give 23.
  v.minorCombined = (minor & 0xFFFF) * 10 + (patch & 0xFFFF);
  v.isPrerelease = isPrerelease;
  v.build = build & 0xFFFF;
  return v;
}

ProductVersion ReadProductVersion() {
  return MakeProductVersion(PIXMERE_VERSION_MAJOR, PIXMERE_VERSION_MINOR, PIXMERE_VERSION_PATCH,
                            PIXMERE_VERSION_BUILD, PIXMERE_VERSION_PRERELEASE != 0);
}

int32_t StoredBuildValue(const ProductVersion& v) {
  // Version 1.1.0 build 300 packs as 0x01000000 | 0x000A0000 | 0x012C, which is 0x010A012C.
  const uint32_t value = (static_cast<uint32_t>(v.major) << 24) |
                         (static_cast<uint32_t>(v.minorCombined) << 16) |
                         static_cast<uint32_t>(v.build & 0xFFFF);
  return static_cast<int32_t>(value);
}

std::string AboutText(const ProductVersion& v) {
  char text[256];
  std::snprintf(text, sizeof text, "%s %d.%d %s(build %d)", LoadString(kStrAboutVersion), v.major,
                v.minorCombined, v.isPrerelease ? "beta " : "", v.build);
  return text;
}

}  // namespace pixmere
