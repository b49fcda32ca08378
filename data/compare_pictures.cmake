# Draws the pictures into SCRATCH and holds them against the committed ones
# as decoded pictures (compare-pictures): a painter changed without the
# pictures being redrawn shows as stale, while the few rounding steps in
# which another machine's drawing differs do not.
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${GENERATOR} ${SCRATCH} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${rc}")
endif()
execute_process(COMMAND ${COMPARER} ${COMMITTED} ${SCRATCH} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "data/pictures is stale (the pictures listed above); run the 'pictures' target")
endif()
message(STATUS "all pictures match the generator")
