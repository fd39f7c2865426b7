# Run as a script: LAUNCHER_FOLDER is the launcher's folder, LIBRARY_FOLDER the main library's,
# PDFTOTEXT the text extractor. Fails with a message for each fault it finds.
cmake_minimum_required(VERSION 3.25)

# The start-up form offers "Getting started.pdf" from its own folder; the pedigree window's
# "Getting started..." opens "Getting started with Lineacor.pdf", found beside the library.
set(kManuals
  "${LAUNCHER_FOLDER}/Getting started.pdf"
  "${LIBRARY_FOLDER}/Getting started with Lineacor.pdf")
# What the first-run offer promises, and the rest of a first day.
set(kSections
  "Getting started with Lineacor"
  "Starting Lineacor"
  "Logging on"
  "Creating a family"
  "Adding relatives"
  "Entering names and a diagnosis"
  "Finding a family again"
  "Printing"
  "Adding a user")

# (The PDF's text joins "ff" and "fi" into one letter: the words leave them out.)
set(kKeyWords
  "Use the keyboard in Quick Edit Mode: press Q to turn it on or"
  "These keys do nothing while Quick Edit Mode is"
  "in Quick Edit Mode, T makes dizygotic twins")

if(NOT PDFTOTEXT)
  message(FATAL_ERROR "pdftotext is missing (poppler-utils)")
endif()

set(faults "")
set(hashes "")
foreach(manual ${kManuals})
  if(NOT EXISTS "${manual}" OR IS_DIRECTORY "${manual}")
    string(APPEND faults "\n  missing: ${manual}")
    continue()
  endif()
  # "%PDF-", read as hexadecimal digits: text mode would let line endings in.
  file(READ "${manual}" head LIMIT 5 HEX)
  if(NOT head STREQUAL "255044462d")
    string(APPEND faults "\n  not a PDF file: ${manual}")
    continue()
  endif()
  file(SHA256 "${manual}" hash)
  list(APPEND hashes ${hash})
  execute_process(COMMAND "${PDFTOTEXT}" "${manual}" -
                  OUTPUT_VARIABLE text RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    string(APPEND faults "\n  unreadable (${error}): ${manual}")
    continue()
  endif()
  foreach(section ${kSections})
    string(FIND "${text}" "${section}" at)
    if(at LESS 0)
      string(APPEND faults "\n  no section \"${section}\" in ${manual}")
    endif()
  endforeach()
  # The keys that add relatives work only in Quick Edit Mode: the manual says so where it names
  # them (a sentence may run over a line end).
  string(REGEX REPLACE "[ \t\r\n]+" " " flowing "${text}")
  foreach(words ${kKeyWords})
    string(FIND "${flowing}" "${words}" at)
    if(at LESS 0)
      string(APPEND faults "\n  no \"${words}\" in ${manual}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES hashes)
list(LENGTH hashes distinct)
if(distinct GREATER 1)
  string(APPEND faults "\n  the two names hold different manuals")
endif()

if(faults)
  message(FATAL_ERROR "The Getting started manual is not shipped as it should be:${faults}")
endif()
