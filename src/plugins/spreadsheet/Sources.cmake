# The logic's source list, read by this folder's CMakeLists.txt and by the fuzz build (fuzz/).
set(plugins_spreadsheet_sources ${CMAKE_CURRENT_LIST_DIR}/uMain.cpp)
