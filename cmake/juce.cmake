# JUCE's modules are compiled once into this library, which the application, the tests and the
# benchmarks share. Code links it through one of the two views below, which pass on its include
# paths and definitions.
add_library(padloom_juce STATIC)
target_link_libraries(padloom_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_audio_basics
        juce::juce_audio_devices
    PUBLIC
        juce::juce_recommended_config_flags
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        padloom_sanitizer)
target_compile_definitions(padloom_juce
    PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_APPLICATION_NAME_STRING="Padloom"
        JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")
# JUCE 8 shows no splash screen and warns about the flag that turned JUCE 7's off.
if(JUCE_VERSION VERSION_LESS 8)
    target_compile_definitions(padloom_juce PUBLIC JUCE_DISPLAY_SPLASH_SCREEN=0)
endif()
set_target_properties(padloom_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
# JUCE's assertions, the thread contracts that Padloom states with them among them, are live where
# the tests run: in a build with the tests or a sanitizer. Each test program ends at the first that
# fails (Tests/support/main/FailOnAssertion.cpp); the application prints it.
if(PADLOOM_BUILD_TESTS OR NOT PADLOOM_SANITIZER STREQUAL "")
    target_compile_definitions(padloom_juce PUBLIC JUCE_LOG_ASSERTIONS=1)
endif()

# Without the GUI modules, for the model and the engine: JUCE's other headers then do not pull in
# the GUI ones (juce_audio_devices includes juce_graphics when it is said to be there). Nothing in
# the non-GUI modules' declarations depends on it on Linux, so both views share the same objects.
set(padloom_juce_gui_modules "^JUCE_MODULE_AVAILABLE_juce_(graphics|gui_basics)=")
add_library(padloom_juce_base INTERFACE)
target_link_libraries(padloom_juce_base INTERFACE padloom_juce)
target_include_directories(padloom_juce_base INTERFACE $<TARGET_PROPERTY:padloom_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(padloom_juce_base INTERFACE
    $<FILTER:$<TARGET_PROPERTY:padloom_juce,COMPILE_DEFINITIONS>,EXCLUDE,${padloom_juce_gui_modules}>)

# Everything, for the user interface and the window.
add_library(padloom_juce_gui INTERFACE)
target_link_libraries(padloom_juce_gui INTERFACE padloom_juce_base)
target_compile_definitions(padloom_juce_gui INTERFACE
    $<FILTER:$<TARGET_PROPERTY:padloom_juce,COMPILE_DEFINITIONS>,INCLUDE,${padloom_juce_gui_modules}>)
