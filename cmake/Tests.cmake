# Unit tests (GoogleTest through CTest) and benchmarks (Google Benchmark). Every test
# program links the code libraries it uses against the one drovane_juce build.

enable_testing()
include(GoogleTest)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# Test support, each piece compiled once: the main that starts the framework, the
# allocation counter that audio-thread tests arm, and the makers of test audio files.
drovane_add_code_library(drovane_test_main SOURCES tests/support/TestMain.cpp)
target_link_libraries(drovane_test_main PUBLIC GTest::gtest)
drovane_add_code_library(drovane_allocation_counter
    SOURCES tests/support/AllocationCounter.cpp tests/support/AllocationCounter.h)
drovane_add_code_library(drovane_test_audio
    SOURCES tests/support/PadCorpus.cpp tests/support/PadCorpus.h tests/support/TestAudioFiles.cpp tests/support/TestAudioFiles.h)
target_compile_definitions(drovane_test_audio PUBLIC DROVANE_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
# Pads made as libraries make them: SoundFonts through the tool's player, sox, encoders.
drovane_add_code_library(drovane_pad_library
    CODE drovane_render
    SOURCES tests/support/PadLibrary.cpp tests/support/PadLibrary.h)

# Editor tests: windows under Xvfb, snapshots of components, pixel checks. Pictures
# they render land in <build>/pictures.
drovane_add_code_library(drovane_editor_test_support
    SOURCES tests/support/HeadlessEditor.cpp tests/support/HeadlessEditor.h)
target_compile_definitions(drovane_editor_test_support PRIVATE DROVANE_TEST_PICTURES="${PROJECT_BINARY_DIR}/pictures")
if(UNIX AND NOT APPLE)
    find_package(X11 REQUIRED)
    target_sources(drovane_editor_test_support PRIVATE tests/support/QuietXErrors.cpp tests/support/QuietXErrors.h)
    target_link_libraries(drovane_editor_test_support PUBLIC X11::X11)
endif()

# Targets the sanitizer and fuzzing build folders build; tests join them with
# add_dependencies and carry the ctest label "sanitized" or "fuzz".
add_custom_target(sanitized_tests)
add_custom_target(fuzz_tests)

# Sanitizer builds run the same tests several times slower (the editor soaks and the
# loader stress six to seven times under ThreadSanitizer on a loaded machine).
set(DROVANE_SANITIZER_SLOWDOWN 8 CACHE STRING "Factor on test timeouts in a sanitizer build")

# drovane_add_test(<name> CODE <code libraries> SOURCES ... [SANITIZED] [TIMEOUT <seconds>]
#                  [TEST_PROPERTIES <ctest properties>...]): a GoogleTest
# program. A SANITIZED program runs with the unit tests and again in the sanitizer
# stages: only a sanitizer build folder labels it "sanitized", the label the unit stage
# skips. It goes without the allocation counter, whose operator new the sanitizers replace.
# Each of its tests fails after TIMEOUT seconds (default 30), a few times its slowest test
# on a loaded machine, so that a hang is heard of in seconds, not after ten minutes.
function(drovane_add_test name)
    cmake_parse_arguments(ARG "SANITIZED" "TIMEOUT" "CODE;SOURCES;TEST_PROPERTIES" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 30)
    endif()
    if(DROVANE_SANITIZER)
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${DROVANE_SANITIZER_SLOWDOWN}")
    endif()

    add_executable(${name} ${ARG_SOURCES})
    drovane_link_code(${name} ${ARG_CODE} drovane_test_main)
    target_link_libraries(${name} PRIVATE drovane_juce GTest::gtest GTest::gmock)
    drovane_use_precompiled_headers(${name} tests)
    if(ARG_SANITIZED)
        set(labels "")
        if(DROVANE_SANITIZER)
            set(labels LABELS sanitized)
        endif()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${labels} TIMEOUT ${ARG_TIMEOUT} ${ARG_TEST_PROPERTIES})
        add_dependencies(sanitized_tests ${name})
    else()
        drovane_link_code(${name} drovane_allocation_counter)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${ARG_TEST_PROPERTIES})
    endif()
endfunction()

# drovane_add_benchmark(<name> CODE <code libraries> SOURCES ...): a Google Benchmark
# program with the library's own main; run it by hand from the build folder.
function(drovane_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "CODE;SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    drovane_link_code(${name} ${ARG_CODE})
    target_link_libraries(${name} PRIVATE drovane_juce benchmark::benchmark benchmark::benchmark_main)
endfunction()

# drovane_add_bundle_test(<plugin target> <parameter count>): the built VST3 and LV2
# bundles exist and an LV2 host finds the plug-in under its URI.
function(drovane_add_bundle_test plugin parameter_count)
    if(NOT TARGET ${plugin}_LV2 OR NOT TARGET ${plugin}_VST3)
        return()
    endif()
    add_test(NAME ${plugin}.bundles
        COMMAND "${PROJECT_SOURCE_DIR}/tests/bundles/check_bundle.sh"
            "$<TARGET_FILE:${plugin}_VST3>"
            "$<TARGET_FILE_DIR:${plugin}_LV2>"
            "$<TARGET_PROPERTY:${plugin},JUCE_LV2URI>"
            ${parameter_count})
endfunction()
