# Installs the build under WORK/prefix and builds the host in CONSUMER against it alone.
#   cmake -DBUILD_DIR=... -DWORK=... -DCONSUMER=... -DVERSION=... -DLIBDIR=... -DGENERATOR=...
#         -DC_COMPILER=... -DCONFIG=... -DSANITIZE=ON|OFF -P install.cmake
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command}: ${rc}\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})

# The standard places, the library under its versioned names.
string(REGEX MATCH "^[0-9]+" major "${VERSION}")
foreach(file ${LIBDIR}/libmovbancario.so.${VERSION} include/movbancario.h
             ${LIBDIR}/pkgconfig/movbancario.pc ${LIBDIR}/cmake/movbancario/movbancarioConfig.cmake
             ${LIBDIR}/cmake/movbancario/movbancarioConfigVersion.cmake bin/mbhost bin/mbhostdb-make
             share/man/man1/mbhost.1 share/man/man1/mbhostdb-make.1 share/doc/movbancario/host.md
             share/doc/movbancario/examples/host.cpp share/doc/movbancario/examples/sql/sqlite/schema.sql
             share/doc/movbancario/examples/sql/postgresql/schema.sql)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(IS_SYMLINK ${prefix}/${LIBDIR}/libmovbancario.so.${VERSION})
  message(FATAL_ERROR "${LIBDIR}/libmovbancario.so.${VERSION} is a link, not the library")
endif()
foreach(link "libmovbancario.so.${major}:libmovbancario.so.${VERSION}" "libmovbancario.so:libmovbancario.so.${major}")
  string(REPLACE ":" ";" pair "${link}")
  list(GET pair 0 name)
  list(GET pair 1 target)
  file(READ_SYMLINK ${prefix}/${LIBDIR}/${name} points)
  if(NOT points STREQUAL target)
    message(FATAL_ERROR "${LIBDIR}/${name} points to \"${points}\", not to ${target}")
  endif()
endforeach()

# The host's build: configured against the installed tree and nothing of the build.
set(flags)
if(SANITIZE)
  set(flags -DCMAKE_C_FLAGS=-fsanitize=address,undefined -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined)
endif()
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/${LIBDIR}/pkgconfig)
# The package file names the prefix it was installed under, its folders plainly.
foreach(query "--cflags:-I${prefix}/include" "--variable=library:${prefix}/${LIBDIR}/libmovbancario.so.${major}")
  string(REPLACE ":" ";" pair "${query}")
  list(GET pair 0 option)
  list(GET pair 1 wanted)
  run(pkg-config ${option} movbancario)
  string(STRIP "${out}" out)
  if(NOT out STREQUAL wanted)
    message(FATAL_ERROR "pkg-config ${option} movbancario: \"${out}\", not \"${wanted}\"")
  endif()
endforeach()
run(${CMAKE_COMMAND} -G ${GENERATOR} -S ${CONSUMER} -B ${WORK}/consumer -DCMAKE_C_COMPILER=${C_COMPILER}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DWANTED_VERSION=${VERSION} ${flags})
run(${CMAKE_COMMAND} --build ${WORK}/consumer)
foreach(host consumer-cmake consumer-pkgconfig)
  run(${WORK}/consumer/${host})
  if(NOT out MATCHES "libmovbancario ${VERSION}\n")
    message(FATAL_ERROR "${host} printed:\n${out}")
  endif()
endforeach()

# A newer major version than the installed one is not taken for it.
execute_process(COMMAND ${CMAKE_COMMAND} -G ${GENERATOR} -S ${CONSUMER} -B ${WORK}/newer
                        -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
                        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DWANTED_VERSION=${major}99.0
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0 OR NOT out MATCHES "compatible with requested version")
  message(FATAL_ERROR "find_package(movbancario ${major}99.0) took the installed ${VERSION}:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "installed ${VERSION}: found by find_package and pkg-config, a C host built and run")
