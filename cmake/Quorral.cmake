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

# quorral_test_folder(<name> LINKS <libs>... [LABELS <labels>...] [HANDHELD])
# One GoogleTest program of every .cpp in the calling folder; HANDHELD
# builds it as a part of the handheld program (quorral_handheld_program).
function(quorral_test_folder name)
  cmake_parse_arguments(ARG "HANDHELD" "" "LINKS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target ${name}_tests)
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${QUORRAL_WARNINGS} ${QUORRAL_TEST_OPTIMIZE})
  # GoogleTest's header dominates the compile time of small test files.
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main)
  target_link_libraries(${target} PRIVATE quorral_test_program)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  if(ARG_HANDHELD)
    set_target_properties(${target} PROPERTIES QUORRAL_PROGRAM handheld)
  endif()
  set(labels "${name};${ARG_LABELS}")
  set(environment "SDL_AUDIODRIVER=dummy")
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    # An emulated program cannot start itself again: death tests fork.
    list(APPEND environment "GTEST_DEATH_TEST_STYLE=fast")
  endif()
  if(QUORRAL_SANITIZE OR CMAKE_CROSSCOMPILING_EMULATOR)
    # Under the sanitizers or an emulator a process start costs more than
    # most tests, so each program runs whole, as one test; one that ends
    # before its last test fails even with exit code 0.
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "|" emulator)
    add_test(NAME ${target}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> "-DEMULATOR=${emulator}"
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

# The two programs. Code that QUORRAL_HANDHELD changes is built twice:
# <target> for the desktop program and <target>_handheld for the handheld
# program. Code that it does not change is built once and links
# quorral_core_for_program, which stands for the core (with its system
# layer) of whichever program or test links it: a target with the property
# QUORRAL_PROGRAM set to "handheld" gets the handheld core.

# quorral_program_library(<target> [SOURCES <files>...] [DESKTOP_LINKS <libs>...]
#                         [HANDHELD_LINKS <libs>...] [LINKS <libs>...] [BOTH])
# The folder's .cpp files (or SOURCES) as <target> and <target>_handheld;
# LINKS go to both. A handheld-only build makes the handheld one alone,
# unless BOTH (the core, which the build's own tools run on).
function(quorral_program_library target)
  cmake_parse_arguments(ARG "BOTH" "" "SOURCES;DESKTOP_LINKS;HANDHELD_LINKS;LINKS" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT QUORRAL_HANDHELD_ONLY OR ARG_BOTH)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${QUORRAL_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DESKTOP_LINKS} ${ARG_LINKS})
  endif()
  add_library(${target}_handheld STATIC ${sources})
  target_include_directories(${target}_handheld PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target}_handheld PRIVATE ${QUORRAL_WARNINGS})
  target_compile_definitions(${target}_handheld PUBLIC QUORRAL_HANDHELD)
  target_link_libraries(${target}_handheld PUBLIC ${ARG_HANDHELD_LINKS} ${ARG_LINKS})
endfunction()

# Marks executables as parts of the handheld program: what they link is
# built for it (see quorral_core_for_program).
function(quorral_handheld_program)
  set_target_properties(${ARGN} PROPERTIES QUORRAL_PROGRAM handheld)
endfunction()

# The targets the handheld program may never link, and the walk that
# enforces it at configure time.
set(QUORRAL_HANDHELD_FORBIDDEN
  quorral_core quorral_desktop quorral_desktop_system quorral_platform quorral_opengl
  quorral_desktop_audio quorral_desktop_media quorral_scene3d_opengl quorral_net quorral_game
  SDL2::SDL2 SDL2::SDL2main SDL2_mixer::SDL2_mixer OpenGL::GL OpenGL::EGL OpenGL::OpenGL
  OpenGL::GLX)

# Every target the handheld form of <target> links, directly or through
# others, into <out>. The choice of quorral_core_for_program is read as
# the handheld program reads it.
function(quorral_handheld_closure target out)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(NOT TARGET ${item})
      continue()
    endif()
    get_target_property(type ${item} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${item} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      # The program choice, then CMake's own wrapper of private links.
      string(REGEX REPLACE "^\\$<IF:\\$<STREQUAL:\\$<TARGET_PROPERTY:QUORRAL_PROGRAM>,handheld>,([^,>]+),[^,>]+>$" "\\1" link "${link}")
      string(REGEX REPLACE "^\\$<LINK_ONLY:([^>]+)>$" "\\1" link "${link}")
      if(link MATCHES "^\\$<")
        message(FATAL_ERROR "${target}: cannot follow the link item ${link}")
      endif()
      list(APPEND pending ${link})
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when <target> would link a forbidden target.
function(quorral_check_handheld_closure target)
  quorral_handheld_closure(${target} closure)
  foreach(item IN LISTS closure)
    if(item IN_LIST QUORRAL_HANDHELD_FORBIDDEN)
      message(FATAL_ERROR "The handheld target ${target} links ${item}, which the handheld program may not link")
    endif()
  endforeach()
endfunction()
