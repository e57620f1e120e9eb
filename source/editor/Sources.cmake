# The editor's sources, compiled into the plug-in target (paths from the project root).
set(KELVANE_EDITOR_SOURCES
    source/editor/CaveLook.cpp
    source/editor/EditorPaint.cpp
    source/editor/EditorPatches.cpp
    source/editor/FrameRules.cpp
    source/editor/ParameterControls.cpp
    source/editor/PluginEditor.cpp
    source/editor/PreviewCards.cpp
    source/editor/ReadableSlider.cpp
    source/editor/StaticLayer.cpp
    source/editor/WaveEditor.cpp
    source/editor/WaveScan.cpp
)
