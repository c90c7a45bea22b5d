# Small helpers every layer shares: files and directories, replacing a file whole, ASCII case and the
# natural order of numbered names, huge pages, the product version.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/file_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/huge_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/natural_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/product_version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replacement_file.cpp)
