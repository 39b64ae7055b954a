# Builds what is out of date in BUILD_DIR, configures it again and builds again: the second
# build has nothing to do. (A dry run cannot tell: the check of the globbed folders always
# brings Ninja to configure again before it looks further.)
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DNINJA=... -P nothingtodo.cmake
function(build OUT)
  execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} OUTPUT_VARIABLE out ERROR_VARIABLE out COMMAND_ERROR_IS_FATAL ANY)
  set(${OUT} "${out}" PARENT_SCOPE)
endfunction()

build(before)
if(NOT before MATCHES "no work to do")
  message(STATUS "the build is not up to date (built now), so what a configure changes cannot be told:\n${before}")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
build(after)
if(NOT after MATCHES "no work to do")
  message(FATAL_ERROR "configuring again made work for the build:\n${after}")
endif()
message(STATUS "configured again, the build had nothing to do")
