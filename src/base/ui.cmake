# Process-wide window helpers: the error box, bringing a window forward, the folder browser, the
# timing lines, the wait cursor.
if(PIXMERE_BUILD_UI)
  target_sources(pixmere_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/bring_to_front.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browse_for_folder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browse_for_folder.h
    ${CMAKE_CURRENT_LIST_DIR}/error_message.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wait_cursor.h)
endif()
