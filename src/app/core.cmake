# Process-wide helpers of the application.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/file_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/huge_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/product_version.cpp)
