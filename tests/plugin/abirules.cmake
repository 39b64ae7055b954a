# The interface check (packaging/abi/abi.cmake) on small libraries in C: the description of
# a release stored, then libraries whose exports change in each way, at versions that do
# and do not say so.
#   cmake -DCHECK=<abi.cmake> -DC_COMPILER=... -DWORK=... -P abirules.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/stored)

set(base "const char *LibVersion(void) { return \"1\"; }\nint DBSyncStatus(char *m, int n) { (void)m; return n; }\nvoid LibExit(void) {}\n")
string(REPLACE "void LibExit(void) {}" "void LibExit(void) {}\nint Novo(int a) { return a; }" added "${base}")
string(REPLACE "int n)" "long n)" widened "${base}")
string(REPLACE "char *m, int n) { (void)m; return n; }" "char *msg, int size) { (void)msg; return size; }" renamed "${base}")
string(REPLACE "int DBSyncStatus" "long DBSyncStatus" returns "${base}")
string(REPLACE "void LibExit(void) {}\n" "" removed "${base}")

# build(NAME SOURCE FLAGS...): the library WORK/NAME.so (SONAME libx.so.1).
function(build NAME SOURCE)
  file(WRITE ${WORK}/${NAME}.c "${SOURCE}")
  execute_process(COMMAND ${C_COMPILER} ${ARGN} -shared -fPIC -Wl,-soname,libx.so.1 ${WORK}/${NAME}.c
                          -o ${WORK}/${NAME}.so
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${C_COMPILER} ${NAME}.c: ${err}")
  endif()
endfunction()
foreach(name base added widened renamed returns removed)
  build(${name} "${${name}}" -g -O2)
endforeach()
build(stripped "${base}" -O2)

# check(LIBRARY VERSION EXPECTED [UPDATE]): runs the check; EXPECTED is "ok" or a text its
# refusal must contain.
function(check LIBRARY VERSION EXPECTED)
  execute_process(COMMAND ${CMAKE_COMMAND} -DLIBRARY=${WORK}/${LIBRARY}.so -DVERSION=${VERSION}
                          -DSTORED=${WORK}/stored -DWORK=${WORK}/check ${ARGN} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  if(EXPECTED STREQUAL "ok")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${LIBRARY} at ${VERSION}: refused, not accepted:\n${out}")
    endif()
  elseif(rc EQUAL 0)
    message(FATAL_ERROR "${LIBRARY} at ${VERSION}: accepted, not refused (${EXPECTED}):\n${out}")
  elseif(NOT flat MATCHES "${EXPECTED}")
    message(FATAL_ERROR "${LIBRARY} at ${VERSION}: refused without \"${EXPECTED}\":\n${out}")
  endif()
endfunction()

check(base 1.0.0 "ok" -DUPDATE=ON)
if(NOT EXISTS ${WORK}/stored/libmovbancario-1.0.0.abi)
  message(FATAL_ERROR "the first release's description was not stored")
endif()

# library     version  outcome
set(cases
  "base       1.0.0  ok"
  "base       1.0.7  ok"
  "renamed    1.0.0  ok"
  "added      1.0.0  needs a new minor version 1.1.0"
  "added      1.0.1  needs a new minor version 1.1.0"
  "added      1.1.0  ok"
  "widened    1.1.0  removed or changed, which needs a new major version 2.0.0 .SONAME libmovbancario.so.2"
  "returns    1.3.0  removed or changed"
  "removed    1.5.0  removed or changed"
  "removed    2.0.0  ok"
  "base       0.9.0  older than the release 1.0.0"
  "stripped   1.0.0  no debug information")
foreach(case ${cases})
  string(REGEX MATCH "^([a-z]+) +([0-9.]+) +(.*)$" _ "${case}")
  check(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} "${CMAKE_MATCH_3}")
endforeach()

# A release that adds a function stores its description in place of the older one; from
# then on the added function is part of what must not change.
check(added 1.1.0 "ok" -DUPDATE=ON)
file(GLOB stored RELATIVE ${WORK}/stored ${WORK}/stored/*)
if(NOT stored STREQUAL "libmovbancario-1.1.0.abi")
  message(FATAL_ERROR "after the release 1.1.0 the stored descriptions are: ${stored}")
endif()
check(added 1.1.0 "ok")
check(base 1.1.1 "removed or changed")
check(added 1.2.0 "ok")
file(REMOVE_RECURSE ${WORK})
message(STATUS "the interface check accepts and refuses as the versions say")
