// SPDX-License-Identifier: MIT
// The site in Debian's headless Chromium, opened from file:// as a reader
// saves it and from a local static host: the page's words held to the host
// build's tzcheck, byte for byte; a malformed value marked at its bytes; a
// zone picked from the table; a skipped and a repeated time; the device
// select; the #tz= link; every control labelled and reached by keyboard; no
// request outside the site and no console error. Saves screenshots and the
// budgets' figures (budgets.json) in OUT.
//
//   node browser.mjs SITE OUT HOST_TZCHECK
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [site, out, host_tzcheck] = process.argv.slice(2).map((path) => resolve(path));
mkdirSync(out, { recursive: true });

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${!ok && detail ? `\n     ${detail}` : ''}`);
  if (!ok) ++failures;
}

// What the real tzcheck writes for these arguments (status 1 is a problem found).
function tzcheck(...args) {
  try {
    return execFileSync(host_tzcheck, args, { encoding: 'utf8', env: { PATH: process.env.PATH } });
  } catch (error) {
    if (error.status === 1) return error.stdout;
    throw error;
  }
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-extensions'],
});

// A page that allows requests under `allowed` only, and counts the rest
// and every console error.
async function open_page(width, height, allowed) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  const log = { refused: [], errors: [], requests: [] };
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (url.startsWith(allowed)) {
      log.requests.push(url);
      request.continue();
    } else {
      log.refused.push(url);
      request.abort('blockedbyclient');
    }
  });
  page.on('console', (message) => {
    if (message.type() === 'error') log.errors.push(message.text());
  });
  page.on('pageerror', (error) => log.errors.push(error.message));
  return { page, log };
}

async function load(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true', { timeout: 20000 });
}

async function set_value(page, id, value) {
  await page.$eval(`#${id}`, (field) => { field.value = ''; });
  await page.focus(`#${id}`);
  await page.keyboard.type(value);
}

const text_of = (page, selector) => page.$eval(selector, (node) => node.textContent);
const site_url = pathToFileURL(join(site, 'index.html')).href;
const site_root = pathToFileURL(site).href;
const budgets = {};

// ---- from file://, at 1280x800 ----------------------------------------------------

