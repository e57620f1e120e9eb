-- A session for the GUI check: the plug-in (format from KV_FORMAT) alone on a MIDI track.
local dir, format = os.getenv ("KV_SESSION"), os.getenv ("KV_FORMAT")
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = create_session (dir, "kelvane-gui", 48000)
assert (s, "could not create the session")
local tracks = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
                                 true, ARDOUR.PluginInfo (), nil, nil, 1, "Synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local synth = ARDOUR.LuaAPI.new_plugin (s, "Kelvane", format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3, "")
assert (not synth:isnil (), "Kelvane " .. format .. " not found")
tracks:front ():add_processor_by_index (synth, 0, nil, true)
s:save_state ("", false, false, false, false, false)
close_session ()
