# The source lists of this folder, read by its CMakeLists.txt and by the fuzz build (fuzz/).
file(GLOB database_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
file(GLOB database_form_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/forms/*.cpp ${CMAKE_CURRENT_LIST_DIR}/forms/*.ui)
