# quorral_gl_function_table(<output file>)
# Writes a C++ table of every OpenGL function the system's GL headers
# declare, each with the header block that declares it: "GL_VERSION_x_y" for
# a core version, else the extension's name. Functions of gl.h outside any
# block belong to OpenGL 1.1.
function(quorral_gl_function_table output)
  find_file(QUORRAL_GLEXT_H GL/glext.h PATHS ${OPENGL_INCLUDE_DIR} REQUIRED)
  get_filename_component(folder ${QUORRAL_GLEXT_H} DIRECTORY)
  set(entries "")
  set(known "")
  foreach(header glext.h gl.h)
    set(block GL_VERSION_1_1)
    # Semicolons split the lines further; the pieces after a declaration's
    # ");" match nothing below.
    file(STRINGS ${folder}/${header} lines REGEX "^(#ifndef GL_|#endif /\\* GL_|GLAPI )")
    foreach(line IN LISTS lines)
      if(line MATCHES "^#ifndef (GL_[A-Za-z0-9_]+)")
        set(block ${CMAKE_MATCH_1})
      elseif(line MATCHES "^#endif")
        set(block GL_VERSION_1_1)
      elseif(line MATCHES "^GLAPI [^(]*[ *](gl[A-Za-z0-9_]+) *\\(")
        set(name ${CMAKE_MATCH_1})
        if(NOT DEFINED seen_${name})
          set(seen_${name} 1)
          string(APPEND entries "    {\"${name}\", \"${block}\"},\n")
        endif()
      endif()
    endforeach()
  endforeach()
  set(text "// Generated from the system's OpenGL headers at configure time.\n")
  string(APPEND text "{\n${entries}}\n")
  file(CONFIGURE OUTPUT ${output} CONTENT "${text}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${QUORRAL_GLEXT_H} ${folder}/gl.h)
endfunction()
