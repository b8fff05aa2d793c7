# Identity of both deliverables, declared once:
#   target            display name  plug-in code  kind         LV2 URI
set(DROVANE_PLUGIN_TABLE
    "Drovane_v2|Ostrevo|Ostr|midi-effect|https://plugins.drovane.invalid/ostrevo"
    "12_Key_Drovane|Velloran|Vlrn|instrument|https://plugins.drovane.invalid/velloran")

set(DROVANE_COMPANY_NAME "Drovane")
# Hosts show these (LV2 as the maintainer's foaf:homepage and foaf:mbox, which must be
# whole URIs: empty ones read as the path of the bundle's own dsp.ttl).
set(DROVANE_COMPANY_WEBSITE "https://plugins.drovane.invalid")
set(DROVANE_COMPANY_EMAIL "mailto:support@drovane.invalid")
set(DROVANE_MANUFACTURER_CODE Drvn)
set(DROVANE_BUNDLE_ID_PREFIX "invalid.drovane")

if(APPLE)
    set(DROVANE_PLUGIN_FORMATS AU VST3)
else()
    set(DROVANE_PLUGIN_FORMATS VST3 LV2 Standalone)
endif()

# drovane_add_code_library(<name> SOURCES ... [CODE <code libraries it uses>]
#                          [NO_PRECOMPILED_HEADERS]): a plug-in's classes (or the shared
# chrome) compiled once against the JUCE headers. The plug-in target and every test,
# benchmark, fuzzer or tool that needs them link the same objects. A library whose units
# include no JUCE, or compile it with switches of their own, opts out of the precompiled
# headers.
# An OBJECT library, because a static archive would land after the plug-in's own
# archive and miss the JUCE symbols held there.
function(drovane_add_code_library name)
    cmake_parse_arguments(ARG "NO_PRECOMPILED_HEADERS" "" "SOURCES;CODE" ${ARGN})
    add_library(${name} OBJECT ${ARG_SOURCES})
    # Hidden like the plug-in's own code: a module exports its format entry points only.
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PRIVATE drovane_juce_headers PUBLIC ${ARG_CODE})
    if(NOT ARG_NO_PRECOMPILED_HEADERS)
        drovane_use_precompiled_headers(${name} code)
    endif()
    # Objects are linked only where a library is named directly: remember what to name too.
    set_property(TARGET ${name} PROPERTY DROVANE_CODE ${ARG_CODE})
endfunction()

# drovane_link_code(<target> <code libraries>...): links code libraries and, all the way
# down, the code libraries they use.
function(drovane_link_code target)
    foreach(library IN LISTS ARGN)
        target_link_libraries(${target} PRIVATE ${library})
        get_target_property(used ${library} DROVANE_CODE)
        if(used)
            drovane_link_code(${target} ${used})
        endif()
    endforeach()
endfunction()

# drovane_add_plugin(<target> CODE <code libraries>): a plug-in target from the table
# above. Its archive (<target>_SharedCode) holds the JUCE objects and the code libraries,
# among them the one with its createPluginFilter().
function(drovane_add_plugin target)
    cmake_parse_arguments(ARG "" "" "CODE" ${ARGN})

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
        COMPANY_WEBSITE "${DROVANE_COMPANY_WEBSITE}"
        COMPANY_EMAIL "${DROVANE_COMPANY_EMAIL}"
        BUNDLE_ID "${DROVANE_BUNDLE_ID_PREFIX}.${plugin_code}"
        VERSION "${PROJECT_VERSION}"
        PLUGIN_MANUFACTURER_CODE ${DROVANE_MANUFACTURER_CODE}
        PLUGIN_CODE ${plugin_code}
        LV2URI "${lv2_uri}"
        FORMATS ${DROVANE_PLUGIN_FORMATS}
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        COPY_PLUGIN_AFTER_BUILD FALSE
        ${kind_flags})

    drovane_link_code(${target} ${ARG_CODE})

    # Debian's JUCE derives its own LV2 URI from the product name before reading ours.
    target_compile_definitions(${target} PUBLIC
        ${DROVANE_JUCE_DEFINITIONS}
        JucePlugin_LV2URI="${lv2_uri}")
    # The standalone app plays on JACK too; libjack is opened at run time, so the app
    # still starts (on ALSA) where JACK is not installed.
    if(NOT APPLE)
        target_compile_definitions(${target} PUBLIC JUCE_JACK=1)
    endif()

    # The standalone program runs our own app around JUCE's standalone window (see
    # shared/StandaloneApp.cpp): a quit by signal saves the plug-in's state too.
    if("Standalone" IN_LIST DROVANE_PLUGIN_FORMATS)
        target_compile_definitions(${target} PUBLIC JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
        target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/shared/StandaloneApp.cpp")
    endif()

    # A host may unload a module while threads the module started are still returning
    # through its code: JUCE 7's threads are detached and report themselves stopped just
    # before they leave (the framework's timer thread, the LV2 wrapper's message thread,
    # the pad loader and disk readers). Once loaded, a module stays mapped.
    if(NOT APPLE)
        foreach(format VST3 LV2)
            if(TARGET ${target}_${format})
                target_link_options(${target}_${format} PRIVATE "LINKER:-z,nodelete")
            endif()
        endforeach()
    endif()

    # JUCE's shared objects, and the audio devices of its own: they name the JACK client
    # after the plug-in.
    target_link_libraries(${target}
        PRIVATE drovane_juce_headers drovane_juce_common drovane_juce_processors drovane_juce_dsp
        PUBLIC ${DROVANE_JUCE_FLAGS})
    target_sources(${target} PRIVATE ${DROVANE_JUCE_SOURCES_juce_audio_devices})
endfunction()
