# The per-user sockets: finding a running copy (plain POSIX) and the browser's listener.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/link_socket_path.cpp)
if(PIXMERE_BUILD_UI)
  target_sources(pixmere_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/link_socket.cpp)
endif()
