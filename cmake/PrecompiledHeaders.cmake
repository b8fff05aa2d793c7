# Precompiled JUCE headers. A unit of ours that includes a JUCE module spends most of
# its compile time parsing JUCE's headers; precompiled once per build folder, they cost
# that once. Two sets, because their users are compiled two ways: the code libraries
# (position-independent and hidden, as they link into the plug-ins) and the test
# programs (position-independent executables, with GoogleTest). A precompiled header
# only serves units compiled with the same switches, so each set is built by a target
# compiled like its users.
#
# GCC only: clang refuses a precompiled header whose switches differ in the least. The
# sanitizer folder built with clang still compiles every unit with its own includes
# alone, so an include missing from a file shows there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    option(DROVANE_PRECOMPILED_HEADERS "Precompile JUCE's headers once per build folder" ON)
else()
    set(DROVANE_PRECOMPILED_HEADERS OFF)
endif()

if(DROVANE_PRECOMPILED_HEADERS)
    set(DROVANE_JUCE_PRECOMPILED <juce_audio_utils/juce_audio_utils.h>)

    file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/precompiled/code.cpp"
         CONTENT "// Builds the code libraries' precompiled headers.\n")
    add_library(drovane_code_headers OBJECT EXCLUDE_FROM_ALL "${PROJECT_BINARY_DIR}/precompiled/code.cpp")
    set_target_properties(drovane_code_headers PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(drovane_code_headers PRIVATE drovane_juce_headers)
    target_precompile_headers(drovane_code_headers PRIVATE ${DROVANE_JUCE_PRECOMPILED})
endif()

if(DROVANE_PRECOMPILED_HEADERS AND DROVANE_BUILD_TESTS)
    find_package(GTest REQUIRED)
    # Compiled as an executable's units are: position-independent for an executable.
    file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/precompiled/tests.cpp"
         CONTENT "// Builds the test programs' precompiled headers.\n")
    add_library(drovane_test_headers OBJECT EXCLUDE_FROM_ALL "${PROJECT_BINARY_DIR}/precompiled/tests.cpp")
    set_target_properties(drovane_test_headers PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(drovane_test_headers PRIVATE -fPIE)
    target_link_libraries(drovane_test_headers PRIVATE drovane_juce_headers GTest::gtest GTest::gmock)
    target_precompile_headers(drovane_test_headers PRIVATE ${DROVANE_JUCE_PRECOMPILED} <gtest/gtest.h> <gmock/gmock.h>)
endif()

# drovane_use_precompiled_headers(<target> code|tests): the target's units start from
# that set of precompiled headers.
function(drovane_use_precompiled_headers target kind)
    if(DROVANE_PRECOMPILED_HEADERS)
        if(kind STREQUAL "code")
            target_precompile_headers(${target} REUSE_FROM drovane_code_headers)
        else()
            target_precompile_headers(${target} REUSE_FROM drovane_test_headers)
        endif()
    endif()
endfunction()
