-- First process: a session with the plug-in on a MIDI track, factory program 3 chosen from
-- the host's preset list, Cutoff and Resonance edited through their automation controls,
-- an export of the edited sound, then save.
local dir, format, uri = os.getenv ("KV_SESSION"), os.getenv ("KV_FORMAT"), os.getenv ("KV_PRESET")
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = create_session (dir, "reopen", 48000)
assert (s, "could not create the session")
local tracks = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
                                 true, ARDOUR.PluginInfo (), nil, nil, 1, "Synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front ()
track:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (s, "Kelvane Reopen Notes"), 0, nil, true)
local synth = ARDOUR.LuaAPI.new_plugin (s, "Kelvane", format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3, "")
assert (not synth:isnil (), "Kelvane " .. format .. " not found")
track:add_processor_by_index (synth, 1, nil, true)
-- A new plug-in runs before a preset is chosen, as when a user adds it and then picks one:
-- Ardour applies the values it synchronised on creating the plug-in with the first blocks.
ARDOUR.LuaAPI.wait_for_process_callback (20, 2)
local plugin = synth:to_insert ():plugin (0)
local preset = plugin:preset_by_uri (uri)
assert (preset, "no preset " .. uri)
assert (plugin:load_preset (preset), "preset did not load")
-- Ardour takes the values the program change reports with the next processed blocks and
-- passes them back into the plug-in when its controls are next read; without a window that
-- is not soon. Read them now, so the edits below come after.
ARDOUR.LuaAPI.wait_for_process_callback (20, 2)
for i = 0, plugin:parameter_count () - 1 do
	ARDOUR.LuaAPI.get_processor_param (synth, i, true)
end
ARDOUR.LuaAPI.wait_for_process_callback (20, 2)

local function control (label)
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == label then return i end
	end
end
-- Edits through the automation controls (VST3 values are normalised). The LV2 build
-- publishes its parameters as LV2 parameters, not control ports, and Ardour gives no
-- automation control for those: there the check covers the chosen program and the phrase.
if control ("Cutoff Hz") then
	assert (ARDOUR.LuaAPI.set_processor_param (synth, control ("Cutoff Hz"), 0.12))
	assert (ARDOUR.LuaAPI.set_processor_param (synth, control ("Resonance"), 0.85))
	print ("edited Cutoff and Resonance")
else
	print ("no automation controls: program only")
end
ARDOUR.LuaAPI.wait_for_process_callback (20, 2)

-- Ardour hands control changes to the plug-in with the blocks it processes; a first export
-- lets every change arrive before the export that is compared.
local function export (name)
	local e = s:simple_export ()
	e:set_range (0, 3 * 48000)
	e:set_folder (os.getenv ("KV_OUT"))
	e:set_name (name)
	assert (e:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV export preset") -- "WAV @ session-rate"
	assert (e:run_export (), "export failed")
end
export ("settle")
export ("before")
s:save_state ("", false, false, false, false, false)
close_session ()
