# The editor's sources, compiled into the plug-in target (paths from the project root).
set(KELVANE_EDITOR_SOURCES
    source/editor/ParameterControls.cpp
    source/editor/PreviewCards.cpp
    source/editor/ReadableSlider.cpp
    source/editor/WaveEditor.cpp
    source/editor/WaveScan.cpp
)
