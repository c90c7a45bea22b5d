# The decoders of the further formats, each on the library its makers keep (Debian's packages,
# found through pkg-config).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(WEBPDEMUX REQUIRED IMPORTED_TARGET libwebpdemux)
pkg_check_modules(AVIF REQUIRED IMPORTED_TARGET libavif)
pkg_check_modules(JXL REQUIRED IMPORTED_TARGET libjxl)
target_link_libraries(pixmere_core PUBLIC PkgConfig::SPNG PkgConfig::WEBP PkgConfig::WEBPDEMUX PkgConfig::AVIF PkgConfig::JXL)
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/png_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webp_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webp_container.cpp
  ${CMAKE_CURRENT_LIST_DIR}/avif_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jxl_decoder.cpp)
