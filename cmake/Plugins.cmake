# Identity of both deliverables, declared once:
#   target            display name  plug-in code  kind         LV2 URI
set(DROVANE_PLUGIN_TABLE
    "Drovane_v2|Ostrevo|Ostr|midi-effect|https://plugins.drovane.invalid/ostrevo"
    "12_Key_Drovane|Velloran|Vlrn|instrument|https://plugins.drovane.invalid/velloran")

set(DROVANE_COMPANY_NAME "Drovane")
set(DROVANE_MANUFACTURER_CODE Drvn)
set(DROVANE_BUNDLE_ID_PREFIX "invalid.drovane")

if(APPLE)
    set(DROVANE_PLUGIN_FORMATS AU VST3)
else()
    set(DROVANE_PLUGIN_FORMATS VST3 LV2 Standalone)
endif()

# drovane_add_plugin(<target> SOURCES ...): a plug-in target from the table above,
# linked with the shared chrome. The target itself is the plug-in's code archive
# (<target>_SharedCode) that the format wrappers, tests and tools link.
function(drovane_add_plugin target)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})

    set(row "")
    foreach(entry IN LISTS DROVANE_PLUGIN_TABLE)
        if(entry MATCHES "^${target}\\|")
            string(REPLACE "|" ";" row "${entry}")
        endif()
    endforeach()
    if(NOT row)
        message(FATAL_ERROR "No identity for plug-in target ${target}")
    endif()
    list(GET row 1 display_name)
    list(GET row 2 plugin_code)
    list(GET row 3 kind)
    list(GET row 4 lv2_uri)

    if(kind STREQUAL "midi-effect")
        set(kind_flags IS_SYNTH FALSE IS_MIDI_EFFECT TRUE NEEDS_MIDI_INPUT TRUE NEEDS_MIDI_OUTPUT TRUE
                       VST3_CATEGORIES Fx Generator AU_MAIN_TYPE kAudioUnitType_MIDIProcessor)
    else()
        set(kind_flags IS_SYNTH TRUE IS_MIDI_EFFECT FALSE NEEDS_MIDI_INPUT TRUE NEEDS_MIDI_OUTPUT FALSE
                       VST3_CATEGORIES Instrument Synth AU_MAIN_TYPE kAudioUnitType_MusicDevice)
    endif()

    juce_add_plugin(${target}
        PRODUCT_NAME "${display_name}"
        COMPANY_NAME "${DROVANE_COMPANY_NAME}"
        BUNDLE_ID "${DROVANE_BUNDLE_ID_PREFIX}.${plugin_code}"
        VERSION "${PROJECT_VERSION}"
        PLUGIN_MANUFACTURER_CODE ${DROVANE_MANUFACTURER_CODE}
        PLUGIN_CODE ${plugin_code}
        LV2URI "${lv2_uri}"
        FORMATS ${DROVANE_PLUGIN_FORMATS}
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        COPY_PLUGIN_AFTER_BUILD FALSE
        ${kind_flags})

    target_sources(${target} PRIVATE ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")

    # Debian's JUCE derives its own LV2 URI from the product name before reading ours.
    target_compile_definitions(${target} PUBLIC
        ${DROVANE_JUCE_DEFINITIONS}
        JucePlugin_LV2URI="${lv2_uri}")

    target_link_libraries(${target}
        PRIVATE
            drovane_shared
            juce::juce_audio_utils
            juce::juce_audio_formats
        PUBLIC
            juce::juce_recommended_config_flags
            juce::juce_recommended_warning_flags)
    # GCC 12 misreads JUCE's own ListenerList iterators in optimised builds.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-dangling-pointer)
    endif()
    if(TARGET PkgConfig::DROVANE_CODECS)
        target_link_libraries(${target} PRIVATE PkgConfig::DROVANE_CODECS)
    endif()
endfunction()

# drovane_link_plugin_code(<target> <plugin>): lets a test or tool use a plug-in's
# classes by linking its code archive (which already holds the JUCE modules) and
# compiling with the same include paths and definitions, without building JUCE again.
function(drovane_link_plugin_code target plugin)
    target_link_libraries(${target} PRIVATE ${plugin})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${plugin},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${plugin},COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${plugin},COMPILE_OPTIONS>)
endfunction()
