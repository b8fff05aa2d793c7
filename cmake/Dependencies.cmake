# JUCE from the system (Debian's juce-modules-source, or an upstream install on macOS)
# plus the codec libraries that Debian strips from JUCE's own sources.

find_package(JUCE CONFIG REQUIRED)

if(NOT APPLE)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(DROVANE_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
endif()

# Compile-time switches shared by every plug-in's copy of the JUCE modules.
set(DROVANE_JUCE_DEFINITIONS
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
