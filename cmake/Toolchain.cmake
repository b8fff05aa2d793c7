# Language level, warnings and the compiler cache shared by every target.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

# ccache keyed on paths relative to the source tree, so separate build folders
# and fresh clones elsewhere share one cache. Units that start from precompiled headers
# (see PrecompiledHeaders.cmake) are cached only with the sloppiness below: ccache
# cannot see through a precompiled header whether a unit stamps its compile time
# (nothing of ours uses __DATE__ or __TIME__) or redefines a macro the header saw, and
# the header is created during the build.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(sloppiness "pch_defines,time_macros,include_file_mtime,include_file_ctime")
    set(launcher "${CMAKE_COMMAND};-E;env;CCACHE_BASEDIR=${CMAKE_SOURCE_DIR};CCACHE_NOHASHDIR=1;CCACHE_SLOPPINESS=${sloppiness};${CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER "${launcher}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${launcher}")
endif()

# Sanitizer builds: -DDROVANE_SANITIZER=thread|address
set(DROVANE_SANITIZER "" CACHE STRING "Sanitizer for this build folder (thread, address or empty)")
if(DROVANE_SANITIZER)
    # Line tables are all a sanitizer report needs; full debug info of JUCE costs a fifth
    # more compile time. -O1 is what the sanitizers themselves advise, and JUCE compiles
    # in about three quarters of the time it takes at -O2. Coming after the build type's
    # -O2 and -g, these levels win.
    add_compile_options(-fsanitize=${DROVANE_SANITIZER} -fno-omit-frame-pointer -O1 -g1)
    add_link_options(-fsanitize=${DROVANE_SANITIZER})
    # JUCE's leak detector and assertions stay on here and print what they find, so a
    # test can fail on "JUCE Assertion failure" (a leaked object is reported that way).
    add_compile_definitions(JUCE_CHECK_MEMORY_LEAKS=1 JUCE_LOG_ASSERTIONS=1)
endif()
