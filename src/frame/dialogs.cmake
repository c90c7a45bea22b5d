# The directory bar and the options sheet.
if(PIXMERE_BUILD_UI)
  target_sources(pixmere_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/directory_bar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/directory_bar.h
    ${CMAKE_CURRENT_LIST_DIR}/options_number_edit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/options_number_edit.h
    ${CMAKE_CURRENT_LIST_DIR}/options_page.cpp
    ${CMAKE_CURRENT_LIST_DIR}/options_page.h
    ${CMAKE_CURRENT_LIST_DIR}/options_general.cpp
    ${CMAKE_CURRENT_LIST_DIR}/options_general.h
    ${CMAKE_CURRENT_LIST_DIR}/options_slideshow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/options_slideshow.h
    ${CMAKE_CURRENT_LIST_DIR}/options_sheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/options_sheet.h)
endif()
