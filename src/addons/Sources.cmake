# The logic's source list, read by this folder's CMakeLists.txt and by the fuzz build (fuzz/).
set(addons_sources ${CMAKE_CURRENT_LIST_DIR}/uUtilities.cpp)
