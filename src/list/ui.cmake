# The picture list's widgets: the model and its two views, the commands and context menu, the
# file operations with their dialogs, drag and drop, and the thumbnails made in the background.
if(PIXMERE_BUILD_UI)
  target_sources(pixmere_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/confirm_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/confirm_dialog.h
    ${CMAKE_CURRENT_LIST_DIR}/desktop_open.cpp
    ${CMAKE_CURRENT_LIST_DIR}/duplicates_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/duplicates_window.h
    ${CMAKE_CURRENT_LIST_DIR}/file_operations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_operations_delete.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_operations_undo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_work.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_work.h
    ${CMAKE_CURRENT_LIST_DIR}/image_properties_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_properties_dialog.h
    ${CMAKE_CURRENT_LIST_DIR}/label_lines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/label_lines.h
    ${CMAKE_CURRENT_LIST_DIR}/label_bytes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/label_bytes.h
    ${CMAKE_CURRENT_LIST_DIR}/list_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_delegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_delegate.h
    ${CMAKE_CURRENT_LIST_DIR}/list_drag_drop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_drag_drop.h
    ${CMAKE_CURRENT_LIST_DIR}/list_item_views.h
    ${CMAKE_CURRENT_LIST_DIR}/list_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_model.h
    ${CMAKE_CURRENT_LIST_DIR}/list_thumbnails.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_deletion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_deletion.h
    ${CMAKE_CURRENT_LIST_DIR}/list_thumbnails.h
    ${CMAKE_CURRENT_LIST_DIR}/mime_icons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pixmere_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pixmere_view.h
    ${CMAKE_CURRENT_LIST_DIR}/thumbnail_grid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/thumbnail_grid.h
    ${CMAKE_CURRENT_LIST_DIR}/trash.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trash.h)
  # The Trash is GLib's: the desktop's own implementation of the freedesktop.org Trash standard.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
  target_link_libraries(pixmere_ui PUBLIC PkgConfig::GIO)
endif()
