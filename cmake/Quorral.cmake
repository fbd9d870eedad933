# Helpers shared by the subsystem folders.

# quorral_library(<target> [LINKS <libs>...])
# A static library of every .cpp in the calling folder; sources in
# subfolders belong to the subfolder's own library.
function(quorral_library target)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${QUORRAL_WARNINGS})
  if(ARG_LINKS)
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  endif()
endfunction()

# quorral_test_folder(<name> LINKS <libs>... [LABELS <labels>...])
# One GoogleTest program of every .cpp in the calling folder.
function(quorral_test_folder name)
  cmake_parse_arguments(ARG "" "" "LINKS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target ${name}_tests)
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${QUORRAL_WARNINGS} ${QUORRAL_TEST_OPTIMIZE})
  # GoogleTest's header dominates the compile time of small test files.
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main)
  target_link_libraries(${target} PRIVATE quorral_test_program)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set(labels "${name};${ARG_LABELS}")
  set(environment "SDL_AUDIODRIVER=dummy")
  if(QUORRAL_SANITIZE)
    # Under the sanitizers a process start costs more than most tests, so
    # each program runs whole, as one test; one that ends before its last
    # test fails even with exit code 0.
    add_test(NAME ${target}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}>
              -P ${PROJECT_SOURCE_DIR}/cmake/RunWholeTestProgram.cmake
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${target} PROPERTIES LABELS "${labels}" ENVIRONMENT "${environment}")
  else()
    include(GoogleTest)
    gtest_discover_tests(${target}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES LABELS "${labels}" ENVIRONMENT "${environment}"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
