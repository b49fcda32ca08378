# Window and widget names appear as string literals only in
# src/ui/model/widget_names.h; everywhere else in src/ the code names them by
# their constants.
#
#   cmake -DSOURCE_DIR=<repo> -P widget_names.cmake
#
# Fails naming every file and line that spells one out.

cmake_minimum_required(VERSION 3.20)

set(table "${SOURCE_DIR}/src/ui/model/widget_names.h")
file(STRINGS "${table}" entries REGEX "X\\(k[A-Za-z0-9_]+, \"[^\"]+\"\\)")
set(names "")
foreach(entry ${entries})
  string(REGEX MATCHALL "X\\(k[A-Za-z0-9_]+, \"[^\"]+\"\\)" pairs "${entry}")
  foreach(pair ${pairs})
    string(REGEX REPLACE "^X\\(k[A-Za-z0-9_]+, \"([^\"]+)\"\\)$" "\\1" name "${pair}")
    list(APPEND names "${name}")
  endforeach()
endforeach()
list(LENGTH names count)
if(count LESS 50)
  message(FATAL_ERROR "Read only ${count} names from ${table}: has its form changed?")
endif()
list(JOIN names "|" alternatives)

set(violations "")
file(GLOB_RECURSE files "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
list(REMOVE_ITEM files "${table}")
foreach(file ${files})
  file(STRINGS "${file}" lines REGEX "\"(${alternatives})\"")
  foreach(line ${lines})
    # A line comment may quote a name; code may not. ("//" after a colon is
    # an address inside a string, not a comment.)
    string(REGEX REPLACE "(^|[^:])//.*$" "\\1" code "${line}")
    if(code MATCHES "\"(${alternatives})\"")
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
      string(STRIP "${line}" shown)
      list(APPEND violations "${rel}: \"${CMAKE_MATCH_1}\" in: ${shown}")
    endif()
  endforeach()
endforeach()

list(LENGTH violations bad)
if(bad GREATER 0)
  string(REPLACE ";" "\n" text "${violations}")
  message(FATAL_ERROR "Widget names spelt out instead of named by their constants:\n${text}")
endif()
message(STATUS "${count} window and widget names, each spelt out only in widget_names.h")
