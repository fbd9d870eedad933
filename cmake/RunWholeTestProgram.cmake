# cmake -DPROGRAM=<test program> [-DEMULATOR=<command|argument...>] -P RunWholeTestProgram.cmake
# Runs a GoogleTest program whole and fails when it fails, and also when it
# ends before GoogleTest finished: GoogleTest makes the marker file when it
# starts and removes it only after its last test.
if(NOT PROGRAM)
  message(FATAL_ERROR "PROGRAM is not set")
endif()
get_filename_component(name "${PROGRAM}" NAME)
set(marker "${CMAKE_CURRENT_BINARY_DIR}/${name}.running")
file(REMOVE "${marker}")
set(ENV{TEST_PREMATURE_EXIT_FILE} "${marker}")
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${PROGRAM}" RESULT_VARIABLE result)
if(EXISTS "${marker}")
  file(REMOVE "${marker}")
  message(FATAL_ERROR "${name} ended before its last test (exit: ${result})")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${name} failed (exit: ${result})")
endif()
