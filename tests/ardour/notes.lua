ardour { ["type"] = "dsp", name = "Kelvane Reopen Notes", category = "Utility", license = "MIT", author = "Kelvane tests",
         description = [[Three fixed notes on the session timeline, for the reopen check]] }

function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end

-- note, start and end in seconds of session time
local notes = { { 48, 0.10, 0.90 }, { 55, 1.00, 1.60 }, { 60, 1.70, 2.50 } }

function dsp_run (_, _, n_samples)
	if not Session:transport_rolling () then return end
	local rate = Session:nominal_sample_rate ()
	local pos = Session:transport_sample ()
	local count = 1
	for _, n in ipairs (notes) do
		for k, seconds in ipairs ({ n[2], n[3] }) do
			local at = math.floor (seconds * rate)
			if at >= pos and at < pos + n_samples then
				midiout[count] = { time = at - pos + 1, data = { k == 1 and 0x90 or 0x80, n[1], k == 1 and 100 or 0 } }
				count = count + 1
			end
		end
	end
end
