// A hello as the plug-in writes it: values of every parameter, the seven
// factory presets with their plain values, identity, host and preset state.
const DEFAULTS = {
  'osc1.wave': 0, 'osc1.octave': 0, 'osc1.detune': 0, 'osc1.level': 0.8, 'osc2.on': 1, 'osc2.wave': 0,
  'osc2.interval': 7, 'osc2.detune': 0, 'osc2.level': 0.6, 'lfo1.wave': 0, 'lfo1.rate': 2.5, 'lfo1.depth': 0.12,
  'lfo1.target': 0, 'amp.attack': 0.010000000000000002, 'amp.release': 0.4, 'tuning.key': 0, 'tuning.system': 0,
  'master.level': 0.8, 'scope.phase': 0.69, 'scope.trail': 450, 'scope.glow': 1,
};
const PRESET_CHANGES = [
  ['factory-1', 'Pure Fifth', { 'lfo1.depth': 0.1 }],
  ['factory-2', 'Golden Third', { 'osc1.wave': 2, 'osc2.interval': 4, 'osc2.level': 0.5, 'lfo1.depth': 0.08 }],
  ['factory-3', 'Octave Bloom', { 'osc2.interval': 12, 'lfo1.rate': 0.7, 'lfo1.depth': 0.3, 'lfo1.target': 1, 'amp.attack': 0.6, 'amp.release': 1.6 }],
  ['factory-4', 'Tritone Web', { 'osc1.wave': 3, 'osc1.level': 0.6, 'osc2.wave': 3, 'osc2.interval': 6, 'osc2.level': 0.45, 'lfo1.rate': 1.1, 'lfo1.depth': 0.6, 'lfo1.target': 2 }],
  ['factory-5', 'Unison Drift', { 'osc2.interval': 0, 'osc2.detune': 7, 'lfo1.depth': 0, 'amp.release': 0.9 }],
  ['factory-6', 'Deep Siren', { 'osc1.octave': -1, 'lfo1.rate': 5.5, 'lfo1.depth': 1, 'amp.release': 0.8 }],
  ['factory-7', 'Cathedral Fourth', { 'osc1.wave': 1, 'osc2.wave': 1, 'osc2.interval': 5, 'lfo1.rate': 0.4, 'lfo1.depth': 0.25, 'lfo1.target': 2, 'amp.attack': 0.35, 'amp.release': 2.2, 'tuning.system': 1 }],
];

export const FACTORY_PRESETS = PRESET_CHANGES.map(([id, name, changes]) => ({ id, name, values: { ...DEFAULTS, ...changes } }));

export function hello({ values = DEFAULTS, presetState = { factoryCount: 7, dirty: false, userPresetsSupported: false }, ccMap, runtimeHealth, host } = {}) {
  return {
    type: 'lirex.hello',
    plugin: { id: 'com.lirexmusic.pendula', name: 'Pendula', vendor: 'Lirex Music', version: '0.0.0' },
    params: Object.entries(values).map(([path, value]) => ({ path, value, normalized: 0 })),
    factoryPresets: FACTORY_PRESETS,
    ...(ccMap ? { ccMap } : {}),
    ...(runtimeHealth ? { runtimeHealth } : {}),
    identity: { moduleId: 'com.lirexmusic.pendula', name: 'Pendula', vendor: 'Lirex Music', version: '0.0.0', hostClass: 'instrument', target: 'vst3', sdkVersion: '0.0.0', build: { mode: 'production', configuration: 'Release' }, ui: { buildTime: '2026-12-18T20:00:00Z', sourceRevision: 'abc123', sha256: 'f'.repeat(64) } },
    ...(host ? { host } : {}),
    diagnostics: { feeds: [], commands: [], maxFeedHz: 0 },
    presetState,
  };
}

export { DEFAULTS };
