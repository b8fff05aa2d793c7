# libFuzzer targets, in a build folder of their own configured with clang and
# -DDROVANE_FUZZ=ON. The fuzzed code libraries and the JUCE build under them are built
# with coverage and address checks; only the fuzzer executables link libFuzzer's main.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "DROVANE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

enable_testing()
if(NOT TARGET fuzz_tests)
    add_custom_target(fuzz_tests)
endif()

foreach(fuzzed IN ITEMS drovane_juce_common drovane_juce_hosting drovane_juce_devices drovane_shared drovane_generative_engine drovane_generative_processor drovane_generative_editor drovane_pads_engine drovane_pads_processor drovane_pads_editor)
    target_compile_options(${fuzzed} PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -g1)
    target_link_options(${fuzzed} INTERFACE -fsanitize=address)
endforeach()

set(DROVANE_FUZZ_SECONDS 60 CACHE STRING "How long each fuzzer runs under ctest")

# drovane_add_fuzzer(<name> CODE <code libraries> CORPUS <seed folder> SOURCES ...):
# a fuzzer run by ctest (label "fuzz") for DROVANE_FUZZ_SECONDS from the committed
# seeds; what it finds on the way goes to a corpus folder in the build tree.
function(drovane_add_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS" "CODE;SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    drovane_link_code(${name} ${ARG_CODE})
    target_link_libraries(${name} PRIVATE drovane_juce)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
    add_dependencies(fuzz_tests ${name})

    set(found "${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus")
    file(MAKE_DIRECTORY "${found}")
    add_test(NAME ${name}
             COMMAND ${name} -max_total_time=${DROVANE_FUZZ_SECONDS} -timeout=20 -rss_limit_mb=4096
                     -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/ "${found}" "${ARG_CORPUS}")
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

add_subdirectory(tests/fuzz)
