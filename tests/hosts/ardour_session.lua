-- One stage of the Ardour check, run by ardour7-lua with the dummy audio backend.
-- Everything it needs comes from the environment (see ardour_check.sh):
--   STAGE       "create": new session, one MIDI track with the plug-in, parameters set,
--               a snapshot "before" saved ahead of the parameter changes
--               any other: load the saved session as it is
--   SESSION_DIR, EXPORT_DIR, EXPORT_SECONDS; the export is named after the stage
--   PLUGIN_ID, PLUGIN_TYPE ("LV2" or "VST3"), PLUGIN_ROLE ("instrument" or "effect")
--   SYNTH_ID    LV2 synth after a MIDI effect
--   PARAMS      "id:Display name:plain value:min:max" entries separated by ";"

-- The dummy backend under a name of this attempt's own (ardour_check.sh retries a stage
-- Ardour aborted in), so that nothing of an earlier attempt's ports can be taken for its own.
AudioEngine:set_backend ("None (Dummy)", os.getenv ("BACKEND_NAME") or "", "")

local rate = 48000
local env = os.getenv
local stage = env ("STAGE")
local session

local function plugin_type (name)
	return name == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
end

-- Ardour names an LV2 plug-in's parameters "property-<uri>:<id>" and a VST3's by
-- their display name; the controls of a VST3 run from 0 to 1.
local function set_parameters (proc)
	local auto = proc:to_automatable ()
	local wanted = {}
	for entry in string.gmatch (env ("PARAMS") or "", "[^;]+") do
		local id, name, value, low, high = entry:match ("^([^:]+):([^:]+):([^:]+):([^:]+):([^:]+)$")
		wanted[#wanted + 1] = { id = id, name = name, value = tonumber (value), low = tonumber (low), high = tonumber (high) }
	end
	for param in auto:all_automatable_params ():iter () do
		local control = auto:automation_control (param, false)
		if not control:isnil () then
			local label = control:name ()
			for _, w in ipairs (wanted) do
				if label == w.name or label:sub (-(#w.id + 1)) == ":" .. w.id then
					local v = w.value
					if control:upper () == 1 and w.high ~= 1 then
						v = (w.value - w.low) / (w.high - w.low)
					end
					control:set_value (v, PBD.GroupControlDisposition.NoGroup)
					print ("set " .. label .. " = " .. v)
					w.done = true
				end
			end
		end
	end
	for _, w in ipairs (wanted) do
		assert (w.done, "no parameter named " .. w.name)
	end
end

local function create ()
	session = create_session (env ("SESSION_DIR"), "check", rate)
	assert (session, "could not create the session")

	local role = env ("PLUGIN_ROLE")
	local instrument = role == "instrument"
		and ARDOUR.LuaAPI.new_plugin_info (env ("PLUGIN_ID"), plugin_type (env ("PLUGIN_TYPE")))
		or ARDOUR.LuaAPI.new_plugin_info (env ("SYNTH_ID"), ARDOUR.PluginType.LV2)
	assert (not instrument:isnil (), "instrument not found")

	local tracks = session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
		ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, instrument, nil, nil, 1, "pads",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	assert (tracks:size () == 1, "no track")
	local track = tracks:front ()

	local proc
	if role == "effect" then
		proc = ARDOUR.LuaAPI.new_plugin (session, env ("PLUGIN_ID"), plugin_type (env ("PLUGIN_TYPE")), "")
		assert (not proc:isnil (), "plug-in not found")
		assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "could not insert the plug-in")
	else
		proc = track:nth_plugin (0)
		assert (not proc:isnil (), "instrument not on the track")
	end

	session:save_state ("before", false, false, false, false, false)
	set_parameters (proc)
	-- An LV2 plug-in hears parameter changes in its next processing cycles.
	ARDOUR.LuaAPI.usleep (500000)
end

if stage == "create" then
	create ()
else
	session = load_session (env ("SESSION_DIR"), "check")
	assert (session, "could not load the session")
end

local export = session:simple_export ()
export:set_folder (env ("EXPORT_DIR"))
export:set_name (stage)
export:set_range (0, rate * tonumber (env ("EXPORT_SECONDS")))
assert (export:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV export preset")
assert (export:run_export (), "export failed")

-- Let the plug-ins see the stopped transport and mirror it into their parameters
-- (Velloran's "play" follows the transport), as they would before a user saves.
ARDOUR.LuaAPI.usleep (500000)
session:save_state ("", false, false, false, false, false)
close_session ()
print ("stage " .. stage .. " done")
