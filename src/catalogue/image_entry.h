#pragma once

#include <cstdint>
#include <string>

namespace pixmere {

// One catalogue record: a picture the program knows about. The path keeps the letter case it
// was given (Linux names are case-sensitive); the catalogue's identity of it ignores ASCII case.
struct ImageEntry {
  std::string path;
  std::string subject;
  std::string newsgroup;
  int32_t size = 0;         // bytes
  int32_t decodeTime = 0;   // seconds since 1970-01-01 00:00 UTC
  int32_t isProtected = 0;  // any non-zero value means protected
  bool isDeleted = false;   // dead: listed, found and written never again until the next load
  bool isScanned = false;   // made by the directory scan; never written to images.txt
};

}  // namespace pixmere
