# The document of the browser window, over the catalogue.
if(PIXMERE_BUILD_UI)
  target_sources(pixmere_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/pixmere_doc.cpp)
endif()
