# Helpers that give every library and program the same shape:
#   <folder>/**/*.cpp          the target's sources, every subfolder included (internal/,
#                              models/, controllers/, workers/ ...) except tests/, bench/, fuzz/
#   <folder>/tests/*.cpp       one GoogleTest program, CTest test and label named after the target
#                              (a long program runs as several CTest entries, one shard each)
#   <folder>/bench/*.cpp       one Google Benchmark program (Release configuration only)
#   <folder>/**/fuzz/<n>.cpp   one libFuzzer program <n> linked with the target (SUITE_FUZZ), and in
#                              the test build the replay of its corpus, CTest test Fuzz.<n>
# Headers are included by folder name: #include <vellrt/vlstring.h>, <Basalt/basalt.h>.

# Every source under the folder belongs to the target, so a new subfolder can never be left
# out of the build silently; only the folders of the test, benchmark and fuzz programs are not.
# A folder named in EXCLUDE_DIRS holds a target of its own (a library built on this one).
function(_suite_sources out dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.cpp ${dir}/*.c)
    list(FILTER sources EXCLUDE REGEX "^(tests|bench|fuzz)/")
    foreach(excluded IN LISTS ARGN)
        list(FILTER sources EXCLUDE REGEX "^${excluded}/")
    endforeach()
    list(TRANSFORM sources PREPEND ${dir}/)
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Reads the "May depend on:" sentence from the folder's leading CMakeLists comment and keeps it
# on the target; DepGuard.cmake checks every link against it once all targets exist.
function(_suite_record_allowed_deps target)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt lines)
    set(comment "")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^#")
            break()
        endif()
        string(REGEX REPLACE "^# ?" "" line "${line}")
        string(APPEND comment " ${line}")
    endforeach()
    if(NOT comment MATCHES "May depend on:([^.;]*)")
        message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt: the leading comment "
            "must say what ${target} may depend on (\"May depend on: A, B.\")")
    endif()
    string(REGEX MATCHALL "[A-Za-z0-9_]+" allowed "${CMAKE_MATCH_1}")
    set_property(TARGET ${target} PROPERTY SUITE_MAY_DEPEND_ON ${allowed})
    set_property(GLOBAL APPEND PROPERTY SUITE_TARGETS ${target})
endfunction()

function(_suite_check_arguments target)
    if(ARGN)
        message(FATAL_ERROR "${target}: unknown arguments to the build helper: ${ARGN}")
    endif()
endfunction()

# suite_test_environment(<test>...)
# What every test runs with: the offscreen platform. Each test program makes its own temporary
# home (tools/testmain), so no test reads or writes the settings of the person running it; the
# footprint pair of scripts/tests runs before and after every test to prove it.
function(suite_test_environment)
    set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    suite_test_footprint(${ARGN})
endfunction()

# suite_test_footprint(<test>...)
# The test runs between Footprint.before and Footprint.after (scripts/tests): every test of the
# tree needs them, so CTest runs the pair first and last whatever set of tests it is asked for.
function(suite_test_footprint)
    set_property(TEST ${ARGN} APPEND PROPERTY FIXTURES_REQUIRED SuiteFootprint)
endfunction()

# suite_tests_and_bench(<target> [TEST_SHARDS n] [TEST_DEPS ...] [BENCH_DEPS ...])
# TEST_SHARDS splits a long test program into n CTest entries, <target>.<i>of<n>, that run in
# parallel; GoogleTest's sharding deals the cases out, so new cases fold in by themselves.
function(suite_tests_and_bench name)
    cmake_parse_arguments(ARG "" "TEST_SHARDS" "TEST_DEPS;BENCH_DEPS" ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    if(SUITE_BUILD_TESTS AND EXISTS ${dir}/tests)
        file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
        if(test_sources)
            add_executable(${name}_tests ${test_sources})
            target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS}
                suite_testmain Threads::Threads)
            target_compile_definitions(${name}_tests PRIVATE
                SUITE_TEST_DATA_DIR="${dir}/tests/data"
                SUITE_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
            if(NOT ARG_TEST_SHARDS)
                add_test(NAME ${name} COMMAND ${name}_tests)
                set_tests_properties(${name} PROPERTIES LABELS ${name})
                suite_test_environment(${name})
            else()
                math(EXPR last "${ARG_TEST_SHARDS} - 1")
                foreach(shard RANGE ${last})
                    math(EXPR number "${shard} + 1")
                    set(test ${name}.${number}of${ARG_TEST_SHARDS})
                    add_test(NAME ${test} COMMAND ${name}_tests)
                    set_tests_properties(${test} PROPERTIES LABELS ${name})
                    suite_test_environment(${test})
                    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
                        "GTEST_TOTAL_SHARDS=${ARG_TEST_SHARDS}" "GTEST_SHARD_INDEX=${shard}")
                endforeach()
            endif()
        endif()
    endif()
    if(SUITE_BUILD_BENCH AND EXISTS ${dir}/bench)
        file(GLOB bench_sources CONFIGURE_DEPENDS ${dir}/bench/*.cpp)
        if(bench_sources)
            add_executable(${name}_bench ${bench_sources})
            target_link_libraries(${name}_bench PRIVATE ${name} ${ARG_BENCH_DEPS} benchmark::benchmark)
            target_include_directories(${name}_bench PRIVATE ${PROJECT_SOURCE_DIR}/tools/benchsummary)
        endif()
    endif()
endfunction()

# _suite_fuzz_programs(<target> [DEPS ...] [EXCLUDE_DIRS ...])
# Every fuzz/<n>.cpp in the folder or a subfolder of it (not in EXCLUDE_DIRS, which hold targets
# of their own) is linked with the real target and its own dependencies, so the code fuzzed is the
# code shipped, moc and all:
#   under SUITE_FUZZ, as the libFuzzer program <n> (scripts/fuzz);
#   in a test build, as the program <n>_replay, which runs each input of the target's corpus once
#   (tools/testmain/fuzzreplay.cpp): the files its fuzz/<n>.seeds names, read at each run. Its
#   CTest entry Fuzz.<n> carries the label fuzz and the target's own.
function(_suite_fuzz_programs target)
    if(NOT SUITE_FUZZ AND NOT SUITE_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE_DIRS" ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE programs CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.cpp)
    list(FILTER programs INCLUDE REGEX "(^|/)fuzz/[^/]+\\.cpp$")
    foreach(excluded IN LISTS ARG_EXCLUDE_DIRS)
        list(FILTER programs EXCLUDE REGEX "^${excluded}/")
    endforeach()
    foreach(program IN LISTS programs)
        get_filename_component(name ${program} NAME_WE)
        if(SUITE_FUZZ)
            add_executable(${name} ${dir}/${program})
            target_link_libraries(${name} PRIVATE ${target} ${ARG_DEPS})
            target_link_options(${name} PRIVATE -fsanitize=fuzzer)
            # A fuzz program declares no Qt objects of its own; its libraries carry their moc.
            set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
            set_property(GLOBAL APPEND PROPERTY SUITE_FUZZ_PROGRAMS ${name})
        else()
            add_executable(${name}_replay ${dir}/${program})
            target_link_libraries(${name}_replay PRIVATE ${target} ${ARG_DEPS} suite_fuzzreplay)
            set_target_properties(${name}_replay PROPERTIES AUTOMOC OFF AUTORCC OFF)
            get_filename_component(source_dir ${dir}/${program} DIRECTORY)
            add_test(NAME Fuzz.${name} COMMAND ${name}_replay --seeds ${source_dir}/${name}.seeds)
            set_tests_properties(Fuzz.${name} PROPERTIES LABELS "fuzz;${target}")
            suite_test_environment(Fuzz.${name})
        endif()
    endforeach()
endfunction()

# suite_library(<name> [STATIC] [DEPS ...] [PUBLIC_DEPS ...] [TEST_SHARDS n] [TEST_DEPS ...]
#               [BENCH_DEPS ...] [EXCLUDE_DIRS ...])
# A shared library from the folder's sources; headers are public through the parent folder.
# DEPS are linked privately; PUBLIC_DEPS only for libraries whose types the public headers use.
# EXCLUDE_DIRS names subfolders that hold targets of their own and are left out.
function(suite_library name)
    cmake_parse_arguments(ARG "STATIC" "TEST_SHARDS" "DEPS;PUBLIC_DEPS;TEST_DEPS;BENCH_DEPS;EXCLUDE_DIRS" ${ARGN})
    _suite_check_arguments(${name} ${ARG_UNPARSED_ARGUMENTS})
    _suite_sources(sources ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_EXCLUDE_DIRS})
    if(NOT sources)
        message(STATUS "${name}: no sources yet, not built")
        return()
    endif()
    if(ARG_STATIC)
        add_library(${name} STATIC ${sources})
    else()
        add_library(${name} SHARED ${sources})
    endif()
    add_library(suite::${name} ALIAS ${name})
    get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    target_include_directories(${name} PUBLIC ${parent})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
    _suite_record_allowed_deps(${name})
    suite_tests_and_bench(${name} TEST_SHARDS ${ARG_TEST_SHARDS} TEST_DEPS ${ARG_TEST_DEPS}
        BENCH_DEPS ${ARG_BENCH_DEPS})
    _suite_fuzz_programs(${name} DEPS ${ARG_DEPS} EXCLUDE_DIRS ${ARG_EXCLUDE_DIRS})
endfunction()

# suite_program(<name> [DEPS ...] [TEST_SHARDS n] [TEST_DEPS ...] [BENCH_DEPS ...])
# A program from the folder's sources. main.cpp holds only main(); everything else also goes
# into <name>_core so that the tests link the same code the program runs. The core is the
# program itself, split only for its tests, so main and the tests see its dependencies too.
function(suite_program name)
    cmake_parse_arguments(ARG "" "TEST_SHARDS" "DEPS;TEST_DEPS;BENCH_DEPS" ${ARGN})
    _suite_check_arguments(${name} ${ARG_UNPARSED_ARGUMENTS})
    _suite_sources(sources ${CMAKE_CURRENT_SOURCE_DIR})
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    add_library(${name}_core STATIC ${sources})
    target_include_directories(${name}_core PUBLIC ${parent})
    target_link_libraries(${name}_core PUBLIC ${ARG_DEPS})
    add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    target_link_libraries(${name} PRIVATE ${name}_core)
    _suite_record_allowed_deps(${name}_core)
    suite_tests_and_bench(${name}_core TEST_SHARDS ${ARG_TEST_SHARDS} TEST_DEPS ${ARG_TEST_DEPS}
        BENCH_DEPS ${ARG_BENCH_DEPS})
    _suite_fuzz_programs(${name}_core)
endfunction()

# suite_add_x11_test(<name> <test program target> <label> [SCREEN <WxH>] [ARGS <argument>...]
#                    [ENVIRONMENT <NAME=value>...])
# A test that needs a real X server: run under an X server of its own (xvfb-run -a), one screen
# of SCREEN (1280x1024 unless given), without keyboard auto-repeat, so a key that a loaded
# machine holds down past the repeat delay between a simulated press and release types once.
# ARGS go to the program, ENVIRONMENT to its environment. Without xvfb-run the program runs bare
# (and skips). The X keyboard library hands strndup a buffer without a terminator, which strict
# string checks report although strndup stops at its length. xvfb-run -a takes the first display
# number that has no lock file yet, so two started at once can take the same one and one test
# then talks to the other's server, or to none once it ends: these tests hold one lock and run
# one at a time.
function(suite_add_x11_test name program label)
    cmake_parse_arguments(PARSE_ARGV 3 ARG "" "SCREEN" "ARGS;ENVIRONMENT")
    if(NOT ARG_SCREEN)
        set(ARG_SCREEN 1280x1024)
    endif()
    find_program(SUITE_XVFB_RUN xvfb-run)
    if(SUITE_XVFB_RUN)
        add_test(NAME ${name} COMMAND ${SUITE_XVFB_RUN} -a -s "-screen 0 ${ARG_SCREEN}x24 -r"
            $<TARGET_FILE:${program}> ${ARG_ARGS})
    else()
        add_test(NAME ${name} COMMAND ${program} ${ARG_ARGS})
    endif()
    suite_test_footprint(${name})
    set_tests_properties(${name} PROPERTIES LABELS ${label}
        RESOURCE_LOCK x_display_number
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
        ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=0:check_initialization_order=1")
    if(ARG_ENVIRONMENT)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${ARG_ENVIRONMENT})
    endif()
endfunction()

# suite_string_table(<program>)
# Ships the program's string table, resources/<program>.ini, in the resource folder beside the
# programs, where the song configuration looks for it at start-up.
function(suite_string_table name)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/resources/${name}.ini)
    set(shipped ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/resources/${name}.ini)
    add_custom_command(OUTPUT ${shipped} COMMAND ${CMAKE_COMMAND} -E copy ${source} ${shipped} DEPENDS ${source})
    add_custom_target(${name}_string_table ALL DEPENDS ${shipped})
    add_dependencies(${name} ${name}_string_table)
endfunction()
