# Dependencies point down only: the configure step fails when a target links one of the suite's
# libraries that its folder's "May depend on:" sentence does not name. Libraries from outside
# the suite (Qt, SQLite, pthreads) are watched by QtGuard.cmake and by review.
get_property(suite_targets GLOBAL PROPERTY SUITE_TARGETS)
foreach(target IN LISTS suite_targets)
    get_target_property(allowed ${target} SUITE_MAY_DEPEND_ON)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
        set(links "")
    endif()
    foreach(lib IN LISTS links)
        string(REGEX REPLACE "^suite::" "" lib "${lib}")
        if(lib IN_LIST suite_targets AND NOT lib IN_LIST allowed)
            message(FATAL_ERROR "${target} links ${lib}, which its CMakeLists.txt does not list "
                "under \"May depend on:\" (dependencies point down only)")
        endif()
    endforeach()
endforeach()
