# The directory bar's and the options sheet's rules, without the widgets.
target_sources(pixmere_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/directory_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options_rules.cpp)
