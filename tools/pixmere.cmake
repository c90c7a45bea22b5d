# The browser itself; its desktop entry, metainfo and icons are installed by cmake/PixmereDesktop.cmake.
if(PIXMERE_BUILD_UI)
  pixmere_add_tool(pixmere LIBRARY pixmere_ui SOURCES ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
endif()
