# lineacor_version_info(<target> [options]) gives a deliverable its version block:
# a read-only ELF section ".lineacor.verinfo" that TVerInfoRes (src/foundation/
# uVerInfo.h) reads back from the file. All numbers are little-endian:
#
#   "LNCVINFO"                 8 bytes
#   fixed part length          uint32 (52)
#   fixed part                 13 x uint32: signature 0xFEEF04BD, structure
#                              version 0x00010000, file version (high, low),
#                              product version (high, low), flags mask, flags,
#                              OS, file type, file subtype, date (high, low)
#   language pairs             uint32 count, then (uint16 language, uint16 code page) each
#   strings length             uint32, then key NUL value NUL ... (UTF-8)
#
# Each version word holds two parts: 4.2.0.7 is 0x00040002 0x00000007.
#
# Options (all optional):
#   VERSION <a[.b[.c[.d]]]>    file version; default PROJECT_VERSION
#   PRODUCT_VERSION <...>      default VERSION
#   FLAGS <names>              DEBUG PRERELEASE PATCHED PRIVATEBUILD INFOINFERRED SPECIALBUILD
#   FLAGS_MASK <n>             the flags that are valid; default 0x3F (all)
#   OS <n>                     default 0 (none of the values the reader names)
#   LANGUAGE <n>, CODEPAGE <n> default 0x0809 (English, United Kingdom), 65001 (UTF-8)
#   COMPANY_NAME, FILE_DESCRIPTION, INTERNAL_NAME, LEGAL_COPYRIGHT, LEGAL_TRADEMARKS,
#   ORIGINAL_FILENAME, PRODUCT_NAME, COMMENTS <text>
#                              the key strings; a key left empty is left out.
#                              INTERNAL_NAME defaults to the target's name,
#                              ORIGINAL_FILENAME to its file name, PRODUCT_NAME to
#                              "Lineacor", COMPANY_NAME to "Lineacor".

set(LINEACOR_VERINFO_SECTION ".lineacor.verinfo")

