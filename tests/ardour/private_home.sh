# shellcheck shell=bash
# A private Ardour home under $work with Kelvane installed from $artefacts and scanned:
# sets HOME and the XDG folders, copies the VST3 (and the LV2 when built), fills
# `formats` and leaves `config` naming Ardour's settings folder. Sourced by the Ardour checks.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share"
config="$XDG_CONFIG_HOME/ardour7"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$config"
cp -r "$artefacts/VST3/Kelvane.vst3" "$HOME/.vst3/"
formats=(VST3)
if [ -d "$artefacts/LV2/Kelvane.lv2" ]; then
    cp -r "$artefacts/LV2/Kelvane.lv2" "$HOME/.lv2/"
    formats+=(LV2)
fi
# Ardour keys its scan cache by whole seconds of the bundle's time stamp.
sleep 1.1
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$HOME/.vst3/Kelvane.vst3"
