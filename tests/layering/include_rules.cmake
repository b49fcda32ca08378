# Which folder may include which. Calls go down: app/ orchestrates, the
# transport knows only frames, rings, sockets and the lobby bus, the card
# rules and the hint engine are pure, and the server shares only the
# protocol library with the client.
#
#   cmake -DSOURCE_DIR=<repo> -P include_rules.cmake
#
# Fails naming every file and include that breaks a rule.

set(violations "")

# Every quoted include of a file under `folder` is checked: with mode DENY
# it must not match `pattern`, with mode ONLY it must.
function(check folder mode pattern rule)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" path "${line}")
      if(path MATCHES "${pattern}")
        set(matches TRUE)
      else()
        set(matches FALSE)
      endif()
      if((mode STREQUAL "DENY" AND matches) OR (mode STREQUAL "ONLY" AND NOT matches))
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
        list(APPEND violations "${rel}: #include \"${path}\"  (${rule})")
      endif()
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

check(src/transport DENY "^(app|table|play|settlement|ui|chat|props|sound|hint)/"
      "transport/ knows no table, screen or orchestration")
check(src/cards ONLY "^(cards|hint)/" "cards/ includes only cards/, hint/ and the standard library")
check(src/hint ONLY "^(cards|hint)/" "hint/ includes only cards/, hint/ and the standard library")
check(server DENY "^(src/)?(table|ui|app)/" "the server shares only the protocol library with the client")

list(LENGTH violations count)
if(count GREATER 0)
  string(REPLACE ";" "\n" text "${violations}")
  message(FATAL_ERROR "Includes against the layering:\n${text}")
endif()
message(STATUS "Include rules hold")
