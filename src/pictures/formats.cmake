# The decoders of the further formats, each on the library its makers keep (Debian's packages,
# found through pkg-config).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
target_link_libraries(pixmere_core PUBLIC PkgConfig::SPNG PkgConfig::WEBP)
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/png_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webp_decoder.cpp)
