# Whatever differs between the database engines is decided by the dialect
# (src/database/uSqlDialect*): no other file of src/ compares an engine kind or a Qt driver
# name. Run as a script: SOURCE_DIR is the project's folder.
cmake_minimum_required(VERSION 3.25)

# A comparison with an engine kind (eDBTypes) or a driver name, or a case of a switch over kinds.
set(kComparison
  "(==|!=)[ \t]*dbt[A-Z]"
  "dbt[A-Za-z]+[ \t]*(==|!=)"
  "case[ \t]+dbt[A-Z]"
  "driverName\\(\\)[ \t]*(==|!=)"
  "(==|!=)[ \t]*[A-Za-z_.>-]*driverName\\(\\)"
  "(==|!=)[ \t]*(QLatin1String|QStringLiteral)?[ \t(]*\"Q(SQLITE|MYSQL|MARIADB|ODBC)\"")
# Comparisons let through, each "<file under src/>|<the line, trimmed>": the connection-string
# form shows one page for each kind of string the connection reads.
set(kExceptions
  "database/forms/uConnectionStringForm.cpp|if (text.trimmed().isEmpty() || (spec.isValid() && spec.kind == dbtMSAccess))"
  "database/forms/uConnectionStringForm.cpp|else if (spec.isValid() && spec.kind == dbtMySql)"
  "database/forms/uConnectionStringForm.cpp|else if (spec.isValid() && spec.kind == dbtSQLServer && isSqlServerProvider(items))")

set(src "${SOURCE_DIR}/src")
set(bad "")
file(GLOB_RECURSE files RELATIVE "${src}" "${src}/*.h" "${src}/*.cpp")
foreach(path ${files})
  if(path MATCHES "^database/uSqlDialect")
    continue()
  endif()
  file(STRINGS "${src}/${path}" lines REGEX "dbt[A-Z]|driverName|\"Q(SQLITE|MYSQL|MARIADB|ODBC)\"")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    # Comments may name a kind.
    if(line MATCHES "^(//|/[*]|[*])")
      continue()
    endif()
    foreach(pattern ${kComparison})
      if(line MATCHES "${pattern}")
        if(NOT "${path}|${line}" IN_LIST kExceptions)
          list(APPEND bad "src/${path}: ${line}")
        endif()
        break()
      endif()
    endforeach()
  endforeach()
endforeach()

if(bad)
  list(LENGTH bad count)
  string(REPLACE ";" "\n" shown "${bad}")
  message(FATAL_ERROR "${count} engine decision(s) outside the dialect (give TSqlDialect a member "
                      "for the question instead):\n${shown}")
endif()