{
  const { page, log } = await open_page(1280, 800, site_root);
  await load(page, site_url);
  check(!log.requests.some((url) => url.endsWith('zones.js')), 'the table is not loaded before it is needed');

  // A value explained, in the tool's words.
  const value = 'CET-1CEST,M3.5.0,M10.5.0/3';
  check((await text_of(page, '#explanation')) === tzcheck('explain', value),
    'the page explains a value in the words of tzcheck explain, byte for byte');
  check((await text_of(page, '#reading')).endsWith('read as a POSIX TZ string'), 'the reading taken is said');
  check((await text_of(page, '#changes')).split('\n').filter((line) => / daylight time (starts|ends)$/.test(line))
    .length === 4, 'this year\'s and next year\'s changes are listed');
  check(/ CES?T \+0[12]:00 /.test(await text_of(page, '#now')), 'the local time now is shown',
    await text_of(page, '#now'));

  // Malformed values, marked at their bytes with the tool's codes and messages.
  const malformed = [
    { value: 'EST5:70EDT', posix: false, marked: [['70', 'minutes-past-59']] },
    { value: 'CET-1CEST,M3.5.0,M13.5.0/3', posix: true, marked: [['13', 'posix-date-out-of-range']] },
    { value: 'XYZ1:30:-20ABC', posix: false },  // two problems over the same bytes
    { value: 'EST5EDT,', posix: false, marked: [['', 'rule-field-missing']] },  // one that points past the end
  ];
  for (const row of malformed) {
    if ((await page.$eval('#posix', (box) => box.checked)) !== row.posix) await page.click('#posix');
    await set_value(page, 'value', row.value);
    const expected = JSON.parse(tzcheck('explain', '--json', ...(row.posix ? ['--posix'] : []), '--', row.value))
      .zone.problems;
    // Each problem's bytes: the marks that carry its number, in order.
    const marks = await page.$$eval('#marked mark', (nodes, codes) => codes.map((code, index) =>
      [nodes.filter((node) => node.dataset.problems.split(' ').includes(`${index}`))
        .map((node) => node.textContent).join(''), code]), expected.map((problem) => problem.code));
    const from_tool = expected.map((problem) =>
      [Buffer.from(row.value).subarray(problem.offset, problem.offset + problem.length).toString(), problem.code]);
    check(JSON.stringify(marks) === JSON.stringify(from_tool) && marks.length > 0,
      `"${row.value}": marked at the bytes tzcheck names`, `${JSON.stringify(marks)} against ${JSON.stringify(from_tool)}`);
    if (row.marked) check(JSON.stringify(marks) === JSON.stringify(row.marked), `"${row.value}": the expected bytes marked`);
    const items = await page.$$eval('#problems li', (nodes) => nodes.map((node) => node.textContent));
    check(JSON.stringify(items) === JSON.stringify(expected.map((problem) => `${problem.message} [${problem.code}]`)),
      `"${row.value}": each problem in tzcheck's words with its code`, JSON.stringify(items));
  }
  if (await page.$eval('#posix', (box) => box.checked)) await page.click('#posix');
  await page.screenshot({ path: join(out, 'problems-1280x800.png') });

  // A zone picked from the table, with the keyboard.
  await page.focus('#zone-search');
  await page.waitForFunction(() => document.getElementById('zone-names').children.length > 300);
  await page.keyboard.type('Europe/Paris');
  const row = await page.$$eval('#zone-row dd', (nodes) => nodes.map((node) => node.firstChild.textContent));
  check(row.includes('CET-1CEST,M3.5.0,M10.5.0/3'), 'the picker shows the zone\'s POSIX string', JSON.stringify(row));
  await page.keyboard.press('Enter');
  check((await page.$eval('#value', (field) => field.value)) === 'Europe/Paris', 'Enter takes the zone into the field');
  check(/Europe\/Paris is read from the table of tzdata/.test(await text_of(page, '#table-note')),
    'the zone is read from the table, its version said');
  check((await text_of(page, '#explanation')) === tzcheck('explain', '--posix', 'CET-1CEST,M3.5.0,M10.5.0/3'),
    'the zone\'s POSIX string explained in tzcheck\'s words');

  // A skipped and a repeated local time.
  await set_value(page, 'value', value);
  const times = [
    ['2026-07-01 12:00', null],
    ['2026-10-25 02:30', 'is shown twice in'],
    ['2026-03-29 02:30', 'is skipped in'],
  ];
  for (const [time, words] of times) {
    await set_value(page, 'time', time);
    await page.keyboard.press('Enter');
    const said = await text_of(page, '#convert-kind');
    check(words ? said.includes(words) : said === '', `${time}: ${words ? `"${words}" said` : 'nothing said'}`, said);
    const expected = tzcheck('convert', '--', time, value);
    check(expected.endsWith(await text_of(page, '#converted')), `${time}: converted as tzcheck convert does`);
  }
  await page.screenshot({ path: join(out, 'convert-1280x800.png') });

  // The device's C library: how newlib reads a quoted name, in the tool's
  // words (the line with the time now aside, as the two runs differ there).
  await set_value(page, 'value', '<+03>-3');
  await page.select('#libc', 'newlib');
  check((await text_of(page, '#device')) === 'How newlib reads the value:', 'the device select reads newlib',
    await text_of(page, '#device'));
  const but_now = (text) => text.split('\n').filter((line) => !line.includes('it shows now')).join('\n');
  const device_said = but_now(await text_of(page, '#device-reading'));
  check(device_said.includes('[libc-quoted-name]') &&
      but_now(tzcheck('explain', '--libc', 'newlib', '<+03>-3')).endsWith(device_said),
    'the device warning is tzcheck explain --libc\'s', device_said);
  await page.screenshot({ path: join(out, 'device-1280x800.png') });

  // The #tz= link reopens the same value.
  await page.goto(`${site_url}#tz=${encodeURIComponent('EST5:70EDT')}`);
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.ready === 'true');
  check((await page.$eval('#value', (field) => field.value)) === 'EST5:70EDT', 'a #tz= link opens its value');
  check((await page.$$('#marked mark')).length === 1, 'and explains it');
  await page.click('#copy-value');
  await page.waitForFunction(() => document.getElementById('copied').textContent !== '');
  check(/copied\.$/.test(await text_of(page, '#copied')), 'the copy button says what it did',
    await text_of(page, '#copied'));

  // Every control has a name, and the keyboard reaches each in order.
  const unnamed = await page.$$eval('input, select, button', (nodes) => nodes.filter((node) =>
    !(node.labels && node.labels.length) && !node.getAttribute('aria-label') && !node.textContent.trim())
    .map((node) => node.id || node.outerHTML));
  check(unnamed.length === 0, 'every control is labelled', JSON.stringify(unnamed));
  await page.focus('#value');
  const reached = [];
  for (let i = 0; i < 20; ++i) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement.id));
  }
  const wanted = ['posix', 'copy-value', 'copy-link', 'link', 'time', 'direction', 'libc', 'zone-search', 'zone-use'];
  check(wanted.every((id) => reached.includes(id)), 'Tab reaches every control', JSON.stringify(reached));
  check((await page.$$('[aria-live]')).length >= 4, 'results are announced in live regions');

  // Light and dark.
  const paper = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  const light = await paper();
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
  const dark = await paper();
  check(light !== dark, 'dark colours follow the system', `${light} / ${dark}`);
  await page.screenshot({ path: join(out, 'dark-1280x800.png') });
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);

  // Conversions: the module against the browser's own formatter, on the
  // same instants of the same zone. They must agree; then each is timed.
  const speed = await page.evaluate(() => {
    const { exports } = window.timelibPage;
    const encoder = new TextEncoder();
    const text = encoder.encode('CET-1CEST,M3.5.0,M10.5.0/3');
    const scratch = exports.web_scratch();
    const zone = scratch;  // 512 bytes
    const input = exports.web_input(text.length);
    new Uint8Array(exports.memory.buffer, input, text.length).set(text);
    exports.timelib_parse_posix(zone, input, text.length, 0, 0, scratch + 1024);
    const fields = scratch + 1536;
    const formatter = new Intl.DateTimeFormat('en-US', {
      timeZone: 'Europe/Paris', hourCycle: 'h23', year: 'numeric', month: 'numeric', day: 'numeric',
      hour: 'numeric', minute: 'numeric', second: 'numeric',
    });
    // Random instants from 2026 to 2037, the years the table says the string is exact.
    const count = 200000;
    const instants = new Float64Array(count);
    let seed = 12345;
    for (let i = 0; i < count; ++i) {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      instants[i] = 1767225600 + Math.floor((seed / 2147483648) * 378691200);
    }
    const ours = (instant) => {
      exports.web_local_fields(zone, instant, fields);
      const view = new Int32Array(exports.memory.buffer, fields, 6);
      return [view[0], view[1], view[2], view[3], view[4], view[5]];
    };
    const theirs = (instant) => {
      const parts = {};
      for (const part of formatter.formatToParts(instant * 1000)) parts[part.type] = Number(part.value);
      return [parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second];
    };
    let differ = 0;
    for (let i = 0; i < 20000; ++i) if (ours(instants[i]).join() !== theirs(instants[i]).join()) ++differ;
    const time = (convert) => {
      let sink = 0;
      const start = performance.now();
      for (let i = 0; i < count; ++i) sink += convert(instants[i])[3];
      return { ms: performance.now() - start, sink };
    };
    time(ours);  // warmed once each
    time(theirs);
    const module_ms = time(ours).ms;
    const intl_ms = time(theirs).ms;
    return { count, differ, compared: 20000, module_ns: (module_ms * 1e6) / count, intl_ns: (intl_ms * 1e6) / count };
  });
  check(speed.differ === 0, 'the module\'s local times agree with the browser\'s on 20,000 instants',
    `${speed.differ} differ`);
  budgets.conversions = speed;

  check(log.refused.length === 0, 'no request outside the site (file://)', JSON.stringify(log.refused));
  check(log.errors.length === 0, 'no console error (file://)', JSON.stringify(log.errors));
  await page.close();
}

