# libFuzzer targets, in a build folder of their own configured with clang and
# -DDROVANE_FUZZ=ON. The fuzzed code libraries and the JUCE build under them are built
# with coverage, address and undefined-behaviour checks; only the fuzzer executables link
# libFuzzer's main. Undefined behaviour is only reported by the other tests of this build
# folder; the fuzzers stop at it (halt_on_error below).

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "DROVANE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

enable_testing()
if(NOT TARGET fuzz_tests)
    add_custom_target(fuzz_tests)
endif()

foreach(fuzzed IN ITEMS drovane_juce_common drovane_juce_hosting drovane_juce_devices drovane_shared drovane_generative_engine drovane_generative_processor drovane_generative_editor drovane_pads_engine drovane_pads_processor drovane_pads_editor)
    target_compile_options(${fuzzed} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g1)
    target_link_options(${fuzzed} INTERFACE -fsanitize=address,undefined)
endforeach()

# The stream converts every fuzzed file at another rate; how the filter's loops run says
# nothing about the file, and counting them took most of the stream fuzzer's time.
set_property(SOURCE pads/engine/LoopResampler.cpp DIRECTORY pads APPEND PROPERTY COMPILE_OPTIONS
             "-fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/tests/fuzz/coverage-ignored.txt")

set(DROVANE_FUZZ_SECONDS 60 CACHE STRING "How long each fuzzer runs under ctest")

# drovane_add_fuzzer(<name> CODE <code libraries> CORPUS <seed folders>... [DICT <file>]
#                    [TIMEOUT <seconds>] [RSS_LIMIT_MB <mb>] SOURCES ...):
# a fuzzer run by ctest (label "fuzz") for DROVANE_FUZZ_SECONDS from the committed
# seeds; what it finds on the way goes to a corpus folder in the build tree. An input
# that runs longer than TIMEOUT (default 20 s), or a run that holds more than RSS_LIMIT_MB
# (default 4096; also the most one allocation may ask for), fails like a crash.
function(drovane_add_fuzzer name)
    cmake_parse_arguments(ARG "" "DICT;TIMEOUT;RSS_LIMIT_MB" "CODE;SOURCES;CORPUS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 20)
    endif()
    if(NOT ARG_RSS_LIMIT_MB)
        set(ARG_RSS_LIMIT_MB 4096)
    endif()
    set(dictionary "")
    if(ARG_DICT)
        set(dictionary "-dict=${ARG_DICT}")
    endif()

    add_executable(${name} ${ARG_SOURCES})
    drovane_link_code(${name} ${ARG_CODE})
    target_link_libraries(${name} PRIVATE drovane_juce)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    add_dependencies(fuzz_tests ${name})

    set(found "${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus")
    file(MAKE_DIRECTORY "${found}")
    add_test(NAME ${name}
             COMMAND ${name} -max_total_time=${DROVANE_FUZZ_SECONDS} -timeout=${ARG_TIMEOUT}
                     -rss_limit_mb=${ARG_RSS_LIMIT_MB} ${dictionary}
                     -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- "${found}" ${ARG_CORPUS})
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600
                         ENVIRONMENT "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endfunction()

add_subdirectory(tests/fuzz)
