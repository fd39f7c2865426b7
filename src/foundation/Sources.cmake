# The foundation's source lists, read by its CMakeLists.txt and by the fuzz build (fuzz/), so
# that every build takes the same units:
#   foundation_core_sources       what the launcher and the main library share (see CMakeLists.txt)
#   foundation_core_form_sources  its widget presenter
#   foundation_x11_sources        keystrokes, windows of other programs and outside programs
#   office_files_sources          office packages, read and changed part by part
#   foundation_sources            every other .cpp of this folder
#   foundation_form_sources       the forms (widgets, .ui files) in forms/
set(foundation_core_sources
  uPresenter.cpp uOpenPresentations.cpp uMessageDialog.cpp uClock.cpp uFolders.cpp uSharedFiles.cpp
  uAnsi.cpp uIniFile.cpp uGraphics.cpp uCanvas.cpp uGeneralRoutines.cpp uDesktopOpener.cpp uScopedInstance.h
  uTextWritingDevice.h uEveryScript.h uBoundsCanvas.h
  uGlobalSettingsFile.cpp uPlatformNames.cpp uWebAddress.cpp)
set(foundation_core_form_sources forms/uWidgetPresenter.cpp)
set(foundation_x11_sources uSendKeys.cpp uX11Windows.cpp uOutsidePrograms.cpp)
set(office_files_sources uOfficeFiles.cpp)

file(GLOB foundation_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
file(GLOB foundation_form_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/forms/*.cpp ${CMAKE_CURRENT_LIST_DIR}/forms/*.ui ${CMAKE_CURRENT_LIST_DIR}/forms/*.qrc)
list(TRANSFORM foundation_core_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM foundation_core_form_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM foundation_x11_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM office_files_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(REMOVE_ITEM foundation_sources ${foundation_core_sources} ${foundation_x11_sources}
  ${office_files_sources})
list(REMOVE_ITEM foundation_form_sources ${foundation_core_form_sources})