// ---- load times ---------------------------------------------------------------------

// The medians of a few loads: from the page's time origin to its script's
// start, the module's bytes, the module ready and the first explanation;
// and beside them the floor, a page of one inline script, in the same run.
function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
async function load_times(url, allowed, ready, read) {
  const { page, log } = await open_page(1280, 800, allowed);
  const runs = [];
  for (let i = 0; i < 7; ++i) {
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(ready);
    runs.push(await page.evaluate(read));
  }
  await page.close();
  check(log.refused.length === 0 && log.errors.length === 0, `no request outside the site and no error (${url})`,
    JSON.stringify(log));
  return Object.fromEntries(Object.keys(runs[0]).map((key) => [key, median(runs.map((run) => run[key]))]));
}
const ready = () => document.documentElement.dataset.ready === 'true';
const page_timings = () => window.timelibPage.timings;
writeFileSync(join(out, 'floor.html'),
  '<!doctype html><meta charset="utf-8"><title>floor</title><script>window.started = performance.now();</script>\n');
budgets.floor_script_start_ms = (await load_times(pathToFileURL(join(out, 'floor.html')).href,
  pathToFileURL(out).href, () => window.started !== undefined, () => ({ started: window.started }))).started;
budgets.file_median = await load_times(site_url, site_root, ready, page_timings);

