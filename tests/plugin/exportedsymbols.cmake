# The shared object as a host sees it: named with its major version (SONAME) and exporting
# exactly the functions include/movbancario.h declares, nothing else.
#   cmake -DLIBRARY=... -DHEADER=... -DSONAME=... -P exportedsymbols.cmake
execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm -D --defined-only ${LIBRARY} failed (${rc})")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exported)
foreach(line ${lines})
  # "<address> <type> <name>[@version]"
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ @]+)")
    list(APPEND exported ${CMAKE_MATCH_1})
  endif()
endforeach()
list(SORT exported)

file(READ ${HEADER} header)
string(REGEX MATCHALL "\n(const char \\*|void |int )[A-Za-z_][A-Za-z0-9_]*\\(" declarations "${header}")
set(declared)
foreach(d ${declarations})
  string(REGEX REPLACE "^\n(const char \\*|void |int )" "" name "${d}")
  string(REGEX REPLACE "\\($" "" name "${name}")
  list(APPEND declared ${name})
endforeach()
list(SORT declared)

if(NOT declared)
  message(FATAL_ERROR "no function found declared in ${HEADER}")
endif()
if(NOT exported STREQUAL declared)
  message(FATAL_ERROR "exported: ${exported}\ndeclared: ${declared}")
endif()

execute_process(COMMAND readelf -d ${LIBRARY} OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[${SONAME}\\]")
  message(FATAL_ERROR "SONAME is not ${SONAME}:\n${dynamic}")
endif()
message(STATUS "exported as declared: ${exported}; SONAME ${SONAME}")
