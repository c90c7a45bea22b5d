# The per-user sockets: finding a running copy (plain POSIX), the browser's listener and the
# queue of the commands it receives.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/activation_token.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_socket_path.cpp)
if(PIXMERE_BUILD_UI)
  target_sources(pixmere_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/link_socket.cpp
    ${CMAKE_CURRENT_LIST_DIR}/socket_commands.cpp)
endif()
