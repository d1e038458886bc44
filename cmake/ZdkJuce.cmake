# JUCE's modules are compiled once, into a static library that every plug-in,
# the tests and the benchmarks link. Linking the module targets directly would
# compile the whole framework again inside every deliverable.
#
# zdk_add_juce_library(<name> [HOSTING] MODULES <module>...)
#   HOSTING builds the framework with its VST2 host, for the test hosts only.
function(zdk_add_juce_library name)
    cmake_parse_arguments(ARG "HOSTING" "" "MODULES" ${ARGN})

    add_library(${name} STATIC)

    set(config_defs
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_XRANDR=1
        JUCE_USE_XINERAMA=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1)

    if(ARG_HOSTING)
        list(APPEND config_defs JUCE_PLUGINHOST_VST=1)
    else()
        list(APPEND config_defs JUCE_PLUGINHOST_VST=0)
    endif()

    foreach(module IN LISTS ARG_MODULES)
        target_link_libraries(${name} PRIVATE juce::${module})
        target_include_directories(${name} PUBLIC
            $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${name} PUBLIC
            $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach()

    target_compile_definitions(${name} PUBLIC ${config_defs})

    # The framework runs inside a host's process, not as an application. JUCE's
    # plug-in targets say so themselves (from their plug-in settings), so the
    # definition is passed on to every other target only.
    target_compile_definitions(${name} PUBLIC
        $<$<NOT:$<BOOL:$<TARGET_PROPERTY:JUCE_IS_PLUGIN>>>:JUCE_STANDALONE_APPLICATION=0>)
    target_link_libraries(${name}
        PRIVATE juce::juce_recommended_warning_flags
        PUBLIC juce::juce_recommended_config_flags)

    # Debian's JUCE decodes images with the system's libpng and libjpeg.
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(${name} PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
endfunction()

set(ZDK_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_audio_basics juce_audio_processors)

# The framework as the plug-ins use it.
zdk_add_juce_library(zdk_juce MODULES ${ZDK_JUCE_MODULES})

# A plug-in library exports its entry points and nothing else, so that a host
# which loads several editions into one process never binds one edition's
# symbols (or the C++ runtime's template instances) to another's.
function(zdk_export_only target)
    if(WIN32 OR APPLE)
        # There the entry points are the only exported symbols anyway (Windows
        # exports what is marked for export; elsewhere visibility is hidden).
        return()
    endif()

    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
    list(JOIN ARGN "; " symbols)
    file(WRITE "${script}" "{\n  global: ${symbols};\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE
        "LINKER:--version-script=${script}" "LINKER:--exclude-libs,ALL")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()

# Warnings for the project's own code (JUCE's sources keep JUCE's own set), and
# its floating-point rules: the meters' arithmetic is exact to the last bit, so
# a*b+c is never fused into one rounding (as it would be wherever FMA
# instructions are enabled), and there is no fast-math (it would also delete the
# screening of NaNs).
#
# GCC's basic-block (SLP) vectorizer is off for the same reason: GCC 12.2 drops
# a double -> float -> double rounding when it packs two such scalar expressions
# into one vector (seen here on the mid/side matrix; the meters' values then
# differ in the last bits). The kernels are written in explicit vector types, so
# nothing of their speed depends on it.
add_library(zdk_warnings INTERFACE)
if(NOT MSVC)
    target_compile_options(zdk_warnings INTERFACE
        -Wall -Wextra -Wshadow -Wnon-virtual-dtor -ffp-contract=off
        $<$<CXX_COMPILER_ID:GNU>:-fno-tree-slp-vectorize>)
endif()

# The VST2 entry point of every VST2 edition (the project's own, around JUCE's),
# and JUCE's VST2 client: the one source JUCE compiles into each <target>_VST.
set(ZDK_VST_ENTRY_SOURCE "${PROJECT_SOURCE_DIR}/platform/vst2/ZdkVstEntryPoint.cpp")
get_target_property(zdk_juce_vst_client_sources juce::juce_audio_plugin_client_VST INTERFACE_SOURCES)
list(FILTER zdk_juce_vst_client_sources INCLUDE REGEX "/juce_audio_plugin_client_VST2\\.cpp$")
list(LENGTH zdk_juce_vst_client_sources zdk_count)
if(NOT zdk_count EQUAL 1)
    message(FATAL_ERROR "JUCE's VST2 client source not found: ${zdk_juce_vst_client_sources}")
endif()
set(ZDK_JUCE_VST_CLIENT_SOURCE "${zdk_juce_vst_client_sources}")
unset(zdk_juce_vst_client_sources)
unset(zdk_count)

# zdk_add_vst_plugin(<target> PRODUCT_NAME <name> PLUGIN_CODE <code> CHANNELS <configurations>
#                    OUTPUT_NAME <file name> SOURCES <source>... LIBS <target>...)
#   One edition as a Linux VST2 plug-in: JUCE's VST client around the edition's
#   processor (SOURCES define createPluginFilter), with the family's maker and
#   version. The module <OUTPUT_NAME>.so goes to ${PROJECT_BINARY_DIR}/plugins,
#   exports VSTPluginMain and nothing else, and is installed into
#   ZDK_VST_INSTALL_DIR. JUCE names the module's target <target>_VST.
#
#   The exported VSTPluginMain is the project's own (platform/vst2): it wraps
#   JUCE's entry, which the build renames, so that the vendor version hosts ask
#   for is the family's decimal version like the effect's version field.
function(zdk_add_vst_plugin target)
    cmake_parse_arguments(ARG "" "PRODUCT_NAME;PLUGIN_CODE;CHANNELS;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})

    juce_add_plugin(${target}
        PRODUCT_NAME "${ARG_PRODUCT_NAME}"
        COMPANY_NAME "www.zendrik.com"
        COMPANY_WEBSITE "https://www.zendrik.com"
        PLUGIN_MANUFACTURER_CODE Zndk
        PLUGIN_CODE ${ARG_PLUGIN_CODE}
        FORMATS VST
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        PLUGIN_CHANNEL_CONFIGURATIONS "${ARG_CHANNELS}"
        COPY_PLUGIN_AFTER_BUILD FALSE)
    target_sources(${target} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    # The effect version hosts read from the plug-in's header: 201 for 2.0.1.
    target_compile_definitions(${target} PUBLIC JucePlugin_VSTChunkStructureVersion=${ZDK_VERSION_DECIMAL})

    set_target_properties(${target}_VST PROPERTIES
        OUTPUT_NAME ${ARG_OUTPUT_NAME}
        PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/plugins)
    # JUCE's entry point takes a private name, in JUCE's client source only (a
    # definition on the whole target would rename the project's own entry too).
    # Source properties belong to one directory, so they are set in the
    # directory of the target that compiles the source. On Linux JUCE also
    # defines the old entry "main", which calls JUCE's entry directly; the
    # export list below keeps it out of the module's exports.
    set(juce_entry zdkJuceVSTPluginMain)
    set_source_files_properties("${ZDK_JUCE_VST_CLIENT_SOURCE}" TARGET_DIRECTORY ${target}_VST
        PROPERTIES COMPILE_DEFINITIONS "VSTPluginMain=${juce_entry}")
    # The project's entry: the project's warnings (JUCE's client keeps its own
    # set), JUCE's entry by its private name, and the decimal version.
    target_sources(${target}_VST PRIVATE "${ZDK_VST_ENTRY_SOURCE}")
    set_source_files_properties("${ZDK_VST_ENTRY_SOURCE}" TARGET_DIRECTORY ${target}_VST PROPERTIES
        COMPILE_DEFINITIONS "ZDK_JUCE_VST_ENTRY=${juce_entry};ZDK_VST_VENDOR_VERSION=${ZDK_VERSION_DECIMAL}"
        COMPILE_OPTIONS "$<TARGET_PROPERTY:zdk_warnings,INTERFACE_COMPILE_OPTIONS>")
    zdk_export_only(${target}_VST VSTPluginMain)
    # fst's notes to its own authors (#warning) say nothing about this project.
    target_compile_options(${target}_VST PRIVATE $<$<NOT:$<CXX_COMPILER_ID:MSVC>>:-Wno-cpp>)
    install(TARGETS ${target}_VST LIBRARY DESTINATION "${ZDK_VST_INSTALL_DIR}")
endfunction()
