# The source lists of this folder, read by its CMakeLists.txt and by the fuzz build (fuzz/).
file(GLOB launcher_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/forms/*.cpp ${CMAKE_CURRENT_LIST_DIR}/forms/*.ui
  ${CMAKE_CURRENT_LIST_DIR}/forms/*.qrc)
list(REMOVE_ITEM launcher_sources ${CMAKE_CURRENT_LIST_DIR}/famyra.cpp)
