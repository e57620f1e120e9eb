# The plug-in (VST3, LV2, Standalone) and the command-line tool that drives it.
find_package(JUCE CONFIG REQUIRED)

set(KELVANE_FORMATS VST3 LV2 Standalone)

juce_add_plugin(Kelvane
    PRODUCT_NAME "Kelvane"
    COMPANY_NAME "Kelvane"
    COMPANY_EMAIL "info@kelvane.dev"
    COMPANY_WEBSITE "https://kelvane.dev"
    BUNDLE_ID "com.kelvane.kelvane"
    PLUGIN_MANUFACTURER_CODE Kvln
    PLUGIN_CODE Kvsn
    VERSION 0.6.1
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Instrument Synth
    LV2URI "https://kelvane.dev/plugins/kelvane"
    FORMATS ${KELVANE_FORMATS}
    COPY_PLUGIN_AFTER_BUILD FALSE)

# The sanitizer build declares the same formats, so JUCE's modules compile exactly as in
# the plain build (and come from the compiler cache), but builds only the VST3 by
# default: JUCE's LV2 manifest step dlopens the module from an uninstrumented helper,
# which the sanitizer runtime refuses, and no sanitized test runs the standalone.
if(KELVANE_SANITIZE)
    set_target_properties(Kelvane_LV2 Kelvane_Standalone juce_lv2_helper PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()

# Bundles and the modules inside them share one name: Kelvane.vst3/.../Kelvane.so, Kelvane.lv2/Kelvane.so.
if(TARGET Kelvane_LV2)
    set_target_properties(Kelvane_LV2 PROPERTIES PREFIX "")
    # After JUCE's own step that writes the bundle's description: scale points with the
    # values they label, a mailto: author address, presets listed in bank order.
    add_custom_command(TARGET Kelvane_LV2 POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DBUNDLE=$<TARGET_FILE_DIR:Kelvane_LV2> -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/FixLv2Ttl.cmake
        VERBATIM)
endif()

# JUCE's VST3 wrapper runs its own message thread, which opens the X11 libraries by name
# while the host waits, and closes them when the host releases the module's factory: a
# host that scans and then instantiates pays for that twice. Linked to the module, they
# load once with it and stay loaded, and the message thread finds them there.
if(TARGET Kelvane_VST3)
    find_package(X11 REQUIRED)
    target_link_libraries(Kelvane_VST3 PRIVATE -Wl,--push-state,--no-as-needed
        X11::X11 X11::Xext X11::Xcursor X11::Xinerama X11::Xrandr -Wl,--pop-state)
endif()

# The modules are loaded while a host scans and instantiates: relative relocations packed
# (DT_RELR) leave the loader far less to read, and the code and data no entry point reaches
# (most of JUCE's hosting, devices and file formats) are dropped, with their relocations.
# Only the format's entry points are exported: the symbols of the linked libraries (our core,
# JUCE, the LV2 hosting libraries inside it) stay inside the module, so its calls to them are
# direct instead of through lazily bound stubs, and unused ones can be dropped too.
foreach(module IN ITEMS Kelvane_VST3 Kelvane_LV2)
    if(TARGET ${module})
        target_link_options(${module} PRIVATE -Wl,-O1 -Wl,--gc-sections -Wl,-z,pack-relative-relocs -Wl,--exclude-libs,ALL)
    endif()
endforeach()

# The plug-in's own sources, listed: the processor and its state, the MIDI and phrase
# files, and the editor (its list lives beside it in source/editor/Sources.cmake).
set(KELVANE_SHELL_SOURCES
    source/shell/AtomicFile.cpp
    source/shell/MelodyPlayback.cpp
    source/shell/PluginProcessor.cpp
    source/shell/PluginState.cpp
    source/shell/ProcessorExport.cpp
    source/shell/StateReader.cpp
    source/shell/Vst3HostEdits.cpp
    source/melody/io/FactoryMidi.cpp
    source/melody/io/MelodyMidi.cpp
    source/melody/io/MelodyTree.cpp
    source/melody/io/MidiFileWriting.cpp
    source/melody/io/StrictText.cpp
    source/melody/io/XmlLimits.cpp)
include(source/editor/Sources.cmake)
list(APPEND KELVANE_SHELL_SOURCES ${KELVANE_EDITOR_SOURCES})
target_sources(Kelvane PRIVATE ${KELVANE_SHELL_SOURCES})

# The logo, embedded as BrandData::Logo_png.
juce_add_binary_data(KelvaneBrandData HEADER_NAME BinaryData.h NAMESPACE BrandData SOURCES ${CMAKE_SOURCE_DIR}/resources/Logo.png)
set_target_properties(KelvaneBrandData PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The hosting formats serve the tools linked against this code: VST3 for the offline
# host and its tests, LV2 for the performance suite's peer synthesizers.
target_compile_definitions(Kelvane
    PUBLIC
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JucePlugin_LV2URI="https://kelvane.dev/plugins/kelvane")

# The JUCE modules compile once, inside this target. Other targets (the command-line
# tool, the tests) link the compiled code and see the module headers as system headers,
# so JUCE is neither compiled again nor held to our warning flags.
set(KELVANE_JUCE_MODULES
    juce::juce_audio_utils
    juce::juce_audio_processors
    juce::juce_audio_formats
    juce::juce_audio_devices
    juce::juce_gui_extra)
target_link_libraries(Kelvane
    PRIVATE
        ${KELVANE_JUCE_MODULES}
        juce::juce_recommended_config_flags
        KelvaneBrandData
    PUBLIC
        kelvane_core)
# Each function and object in a section of its own, so the modules' links can drop what
# no entry point reaches.
target_compile_options(Kelvane PRIVATE -ffunction-sections -fdata-sections)
get_target_property(KELVANE_JUCE_MODULE_PATH juce::juce_core INTERFACE_JUCE_MODULE_PATH)
target_include_directories(Kelvane SYSTEM PUBLIC
    "${KELVANE_JUCE_MODULE_PATH}"
    "$<TARGET_PROPERTY:Kelvane,JUCE_GENERATED_SOURCES_DIRECTORY>")
# Our own sources in this target get the project's warnings; JUCE's module sources do not.
set_source_files_properties(${KELVANE_SHELL_SOURCES} PROPERTIES COMPILE_OPTIONS "${KELVANE_WARNINGS}")
foreach(module IN LISTS KELVANE_JUCE_MODULES)
    target_compile_definitions(Kelvane INTERFACE $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()

# The command-line tool links the same processor code the plug-in ships. Its commands
# live in a library so the tests can call the parsing and printing in-process.
# The usage text is one file, compiled in (and copied into the README by
# tools/cli/sync_readme_usage.py; a test checks the two agree).
file(READ tools/cli/Usage.txt KELVANE_USAGE_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/cli/Usage.txt)
configure_file(tools/cli/UsageText.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/generated/UsageText.cpp @ONLY)
file(GLOB KELVANE_CLI_SOURCES CONFIGURE_DEPENDS tools/cli/*.cpp)
list(REMOVE_ITEM KELVANE_CLI_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tools/cli/Main.cpp)
add_library(kelvane_cli STATIC ${KELVANE_CLI_SOURCES} ${CMAKE_CURRENT_BINARY_DIR}/generated/UsageText.cpp)
target_include_directories(kelvane_cli PUBLIC tools/cli)
target_compile_definitions(kelvane_cli PRIVATE KELVANE_VERSION="${PROJECT_VERSION}")
target_compile_options(kelvane_cli PRIVATE ${KELVANE_WARNINGS})
add_executable(kelvane-cli tools/cli/Main.cpp)
target_link_libraries(kelvane-cli PRIVATE kelvane_cli)
target_compile_options(kelvane-cli PRIVATE ${KELVANE_WARNINGS})

set(KELVANE_VST3_BUNDLE "$<GENEX_EVAL:$<TARGET_PROPERTY:Kelvane_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
# The sanitizer build leaves the LV2 out (its hosting tests skip there).
set(KELVANE_LV2_BUNDLE "")
if(TARGET Kelvane_LV2 AND NOT KELVANE_SANITIZE)
    set(KELVANE_LV2_BUNDLE "$<GENEX_EVAL:$<TARGET_PROPERTY:Kelvane_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
endif()

# Offline host shared by the command-line tool and the host-level tests.
add_library(kelvane_host STATIC tools/host/OfflineHost.cpp tools/host/StrictMidiFile.cpp)
target_include_directories(kelvane_host PUBLIC tools/host)
target_link_libraries(kelvane_host PUBLIC Kelvane)
target_compile_options(kelvane_host PRIVATE ${KELVANE_WARNINGS})
target_link_libraries(kelvane_cli PUBLIC kelvane_host)
