# The interface of the shared library against the stored description of its last release
# (libmovbancario-<release>.abi beside this file, written by abidw from a build with debug
# information): the exported functions and their types may change only as the version says.
#   unchanged                         always
#   functions added, none changed     with a new minor (or major) version
#   functions removed or changed      only with a new major version, so a new SONAME
#                                     (libmovbancario.so.MAJOR)
#   cmake -DLIBRARY=... -DVERSION=... -DSTORED=<folder> -DWORK=<folder> [-DUPDATE=ON] -P abi.cmake
# UPDATE=ON, for a release: after the same check, stores the description of LIBRARY as that
# of VERSION in place of the older one.
foreach(tool abidw abidiff readelf)
  find_program(${tool}_EXE ${tool})
  if(NOT ${tool}_EXE)
    message(FATAL_ERROR "${tool} not found (Debian: abigail-tools, binutils)")
  endif()
endforeach()

# Without debug information abidw sees the names of the functions but not their types.
execute_process(COMMAND ${readelf_EXE} -S --wide ${LIBRARY} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
if(NOT sections MATCHES "\\.debug_info")
  message(FATAL_ERROR "${LIBRARY} has no debug information: the interface is described from a build with it "
                      "(RelWithDebInfo, or Debian's build before it strips the library)")
endif()

file(MAKE_DIRECTORY ${WORK})
set(current ${WORK}/libmovbancario-${VERSION}.abi)
execute_process(COMMAND ${abidw_EXE} --exported-interfaces-only --no-corpus-path --no-comp-dir-path --no-show-locs
                        --out-file ${current} ${LIBRARY}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "abidw ${LIBRARY} failed (${rc}): ${err}")
endif()

file(GLOB stored ${STORED}/libmovbancario-*.abi)
list(LENGTH stored count)
if(count EQUAL 0 AND UPDATE) # the first release
  file(COPY_FILE ${current} ${STORED}/libmovbancario-${VERSION}.abi)
  message(STATUS "interface of ${VERSION} stored in ${STORED}/libmovbancario-${VERSION}.abi")
  return()
endif()
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${STORED} holds ${count} descriptions of the interface, not one: ${stored}")
endif()
string(REGEX REPLACE ".*/libmovbancario-(.*)\\.abi$" "\\1" release "${stored}")
if(NOT release MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "${stored}: not named after a release MAJOR.MINOR.PATCH")
endif()
set(release_major ${CMAKE_MATCH_1})
set(release_minor ${CMAKE_MATCH_2})
if(NOT VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.[0-9]+$")
  message(FATAL_ERROR "version ${VERSION} is not MAJOR.MINOR.PATCH")
endif()
set(major ${CMAKE_MATCH_1})
set(minor ${CMAKE_MATCH_2})
if(VERSION VERSION_LESS release)
  message(FATAL_ERROR "version ${VERSION} is older than the release ${release} whose interface is stored")
endif()

math(EXPR next_major "${release_major} + 1")
math(EXPR next_minor "${release_minor} + 1")

# abidiff's status is a set of bits: 1 error, 2 usage, 4 a change, 8 an incompatible change.
# It does not count a parameter whose type changed as incompatible, so the changes are told
# apart by a second comparison that leaves the added functions out.
function(abidiff OUT_RC OUT_TEXT)
  execute_process(COMMAND ${abidiff_EXE} ${ARGN} ${stored} ${current}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(rc MATCHES "^[0-9]+$")
    math(EXPR failed "${rc} & 3")
  endif()
  if(NOT rc MATCHES "^[0-9]+$" OR failed)
    message(FATAL_ERROR "abidiff failed (${rc}): ${text}")
  endif()
  set(${OUT_RC} ${rc} PARENT_SCOPE)
  set(${OUT_TEXT} "${text}" PARENT_SCOPE)
endfunction()
abidiff(all_rc report)
abidiff(changed_rc ignored --no-added-syms)

set(verdict "")
if(all_rc EQUAL 0)
  set(what "unchanged since ${release}")
elseif(major GREATER release_major)
  set(what "changed since ${release}, with the new major version ${major} (SONAME libmovbancario.so.${major})")
elseif(NOT changed_rc EQUAL 0)
  string(CONCAT verdict "functions of ${release} were removed or changed, which needs a new major version "
                        "${next_major}.0.0 (SONAME libmovbancario.so.${next_major}), or the change undone")
elseif(minor GREATER release_minor)
  set(what "functions added since ${release}, with the new minor version ${major}.${minor}")
else()
  set(verdict "functions were added since ${release}, which needs a new minor version ${release_major}.${next_minor}.0")
endif()

if(verdict)
  message(FATAL_ERROR "The interface of ${LIBRARY} (version ${VERSION}) breaks the promise of the version: ${verdict}."
                      "\n${report}")
endif()
if(NOT all_rc EQUAL 0)
  message(STATUS "${report}")
endif()
if(UPDATE)
  if(NOT release STREQUAL VERSION)
    file(REMOVE ${stored})
  endif()
  file(COPY_FILE ${current} ${STORED}/libmovbancario-${VERSION}.abi)
  message(STATUS "interface of ${VERSION} stored in ${STORED}/libmovbancario-${VERSION}.abi (${what})")
else()
  message(STATUS "interface ${what}")
endif()
