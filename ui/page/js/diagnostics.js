// The diagnostics panel: the runtime health report, what the plug-in is and
// how the host runs it, and the lifecycle feed, which the page subscribes to
// after every hello (closing the editor ends the subscription).
import { send } from './bridge.js';
import { el } from './dom.js';

const LIFECYCLE_LIMIT = 256;
const STATUS_WORDS = {
  healthy: 'Healthy: no problems reported.',
  degraded: 'Degraded: the plug-in reported warnings.',
  failed: 'Failed: the plug-in reported errors.',
};

function facts(rows) {
  return el('dl', { class: 'facts' }, rows.filter(([, v]) => v !== undefined && v !== null && v !== '')
    .flatMap(([k, v]) => [el('dt', {}, [k]), el('dd', {}, [String(v)])]));
}

function hostRows(host) {
  const buses = (host.buses ?? []).map((b) => `${b.id} ${b.direction} ${b.channels} ch${b.layout ? ` ${b.layout}` : ''}${b.active ? '' : ' (inactive)'}`).join(', ');
  return [
    ['Host', [host.hostName, host.hostVersion].filter(Boolean).join(' ')],
    ['Validator', host.validatorHost],
    ['Sample rate', host.sampleRate ? `${host.sampleRate} Hz` : undefined],
    ['Max block', host.maxBlockFrames !== undefined ? `${host.maxBlockFrames} frames` : undefined],
    ['Last block', host.lastBlockFrames !== undefined ? `${host.lastBlockFrames} frames` : undefined],
    ['Mode', host.processMode],
    ['Sample size', host.sampleSize ? `${host.sampleSize}-bit` : undefined],
    ['Latency', host.latencySamples !== undefined ? `${host.latencySamples} samples` : undefined],
    ['Tail', host.tailSamples],
    ['Buses', buses],
    ['Bypassed', host.bypassed === undefined ? undefined : host.bypassed ? 'yes' : 'no'],
  ];
}

function detailText(detail) {
  if (!detail || typeof detail !== 'object') return '';
  return Object.entries(detail).map(([k, v]) => `${k} ${v === null ? '—' : v}`).join(' · ');
}

export class DiagnosticsPanel {
  constructor(root) {
    this.q = (selector) => root.querySelector(selector);
    this.host = null;
    this.events = [];
  }

  adoptHello(hello) {
    this.host = hello.host ? { ...hello.host } : null;
    this.events = [];
    this.renderIdentity(hello.plugin, hello.identity, hello.presetState);
    this.renderHost();
    this.renderHealth(hello.runtimeHealth ?? null);
    this.renderEvents();
    send({ type: 'lirex.diag.subscribe', feeds: ['lifecycle', 'host'], hz: 30 });
  }

  adoptHostChanged(message) {
    this.host = { ...(this.host ?? {}), ...(message.host ?? {}) };
    this.renderHost();
  }

  adoptLifecycle(message) {
    const known = new Set(this.events.map((e) => e.seq));
    for (const event of message.events ?? []) if (!known.has(event.seq)) this.events.push(event);
    this.events.sort((a, b) => a.seq - b.seq);
    if (this.events.length > LIFECYCLE_LIMIT) this.events.splice(0, this.events.length - LIFECYCLE_LIMIT);
    this.renderEvents(message.dropped);
  }

  renderIdentity(plugin, identity, presetState) {
    const ui = identity?.ui ?? {};
    this.q('#diag-identity').replaceChildren(facts([
      ['Plug-in', plugin ? `${plugin.name} ${plugin.version}` : undefined],
      ['Maker', plugin?.vendor],
      ['Module', plugin?.id],
      ['Format', identity?.target],
      ['Build', identity?.build ? `${identity.build.configuration}, ${identity.build.mode}` : undefined],
      ['Editor built', ui.buildTime],
      ['Editor source', ui.sourceRevision],
      ['Editor files', ui.sha256 ? `${ui.sha256.slice(0, 16)}…` : undefined],
      ['Last state', presetState?.lastStateBytes !== undefined ? `${presetState.lastStateBytes} bytes` : undefined],
    ]));
  }

  renderHost() {
    this.q('#diag-host').replaceChildren(this.host
      ? facts(hostRows(this.host))
      : el('p', { class: 'muted' }, ['The host has not started audio processing yet.']));
  }

  renderHealth(report) {
    const badge = this.q('#health-badge');
    const status = report?.status ?? 'healthy';
    badge.dataset.status = status;
    badge.textContent = status;
    this.q('#health-words').textContent = report ? STATUS_WORDS[status] ?? status : 'No problems reported since the plug-in started.';
    const list = this.q('#health-list');
    list.replaceChildren(...(report?.diagnostics ?? []).map((d) => el('li', { class: `diag-item severity-${d.severity}` }, [
      el('span', { class: 'diag-severity' }, [d.severity ?? '']),
      el('span', { class: 'diag-code' }, [d.code ?? '']),
      el('span', { class: 'diag-message' }, [d.message ?? '', d.context?.detail ? ` — ${d.context.detail}` : '']),
    ])));
    const dropped = report?.counters?.['diagnostics.dropped'];
    this.q('#health-dropped').textContent = dropped ? `${dropped} further reports were not kept.` : '';
  }

  renderEvents(dropped = 0) {
    const list = this.q('#lifecycle-list');
    list.replaceChildren(...[...this.events].reverse().map((e) => el('li', {}, [
      el('span', { class: 'event-time' }, [Number.isFinite(e.timeMs) ? `${(e.timeMs / 1000).toFixed(3)} s` : '—']),
      el('span', { class: 'event-kind' }, [e.kind ?? '']),
      el('span', { class: 'event-detail' }, [detailText(e.detail)]),
    ])));
    this.q('#lifecycle-empty').hidden = this.events.length > 0;
    this.q('#lifecycle-dropped').textContent = dropped ? `${dropped} older events were overwritten.` : '';
  }
}
