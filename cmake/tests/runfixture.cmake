# Configures and builds the fixture project for one case; fails with a message when the build
# helpers do not behave as the case expects.
#   subfolders: a program's sources in workers/ are compiled and linked into it, and a
#               library leaves out a subfolder named in EXCLUDE_DIRS (a library of its own)
#   forbidden:  a library that links a dependency its CMakeLists does not name fails configure
file(REMOVE_RECURSE ${WORK})
set(options -S ${FIXTURE} -B ${WORK} -G ${GENERATOR})
if(CASE STREQUAL "forbidden")
    list(APPEND options -DFIXTURE_FORBIDDEN=ON)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} ${options}
    RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE err)

if(CASE STREQUAL "forbidden")
    if(configured EQUAL 0)
        message(FATAL_ERROR "configure accepted a dependency that is not allowed")
    endif()
    if(NOT err MATCHES "rogue links leaf")
        message(FATAL_ERROR "configure failed for another reason:\n${err}")
    endif()
    return()
endif()

if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configure failed:\n${out}\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} RESULT_VARIABLE built
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "build failed (a source in a subfolder was left out?):\n${out}\n${err}")
endif()
execute_process(COMMAND ${WORK}/user/user RESULT_VARIABLE ran)
if(NOT ran EQUAL 0)
    message(FATAL_ERROR "the fixture program did not get its workers/ code (exit ${ran})")
endif()
