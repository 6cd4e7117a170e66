// SPDX-License-Identifier: MIT
// The page: every word it shows of a zone is tzcheck's, run in the module
// (timelib.wasm) on the value typed; the page only places them. The zone table
// (zones.js, made by `tzcheck from --all --json` at build time) is loaded
// the first time a zone name is asked for. Nothing leaves the page.
'use strict';

const page = (() => {
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const $ = (id) => document.getElementById(id);

  // ---- the module ---------------------------------------------------------------

  // The module's few calls into WASI, all of which the page refuses
  // (ENOSYS): the tool's output comes back through its exports instead.
  const refused = () => 52;
  const wasi = {
    environ_get: () => 0,
    environ_sizes_get: (count, size) => {
      const view = new DataView(exports.memory.buffer);
      view.setUint32(count, 0, true);
      view.setUint32(size, 0, true);
      return 0;
    },
    fd_close: refused,
    fd_seek: refused,
    fd_write: refused,
    proc_exit: (status) => { throw new Error(`the module stopped with status ${status}`); },
  };
  let exports = null;
  let module_ready_ms = null;
  let module_bytes_ms = null;
  const script_start_ms = performance.now();

  // From a static host the module is fetched as it is; from file://, where
  // nothing may be fetched, it comes as module.js, its bytes in base64,
  // loaded as a script.
  function module_bytes() {
    if (location.protocol !== 'file:') return fetch('timelib.wasm').then((response) => response.arrayBuffer());
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'module.js';
      script.onload = () => {
        const text = atob(timelibModule);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        resolve(bytes);
      };
      script.onerror = () => reject(new Error('the module (module.js) could not be loaded'));
      document.head.append(script);
    });
  }

  async function load() {
    const bytes = await module_bytes();
    module_bytes_ms = performance.now();
    const { instance } = await WebAssembly.instantiate(bytes, {
      wasi_snapshot_preview1: wasi,
      web: { now_seconds: () => Math.floor(Date.now() / 1000) },
    });
    exports = instance.exports;
    exports._initialize();
    module_ready_ms = performance.now();
  }

  function text_at(pointer, size) {
    return decoder.decode(new Uint8Array(exports.memory.buffer, pointer, size));
  }

  // tzcheck with these arguments, as its command line would run it.
  function write_arguments(args) {
    const encoded = args.map((arg) => encoder.encode(arg));
    const size = encoded.reduce((sum, arg) => sum + arg.length + 1, 0);
    const pointer = exports.web_input(size);
    const memory = new Uint8Array(exports.memory.buffer, pointer, size);
    let at = 0;
    for (const arg of encoded) {
      memory.set(arg, at);
      at += arg.length + 1;  // and the zero byte web_input() left
    }
  }
  function run(args) {
    write_arguments(args);
    const status = exports.web_run();
    return {
      status,
      output: text_at(exports.web_output(), exports.web_output_size()),
      errors: text_at(exports.web_errors(), exports.web_errors_size()),
    };
  }

  // ---- the zone table -----------------------------------------------------------

  let table = null;
  let table_loading = null;
  function load_table() {
    if (table_loading) return table_loading;
    table_loading = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'zones.js';
      script.onload = () => {
        table = timelibZoneTable;
        table.by_name = new Map(table.zones.map((zone) => [zone.name, zone]));
        const names = $('zone-names');
        for (const zone of table.zones) {
          const option = document.createElement('option');
          option.value = zone.name;
          names.append(option);
        }
        $('zone-table-note').textContent =
          `${table.zones.length} zones of tzdata ${table.version || '(version not given)'}, ` +
          `each checked from ${table.from} to ${table.to}.`;
        resolve(table);
      };
      script.onerror = () => reject(new Error('the zone table (zones.js) could not be loaded'));
      document.head.append(script);
    });
    return table_loading;
  }

  function years_text(runs) {
    if (!runs || runs.length === 0) return 'in none of the years checked';
    return runs.map((run) => (run.first === run.last ? `${run.first}` : `${run.first} to ${run.last}`)).join(', ');
  }

  // ---- the value ----------------------------------------------------------------

  const value_field = $('value');
  const posix_box = $('posix');

  // What the tool is given for the value: a name of the table is its POSIX
  // string, read as one.
  function operand() {
    const value = value_field.value;
    const name = value.startsWith(':') ? value.slice(1) : value;
    const zone = table && table.by_name.get(name);
    if (zone && zone.posix) return { text: zone.posix, posix: true, zone };
    return { text: value, posix: posix_box.checked, zone: null };
  }
  function zone_args(chosen) {
    return chosen.posix ? ['--posix', '--', chosen.text] : ['--', chosen.text];
  }

  // The value's bytes with each problem's bytes marked and numbered.
  // Problems may overlap, so the value is cut at every problem's ends and
  // each piece marked with the problems that cover it; a problem of no
  // bytes is an empty mark where it points.
  function show_marks(value, problems) {
    const marked = $('marked');
    marked.replaceChildren();
    const bytes = encoder.encode(value);
    const spans = problems.map((problem) => {
      const from = Math.min(problem.offset, bytes.length);
      return { from, to: Math.min(from + problem.length, bytes.length) };
    });
    const cuts = [...new Set([0, bytes.length, ...spans.flatMap((span) => [span.from, span.to])])].sort((a, b) => a - b);
    const mark = (from, to, numbers) => {
      const node = document.createElement('mark');
      node.dataset.problems = numbers.join(' ');
      node.textContent = decoder.decode(bytes.subarray(from, to));
      if (from === to) node.className = 'point';
      return node;
    };
    const ending_at = (at) => spans.flatMap((span, index) => (span.to === at ? [index] : []));
    const number = (index) => {
      const sup = document.createElement('sup');
      sup.textContent = `${index + 1}`;
      return sup;
    };
    for (let i = 0; i < cuts.length; ++i) {
      const at = cuts[i];
      const points = spans.flatMap((span, index) => (span.from === at && span.to === at ? [index] : []));
      for (const index of points) marked.append(mark(at, at, [index]), number(index));
      if (i + 1 === cuts.length) break;
      const next = cuts[i + 1];
      const covering = spans.flatMap((span, index) => (span.from <= at && next <= span.to && span.from < span.to ? [index] : []));
      marked.append(covering.length ? mark(at, next, covering) : decoder.decode(bytes.subarray(at, next)));
      for (const index of ending_at(next)) if (spans[index].from < next) marked.append(number(index));
    }
  }

  function show_problems(problems) {
    const list = $('problems');
    list.replaceChildren(...problems.map((problem) => {
      const item = document.createElement('li');
      const code = document.createElement('code');
      code.textContent = `[${problem.code}]`;
      item.append(`${problem.message} `, code);
      return item;
    }));
    $('problems-heading').hidden = problems.length === 0;
  }

  // The lines of a report after its first blank line: the reading's own
  // lines come first, and the page shows them once, beside the value.
  function after_reading(text) {
    const blank = text.indexOf('\n\n');
    return blank < 0 ? text : text.slice(blank + 2);
  }

  let first_explanation_ms = null;

  function explain() {
    const value = value_field.value;
    const chosen = operand();
    const json_run = run(['explain', '--json', ...zone_args(chosen)]);
    const text_run = run(['explain', ...zone_args(chosen)]);
    let result = null;
    try {
      result = JSON.parse(json_run.output);
    } catch (error) {
      $('reading').textContent = json_run.errors.trim() || 'The module gave no answer.';
      return;
    }
    const first_line = text_run.output.split('\n', 1)[0];
    $('reading').textContent = first_line;
    const note = $('table-note');
    note.hidden = !chosen.zone;
    if (chosen.zone) {
      note.textContent = `${chosen.zone.name} is read from the table of tzdata ${table.version}: its POSIX ` +
        `string, exact ${years_text(chosen.zone.posix_exact_years)}; this library's value ` +
        `${chosen.zone.tz ? `"${chosen.zone.tz}", exact ${years_text(chosen.zone.exact_years)}` : 'none'}.`;
    }
    const problems = result.zone.problems.filter((problem) => problem.in === 'value');
    // Problems count bytes of what the tool was given, which is the value
    // itself unless the table gave it.
    show_marks(chosen.zone ? chosen.text : value, problems);
    show_problems(problems);
    $('explanation').textContent = text_run.output;
    if (first_explanation_ms === null) first_explanation_ms = performance.now();
    zone_usable = result.zone.usable;
    show_changes(chosen, zone_usable);
    show_now();
    show_device();
    convert();
    update_link();
    if (result.source === 'zone-name' || result.zone.source === 'zone-name') load_table().then(() => {
      if (operand().zone) explain();
    });
  }
  let zone_usable = false;

  function show_changes(chosen, usable) {
    if (!usable) {
      $('changes').textContent = '';
      return;
    }
    const year = new Date().getUTCFullYear();
    const changes = run(['transitions', '--from', `${year}`, '--to', `${year + 1}`, ...zone_args(chosen)]);
    $('changes').textContent = after_reading(changes.output) || changes.errors;
  }

  function show_now() {
    if (!zone_usable) {
      $('now').textContent = '';
      return;
    }
    const now = run(['convert', '--', `@${Math.floor(Date.now() / 1000)}`, ...zone_args(operand()).slice(-1)]);
    // The answer's line, not the RFC 3339 form the tool adds after it.
    const lines = after_reading(now.output).trim().split('\n').filter((line) => !line.startsWith('RFC 3339: '));
    $('now').textContent = lines[lines.length - 1] || now.errors.trim();
  }

  // ---- conversion ---------------------------------------------------------------

  function convert() {
    const time = $('time').value.trim();
    if (!time || !zone_usable) {
      $('converted').textContent = '';
      $('convert-kind').textContent = '';
      return;
    }
    const universal = $('direction').value === 'universal';
    const chosen = operand();
    const given = universal && !/(Z|UTC)$/.test(time) ? `${time}Z` : time;
    const args = ['convert', ...(chosen.posix ? ['--posix'] : []), '--', given, chosen.text];
    const text_run = run(args);
    const json_run = run([...args.slice(0, 1), '--json', ...args.slice(1)]);
    $('converted').textContent = after_reading(text_run.output) || text_run.errors;
    let kind = '';
    try {
      kind = JSON.parse(json_run.output).kind;
    } catch (error) {
      kind = '';
    }
    // The sentence that says so, as the tool writes it.
    const said = after_reading(text_run.output).split('\n').find((line) => / is (skipped|shown twice) in /.test(line));
    $('convert-kind').textContent = kind === 'unique' || !said ? '' : said;
  }

  // ---- the device's C library -----------------------------------------------------

  function show_device() {
    const library = $('libc').value;
    const reading = $('device-reading');
    if (!library) {
      $('device').textContent = '';
      reading.hidden = true;
      return;
    }
    write_arguments([library, value_field.value]);
    if (exports.web_device_reading() === 1) {
      $('device').textContent = `How ${library} reads the value:`;
      reading.textContent = text_at(exports.web_output(), exports.web_output_size());
      reading.hidden = false;
    } else {
      $('device').textContent = `How ${library} reads the value is not available in this build.`;
      reading.hidden = true;
    }
  }

  // ---- links and copies -----------------------------------------------------------

  function link_to_value() {
    const url = new URL(location.href);
    url.hash = `tz=${encodeURIComponent(value_field.value)}`;
    return url.href;
  }
  function update_link() {
    const href = link_to_value();
    $('link').href = href;
    history.replaceState(null, '', href);
  }
  function value_from_link() {
    const match = /^#tz=(.*)$/.exec(location.hash);
    if (!match) return null;
    try {
      return decodeURIComponent(match[1]);
    } catch (error) {
      return null;
    }
  }

  async function copy(text, what) {
    let done = false;
    try {
      await navigator.clipboard.writeText(text);
      done = true;
    } catch (error) {
      const area = document.createElement('textarea');
      area.value = text;
      document.body.append(area);
      area.select();
      done = document.execCommand('copy');
      area.remove();
    }
    $('copied').textContent = done ? `${what} copied.` : `${what} could not be copied.`;
  }

  // ---- the zone picker ------------------------------------------------------------

  function show_zone_row() {
    const row = $('zone-row');
    const zone = table && table.by_name.get($('zone-search').value);
    row.replaceChildren();
    if (!zone) return;
    const add = (term, text, copy_what) => {
      const dt = document.createElement('dt');
      dt.textContent = term;
      const dd = document.createElement('dd');
      dd.textContent = text;
      if (copy_what) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = 'Copy';
        button.setAttribute('aria-label', `Copy ${copy_what}`);
        button.addEventListener('click', () => copy(text, copy_what));
        dd.append(button);
      }
      row.append(dt, dd);
    };
    if (zone.link_to) add('link to', zone.link_to);
    add('POSIX string', zone.posix || 'none', zone.posix && 'the POSIX string');
    add('exact', years_text(zone.posix_exact_years));
    add("this library's value", zone.tz || 'none', zone.tz && "this library's value");
    add('exact', years_text(zone.exact_years));
    add('tzdata', table.version);
  }

  function use_zone() {
    const zone = table && table.by_name.get($('zone-search').value);
    if (!zone) return;
    value_field.value = zone.name;
    posix_box.checked = false;
    explain();
    value_field.focus();
  }

  // ---- start ----------------------------------------------------------------------

  async function start() {
    await load();
    value_field.value = value_from_link() ?? 'CET-1CEST,M3.5.0,M10.5.0/3';
    if ((value_field.value.includes('/') && !value_field.value.includes(',')) || value_field.value.startsWith(':')) {
      await load_table().catch(() => null);
    }
    explain();
    value_field.addEventListener('input', explain);
    posix_box.addEventListener('change', explain);
    $('libc').addEventListener('change', show_device);
    $('direction').addEventListener('change', convert);
    $('convert-form').addEventListener('submit', (event) => {
      event.preventDefault();
      convert();
    });
    $('copy-value').addEventListener('click', () => copy(value_field.value, 'The value'));
    $('copy-link').addEventListener('click', () => copy(link_to_value(), 'The link'));
    const search = $('zone-search');
    search.addEventListener('focus', () => load_table().catch((error) => {
      $('zone-table-note').textContent = error.message;
    }));
    search.addEventListener('input', show_zone_row);
    search.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') use_zone();
    });
    $('zone-use').addEventListener('click', use_zone);
    window.addEventListener('hashchange', () => {
      const value = value_from_link();
      if (value !== null && value !== value_field.value) {
        value_field.value = value;
        explain();
      }
    });
    setInterval(show_now, 1000);
    document.documentElement.dataset.ready = 'true';
  }

  start().catch((error) => {
    $('reading').textContent = `The page could not start: ${error.message}`;
    throw error;
  });

  // For the page's own checks and measurements.
  return {
    run,
    load_table,
    get exports() { return exports; },
    get first_explanation_ms() { return first_explanation_ms; },
    // Milliseconds since the page's time origin, for the measurements.
    get timings() {
      return { script_start_ms, module_bytes_ms, module_ready_ms, first_explanation_ms };
    },
  };
})();
window.timelibPage = page;
