# Unit tests (GoogleTest through CTest) and benchmarks (Google Benchmark).

enable_testing()
include(GoogleTest)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# What every test program shares: a main that starts the framework, and the
# allocation counter that audio-thread tests arm.
add_library(drovane_test_support INTERFACE)
target_sources(drovane_test_support INTERFACE
    "${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp"
    "${PROJECT_SOURCE_DIR}/tests/support/TestAudioFiles.cpp"
    "${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp")
target_include_directories(drovane_test_support INTERFACE "${PROJECT_SOURCE_DIR}")
target_compile_definitions(drovane_test_support INTERFACE DROVANE_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")

# Editor tests add this: windows under Xvfb, snapshots of components, pixel checks.
# Pictures they render land in <build>/pictures.
add_library(drovane_editor_test_support INTERFACE)
target_sources(drovane_editor_test_support INTERFACE "${PROJECT_SOURCE_DIR}/tests/support/HeadlessEditor.cpp")
target_compile_definitions(drovane_editor_test_support INTERFACE DROVANE_TEST_PICTURES="${PROJECT_BINARY_DIR}/pictures")
if(UNIX AND NOT APPLE)
    find_package(X11 REQUIRED)
    target_sources(drovane_editor_test_support INTERFACE "${PROJECT_SOURCE_DIR}/tests/support/QuietXErrors.cpp")
    target_link_libraries(drovane_editor_test_support INTERFACE X11::X11)
endif()

# drovane_add_test(<name> PLUGIN <plugin target> SOURCES ...)
function(drovane_add_test name)
    cmake_parse_arguments(ARG "" "PLUGIN" "SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    drovane_link_plugin_code(${name} ${ARG_PLUGIN})
    target_link_libraries(${name} PRIVATE drovane_test_support GTest::gtest GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 600)
endfunction()

# drovane_add_benchmark(<name> PLUGIN <plugin target> SOURCES ...)
function(drovane_add_benchmark name)
    cmake_parse_arguments(ARG "" "PLUGIN" "SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    drovane_link_plugin_code(${name} ${ARG_PLUGIN})
    target_link_libraries(${name} PRIVATE benchmark::benchmark)
endfunction()

# Targets the sanitizer and fuzzing build folders build; tests join them with
# add_dependencies and carry the ctest label "sanitized" or "fuzz".
add_custom_target(sanitized_tests)
add_custom_target(fuzz_tests)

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
