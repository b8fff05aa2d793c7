# JUCE from the system (Debian's juce-modules-source, or an upstream install on macOS)
# plus the codec libraries that Debian strips from JUCE's own sources.

find_package(JUCE CONFIG REQUIRED)

find_package(PkgConfig REQUIRED)
if(NOT APPLE)
    pkg_check_modules(DROVANE_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
endif()
# Velloran's own readers on every platform: MP3 through libmpg123, and libFLAC to find
# a FLAC file's last frame (the framework's reader hides a failed seek).
pkg_check_modules(DROVANE_PAD_CODECS REQUIRED IMPORTED_TARGET libmpg123 flac)

# Compile-time switches shared by every copy of the JUCE modules.
set(DROVANE_JUCE_DEFINITIONS
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

# Every copy of JUCE: the modules it compiles and the framework's recommended flags.
set(DROVANE_JUCE_MODULES juce::juce_audio_utils juce::juce_audio_formats)
set(DROVANE_JUCE_FLAGS juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)

# The JUCE modules built once per build folder for everything that is not a plug-in:
# tests, benchmarks, fuzzers and tools link it beside the plug-ins' code libraries.
# Each plug-in still compiles its own copy, because the format wrappers read that
# plug-in's identity macros. Built only when something links it.
add_library(drovane_juce STATIC EXCLUDE_FROM_ALL)
target_link_libraries(drovane_juce PRIVATE ${DROVANE_JUCE_MODULES} PUBLIC ${DROVANE_JUCE_FLAGS})
target_compile_definitions(drovane_juce PUBLIC ${DROVANE_JUCE_DEFINITIONS})
# The render tool loads built VST3 and LV2 bundles through this build too. The switches
# only declare the hosting classes, so code compiled with them fits a plug-in's JUCE.
target_compile_definitions(drovane_juce PRIVATE JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1)
if(TARGET PkgConfig::DROVANE_CODECS)
    # Debian's image libraries, which JUCE's own targets link only for its app and plug-in kinds.
    target_link_libraries(drovane_juce PUBLIC PkgConfig::DROVANE_CODECS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# The headers and switches of that build without its code: what a code library
# compiles against, so its objects fit a plug-in's JUCE as well as drovane_juce.
add_library(drovane_juce_headers INTERFACE)
target_include_directories(drovane_juce_headers INTERFACE $<TARGET_PROPERTY:drovane_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(drovane_juce_headers INTERFACE $<TARGET_PROPERTY:drovane_juce,COMPILE_DEFINITIONS>)
target_link_libraries(drovane_juce_headers INTERFACE ${DROVANE_JUCE_FLAGS})
# GCC 12 misreads JUCE's own ListenerList iterators in optimised builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(drovane_juce_headers INTERFACE -Wno-dangling-pointer)
endif()
target_link_libraries(drovane_juce INTERFACE drovane_juce_headers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(drovane_juce PRIVATE -Wno-dangling-pointer)
endif()