function(_lineacor_verinfo_u32 out value)
  math(EXPR b0 "(${value}) & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR b1 "((${value}) >> 8) & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR b2 "((${value}) >> 16) & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR b3 "((${value}) >> 24) & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
  set(${out} "${${out}}${b0},${b1},${b2},${b3}," PARENT_SCOPE)
endfunction()

function(_lineacor_verinfo_u16 out value)
  math(EXPR b0 "(${value}) & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR b1 "((${value}) >> 8) & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
  set(${out} "${${out}}${b0},${b1}," PARENT_SCOPE)
endfunction()

# Text as bytes followed by a NUL; counts the bytes into <count>.
function(_lineacor_verinfo_text out count text)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" hexLength)
  math(EXPR n "${${count}} + ${hexLength} / 2 + 1")
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  set(${out} "${${out}}${bytes}0x00," PARENT_SCOPE)
  set(${count} ${n} PARENT_SCOPE)
endfunction()

# "a.b.c.d" as its two version words.
function(_lineacor_verinfo_words version high low)
  if(NOT version MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
    message(FATAL_ERROR "lineacor_version_info: \"${version}\" is not a version of up to four numbers")
  endif()
  string(REPLACE "." ";" parts "${version}")
  list(LENGTH parts n)
  while(n LESS 4)
    list(APPEND parts 0)
    math(EXPR n "${n} + 1")
  endwhile()
  foreach(part IN LISTS parts)
    if(part GREATER 65535)
      message(FATAL_ERROR "lineacor_version_info: part ${part} of \"${version}\" does not fit 16 bits")
    endif()
  endforeach()
  list(GET parts 0 a)
  list(GET parts 1 b)
  list(GET parts 2 c)
  list(GET parts 3 d)
  math(EXPR h "(${a} << 16) | ${b}")
  math(EXPR l "(${c} << 16) | ${d}")
  set(${high} ${h} PARENT_SCOPE)
  set(${low} ${l} PARENT_SCOPE)
endfunction()

function(lineacor_version_info target)
  set(keys COMPANY_NAME FILE_DESCRIPTION INTERNAL_NAME LEGAL_COPYRIGHT LEGAL_TRADEMARKS
           ORIGINAL_FILENAME PRODUCT_NAME COMMENTS)
  cmake_parse_arguments(PARSE_ARGV 1 ARG ""
                        "VERSION;PRODUCT_VERSION;FLAGS_MASK;OS;LANGUAGE;CODEPAGE;${keys}" "FLAGS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "lineacor_version_info: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_VERSION)
    set(ARG_VERSION "${PROJECT_VERSION}")
  endif()
  if(NOT ARG_PRODUCT_VERSION)
    set(ARG_PRODUCT_VERSION "${ARG_VERSION}")
  endif()
  if(NOT DEFINED ARG_FLAGS_MASK)
    set(ARG_FLAGS_MASK 0x3F)
  endif()
  if(NOT DEFINED ARG_OS)
    set(ARG_OS 0)
  endif()
  if(NOT DEFINED ARG_LANGUAGE)
    set(ARG_LANGUAGE 0x0809)
  endif()
  if(NOT DEFINED ARG_CODEPAGE)
    set(ARG_CODEPAGE 65001)
  endif()
  if(NOT DEFINED ARG_COMPANY_NAME)
    set(ARG_COMPANY_NAME "Lineacor")
  endif()
  if(NOT DEFINED ARG_PRODUCT_NAME)
    set(ARG_PRODUCT_NAME "Lineacor")
  endif()
  if(NOT DEFINED ARG_INTERNAL_NAME)
    set(ARG_INTERNAL_NAME "${target}")
  endif()

  get_target_property(type ${target} TYPE)
  get_target_property(outputName ${target} OUTPUT_NAME)
  if(NOT outputName)
    set(outputName ${target})
  endif()
  if(type STREQUAL "SHARED_LIBRARY")
    set(fileType 2)
    set(fileName "${CMAKE_SHARED_LIBRARY_PREFIX}${outputName}${CMAKE_SHARED_LIBRARY_SUFFIX}")
  elseif(type STREQUAL "MODULE_LIBRARY")
    set(fileType 2)
    set(fileName "${CMAKE_SHARED_MODULE_PREFIX}${outputName}${CMAKE_SHARED_MODULE_SUFFIX}")
  elseif(type STREQUAL "EXECUTABLE")
    set(fileType 1)
    set(fileName "${outputName}${CMAKE_EXECUTABLE_SUFFIX}")
  else()
    message(FATAL_ERROR "lineacor_version_info: ${target} is not a library or program")
  endif()
  if(NOT DEFINED ARG_ORIGINAL_FILENAME)
    set(ARG_ORIGINAL_FILENAME "${fileName}")
  endif()

  set(flagValues DEBUG 0x1 PRERELEASE 0x2 PATCHED 0x4 PRIVATEBUILD 0x8 INFOINFERRED 0x10
                 SPECIALBUILD 0x20)
  set(flags 0)
  foreach(flag IN LISTS ARG_FLAGS)
    list(FIND flagValues "${flag}" at)
    if(at LESS 0)
      message(FATAL_ERROR "lineacor_version_info: unknown flag ${flag}")
    endif()
    math(EXPR at "${at} + 1")
    list(GET flagValues ${at} value)
    math(EXPR flags "${flags} | ${value}")
  endforeach()

  _lineacor_verinfo_words("${ARG_VERSION}" fileHigh fileLow)
  _lineacor_verinfo_words("${ARG_PRODUCT_VERSION}" productHigh productLow)

  set(bytes "")
  string(HEX "LNCVINFO" magic)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${magic}")
  _lineacor_verinfo_u32(bytes 52)
  foreach(value 0xFEEF04BD 0x00010000 ${fileHigh} ${fileLow} ${productHigh} ${productLow}
                ${ARG_FLAGS_MASK} ${flags} ${ARG_OS} ${fileType} 0 0 0)
    _lineacor_verinfo_u32(bytes ${value})
  endforeach()
  _lineacor_verinfo_u32(bytes 1)
  _lineacor_verinfo_u16(bytes ${ARG_LANGUAGE})
  _lineacor_verinfo_u16(bytes ${ARG_CODEPAGE})

  # The strings in the order the reader's key kinds name them. The values go
  # through variable names, not a list, so a ";" in a text stays a ";".
  set(ARG_FILE_VERSION "${ARG_VERSION}")
  set(ARG_PRODUCT_VERSION_TEXT "${ARG_PRODUCT_VERSION}")
  set(keyNames CompanyName FileDescription FileVersion InternalName LegalCopyright
               LegalTrademarks OriginalFilename ProductName ProductVersion Comments)
  set(valueVariables ARG_COMPANY_NAME ARG_FILE_DESCRIPTION ARG_FILE_VERSION ARG_INTERNAL_NAME
                     ARG_LEGAL_COPYRIGHT ARG_LEGAL_TRADEMARKS ARG_ORIGINAL_FILENAME
                     ARG_PRODUCT_NAME ARG_PRODUCT_VERSION_TEXT ARG_COMMENTS)
  set(strings "")
  set(stringsLength 0)
  foreach(key variable IN ZIP_LISTS keyNames valueVariables)
    if(NOT "${${variable}}" STREQUAL "")
      _lineacor_verinfo_text(strings stringsLength "${key}")
      _lineacor_verinfo_text(strings stringsLength "${${variable}}")
    endif()
  endforeach()
  _lineacor_verinfo_u32(bytes ${stringsLength})
  string(APPEND bytes "${strings}")
  string(REGEX REPLACE ",$" "" bytes "${bytes}")

  set(section "${LINEACOR_VERINFO_SECTION}")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_verinfo.c")
  file(CONFIGURE OUTPUT "${source}" @ONLY CONTENT
"/* The version block of @target@, made by lineacor_version_info(); change the CMake call, not this file. */
static const unsigned char lineacorVersionInfo[]
    __attribute__((section(\"@section@\"), used, aligned(4))) = {
    @bytes@
};
")
  target_sources(${target} PRIVATE "${source}")
endfunction()
