# The source lists of this folder, read by its CMakeLists.txt and by the fuzz build (fuzz/).
file(GLOB risk_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
