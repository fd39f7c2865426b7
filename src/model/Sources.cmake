# The source lists of this folder, read by its CMakeLists.txt and by the fuzz build (fuzz/).
file(GLOB model_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.qrc)
file(GLOB model_form_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/forms/*.cpp ${CMAKE_CURRENT_LIST_DIR}/forms/*.ui ${CMAKE_CURRENT_LIST_DIR}/forms/*.qrc)
