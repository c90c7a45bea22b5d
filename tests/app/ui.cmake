pixmere_add_ui_test(app_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_window_test.cpp)
pixmere_add_ui_test(app_process_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_process_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/program_home.h)
if(TARGET app_process_test AND TARGET pixmere)
  add_dependencies(app_process_test pixmere)
endif()
pixmere_add_ui_test(app_lifecycle_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_lifecycle_test.cpp)
# The newsreader's road through the real programs: the browser, pixmere-link and the sample newsreader.
pixmere_add_ui_test(link_process_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_process_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/program_home.h)
if(TARGET link_process_test)
  add_dependencies(link_process_test pixmere pixmere-link pixmere-newsfeed)
endif()
# The same road with the browser's windows on Wayland, under a headless weston of the test's own.
if(TARGET link_process_test)
  add_test(NAME link_process_test_wayland
           COMMAND ${PIXMERE_ISOLATED} ${CMAKE_CURRENT_LIST_DIR}/under_weston.sh $<TARGET_FILE:link_process_test>)
  set_tests_properties(link_process_test_wayland PROPERTIES SKIP_RETURN_CODE 77)
endif()
if(TARGET app_process_test)
  add_test(NAME app_process_test_wayland
           COMMAND ${PIXMERE_ISOLATED} ${CMAKE_CURRENT_LIST_DIR}/under_weston.sh $<TARGET_FILE:app_process_test>
                   # The cases of a whole desktop session; the others take away the runtime
                   # directory a Wayland session always has.
                   aSecondStartRaisesTheFirstAndWritesNothing anEndingSignalSavesEverything
                   aSecondStartPassesItsActivationTokenOn anUnchangedPlacementIsSavedAsItCame)
  set_tests_properties(app_process_test_wayland PROPERTIES SKIP_RETURN_CODE 77)
endif()
# The browser killed in the middle of a delete to the Trash and of its Undo.
pixmere_add_ui_test(trash_kill_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/trash_kill_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/program_home.h)
if(TARGET trash_kill_test)
  add_dependencies(trash_kill_test pixmere pixmere-link)
endif()
