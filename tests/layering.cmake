# The layers of the source tree and the directions in which they may include each other.
# Run as a script: SOURCE_DIR is the project's folder; CORE_UNITS and X11_UNITS name the
# units (paths under src/ without extension, separated by ",") of foundation_core (with
# foundation_core_forms) and of foundation_x11.
#
# The rules are the table of layers in src/README.md, read here, so that the two cannot
# disagree: each row "| `layer` | what it holds | the layers it may include |", where the last
# column may also name single files of another layer (a contract header).
cmake_minimum_required(VERSION 3.25)

set(readme "${SOURCE_DIR}/src/README.md")
file(STRINGS "${readme}" rows REGEX "^[|] *`[^`]*` *[|]")
set(kLayers "")
set(bad "")
foreach(row ${rows})
  if(NOT row MATCHES "^[|] *`([a-z0-9]+)` *[|][^|]*[|]([^|]*)[|] *$")
    list(APPEND bad "src/README.md: a row of the table of layers cannot be read: ${row}")
    continue()
  endif()
  set(layer ${CMAKE_MATCH_1})
  string(REPLACE "`" "" allowed "${CMAKE_MATCH_2}")
  string(STRIP "${allowed}" allowed)
  string(REGEX REPLACE " *, *" ";" allowed "${allowed}")
  if(layer IN_LIST kLayers)
    list(APPEND bad "src/README.md: the layer ${layer} has two rows")
  endif()
  list(APPEND kLayers ${layer})
  set(kAllowed_${layer} ${allowed})
endforeach()
if(NOT kLayers)
  message(FATAL_ERROR "src/README.md holds no table of layers")
endif()
# Each row names only layers of the table, itself among them, or files under src/.
foreach(layer ${kLayers})
  if(NOT layer IN_LIST kAllowed_${layer})
    list(APPEND bad "src/README.md: the row of ${layer} does not name the layer itself")
  endif()
  foreach(name ${kAllowed_${layer}})
    if(NOT name IN_LIST kLayers AND NOT (name MATCHES "/" AND EXISTS "${SOURCE_DIR}/src/${name}"))
      list(APPEND bad "src/README.md: the row of ${layer} names ${name}, neither a layer nor a file under src/")
    endif()
  endforeach()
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

set(kUsedLayers "")
file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*.h" "${src}/*.cpp")
foreach(path ${files})
  layer_of("${path}" layer)
  if(NOT layer IN_LIST kUsedLayers)
    list(APPEND kUsedLayers ${layer})
    if(NOT layer IN_LIST kLayers)
      list(APPEND bad "src/${path}: its layer, ${layer}, has no row in the table of src/README.md")
    endif()
  endif()
  file(READ "${src}/${path}" text)
  if(NOT text MATCHES "#[ \t]*include")
    continue()
  endif()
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

# A row that no file belongs to is a layer the tree no longer has.
foreach(layer ${kLayers})
  if(NOT layer IN_LIST kUsedLayers)
    list(APPEND bad "src/README.md: no file belongs to the layer ${layer}")
  endif()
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

# Whatever differs between the database engines is decided by the dialect
# (src/database/uSqlDialect*): no other file compares an engine kind or a Qt driver name; it asks
# the dialect a question of its own instead. A comparison with an engine kind (eDBTypes) or a driver name, or a case of a switch over kinds.
set(kComparison
  "(==|!=)[ \t]*dbt[A-Z]"
  "dbt[A-Za-z]+[ \t]*(==|!=)"
  "case[ \t]+dbt[A-Z]"
  "driverName\\(\\)[ \t]*(==|!=)"
  "(==|!=)[ \t]*[A-Za-z_.>-]*driverName\\(\\)"
  "(==|!=)[ \t]*(QLatin1String|QStringLiteral)?[ \t(]*\"Q(SQLITE|MYSQL|MARIADB|ODBC)\"")
# Comparisons let through, each "<file under src/>|<the line, trimmed>": the connection-string
# form shows one page for each kind of string the connection reads.
set(kEngineExceptions
  "database/forms/uConnectionStringForm.cpp|if (text.trimmed().isEmpty() || (spec.isValid() && spec.kind == dbtMSAccess))"
  "database/forms/uConnectionStringForm.cpp|else if (spec.isValid() && spec.kind == dbtMySql)"
  "database/forms/uConnectionStringForm.cpp|else if (spec.isValid() && spec.kind == dbtSQLServer && isSqlServerProvider(items))")

file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*.h" "${src}/*.cpp")
foreach(path ${files})
  if(path MATCHES "^database/uSqlDialect")
    continue()
  endif()
  file(STRINGS "${src}/${path}" lines REGEX "dbt[A-Z]|driverName|\"Q(SQLITE|MYSQL|MARIADB|ODBC)\"")
  foreach(line IN LISTS lines)
    # Without the semicolons, which CMake lists take for separators.
    string(REGEX REPLACE "[\\;]+" "" line "${line}")
    string(STRIP "${line}" line)
    # Comments may name a kind.
    if(line MATCHES "^(//|/[*]|[*])")
      continue()
    endif()
    foreach(pattern ${kComparison})
      if(line MATCHES "${pattern}")
        if(NOT "${path}|${line}" IN_LIST kEngineExceptions)
          list(APPEND bad "src/${path}: ${line}: an engine decision outside the dialect")
        endif()
        break()
      endif()
    endforeach()
  endforeach()
endforeach()

if(bad)
  list(LENGTH bad count)
  string(REPLACE ";" "\n" shown "${bad}")
  message(FATAL_ERROR "${count} fault(s) against the rules of src/README.md:\n${shown}")
endif()
