// SPDX-License-Identifier: MIT
// The web build in a real browser: serves the page on 127.0.0.1, opens it in headless
// Chromium and plays through it as a person would, with the page's own pointer events
// (the DevTools protocol's input, over a pipe): the consent panel's Accept and the main menu's
// PLAY with the mouse (sound must have started by then), level 1's tile with a finger, the
// objective panel's OK, after the intro the accelerator held with the mouse drives the truck,
// the P key pauses the level and a gamepad's Start resumes it; opened again, the page starts without
// the consent panel (its answer kept in the browser's storage), RATE US opens the store's
// address in a new tab, EXIT ends the game. A screenshot of each screen is taken and must not be blank
// (the last, the page's own "ended" line, may be plain); any console error or uncaught
// exception fails.
//
//   node browser_test.mjs SITE_DIR OUT_DIR [--level-figures N SECONDS | --campaign]
//
// With --level-figures it then reports, for level N played by the autopilot in the page
// (?args=--autoplay --levels N-N), the frames a second and the game's own time a frame over
// SECONDS of play, 20 s into the level (printed; not checked). With --campaign the autopilot
// then plays every level of the level table in the page (?args=--autoplay, about half an
// hour: the page runs at the browser's pace), a screenshot of each level 20 s into it; it
// fails unless the game reports all of them completed and ends cleanly. The load time to the first frame is
// printed always.
// Chromium is found as $QUARRY_CHROMIUM or `chromium` on PATH; QUARRY_BROWSER_CONSOLE=1 prints
// the page's console as it comes.
import {spawn, execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {serve} from '../../packaging/web/serve.mjs';

const [site, outDir, ...rest] = process.argv.slice(2);
if (!site || !outDir) {
  console.error('usage: node browser_test.mjs SITE_DIR OUT_DIR [--level-figures N SECONDS]');
  process.exit(2);
}
const figuresLevel = rest[0] === '--level-figures' ? Number(rest[1]) : -1;
const figuresSeconds = Number(rest[2] || 10);
const campaign = rest[0] === '--campaign';
if (rest.length && figuresLevel < 0 && !campaign) {
  console.error(`browser_test: unknown option "${rest[0]}"`);
  process.exit(2);
}
fs.mkdirSync(outDir, {recursive: true});

function findChromium() {
  if (process.env.QUARRY_CHROMIUM) return process.env.QUARRY_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (scripts/setup --web installs it)');
}

// [SECTION] The DevTools protocol over --remote-debugging-pipe: JSON messages, each ended
// by a NUL byte, written to the browser's fd 3 and read from its fd 4.
class Browser {
  constructor(exe) {
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quarry-chromium-'));
    const flags = [
      '--headless=new', '--remote-debugging-pipe', `--user-data-dir=${this.profile}`,
      // WebGL2 on the CPU (no GPU here or on CI).
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      // No traffic beyond 127.0.0.1 (this machine's network is closed).
      '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
      '--disable-component-update', '--disable-sync', '--no-default-browser-check',
      // Heard by nobody; the browser's rule that sound starts at a gesture stays.
      '--mute-audio',
      '--window-size=1280,720',
    ];
    // Chromium refuses to start as root with its sandbox; a normal user keeps it.
    if (process.getuid?.() === 0) flags.push('--no-sandbox');
    // In a process group of its own, so that its helper processes end with it (close()).
    this.proc = spawn(exe, [...flags, 'about:blank'],
                      {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true});
    this.proc.stderr.on('data', () => {});  // its own chatter; the page's console is read below
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffer = Buffer.alloc(0);
    this.proc.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString());
        buffer = buffer.subarray(end + 1);
        if (message.id && this.pending.has(message.id)) {
          const {resolve, reject} = this.pending.get(message.id);
          this.pending.delete(message.id);
          if (message.error) reject(new Error(JSON.stringify(message.error)));
          else resolve(message.result);
        } else {
          for (const l of this.listeners) l(message);
        }
      }
    });
    this.exited = new Promise((resolve) => this.proc.on('exit', resolve));
  }
  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    this.proc.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, {resolve, reject}));
  }
  on(listener) {
    this.listeners.push(listener);
  }
  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch {}
    if (this.proc.exitCode === null) this.proc.kill('SIGKILL');
    await this.exited;
    // Its helpers that outlived it (they write to the profile folder until they end).
    try {
      process.kill(-this.proc.pid, 'SIGKILL');
    } catch {}  // none left
    fs.rmSync(this.profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
  }
}

