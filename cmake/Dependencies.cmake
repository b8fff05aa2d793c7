# JUCE from the system (Debian's juce-modules-source, or an upstream install on macOS)
# plus the codec libraries that Debian strips from JUCE's own sources.

find_package(JUCE CONFIG REQUIRED)

find_package(PkgConfig REQUIRED)
if(NOT APPLE)
    pkg_check_modules(DROVANE_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
endif()
# Velloran's own readers on every platform, which report damage where the framework's
# readers play silence: MP3 through libmpg123, FLAC through libFLAC, Ogg Vorbis through
# libvorbisfile.
pkg_check_modules(DROVANE_PAD_CODECS REQUIRED IMPORTED_TARGET libmpg123 flac vorbisfile)

# Compile-time switches shared by every copy of the JUCE modules.
set(DROVANE_JUCE_DEFINITIONS
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

# JUCE is compiled once per build folder, in pieces. The module targets keep what they
# ask of a consumer (headers, switches, system libraries); their code moves to the
# pieces below, so linking a module target no longer compiles the module again.
set(DROVANE_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_formats juce_audio_devices juce_audio_processors juce_audio_utils juce_dsp)
foreach(module IN LISTS DROVANE_JUCE_MODULES)
    get_target_property(module_target juce::${module} ALIASED_TARGET)
    get_target_property(DROVANE_JUCE_SOURCES_${module} ${module_target} INTERFACE_SOURCES)
    set_property(TARGET ${module_target} PROPERTY INTERFACE_SOURCES "")
endforeach()

set(DROVANE_JUCE_FLAGS juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)

# The headers and switches of JUCE without its code: what every piece of JUCE and every
# code library compiles against, so that all their objects fit together.
add_library(drovane_juce_headers INTERFACE)
target_link_libraries(drovane_juce_headers INTERFACE juce::juce_audio_utils ${DROVANE_JUCE_FLAGS})
target_compile_definitions(drovane_juce_headers INTERFACE ${DROVANE_JUCE_DEFINITIONS})
if(TARGET PkgConfig::DROVANE_CODECS)
    # Debian's image libraries, which JUCE's own targets link only for its app and plug-in kinds.
    target_link_libraries(drovane_juce_headers INTERFACE PkgConfig::DROVANE_CODECS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
# GCC 12 misreads JUCE's own ListenerList iterators in optimised builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(drovane_juce_headers INTERFACE -Wno-dangling-pointer)
endif()

# drovane_add_juce_objects(<name> MODULES <modules>... [DEFINITIONS <switches>...]):
# the code of some JUCE modules, compiled once. Built only when something links it.
function(drovane_add_juce_objects name)
    cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS" ${ARGN})
    add_library(${name} OBJECT EXCLUDE_FROM_ALL)
    foreach(module IN LISTS ARG_MODULES)
        target_sources(${name} PRIVATE ${DROVANE_JUCE_SOURCES_${module}})
    endforeach()
    target_link_libraries(${name} PUBLIC drovane_juce_headers)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    # Hidden as in a plug-in's own code: a module exports its format entry points only.
    set_target_properties(${name} PROPERTIES
        C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# These modules read nothing of the program they land in that acts here (a plug-in's
# name only as the accessibility name on Windows and macOS, and whether it is a
# standalone app only to skip JUCE's splash, which is off): both plug-ins, the tests and
# the tools link these same objects.
drovane_add_juce_objects(drovane_juce_common
    MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
            juce_gui_extra juce_audio_basics juce_audio_formats juce_audio_utils)
# The plug-ins' processor classes, and the tools' with hosting: the render tool loads
# built VST3 and LV2 bundles. The switches only add the hosting classes, so code
# compiled with them (see DROVANE_JUCE_HOSTING) fits either.
set(DROVANE_JUCE_HOSTING JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1)
drovane_add_juce_objects(drovane_juce_processors MODULES juce_audio_processors)
drovane_add_juce_objects(drovane_juce_hosting MODULES juce_audio_processors DEFINITIONS ${DROVANE_JUCE_HOSTING})
# Audio devices name their JACK client after the plug-in, so each plug-in compiles its
# own (see Plugins.cmake); this one serves the tests and tools.
drovane_add_juce_objects(drovane_juce_devices MODULES juce_audio_devices)
# The FFT that Velloran listens to pad files with. Only the units that use it include
# its header, so the switches every other unit compiles with stay as they are.
drovane_add_juce_objects(drovane_juce_dsp MODULES juce_dsp)

# JUCE for everything that is not a plug-in: tests, benchmarks, fuzzers and tools link it
# beside the plug-ins' code libraries.
add_library(drovane_juce STATIC EXCLUDE_FROM_ALL)
target_link_libraries(drovane_juce
    PUBLIC drovane_juce_headers
    PRIVATE drovane_juce_common drovane_juce_hosting drovane_juce_devices drovane_juce_dsp)
