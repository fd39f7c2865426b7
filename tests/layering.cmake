# The layers of the source tree and the directions in which they may include each other.
# Run as a script: SOURCE_DIR is the project's folder; CORE_UNITS and X11_UNITS name the
# units (paths under src/ without extension, separated by ",") of foundation_core (with
# foundation_core_forms) and of foundation_x11.
#
# The layers, from the bottom up:
#   core        the foundation the launcher shares with the main library
#   x11         keystrokes, windows of other programs and outside programs
#   foundation  the rest of src/foundation
#   admin       the users' logic: src/admin outside its forms
#   model       the family in memory: src/model outside its forms
#   database    src/database outside its forms
#   risk        src/risk: the risk models; they may start an outside calculator and type into it (x11)
#   dataentry   src/dataentry outside its forms: the find search without widgets
#   forms       the forms/ folders of foundation, admin, model, database and dataentry
#   window      the pedigree window: src/window with its forms
#   sources     families from outside: src/sources with its forms (plug-ins, outside databases,
#               Rezuz, files of the earlier program); the window reaches them only through the
#               pedigree-source interface; they may type into the earlier program (x11)
#   exports     the main library's entry points: window/forms/uStirpexExports*, stirpex.cpp
#   launcher    the launcher, a program of its own
#   download    the download library, Seekwell: src/download with its forms
#   laptop      the laptop set-up program, a program of its own: src/laptop with its forms
#   addons      the add-ons library, loaded by the main library: src/addons with its forms
#   plugins     the external-source plug-ins: src/plugins with their forms; besides the layers
#               below they include only the plug-in contract, sources/QZExtPlugin.h
# foundation <- admin logic <- model <- database <- {dataentry logic, risk} <- forms <- window <- sources <- exports, where the
# model and the database reach the user through the foundation (ICurrentUser), never admin/;
# only the sources and the risk models include x11 in the main library (the tests and the
# demonstration link it too).
#
# Each row: a layer, then the layers it may include (itself among them).
cmake_minimum_required(VERSION 3.25)

set(kTable
  "core       | core"
  "x11        | core x11"
  "foundation | core foundation"
  "admin      | core foundation admin"
  "model      | core foundation model"
  "database   | core foundation model database"
  "dataentry  | core foundation model database dataentry"
  "risk       | core x11 foundation model database risk"
  "forms      | core foundation admin model database dataentry risk forms"
  "window     | core foundation admin model database dataentry risk forms window"
  "sources    | core x11 foundation admin model database dataentry risk forms window sources"
  "exports    | core foundation admin model database dataentry risk forms window sources exports"
  "launcher   | core launcher"
  "download   | core foundation download"
  "laptop     | core foundation database laptop"
  "addons     | core foundation database addons"
  "plugins    | core foundation database plugins sources/QZExtPlugin.h"
)
foreach(row ${kTable})
  string(REGEX MATCH "^([a-z0-9]+) *[|] *(.*)$" row "${row}")
  set(layer ${CMAKE_MATCH_1})
  string(REGEX REPLACE " +" ";" allowed "${CMAKE_MATCH_2}")
  set(kAllowed_${layer} ${allowed})
endforeach()

# Includes against the table that are let through for now, each
# "<file under src/>|<included file under src/>". None is left.
set(kExceptions)

string(REPLACE "," ";" core_units "${CORE_UNITS}")
string(REPLACE "," ";" x11_units "${X11_UNITS}")
set(src "${SOURCE_DIR}/src")

# The layer of a file, given by its path under src/.
function(layer_of path out)
  string(REGEX REPLACE "\\.[^./]*$" "" unit "${path}")
  if(unit IN_LIST core_units)
    set(layer core)
  elseif(unit IN_LIST x11_units)
    set(layer x11)
  elseif(path MATCHES "^window/forms/uStirpexExports" OR path MATCHES "^stirpex\\.")
    set(layer exports)
  elseif(path MATCHES "^launcher/")
    set(layer launcher)
  elseif(path MATCHES "^download/")
    set(layer download)
  elseif(path MATCHES "^laptop/")
    set(layer laptop)
  elseif(path MATCHES "^addons/")
    set(layer addons)
  elseif(path MATCHES "^plugins/")
    set(layer plugins)
  elseif(path MATCHES "^sources/")
    set(layer sources)
  elseif(path MATCHES "^window/")
    set(layer window)
  elseif(path MATCHES "^[^/]+/forms/")
    set(layer forms)
  elseif(path MATCHES "^(foundation|admin|model|database|dataentry|risk)/")
    string(REGEX REPLACE "/.*" "" layer "${path}")
  else()
    # The precompiled headers at the top hold only library headers.
    set(layer core)
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

set(bad "")
file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*.h" "${src}/*.cpp")
foreach(path ${files})
  file(READ "${src}/${path}" text)
  if(NOT text MATCHES "#[ \t]*include")
    continue()
  endif()
  layer_of("${path}" layer)
  get_filename_component(dir "${src}/${path}" DIRECTORY)
  # One list element a line: characters that CMake lists treat specially are replaced first.
  string(REGEX REPLACE "[][;\\\\]" "_" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(name "${CMAKE_MATCH_2}")
    # A quoted include is looked for beside the file first, then under src/ (the include
    # folder); an include in angle brackets only there. Library headers are found in neither.
    set(target "")
    if(CMAKE_MATCH_1 STREQUAL "\"" AND EXISTS "${dir}/${name}")
      get_filename_component(target "${dir}/${name}" ABSOLUTE)
    elseif(EXISTS "${src}/${name}")
      get_filename_component(target "${src}/${name}" ABSOLUTE)
    endif()
    if(target STREQUAL "" OR NOT target MATCHES "^${src}/")
      continue()
    endif()
    file(RELATIVE_PATH included "${src}" "${target}")
    layer_of("${included}" target_layer)
    # A row may also name single files of another layer (a contract header).
    if(target_layer IN_LIST kAllowed_${layer} OR included IN_LIST kAllowed_${layer}
       OR "${path}|${included}" IN_LIST kExceptions)
      continue()
    endif()
    string(REPLACE ";" ", " allowed "${kAllowed_${layer}}")
    list(APPEND bad "src/${path}:${number}: includes ${included} (${target_layer}): ${layer} may include only ${allowed}")
  endforeach()
endforeach()

# The logic folders never include widgets; their forms live in <unit>_forms.
foreach(dir foundation admin model database dataentry window sources risk download laptop addons plugins)
  file(GLOB_RECURSE files "${src}/${dir}/*.h" "${src}/${dir}/*.cpp")
  foreach(f ${files})
    # Form units (forms/, their own object library) may use widgets.
    if(f MATCHES "/forms/")
      continue()
    endif()
    file(STRINGS "${f}" lines REGEX "#include <(QWidget|QDialog|QMessageBox|QGraphics|QtWidgets|ui_)")
    foreach(line ${lines})
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${f}")
      list(APPEND bad "${shown}: ${line}: a logic unit includes a widget header (only forms/ may)")
    endforeach()
  endforeach()
endforeach()

if(bad)
  list(LENGTH bad count)
  string(REPLACE ";" "\n" shown "${bad}")
  message(FATAL_ERROR "${count} include(s) against the layers:\n${shown}")
endif()
