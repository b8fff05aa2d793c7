# The Debian package drovane_<version>_amd64.deb, made by CPack (scripts/build.sh runs
# it): the VST3 and LV2 bundles where Linux hosts look, the standalone apps with menu
# entries, icons and manual pages, drovane-render on the PATH.
if(APPLE OR NOT TARGET drovane-render)
    return()
endif()

find_program(GZIP_PROGRAM gzip REQUIRED)
find_program(HELP2MAN_PROGRAM help2man REQUIRED)

set(generated "${PROJECT_BINARY_DIR}/package")
set(doc_folder share/doc/drovane)
set(package_files "")

# compress(<file>): <file>.gz beside it, made without a time stamp so builds match.
function(compress file)
    add_custom_command(OUTPUT "${file}.gz"
        COMMAND "${GZIP_PROGRAM}" -9nkf "${file}"
        DEPENDS "${file}" VERBATIM)
    set(package_files ${package_files} "${file}.gz" PARENT_SCOPE)
endfunction()

# The app icons, drawn from the chrome both plug-ins share.
add_executable(icon_generator tools/IconGenerator.cpp)
drovane_link_code(icon_generator drovane_shared)
target_link_libraries(icon_generator PRIVATE drovane_juce)

# What the menu entry and manual page say about each kind of plug-in.
set(instrument_generic_name "Pad Instrument")
set(instrument_comment "Sustained pads in any of the twelve keys, from your own audio files")
set(instrument_categories "AudioVideo;Audio;Music;")
set(instrument_keywords "pad;drone;loop;instrument;JACK;")
set(instrument_description "It streams one audio file per key C to B, loops it, and crossfades to another key's file when the key changes; with \"Trigger via MIDI note\" on, a note of any octave from the MIDI input chooses the key.")
set(midi-effect_generic_name "Generative MIDI Effect")
set(midi-effect_comment "Generated pad notes and controllers for an instrument")
set(midi-effect_categories "AudioVideo;Audio;Midi;Music;")
set(midi-effect_keywords "pad;drone;generative;MIDI;")
set(midi-effect_description "It generates sustained notes and slowly moving controllers with a seeded random engine, and sends them to the MIDI output chosen in the settings.")

foreach(row IN LISTS DROVANE_PLUGIN_TABLE)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 target)
    list(GET row 1 name)
    list(GET row 3 kind)
    string(TOLOWER "${name}" app)
    string(TOUPPER "${name}" APP)

    # Programs on the PATH have lower-case names; the app keeps its display name.
    set_target_properties(${target}_Standalone PROPERTIES OUTPUT_NAME ${app})
    foreach(format Standalone VST3 LV2)
        list(APPEND installed_binaries ${target}_${format})
    endforeach()
    install(TARGETS ${target}_Standalone RUNTIME DESTINATION bin)

    install(TARGETS ${target}_VST3
        LIBRARY DESTINATION lib/vst3/${name}.vst3/Contents/${JUCE_TARGET_ARCHITECTURE}-linux)
    install(TARGETS ${target}_LV2 LIBRARY DESTINATION lib/lv2/${name}.lv2)
    set(lv2_bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:${target}_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
    install(FILES "${lv2_bundle}/manifest.ttl" "${lv2_bundle}/dsp.ttl" "${lv2_bundle}/ui.ttl"
        DESTINATION lib/lv2/${name}.lv2)

    set(generic_name "${${kind}_generic_name}")
    set(comment "${${kind}_comment}")
    set(categories "${${kind}_categories}")
    set(keywords "${${kind}_keywords}")
    set(description "${${kind}_description}")
    string(TOLOWER "${comment}" comment_lower)
    configure_file(packaging/app.desktop.in "${generated}/${app}.desktop" @ONLY)
    install(FILES "${generated}/${app}.desktop" DESTINATION share/applications)

    configure_file(packaging/app.1.in "${generated}/${app}.1" @ONLY)
    compress("${generated}/${app}.1")
    install(FILES "${generated}/${app}.1.gz" DESTINATION share/man/man1)

    foreach(size 48 128 256)
        set(icon "${generated}/icons/${size}/${app}.png")
        add_custom_command(OUTPUT "${icon}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${generated}/icons/${size}"
            COMMAND icon_generator "${name}" ${size} "${icon}"
            DEPENDS icon_generator VERBATIM)
        list(APPEND package_files "${icon}")
        install(FILES "${icon}" DESTINATION share/icons/hicolor/${size}x${size}/apps)
    endforeach()
endforeach()

install(TARGETS drovane-render RUNTIME DESTINATION bin)
list(APPEND installed_binaries drovane-render)

# Hardened as Debian builds programs: the relocations are read-only once loaded.
foreach(binary IN LISTS installed_binaries)
    target_link_options(${binary} PRIVATE -Wl,-z,relro,-z,now)
endforeach()

# The tool's manual page is its --help text.
add_custom_command(OUTPUT "${generated}/drovane-render.1"
    COMMAND "${HELP2MAN_PROGRAM}" --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
            "--name=render Velloran pad beds and Ostrevo notes offline"
            "--output=${generated}/drovane-render.1" $<TARGET_FILE:drovane-render>
    DEPENDS drovane-render VERBATIM)
compress("${generated}/drovane-render.1")
install(FILES "${generated}/drovane-render.1.gz" DESTINATION share/man/man1)

configure_file(packaging/changelog.in "${generated}/changelog" @ONLY)
compress("${generated}/changelog")
install(FILES "${generated}/changelog.gz" packaging/copyright README.md DESTINATION ${doc_folder})

add_custom_target(package_files ALL DEPENDS ${package_files})

# Stripped as Debian strips them: the compilers' notes go too.
install(CODE "set(strip_program \"${CMAKE_STRIP}\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE binaries "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/*"
                                   "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/*.so")
        execute_process(COMMAND "${strip_program}" --remove-section=.comment --remove-section=.note ${binaries}
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME drovane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Drovane developers")
set(CPACK_PACKAGE_CONTACT "Drovane developers <developers@drovane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pad plug-ins in all twelve keys (VST3, LV2, standalone)")
set(CPACK_PACKAGE_DESCRIPTION "\
Velloran is an instrument that streams one looping audio file per key and
crossfades between them when the key changes. Ostrevo is a MIDI effect whose
seeded random engine plays sustained notes and moving controllers for an
instrument after it.
.
The package holds both as VST3 and LV2 plug-ins, as standalone applications
that play through JACK or ALSA, and drovane-render, which renders pad beds and
notes offline.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries linked at build time come from dpkg-shlibdeps; the framework opens X11
# itself at run time, and JACK only where it is installed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack-0.125")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2")
include(CPack)
