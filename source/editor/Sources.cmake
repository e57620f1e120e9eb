# The editor's sources, compiled into the plug-in target (paths from the project root).
set(KELVANE_EDITOR_SOURCES
)