// ---- the narrow screen --------------------------------------------------------------

{
  const { page, log } = await open_page(390, 844, site_root);
  await load(page, `${site_url}#tz=${encodeURIComponent('EST5:70EDT')}`);
  await page.screenshot({ path: join(out, 'phone-390x844.png') });
  const wide = await page.evaluate(() => document.documentElement.scrollWidth);
  check(wide <= 390, 'nothing is wider than a 390-pixel screen', `${wide} pixels`);
  check(log.refused.length === 0 && log.errors.length === 0, 'no request outside the site and no error (390x844)',
    JSON.stringify(log));
  await page.close();
}

// ---- from a static host -------------------------------------------------------------

{
  const types = { html: 'text/html', css: 'text/css', js: 'text/javascript', wasm: 'application/wasm' };
  const server = createServer((request, response) => {
    const name = new URL(request.url, 'http://host').pathname.slice(1) || 'index.html';
    try {
      const body = readFileSync(join(site, name.replace(/\.\.+/g, '')));
      response.writeHead(200, { 'content-type': types[name.split('.').pop()] || 'application/octet-stream' });
      response.end(body);
    } catch (error) {
      response.writeHead(404).end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const { page, log } = await open_page(1280, 800, origin);
  await load(page, origin);

  check(log.requests.some((url) => url.endsWith('timelib.wasm')) && !log.requests.some((url) => url.endsWith('module.js')),
    'a static host serves the module itself');
  check((await text_of(page, '#explanation')) === tzcheck('explain', 'CET-1CEST,M3.5.0,M10.5.0/3'),
    'and the page explains as from file://');
  check(log.refused.length === 0 && log.errors.length === 0, 'no request outside the site and no error (http)',
    JSON.stringify(log));
  await page.close();
  budgets.http_median = await load_times(origin, origin, ready, page_timings);
  server.close();
}

await browser.close();

// ---- sizes --------------------------------------------------------------------------

const gzipped = (name) => gzipSync(readFileSync(join(site, name)), { level: 9 }).length;
budgets.gzipped = Object.fromEntries(
  ['index.html', 'style.css', 'page.js', 'timelib.wasm', 'module.js', 'zones.js'].map((name) => [name, gzipped(name)]));
budgets.page_script_module_gzipped =
  budgets.gzipped['index.html'] + budgets.gzipped['style.css'] + budgets.gzipped['page.js'] + budgets.gzipped['timelib.wasm'];
writeFileSync(join(out, 'budgets.json'), `${JSON.stringify(budgets, null, 2)}\n`);
console.log(JSON.stringify(budgets, null, 2));
console.log(failures === 0 ? 'all checks passed' : `${failures} checks failed`);
process.exitCode = failures === 0 ? 0 : 1;
