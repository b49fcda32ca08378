# Which folder may include which. Calls go down: app/ orchestrates; the
# subsystems reach app/ only through the table, the platform bundle and the
# hooks app/ fills in; the transport knows only frames, rings, sockets and
# the lobby bus; protocol/, the card rules and the hint engine are pure; the
# platform sees only the widget model; the server shares only the protocol
# library and the key scheme with the client.
#
#   cmake -DSOURCE_DIR=<repo> -P include_rules.cmake
#
# Fails naming every file and include that breaks a rule, and every folder
# under src/ that has no rule.

cmake_minimum_required(VERSION 3.20)

set(violations "")

# The top folders the project's own includes start with. An include in angle
# brackets is checked too when it starts with one of them.
set(project_folders
    "app|transport|table|play|hint|settlement|chat|props|sound|ui|protocol|cards|platform|server|keys|lobby")

# check(<folder> <rule text> [ONLY <regex>] [DENY <regex>] [EXCEPT <regex>])
# Every include of a file under <folder> must match ONLY (when given) and
# must not match DENY unless it also matches EXCEPT.
function(check folder rule)
  cmake_parse_arguments(ARG "" "ONLY;DENY;EXCEPT" "" ${ARGN})
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp"
       "${SOURCE_DIR}/${folder}/*.c")
  foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
        set(path "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(([a-z_]+)/[^>]*)>" AND CMAKE_MATCH_2 MATCHES
                                                                              "^(${project_folders})$")
        set(path "${CMAKE_MATCH_1}")
      else()
        continue()
      endif()
      set(bad FALSE)
      if(DEFINED ARG_ONLY AND NOT path MATCHES "${ARG_ONLY}")
        set(bad TRUE)
      endif()
      if(DEFINED ARG_DENY AND path MATCHES "${ARG_DENY}")
        if(NOT DEFINED ARG_EXCEPT OR NOT path MATCHES "${ARG_EXCEPT}")
          set(bad TRUE)
        endif()
      endif()
      if(bad)
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
        list(APPEND violations "${rel}: #include \"${path}\"  (${rule})")
      endif()
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

# The pure layer: what the client and the server share, and the rules and
# proposals that need nothing but hands and plays.
foreach(folder protocol cards hint)
  check(src/${folder} "${folder}/ includes only protocol/, cards/, hint/ and the standard library"
        ONLY "^(protocol|cards|hint)/")
endforeach()

check(src/transport "transport/ knows frames, sockets and the bus: no table, screen or orchestration"
      ONLY "^((transport|protocol|cards)/|platform/[a-z_]+\\.h$)")

# The widget model is plain properties; the platform draws it and sees no
# subsystem (the plug-in's C interface names the entry points it resolves).
check(src/ui/model "ui/model/ includes only itself and the standard library" ONLY "^ui/model/")
check(src/platform "platform/ includes no subsystem: only platform/, protocol/ and the widget model"
      ONLY "^((platform|protocol|ui/model)/|props/vorlan_props_abi\\.h$|app/platform\\.h$)")

# The subsystems reach app/ only through the table, the platform bundle and
# the hooks app/ fills in, never through its orchestration.
foreach(folder table play settlement chat props sound ui)
  check(src/${folder} "${folder}/ reaches app/ only through app/table.h, app/platform.h and hooks"
        DENY "^app/" EXCEPT "^app/(table|platform|[a-z_]*hooks?)\\.h$")
endforeach()

check(server "the server includes only protocol/, cards/, keys/ and itself" ONLY "^(server|protocol|cards|keys)/")
check(keys "keys/ includes only itself" ONLY "^keys/")
check(lobby "the lobby program sees only the transport, the platform, the keys and the servers table"
      ONLY "^((lobby|transport|protocol|platform|keys)/|server/(server_registry|sql_driver)\\.h$)")
check(plugins "a plug-in sees only its own files, the plug-in's C interface and the protocol"
      ONLY "^([a-z_]+\\.h$|props/vorlan_props_abi\\.h$|protocol/)")

# Every folder under src/ has a rule above, or is app/, which orchestrates
# them all. A new folder gets its rule here before it can land.
set(ruled "app;protocol;cards;hint;transport;ui;platform;table;play;settlement;chat;props;sound")
file(GLOB entries LIST_DIRECTORIES true "${SOURCE_DIR}/src/*")
foreach(entry ${entries})
  if(IS_DIRECTORY "${entry}")
    get_filename_component(name "${entry}" NAME)
    if(NOT name IN_LIST ruled)
      list(APPEND violations "src/${name}/: a folder without an include rule")
    endif()
  endif()
endforeach()

list(LENGTH violations count)
if(count GREATER 0)
  string(REPLACE ";" "\n" text "${violations}")
  message(FATAL_ERROR "Includes against the layering:\n${text}")
endif()
message(STATUS "Include rules hold")
