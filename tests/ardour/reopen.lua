-- Second process: reopen the saved session and export the same range again.
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = load_session (os.getenv ("KV_SESSION"), "reopen")
assert (s, "could not load the session")
ARDOUR.LuaAPI.wait_for_process_callback (20, 2)
-- Read every control, as a host's mixer strip does: Ardour passes values it holds for the
-- plug-in on to it when they are read.
local synth = s:route_by_name ("Synth"):nth_plugin (1)
local plugin = synth:to_insert ():plugin (0)
for i = 0, plugin:parameter_count () - 1 do
	ARDOUR.LuaAPI.get_processor_param (synth, i, true)
end
ARDOUR.LuaAPI.wait_for_process_callback (20, 2)
local e = s:simple_export ()
e:set_range (0, 3 * 48000)
e:set_folder (os.getenv ("KV_OUT"))
e:set_name ("after")
assert (e:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV export preset")
assert (e:run_export (), "export failed")
close_session ()