// [SECTION] PNG decoding (8-bit RGB or RGBA, as Chromium writes them), for the blank check.
function decodePng(bytes) {
  let offset = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('ascii', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0)
        throw new Error('unexpected PNG format');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 0xff;
    }
  }
  return {width, height, channels, pixels};
}

/// Distinct colours (quantized to 4 bits a channel) in a grid of samples: a blank or
/// single-colour frame has one or two.
function colourCount(png) {
  const seen = new Set();
  for (let y = 0; y < png.height; y += 8)
    for (let x = 0; x < png.width; x += 8) {
      const i = (y * png.width + x) * png.channels;
      seen.add((png.pixels[i] >> 4) << 8 | (png.pixels[i + 1] >> 4) << 4 | png.pixels[i + 2] >> 4);
    }
  return seen.size;
}

// [SECTION] The run
const failures = [];
const consoleErrors = [];
const server = await serve(site, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = new Browser(findChromium());
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function openPage(url) {
  const {targetId} = await browser.send('Target.createTarget', {url: 'about:blank'});
  const {sessionId} = await browser.send('Target.attachToTarget', {targetId, flatten: true});
  const page = (method, params) => browser.send(method, params, sessionId);
  browser.on((m) => {
    if (m.sessionId !== sessionId) return;
    if (process.env.QUARRY_BROWSER_CONSOLE && m.method === 'Runtime.consoleAPICalled')
      console.log(`console.${m.params.type}: ` + m.params.args.map((a) => a.value ?? a.description).join(' '));
    if (m.method === 'Runtime.consoleAPICalled' && m.params.type === 'error')
      consoleErrors.push(m.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
    else if (m.method === 'Runtime.exceptionThrown')
      consoleErrors.push('uncaught: ' + (m.params.exceptionDetails.exception?.description ??
                                         m.params.exceptionDetails.text));
    else if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error')
      consoleErrors.push(`${m.params.entry.source}: ${m.params.entry.text} ${m.params.entry.url ?? ''}`);
  });
  await page('Runtime.enable');
  await page('Log.enable');
  await page('Page.enable');
  await page('Emulation.setDeviceMetricsOverride',
             {width: 1280, height: 720, deviceScaleFactor: 1, mobile: false});
  await page('Page.navigate', {url});
  const evaluate = async (expression) =>
    (await page('Runtime.evaluate', {expression, returnByValue: true})).result.value;
  return {page, evaluate, targetId};
}

async function waitFor(what, test, seconds) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const crash = consoleErrors.find((e) => e.startsWith('uncaught'));
    if (crash) throw new Error(`${what}: the page stopped: ${crash}`);
    const value = await test();
    if (value) return value;
    if (Date.now() > until) throw new Error(`${what}: not there after ${seconds} s`);
    await sleep(100);
  }
}

async function widget(evaluate, name) {
  const at = await evaluate(
      `window.Module && Module.ccall ? Module.ccall('quarry_widget_at', 'string', ['string'], ['${name}']) : ''`);
  if (!at) return null;
  const [x, y] = at.split(' ').map(Number);
  return {x, y};
}

async function mouseDown(page, at) {
  await page('Input.dispatchMouseEvent', {type: 'mouseMoved', x: at.x, y: at.y});
  await page('Input.dispatchMouseEvent', {type: 'mousePressed', x: at.x, y: at.y, button: 'left', buttons: 1, clickCount: 1});
}

async function mouseUp(page, at) {
  await page('Input.dispatchMouseEvent', {type: 'mouseReleased', x: at.x, y: at.y, button: 'left', buttons: 0, clickCount: 1});
}

