# The browser itself, with its desktop entry and icon.
if(PIXMERE_BUILD_UI)
  pixmere_add_tool(pixmere LIBRARY pixmere_ui SOURCES ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  install(FILES ${CMAKE_SOURCE_DIR}/src/resources/pixmere.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/src/resources/pixmere.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
  install(FILES ${CMAKE_SOURCE_DIR}/src/resources/pixmere-48.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
          RENAME pixmere.png)
endif()
