-- Run by ardour7-lua (Dummy backend) from ardour_presets_test.sh, which sets
-- the environment below, once for each step:
-- "presets" makes a project with Pendula as the instrument of two MIDI
--   tracks: on the first it chooses every factory preset through Ardour's own
--   preset path (Plugin::load_preset, as its preset menu does), checks
--   that Ardour then shows that preset's values, and edits one value of the
--   last preset; on the second it edits two values; then it saves the
--   project;
-- "reopen" opens that project in a new Ardour and checks that both tracks
--   came back as saved.
-- Each step ends with os.exit, also after a failed check: closing a project
-- and opening another in the same ardour7-lua can crash Ardour 7.3
-- (AudioEngine::start reaches the closed project's process graph), and
-- closing a reopened one can wait for ever in Graph::drop_threads; nothing is
-- left to check by then.
io.stdout:setvbuf("no")  -- what was printed before a hang must reach the log

local uid = assert(os.getenv("PENDULA_ARDOUR_UID"), "PENDULA_ARDOUR_UID not set")
local session_dir = assert(os.getenv("PENDULA_ARDOUR_SESSION"), "PENDULA_ARDOUR_SESSION not set")
local step = assert(os.getenv("PENDULA_ARDOUR_STEP"), "PENDULA_ARDOUR_STEP not set")
local table_file = assert(os.getenv("PENDULA_PRESET_TABLE"), "PENDULA_PRESET_TABLE not set")
local expected = dofile(table_file)
local session_name = "pendula"
local preset_track, edited_track = "Presets", "Edited"
local engine_cycles_wait_us = 200000  -- about ten of the Dummy backend's periods

-- Ardour keeps plain values in single precision: allow its rounding.
local function near(actual, wanted)
  return math.abs(actual - wanted) <= 1e-6 * math.max(1.0, math.abs(wanted))
end

local function instrument_of(route)
  local proc = route:the_instrument()
  assert(not proc:isnil(), "the track has no instrument")
  return proc, proc:to_insert():plugin(0)
end

-- Compares every parameter Ardour shows with wanted (indexed from 1 like
-- expected.titles); raises an error listing each difference.
local function check_values(what, proc, plugin, wanted)
  local count = plugin:parameter_count()
  assert(count == #expected.titles,
         string.format("%s: Ardour shows %d parameters, the plug-in publishes %d", what, count, #expected.titles))
  local faults = {}
  for i = 0, count - 1 do
    local _, pd = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
    local title = expected.titles[i + 1]
    if pd[2].label ~= title then
      faults[#faults + 1] = string.format("parameter %d is \"%s\", expected \"%s\"", i, pd[2].label, title)
    else
      local value = ARDOUR.LuaAPI.get_processor_param(proc, i, true)
      if not near(value, wanted[i + 1]) then
        faults[#faults + 1] = string.format("%s = %.9g, expected %.9g", title, value, wanted[i + 1])
      end
    end
  end
  if #faults > 0 then error(what .. ":\n  " .. table.concat(faults, "\n  ")) end
  print(what .. ": all " .. count .. " parameters as expected")
end

local function find_plugin_info()
  for info in ARDOUR.LuaAPI.list_plugins():iter() do
    if info.type == ARDOUR.PluginType.VST3 and info.unique_id == uid then return info end
  end
  error("Ardour does not list the VST 3 plug-in " .. uid .. " (scan cache missing or stale?)")
end

-- Osc 1 Wave and System by their index in Ardour, each with the value its
-- edit gives it: saw, and equal temperament.
local osc1_wave, osc1_wave_saw = 0, 2
local tuning_system, tuning_system_equal = 16, 1

local function copy(values)
  local out = {}
  for i, value in ipairs(values) do out[i] = value end
  return out
end

-- A fresh instance's values with the edits: what the edited track is saved with.
local function edited_values()
  local values = copy(expected.defaults)
  values[osc1_wave + 1] = osc1_wave_saw
  values[tuning_system + 1] = tuning_system_equal
  return values
end

-- The last preset chosen with Osc 1 Wave edited to saw: what the presets
-- track is saved with. Ardour saves the last preset's name with the project
-- and sends its program change again on reopening; the edit must hold.
local function edited_last_preset_values()
  local values = copy(expected.presets[#expected.presets].values)
  values[osc1_wave + 1] = osc1_wave_saw
  return values
end

-- Ardour hands an edit to the processor in its next process cycle and saves
-- the processor's state: give the engine a few cycles before saving.
local function let_the_engine_run() ARDOUR.LuaAPI.usleep(engine_cycles_wait_us) end

local function add_track(name)
  local tracks = Session:new_midi_track(
      ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1), ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true,
      find_plugin_info(), nil, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal,
      true, false)
  assert(tracks:size() == 1, "could not add the MIDI track " .. name)
  return instrument_of(tracks:front())
end

local function choose_every_preset(proc, plugin)
  for index, preset in ipairs(expected.presets) do
    local uri = string.format("VST3-P:%s:%04d", uid, index - 1)
    local choice = plugin:preset_by_uri(uri)
    assert(choice and choice.valid, "Ardour offers no preset " .. uri)
    assert(choice.label == preset.name,
           string.format("%s is \"%s\" in Ardour, expected \"%s\"", uri, choice.label, preset.name))
    print("choosing " .. preset.name)
    assert(plugin:load_preset(choice), "Ardour could not load " .. preset.name)
    check_values("after choosing " .. preset.name, proc, plugin, preset.values)
  end
  ARDOUR.LuaAPI.set_processor_param(proc, osc1_wave, osc1_wave_saw)
  let_the_engine_run()
  check_values("after editing the last preset", proc, plugin, edited_last_preset_values())
end

local function edit(proc, plugin)
  ARDOUR.LuaAPI.set_processor_param(proc, osc1_wave, osc1_wave_saw)
  ARDOUR.LuaAPI.set_processor_param(proc, tuning_system, tuning_system_equal)
  let_the_engine_run()
  check_values("after the edits", proc, plugin, edited_values())
end

local function choose_every_preset_and_save()
  assert(create_session(session_dir, session_name, 48000), "could not create the project")
  -- Both tracks first: Ardour 7.3 under load sometimes fails to register the
  -- ports of a track added after the first track's plug-in has been busy
  -- ("Port already exists").
  local preset_proc, preset_plugin = add_track(preset_track)
  local edited_proc, edited_plugin = add_track(edited_track)
  choose_every_preset(preset_proc, preset_plugin)
  edit(edited_proc, edited_plugin)
  assert(Session:save_state("", false, false, false, false, false) == 0, "could not save the project")
end

local function reopen_and_check()
  assert(load_session(session_dir, session_name), "could not reopen the project")
  for name, values in pairs({ [preset_track] = edited_last_preset_values(), [edited_track] = edited_values() }) do
    local route = Session:route_by_name(name)
    assert(not route:isnil(), "the reopened project has no track " .. name)
    local proc, plugin = instrument_of(route)
    check_values("track " .. name .. " after reopening the project", proc, plugin, values)
  end
end

local steps = { presets = choose_every_preset_and_save, reopen = reopen_and_check }
AudioEngine:set_backend("None (Dummy)", "", "")
local ok, fault = pcall(assert(steps[step], "unknown step " .. step))
-- os.exit runs the plug-in's static destructors: the engine must not call
-- into it any more by then.
AudioEngine:stop(false)
if not ok then
  print("Error: " .. tostring(fault))
  os.exit(1)
end
print("PENDULA-ARDOUR-OK")
os.exit(0)
