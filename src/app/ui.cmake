# The application object: start-up and shutdown, signals, the idle driver and the About box.
if(PIXMERE_BUILD_UI)
  target_sources(pixmere_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/about_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/idle_driver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pixmere_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signals.cpp)
endif()
