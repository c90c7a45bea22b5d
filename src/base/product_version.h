#pragma once

#include <cstdint>
#include <string>

namespace pixmere {

// The version of the running build, as the About box and the stored "Build" value show it.
struct ProductVersion {
  int major = 0;
  int minorCombined = 0;  // minor * 10 + patch: 1.1.0 gives 10
  bool isPrerelease = false;
  int build = 0;
};

ProductVersion ReadProductVersion();

// The same fields for a given four-part version, for the About text of other builds.
ProductVersion MakeProductVersion(int major, int minor, int patch, int build, bool isPrerelease);

// major << 24 | minorCombined << 16 | build, stored under General/"Build" at exit.
int32_t StoredBuildValue(const ProductVersion& version);

// "Image Pixmere Version 1.10 (build 300)", with "beta " before "(build" for a pre-release.
std::string AboutText(const ProductVersion& version);

// Builds stored below this one get the one-time toolbar upgrade (major 1, minorCombined 1, build 201).
inline constexpr int32_t kMoveButtonUpgradeBuild = 0x010100C9;

}  // namespace pixmere
