# JUCE's modules are compiled once into this library, which the application, the tests and the
# benchmarks share; its include paths and definitions are passed on to whoever links it.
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
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_APPLICATION_NAME_STRING="Padloom"
        JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")
target_include_directories(padloom_juce INTERFACE $<TARGET_PROPERTY:padloom_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(padloom_juce INTERFACE $<TARGET_PROPERTY:padloom_juce,COMPILE_DEFINITIONS>)
set_target_properties(padloom_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