async function click(page, at) {
  await mouseDown(page, at);
  await sleep(120);  // a few frames held, as a finger would
  await mouseUp(page, at);
}

async function tap(page, at) {
  // A finger: the page's touch events, which SDL hands on as touches.
  const point = [{x: at.x, y: at.y, id: 1, radiusX: 4, radiusY: 4, force: 1}];
  await page('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: point});
  await sleep(120);
  await page('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

async function key(page, code, text) {
  const common = {code, key: text, windowsVirtualKeyCode: text.toUpperCase().charCodeAt(0)};
  await page('Input.dispatchKeyEvent', {type: 'keyDown', text, ...common});
  await sleep(80);
  await page('Input.dispatchKeyEvent', {type: 'keyUp', ...common});
}

async function screenshot(page, name, fewestColours = 8) {
  const {data} = await page('Page.captureScreenshot', {format: 'png'});
  const bytes = Buffer.from(data, 'base64');
  const file = path.join(outDir, name);
  fs.writeFileSync(file, bytes);
  const colours = colourCount(decodePng(bytes));
  if (colours < fewestColours) failures.push(`${name}: a blank frame (${colours} colours)`);
  console.log(`browser: ${file} (${colours} colours)`);
}

/// Waits for the widget `name`, closing the full-screen ads that come up meanwhile as a
/// player would (their close button; the first one's picture kept); then clicks it.
let adsClosed = 0;
async function clickOn(page, evaluate, name, seconds, shot, press = click) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const at = await widget(evaluate, name);
    if (at) {
      await sleep(800);  // the screen settles (fades, the typewriter)
      // Still there (a full-screen ad may have come over it meanwhile: then it is closed
      // first, below, and the widget waited for again).
      const settled = await widget(evaluate, name);
      if (settled) {
        if (shot) await screenshot(page, shot);
        await press(page, settled);
        return;
      }
    }
    const close = await widget(evaluate, 'AdClose');
    if (close) {
      if (adsClosed++ === 0) await screenshot(page, 'ad.png');
      await click(page, close);
    }
    if (Date.now() > until) throw new Error(`${name}: not shown after ${seconds} s`);
    const crash = consoleErrors.find((e) => e.startsWith('uncaught'));
    if (crash) throw new Error(`${name}: the page stopped: ${crash}`);
    await sleep(150);
  }
}

try {
  const {page, evaluate, targetId} = await openPage(base + 'index.html' + (process.env.QUARRY_BROWSER_ARGS ? '?args=' + encodeURIComponent(process.env.QUARRY_BROWSER_ARGS) : ''));
  const firstFrameMs = await waitFor('the first frame', () => evaluate('window.quarryFirstFrameMs'), 120);
  console.log(`browser: first frame ${firstFrameMs.toFixed(0)} ms after the page was opened`);
  // First launch: the consent panel over the main menu. Sound waits for the first press.
  const audio = () => evaluate('Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"');
  const audioBefore = await audio();
  await clickOn(page, evaluate, 'Accept', 30, 'consent.png');
  await clickOn(page, evaluate, 'Play', 30, 'menu.png');
  const audioAfter = await audio();
  console.log(`browser: sound ${audioBefore} before the first press, ${audioAfter} after it`);
  if (audioAfter !== 'running') failures.push(`the sound is ${audioAfter} after the first press`);
  // Level 1's tile with a finger, its objective panel's OK with the mouse, then the pause key.
  await clickOn(page, evaluate, 'Level0', 30, 'selection.png', tap);
  await clickOn(page, evaluate, 'OK', 60, 'level1.png');
  await waitFor('the level\'s timer', () => widget(evaluate, 'Timer'), 60);
  await sleep(3000);
  await screenshot(page, 'level1-intro.png');
  // The first play's intro flies over the road; then the driving controls come up and the
  // mouse holds the accelerator: the truck drives off.
  const pedal = await waitFor('the accelerator after the intro', () => widget(evaluate, 'Accelerate'), 90);
  const truckAt = async () => (await evaluate(
      `Module.ccall('quarry_object_at', 'string', ['string'], ['Truck'])`)).split(' ').map(Number);
  const [x0, , z0] = await truckAt();
  await mouseDown(page, pedal);
  await sleep(2500);
  await screenshot(page, 'level1-driving.png');
  await mouseUp(page, pedal);
  const [x1, , z1] = await truckAt();
  const driven = Math.hypot(x1 - x0, z1 - z0);
  console.log(`browser: the accelerator held with the mouse: the truck drove ${driven.toFixed(1)} m`);
  if (!(driven > 3)) failures.push(`the truck drove ${driven.toFixed(1)} m with the accelerator held`);
  // The P key pauses; a gamepad's Start resumes (the browser's gamepad API: a pad put in
  // place of the page's, as its first button press makes a real one known).
  await key(page, 'KeyP', 'p');
  await waitFor('the pause panel\'s RESUME after the P key', () => widget(evaluate, 'Resume'), 30);
  await sleep(800);
  await screenshot(page, 'paused.png');
  await evaluate(`(() => {
    const pad = {id: 'Quarry test pad (STANDARD GAMEPAD)', index: 0, connected: true,
                 mapping: 'standard', timestamp: performance.now(), axes: [0, 0, 0, 0],
                 buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
    window.quarryPad = pad;
    navigator.getGamepads = () => [pad];
    const connected = new Event('gamepadconnected');
    connected.gamepad = pad;
    window.dispatchEvent(connected);
  })()`);
  const padStart = (down) => evaluate(`quarryPad.buttons[9] = {pressed: ${down}, touched: ${down}, value: ${down ? 1 : 0}};
                                       quarryPad.timestamp = performance.now()`);
  await sleep(300);
  await padStart(true);
  await sleep(200);
  await padStart(false);
  await waitFor('the level going on after the gamepad\'s Start', async () => !(await widget(evaluate, 'Resume')), 10);

  // The answer to the consent panel was kept in the browser's storage: the page opened again
  // starts on the main menu without it.
  await browser.send('Target.closeTarget', {targetId});
  const again = await openPage(base + 'index.html');
  await waitFor('the first frame of the page opened again', () => again.evaluate('window.quarryFirstFrameMs'), 120);
  // (An interstitial comes up on the way, as on any start with the answer given: closed.)
  for (let settled = 0, tries = 0; settled < 2; ++tries) {
    if (tries > 60) throw new Error('the page opened again: no main menu after 60 s');
    const close = await widget(again.evaluate, 'AdClose');
    if (close) await click(again.page, close);
    settled = !close && (await widget(again.evaluate, 'Play')) ? settled + 1 : 0;
    await sleep(1000);
  }
  if (await widget(again.evaluate, 'Accept'))
    failures.push('the consent panel is back on the page opened again (its answer was not kept)');
  await screenshot(again.page, 'reopened.png');
  // RATE US opens the store's page in a new tab (window.open on the frame after the click,
  // within the click's user activation, so no pop-up blocker holds it back). Its address
  // resolves nowhere here (--host-resolver-rules): the tab is seen and closed.
  const tabs = new Map();  // the other pages: their addresses as they navigate
  browser.on((m) => {
    const info = m.params?.targetInfo;
    if ((m.method === 'Target.targetCreated' || m.method === 'Target.targetInfoChanged') &&
        info.type === 'page' && info.targetId !== again.targetId)
      tabs.set(info.targetId, info.url);
  });
  await browser.send('Target.setDiscoverTargets', {discover: true});
  await clickOn(again.page, again.evaluate, 'Rate', 30);
  const [tab, url] = await waitFor('the store page opened for RATE US in a new tab',
      () => [...tabs].find(([, u]) => u && u !== 'about:blank'), 30);
  console.log(`browser: RATE US opens a new tab at ${url}`);
  if (!url.includes('/store/apps/details?id=')) failures.push(`RATE US opened "${url}"`);
  await browser.send('Target.closeTarget', {targetId: tab});
  await again.page('Page.bringToFront');
  // EXIT ends the game: the browser's loop stops and the page says so.
  await clickOn(again.page, again.evaluate, 'Exit', 30);
  const ended = await waitFor('the end after EXIT', () => again.evaluate('window.quarryEnded !== undefined ? String(window.quarryEnded) : ""'), 30);
  if (ended !== '0') failures.push(`EXIT ended the game with code ${ended}`);
  await sleep(500);
  await screenshot(again.page, 'ended.png', 2);
  await browser.send('Target.closeTarget', {targetId: again.targetId});

  if (campaign) {
    // The whole campaign by the autopilot in the page, from the main menu; each level's
    // picture 20 s into it. The game prints a line a level at the end.
    const lines = [];
    browser.on((m) => {
      if (m.method !== 'Runtime.consoleAPICalled') return;
      const line = m.params.args.map((a) => a.value ?? '').join(' ');
      if (/^(level \d+:|autoplay:)/.test(line)) {
        lines.push(line);
        console.log(`browser: campaign: ${line}`);
      }
    });
    const started = Date.now();
    const run = await openPage(`${base}index.html?args=--autoplay`);
    // (The level being played: the gameplay scene's countdown shown and its level's root,
    // LevelN, active.)
    const playing = async (level) => (await widget(run.evaluate, 'Timer')) && (await run.evaluate(
        `Module.ccall('quarry_object_at', 'string', ['string'], ['Level${level}'])`));
    const levels = JSON.parse(fs.readFileSync(
        new URL('../../assets/levels.json', import.meta.url), 'utf8')).levels.length;
    for (let level = 0; level < levels; ++level) {
      await waitFor(`level ${level + 1} in play`, () => playing(level), 900);
      await sleep(20000);
      await screenshot(run.page, `campaign-level${String(level + 1).padStart(2, '0')}.png`);
    }
    const ended = await waitFor('the end of the campaign', () => run.evaluate('window.quarryEnded !== undefined ? String(window.quarryEnded) : ""'), 900);
    console.log(`browser: campaign: ${((Date.now() - started) / 60000).toFixed(1)} minutes in the page, ended with code ${ended}`);
    if (ended !== '0' || !lines.includes(`autoplay: ${levels} of ${levels} levels completed`))
      failures.push(`the campaign in the page: ${lines[lines.length - 1] ?? 'no report'} (code ${ended})`);
  }

  if (figuresLevel >= 0) {
    // The autopilot plays level N in the page, from the main menu (the fixed clock: a frame
    // is 1/60 s of game time however long it takes), as the desktop's frame benchmark does.
    const {evaluate: inLevel} =
        await openPage(`${base}index.html?args=--autoplay%20--levels%20${figuresLevel}-${figuresLevel}`);
    await waitFor('the level\'s timer', () => widget(inLevel, 'Timer'), 120);
    await sleep(20000);  // into the level, where the machine is at work
    const sample = async () => (await inLevel(
        `Module.ccall('quarry_frame_figures', 'string', [], [])`)).split(' ').map(Number);
    const [frames0, tick0, render0] = await sample();
    const started = Date.now();
    await sleep(figuresSeconds * 1000);
    const [frames1, tick1, render1] = await sample();
    const seconds = (Date.now() - started) / 1000, frames = frames1 - frames0;
    console.log(`browser: level ${figuresLevel}: ${(frames / seconds).toFixed(1)} frames a second ` +
                `(${(seconds * 1000 / frames).toFixed(1)} ms a frame); the game's own share: tick ` +
                `${((tick1 - tick0) / frames).toFixed(2)} ms + drawing ${((render1 - render0) / frames).toFixed(2)} ms ` +
                `(${frames} frames over ${seconds.toFixed(0)} s)`);
  }
} catch (e) {
  failures.push(String(e.message || e));
} finally {
  await browser.close();
  server.close();
}
for (const e of consoleErrors) failures.push(`console: ${e}`);
if (failures.length) {
  for (const f of failures) console.error(`browser: FAILED: ${f}`);
  process.exit(1);
}
console.log('browser: consent, menu, level selection, level 1 driven, paused and resumed, the answer kept, the store page, the end; no console error');
