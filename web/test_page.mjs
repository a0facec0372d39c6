// The browser page, opened from disk, in one engine:
//   node test_page.mjs ENGINE PAGE SOURCE_DIR SCREENSHOT
// ENGINE is chromium (Debian's /usr/bin/chromium) or firefox (Debian's
// /usr/bin/firefox-esr, over WebDriver BiDi); both are driven by
// puppeteer-core, found through NODE_PATH.  The same cases run in both.
// Expected results are worked out by hand or come from tests/runs; the
// comparison under node checks the same program against the native one
// on a whole corpus.  SCREENSHOT is where the page, as a Japanese user
// first sees it, is saved.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {createRequire} from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {after, before, describe, it} from 'node:test';
import {pathToFileURL} from 'node:url';

const require = createRequire(path.join(process.env.NODE_PATH || '.', 'x.js'));
const puppeteer = require('puppeteer-core');
const axePath = require.resolve('axe-core/axe.min.js');

const [engine, pagePath, source, screenshot] = process.argv.slice(2);
const browsers = {
  chromium: {browser: 'chrome', executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu']},
  firefox: {browser: 'firefox', executablePath: '/usr/bin/firefox-esr', args: []},
};
if (!browsers[engine] || !pagePath) {
  console.error('usage: node test_page.mjs chromium|firefox PAGE SOURCE_DIR SCREENSHOT');
  process.exit(2);
}
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;

// Shift_JIS of the program's fixed texts, from the build machine's iconv
// (tests/runs keeps the report in UTF-8 for that reason).
const cp932 = (text) => execFileSync('iconv', ['-f', 'UTF-8', '-t', 'CP932'], {input: text});
const ascii = (text) => Buffer.from(text, 'ascii');

const example = fs.readFileSync(path.join(source, 'examples', 'korvanel.dat'));
const runs = path.join(source, 'tests', 'runs');
const exampleReport = cp932(fs.readFileSync(path.join(runs, 'example', 'output_curve.utf8')));
const exampleShape = fs.readFileSync(path.join(runs, 'example', 'output_shape.dat'));
const scaled = fs.readFileSync(path.join(runs, 'example-1e12', 'korvanel.dat'));

const echo = (...lines) => Buffer.concat(['x', 'y', 't'].map(
    (name, k) => Buffer.concat([cp932(`ベクトル${name}は次の通りです\n`), ascii(lines[k])])));
const zeros = ' 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t 0.00\t\n';
const unreadable = cp932('データが読み込めません : korvanel.dat \n');
const nanFormula = Buffer.concat([cp932('最小2乗近似式はy='),
  ascii('  nan x^3 -   nan x^2 -   nan x^1 -   nan x^0 \n')]);
const utf16 = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(example.toString('ascii'), 'utf16le')]);

// Each input, by what a user might have given, with the status, standard
// output, report and shape file worked out by hand (null: no such file).
const runCases = [
  ['the bundled example', example, 0, Buffer.alloc(0), exampleReport, exampleShape],
  ['short data', ascii('1 2 3 4 5 6\n7 8 9\n'), 1, unreadable,
    echo(' 1.00\t 2.00\t 3.00\t 4.00\t 5.00\t 6.00\t\n', ' 7.00\t 8.00\t 9.00\t 0.00\t 0.00\t 0.00\t\n', zeros),
    Buffer.alloc(0)],
  ['an empty file', Buffer.alloc(0), 1, unreadable, echo(zeros, zeros, zeros), Buffer.alloc(0)],
  ['no file at all', null, 1, cp932('ファイルが見つかりません : korvanel.dat \n'), null, null],
  ['UTF-8 with a byte-order mark', Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), example]), 0,
    Buffer.alloc(0), exampleReport, exampleShape],
  ['UTF-16 with a byte-order mark', utf16, 1, unreadable, echo(zeros, zeros, zeros), Buffer.alloc(0)],
  // The second pivot of both fits is exactly zero: one warning a fit, and
  // every coefficient and point not a number.
  ['six equal t', ascii('1 2 3 4 5 6\n6 5 4 3 2 1\n1 1 1 1 1 1\n'), 0,
    Buffer.concat([cp932('入力した行列は正則ではない!!\n'), cp932('入力した行列は正則ではない!!\n'),
      cp932('異なるtの値が4つ未満のため、近似式は一つに定まりません。異なるtを4つ以上与えてください。\n')]),
    Buffer.concat([echo(' 1.00\t 2.00\t 3.00\t 4.00\t 5.00\t 6.00\t\n', ' 6.00\t 5.00\t 4.00\t 3.00\t 2.00\t 1.00\t\n',
        ' 1.00\t 1.00\t 1.00\t 1.00\t 1.00\t 1.00\t\n'), nanFormula, nanFormula]),
    ascii('nan\tnan\n'.repeat(21))],
];

// The example's x and y with other parameter values.
const withT = (t) => ascii(`${example.toString('ascii').split('\n').slice(0, 2).join('\n')}\n${t}\n`);

// Inputs with the codes the page must give for them.
const spreadsheetRows = ascii('0\t0\t0\r\n1.1\t1.6\t0.2\r\n2.3\t2.1\t0.4\r\n3.2\t1.9\t0.6\r\n' +
    '4.1\t2.3\t0.8\r\n5\t3.4\t1\r\n');
const warningCases = [
  ['the bundled example', example, []],
  // Read as the program reads it, t is 4.1, 2.3, 0.8, 5, 3.4, 1.
  ['six rows of x, y, t pasted from a spreadsheet', spreadsheetRows, ['rows', 'span']],
  // The program calls its nan coefficients possibly wrong too.
  ['a sample too large for a double', ascii('1e999 1 2 3 4 5\n0 1 2 3 4 5\n0 0.2 0.4 0.6 0.8 1\n'), ['not-finite', 'precision']],
  ['three distinct t', ascii('0 1 2 3 4 5\n5 4 3 2 1 0\n0 0 0.5 0.5 1 1\n'), ['distinct-t']],
  ['UTF-16 (Notepad\'s Unicode)', utf16, ['utf16']],
  ['six equal t', ascii('1 2 3 4 5 6\n6 5 4 3 2 1\n1 1 1 1 1 1\n'), ['distinct-t', 'not-finite']],
  // The program itself says that a printed number may be wrong: the exact
  // fit of the example at 10^12 differs from a shape value by 33 units of
  // 10^-14 of it, and years from everything.
  ['the example scaled by 10^12', scaled, ['precision']],
  ['years', withT('2000 2001 2002 2003 2004 2005'), ['precision', 'span']],
  // t over [-0.25, 1] and [0, 1.5], where the fit keeps every digit.
  ['a t below 0', withT('-0.25 0 0.25 0.5 0.75 1'), ['span']],
  ['a t above 1.05', withT('0 0.25 0.5 0.75 1 1.5'), ['span']],
  ['t at 0 and at 1.05 exactly', withT('0 0.2 0.4 0.6 0.8 1.05'), []],
];

// Each warning at its condition and just past it: an input, a code, and
// whether the page must give that code for it.
const rowsOf = (separator, n = 6) => ascii(Array.from({length: n},
    (_, i) => [i, i + 0.5, i / 10].join(separator)).join('\n') + '\n');
const padded = (bytes, size) => Buffer.concat([bytes, Buffer.alloc(size - bytes.length, 0x20)]);
const edgeCases = [
  ['exactly six rows of three', rowsOf('\t'), 'rows', true],
  ['seven rows of three', rowsOf('\t', 7), 'rows', true],
  ['five rows of three', rowsOf('\t', 5), 'rows', true],
  ['four rows of three', rowsOf('\t', 4), 'rows', false],
  ['six rows separated by commas', rowsOf(','), 'rows', true],
  ['six rows separated by semicolons', rowsOf(';'), 'rows', true],
  ['six rows in 4096 bytes', padded(rowsOf('\t'), 4096), 'rows', true],
  ['six rows padded past the 64 KiB that are looked at', padded(rowsOf('\t'), 65537), 'rows', true],
  ['six rows after 64 KiB of blanks', Buffer.concat([Buffer.alloc(65536, 0x20), rowsOf('\t')]), 'rows', false],
  ['six rows and a footer line', Buffer.concat([rowsOf('\t'), ascii('end of data\n')]), 'rows', true],
  ['six rows with a note column', ascii(rowsOf('\t').toString('ascii').replace(/\n/g, '\tchecked\n')), 'rows', true],
  ['a file that is only a UTF-16 byte-order mark', Buffer.from([0xff, 0xfe]), 'utf16', true],
  ['UTF-16 big-endian', Buffer.concat([Buffer.from([0xfe, 0xff]), Buffer.from(example.toString('ascii'), 'utf16le').swap16()]),
    'utf16', true],
  ['a file that is only a UTF-8 byte-order mark', Buffer.from([0xef, 0xbb, 0xbf]), 'utf16', false],
  ['one byte of a mark', Buffer.from([0xff]), 'utf16', false],
  ['a header line before six rows', Buffer.concat([ascii('x\ty\tt\n'), rowsOf('\t')]), 'rows', true],
  ['a header line before five rows', Buffer.concat([ascii('x\ty\tt\n'), rowsOf('\t', 5)]), 'rows', true],
  ['a header and a units row before six rows', Buffer.concat([ascii('x [mm]\ty [mm]\tt\nmm\tmm\t-\n'), rowsOf('\t')]),
    'rows', true],
  ['a header line with numbers among its words before six rows', Buffer.concat([ascii('x 1 2\n'), rowsOf('\t')]),
    'rows', false],
  ['decimal commas', ascii('0\t1,1\t2,3\n0\t1,6\t2,1\n0\t0,2\t0,4\n'), 'decimal-comma', true],
  ['decimal points', example, 'decimal-comma', false],
  ['UTF-16 little-endian without a mark', Buffer.from(example.toString('ascii'), 'utf16le'), 'utf16', true],
  ['UTF-16 big-endian without a mark', Buffer.from(example.toString('ascii'), 'utf16le').swap16(), 'utf16', true],
  ['UTF-16 without a mark, a Japanese heading first', Buffer.from(`データ\n${example}`, 'utf16le'), 'utf16', true],
  ['UTF-16 big-endian without a mark, a Japanese heading first', Buffer.from(`データ\n${example}`, 'utf16le').swap16(),
    'utf16', true],
  ['ASCII with a NUL byte', Buffer.concat([example, Buffer.from([0])]), 'utf16', false],
  ['four NUL bytes alone', Buffer.alloc(4), 'utf16', false],
  ['exactly four distinct t', withT('0 0 0 0.5 0.75 1'), 'distinct-t', false],
  ['three distinct t', withT('0 0 0.5 0.5 1 1'), 'distinct-t', true],
  // Each NaN equals nothing: six distinct t, as the program counts them.
  ['four t not a number', withT('nan nan nan nan 0 1'), 'distinct-t', false],
  ['the last t at 1.05', withT('0 0.2 0.4 0.6 0.8 1.05'), 'span', false],
  ['the last t just past 1.05', withT('0 0.2 0.4 0.6 0.8 1.0500000000000003'), 'span', true],
  ['a t of -0', withT('-0 0.2 0.4 0.6 0.8 1'), 'span', false],
  ['a t just below 0', withT('-1e-300 0.2 0.4 0.6 0.8 1'), 'span', true],
];

// Inputs with the samples the program reads from them, worked out by hand
// (every value here is exact in binary, or a decimal read correctly
// rounded).
const sampleCases = [
  ['hexadecimal and exponents', ascii('0x1p-2 1e1 -2.5 0 3 4\n1 2 3 4 5 6\n0 0.25 0.5 0.75 1 1.5\n'),
    [0.25, 10, -2.5, 0, 3, 4], [1, 2, 3, 4, 5, 6], [0, 0.25, 0.5, 0.75, 1, 1.5]],
  ['a word read up to where it stops', ascii('1junk 2 3 4 5 6\n1 2 3 4 5 6\n0 0.2 0.4 0.6 0.8 1\n'),
    [1, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0]],
  ['decimals', example, [0, 1.1, 2.3, 3.2, 4.1, 5], [0, 1.6, 2.1, 1.9, 2.3, 3.4], [0, 0.2, 0.4, 0.6, 0.8, 1]],
];

// "%lf" of v, as the program prints it: fixed, six decimals, rounded
// from the double's exact value, ties to even.
function lf(v) {
  if (Number.isNaN(v)) return 'nan';
  if (!Number.isFinite(v)) return v < 0 ? '-inf' : 'inf';
  const negative = v < 0 || Object.is(v, -0);
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, Math.abs(v));
  const bits = view.getBigUint64(0);
  let exponent = Number((bits >> 52n) & 0x7ffn);
  let mantissa = bits & ((1n << 52n) - 1n);
  if (exponent === 0) exponent = 1;
  else mantissa |= 1n << 52n;
  exponent -= 1075;  // |v| = mantissa * 2^exponent
  let numerator = mantissa * 10n ** 6n;
  let denominator = 1n;
  if (exponent >= 0) numerator <<= BigInt(exponent);
  else denominator <<= BigInt(-exponent);
  let units = numerator / denominator;
  const twice = 2n * (numerator % denominator);
  if (twice > denominator || (twice === denominator && (units & 1n) === 1n)) units += 1n;
  const digits = units.toString().padStart(7, '0');
  return `${negative ? '-' : ''}${digits.slice(0, -6)}.${digits.slice(-6)}`;
}

// The shape file the program writes from coefficients cx and cy, in its
// order of operations: s accumulated, powers by repeated multiplication.
function shapeOf(cx, cy) {
  let s = 0;
  let out = '';
  for (let k = 0; k < 21; ++k) {
    let x = cx[0];
    let y = cy[0];
    s += 0.05;
    let w = s;
    for (let j = 1; j < 4; ++j) {
      x = cx[j] * w + x;
      y = cy[j] * w + y;
      w *= s;
    }
    out += `${lf(x)}\t${lf(y)}\n`;
  }
  return out;
}

// The RGBA of a PNG's first pixel (8-bit RGBA): whatever the first row's
// filter, the first pixel has no neighbour before or above it, so its
// bytes stand as they are.
function firstPixel(png) {
  assert.equal(png[25], 6, 'RGBA');
  const data = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('ascii', at + 4, at + 8) === 'IDAT') data.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  return [...zlib.inflateSync(Buffer.concat(data)).subarray(1, 5)];
}

let browser;
let page;
const requests = [];

// window.cubicfit.run(bytes) in the page, its byte fields as Buffers.
async function runInPage(bytes) {
  const r = await page.evaluate(async (list) => {
    const r = await window.cubicfit.run(list === null ? null : Uint8Array.from(list));
    const plain = (u) => (u === null ? null : Array.from(u));
    return {status: r.status, stdout: plain(r.stdout), report: plain(r.report), shape: plain(r.shape),
      samples: {x: plain(r.samples.x), y: plain(r.samples.y), t: plain(r.samples.t)},
      bits: r.coefficients && [...r.coefficients.x, ...r.coefficients.y].map((v) => {
        const b = new DataView(new ArrayBuffer(8));
        b.setFloat64(0, v);
        return b.getBigUint64(0).toString(16);
      }),
      coefficients: r.coefficients && {x: plain(r.coefficients.x), y: plain(r.coefficients.y)},
      exact: r.exact && {x: plain(r.exact.x), y: plain(r.exact.y)},
      // As text: Infinity does not pass through the page's boundary.
      digits: r.digits && {x: r.digits.x && Array.from(r.digits.x, String), y: r.digits.y && Array.from(r.digits.y, String)},
      inU: r.inU && {m: r.inU.m, h: r.inU.h, x: r.inU.x && {...r.inU.x, u: plain(r.inU.x.u)},
        y: r.inU.y && {...r.inU.y, u: plain(r.inU.y.u)}},
      warnings: r.warnings};
  }, bytes === null ? null : Array.from(bytes));
  for (const key of ['stdout', 'report', 'shape']) r[key] = r[key] === null ? null : Buffer.from(r[key]);
  return r;
}

// What the page itself reported as going wrong: its uncaught errors and
// the errors it logged, printed by a wait that fails.
const pageErrors = [];

// Waits until fn(...args), run in the page, is true.  Fails within
// waitLimit milliseconds where it never is, saying what it waited for,
// what the page's status said and the page's own errors.
const waitLimit = 15000;
async function waitFor(fn, ...args) {
  try {
    return await page.waitForFunction(fn, {timeout: waitLimit}, ...args);
  } catch (e) {
    const status = await page.$eval('#status', (s) => s.textContent).catch(() => '(none)');
    throw new Error(`waited ${waitLimit} ms in vain for ${fn} (${e.message})\n` +
        `  the page's status: ${status}\n  the page's errors: ${pageErrors.join('\n    ') || 'none'}`);
  }
}

const shownRuns = () => page.evaluate(() => window.cubicfitRuns || 0);

// Does `action`, then waits until the page has shown one more run.
async function awaitRun(action) {
  const before = await shownRuns();
  await action();
  await waitFor((n) => (window.cubicfitRuns || 0) > n, before);
}

async function typeAndRun(text) {
  await awaitRun(() => page.evaluate((value) => {
    const area = document.getElementById('data');
    area.value = value;
    area.dispatchEvent(new Event('input'));
    document.getElementById('run').click();
  }, text));
}

// The files the tests give the page, each in a folder of its own (a name
// may come twice), all under one scratch folder removed at the end.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'cubicfit-page-'));
const newFolder = () => fs.mkdtempSync(path.join(scratch, 'f-'));

// Holds the page's reads of whole files until the function it gives back
// is called, which puts the engine's own read back: a run's file read
// then ends when the test says, whatever the machine's speed.
async function holdReads() {
  await page.evaluate(() => {
    const read = File.prototype.arrayBuffer;
    const held = new Promise((release) => {
      window.releaseRead = release;
    });
    File.prototype.arrayBuffer = async function heldRead() {
      await held;
      return read.call(this);
    };
    window.restoreRead = () => {
      File.prototype.arrayBuffer = read;
    };
  });
  return () => page.evaluate(() => {
    window.releaseRead();
    window.restoreRead();
  });
}

// Chooses a file whose read is held, and waits until its run is under way.
async function chooseHeld(name, bytes) {
  const file = path.join(newFolder(), name);
  fs.writeFileSync(file, bytes);
  await (await page.$('#file')).uploadFile(file);
  await waitFor(() => window.cubicfitPending > 0);
}

async function openFile(name, bytes) {
  const folder = newFolder();
  const file = path.join(folder, name);
  fs.writeFileSync(file, bytes);
  const input = await page.$('#file');
  await awaitRun(() => input.uploadFile(file));
  return file;
}

const text = (selector) => page.$eval(selector, (e) => e.textContent);

// The plot's sample labels that reach outside its frame, or lie away from
// their dots (further across than 8 pixels and half the label's width,
// more than a font narrower than the page's widest leaves), with their
// boxes.
const labelsAmiss = () => page.$eval('#plot svg', (svg) => {
  const frame = JSON.parse(svg.dataset.frame);
  const dots = [...svg.querySelectorAll('circle.sample')].map((c) => Number(c.getAttribute('cx')));
  return [...svg.querySelectorAll('text.sample-label')].map((l, i) => [l.textContent, l.getBBox(), dots[i]])
      .filter(([, b, cx]) => b.x < frame.left || b.x + b.width > frame.right || b.y < frame.top ||
          b.y + b.height > frame.bottom || Math.max(b.x - cx, cx - b.x - b.width) > 8 + b.width / 2)
      .map(([t, b, cx]) => `${t} at ${b.x}..${b.x + b.width}, ${b.y}..${b.y + b.height} (dot at ${cx}) ` +
          `in ${JSON.stringify(frame)}`);
});

// The legend's entries that overlap another, by their texts' boxes.
const legendOverlaps = () => page.$eval('#plot svg', (svg) => {
  const boxes = [...svg.querySelectorAll('.legend text')].map((e) => [e.textContent, e.getBBox()]);
  return boxes.flatMap(([a, p], i) => boxes.slice(i + 1).filter(([, q]) => p.x < q.x + q.width && q.x < p.x + p.width &&
      p.y < q.y + q.height && q.y < p.y + p.height).map(([b]) => `${a} over ${b}`));
});

// The window made `width` pixels wide.
async function resize(width, height = 1400) {
  await page.setViewport({width, height});
  await waitFor((w) => window.innerWidth === w, width);
}

// The page as the tests start from: Japanese, 1000 pixels wide, the
// bundled example shown.
async function backToTheStart() {
  if ((await page.$eval('html', (e) => e.lang)) !== 'ja') await page.click('#language');
  await resize(1000);
  await typeAndRun(example.toString('ascii'));
}

async function open(languages, language = languages && languages[0]) {
  page = await browser.newPage();
  // Waits have their own limit (waitFor); everything else the page is
  // asked answers at once or never.
  page.setDefaultTimeout(waitLimit);
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  page.on('console', (message) => {
    if (message.type() === 'error') pageErrors.push(message.text());
  });
  if (languages) {
    await page.evaluateOnNewDocument((list, own) => {
      Object.defineProperty(navigator, 'languages', {get: () => list});
      Object.defineProperty(navigator, 'language', {get: () => own});
    }, languages, language);
  }
  await page.setViewport({width: 1000, height: 1400});
  await page.goto(pageUrl);
  await waitFor(() => window.cubicfitFirstResult !== undefined);
}

// Another page, Japanese, with `preload` run before any script of its own
// (to hold what the page waits for), 1000 pixels wide, not waited for.
async function openWith(preload) {
  const other = await browser.newPage();
  other.setDefaultTimeout(waitLimit);
  other.on('request', (request) => requests.push(request.url()));
  other.on('pageerror', (e) => pageErrors.push(String(e)));
  await other.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'languages', {get: () => ['ja']});
    Object.defineProperty(navigator, 'language', {get: () => 'ja'});
  });
  await other.evaluateOnNewDocument(preload);
  await other.setViewport({width: 1000, height: 1400});
  await other.goto(pageUrl);
  return other;
}

before(async () => {
  browser = await puppeteer.launch({...browsers[engine], headless: true, timeout: 180000});
  await open(['ja']);
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(scratch, {recursive: true, force: true});
});

describe(`the page in ${engine}`, () => {
  it('gives the bytes, status and messages worked out for each input', async () => {
    for (const [name, data, status, stdout, report, shape] of runCases) {
      const r = await runInPage(data);
      assert.deepEqual([r.status, r.stdout, r.report, r.shape], [status, stdout, report, shape], name);
    }
  });

  it('says at once that a module it cannot load cannot run', async () => {
    // Modules that a loader of another build cannot take: one that imports
    // a function the loader does not give (a LinkError, as a loader and a
    // .wasm of two builds give), and one that imports what it gives but
    // exports nothing the loader needs.
    for (const name of [[0x7a, 0x7a], [0x62]]) {
      const said = await page.evaluate(async (field) => {
        const bytes = Uint8Array.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 4, 1, 0x60, 0, 0,
          2, 6 + field.length, 1, 1, 0x61, field.length, ...field, 0, 0]);
        const run = window.cubicfit.makeRunner(createCubicfit, await WebAssembly.compile(bytes));
        try {
          await run({'korvanel.dat': null});
          return 'ran';
        } catch {
          return 'refused';
        }
      }, name);
      assert.equal(said, 'refused', String.fromCharCode(...name));
    }
  });

  it('gives the samples the program read', async () => {
    for (const [name, data, x, y, t] of sampleCases) {
      const r = await runInPage(data);
      assert.deepEqual(r.samples, {x, y, t}, name);
    }
  });

  it('gives the coefficients the program fitted, bit for bit', async () => {
    // The shape file is written from these doubles; with values near 1e12
    // its six decimals show their every bit.
    for (const data of [example, scaled]) {
      const r = await runInPage(data);
      assert.equal(shapeOf(r.coefficients.x, r.coefficients.y), r.shape.toString('ascii'));
      const shown = [...r.coefficients.x, ...r.coefficients.y];
      assert.deepEqual(shown.map((v) => Number(String(v))), shown, 'shortest round-trip form');
    }
    assert.equal((await runInPage(ascii('1 2 3'))).coefficients, null, 'no fit, no coefficients');
  });

  it('gives the exact least-squares coefficients, and how many digits of the program\'s are right', async () => {
    // Nearest doubles of the exact fits, worked in rational arithmetic
    // (Python's fractions) on the doubles the samples read as.
    const cases = [
      ['the bundled example', example,
        [-0.018253968253968272, 6.221560846560847, -1.6765873015873043, 0.4629629629629649],
        [0.002380952380952358, 12.176587301587302, -23.690476190476193, 14.930555555555559]],
      ['years', withT('2000 2001 2002 2003 2004 2005'),
        [-29900372.240476318, 44713.94272486791, -22.289285714285807, 0.0037037037037037195],
        [-959350902.3785716, 1437126.2448412701, -717.6142857142859, 0.11944444444444446]],
      // Samples exactly on x = 1 - 2t + 3t^2 - 4t^3 and y = t^2 at dyadic t.
      ['samples on a cubic and on a parabola',
        ascii('1 0.7890625 0.625 0.25 -0.5 -2\n0 0.015625 0.0625 0.25 0.5625 1\n0 0.125 0.25 0.5 0.75 1\n'),
        [1, -2, 3, -4], [0, 0, 1, 0]],
    ];
    for (const [name, data, x, y] of cases) {
      const r = await runInPage(data);
      assert.deepEqual(r.exact, {x, y}, name);
      for (const c of ['x', 'y']) {
        r.coefficients[c].forEach((v, k) => {
          const exact = r.exact[c][k];
          const digits = Number(r.digits[c][k]);
          if (v === exact) {
            assert.equal(digits, Infinity, `${name} ${c}${k}`);
          } else if (exact === 0) {
            assert.equal(digits, 0, `${name} ${c}${k}`);
          } else {
            // The exact value rounded to a double is off by at most half a
            // unit in its last place, h, which moves -log10 |v - exact| by
            // at most h / |v - exact| / ln 10 (and the rounding of the
            // arithmetic here by a few units of 10^-16).
            const off = Math.abs(v - exact);
            const h = Math.abs(exact) * 2 ** -53;
            const want = -Math.log10(off / Math.abs(exact));
            assert.ok(Math.abs(digits - want) <= 2 * h / off / Math.LN10 + 1e-12, `${name} ${c}${k}: ${digits} ${want}`);
          }
        });
      }
      if (name === 'years') {
        assert.ok(r.digits.x.every((d) => Number(d) < 1), `no digit right: ${r.digits.x}`);
      }
    }
    for (const data of [ascii('0 1 2 3 4 5\n5 4 3 2 1 0\n0 0 0.5 0.5 1 1\n'), ascii('1 2 3')]) {
      const r = await runInPage(data);
      assert.deepEqual([r.exact, r.digits], [null, null], 'no unique fit, no exact coefficients');
    }
    // A sample too large for a double: x has no exact fit; y's is unique,
    // the bundled example's.
    const big = ascii('1e999 1 2 3 4 5\n0 1.6 2.1 1.9 2.3 3.4\n0 0.2 0.4 0.6 0.8 1\n');
    const y = [0.002380952380952358, 12.176587301587302, -23.690476190476193, 14.930555555555559];
    assert.deepEqual((await runInPage(big)).exact, {x: null, y});
    await typeAndRun(big.toString('ascii'));
    const rows = await page.$$eval('#exact tbody tr', (list) => list.map((row) => [...row.cells].map((c) => c.textContent)));
    assert.deepEqual(rows.map((row) => row[2]), ['—', '—', '—', '—', ...[...y].reverse().map(String)]);
    assert.match(await text('#curve'), /xの標本点に無限大か非数（nan）があるため、xの正確な係数はありません。/);
    await typeAndRun(example.toString('ascii'));
  });

  it('gives the exact fit in powers of u beside the powers of t, and says which to copy far from 0', async () => {
    // The example's x and y at t = 10^15, 10^15 + 2, ..., 10^15 + 10, and
    // the values worked by Python's fractions: m = 10^15 + 5, h = 5; the
    // fit in u is the example's; the powers of t, rounded, keep nothing.
    const far = withT('1e15 1000000000000002 1000000000000004 1000000000000006 1000000000000008 1000000000000010');
    const ux = [2.7312499999999997, 2.4460978835978833, -0.24553571428571425, 0.057870370370370613];
    const uy = [2.034375, -0.15798611111111147, -0.3236607142857143, 1.8663194444444446];
    const r = await runInPage(far);
    assert.deepEqual(r.inU, {m: 1000000000000005, h: 5,
      x: {u: ux, rssT: 2.5449122054527207e+52, rssU: 0.009682539682539659, copyU: true},
      y: {u: uy, rssT: 9.085744190997468e+55, rssU: 0.02071428571428572, copyU: true}});
    await typeAndRun(far.toString('ascii'));
    const rows = await page.$$eval('#exact-u tbody tr', (list) => list.map((row) =>
      [row.dataset.coefficient, ...[...row.cells].map((c) => c.textContent)]));
    assert.deepEqual(rows, [3, 2, 1, 0].map((k) => [`x${k}`, `x: u^${k}`, String(ux[k])]).concat(
        [3, 2, 1, 0].map((k) => [`y${k}`, `y: u^${k}`, String(uy[k])])));
    assert.match(await text('#exact-u caption'), /u = \(t − m\)\/h、m = 1000000000000005、h = 5/);
    const advice = await page.$$eval('.form-advice', (list) => list.map((e) => [e.dataset.coordinate, e.textContent]));
    assert.deepEqual(advice.map(([c]) => c), ['x', 'y']);
    assert.match(advice[0][1], /残差平方和は2\.54491220545272e\+52、uのべき乗の形では0\.00968253968253966）.*x_u/);
    // The exact curve drawn from the powers of u: at u = -1, -0.26 and 1
    // (points 0, 37 and 100), where the exact cubics are worked exactly,
    // to a hundredth of a pixel, the scales taken from the samples' dots.
    const drawn = await page.$eval('#plot svg', (svg) => ({
      dots: [...svg.querySelectorAll('circle.sample')].map((c) => [Number(c.dataset.x), Number(c.dataset.y),
        Number(c.getAttribute('cx')), Number(c.getAttribute('cy'))]),
      points: svg.querySelector('polyline.exact-curve').getAttribute('points').split(' ').map((p) => p.split(',').map(Number)),
    }));
    const [a, b] = [drawn.dots[1], drawn.dots[5]];
    const px = (x) => a[2] + (x - a[0]) * (b[2] - a[2]) / (b[0] - a[0]);
    const py = (y) => a[3] + (y - a[1]) * (b[3] - a[3]) / (b[1] - a[1]);
    const exact = [[0, -0.01825396825396826, 0.0023809523809523725], [37, 2.0776492063492062, 2.0207694940476193],
      [100, 4.98968253968254, 3.419047619047619]];
    assert.equal(drawn.points.length, 101);
    for (const [j, x, y] of exact) {
      const [cx, cy] = drawn.points[j];
      assert.ok(Math.abs(cx - px(x)) <= 0.01 && Math.abs(cy - py(y)) <= 0.01, `point ${j}: ${cx},${cy} ${px(x)},${py(y)}`);
    }
    // Years lose a little in powers of t, not enough to say so.
    await typeAndRun(withT('2000 2001 2002 2003 2004 2005').toString('ascii'));
    assert.ok(await page.$('#exact-u'));
    assert.equal(await page.$('.form-advice'), null);
    // The program's coefficients there are off by about their own size
    // (-log10 of the relative error near 0, some below): no digit right,
    // and never fewer than none.
    const digits = (await runInPage(withT('2000 2001 2002 2003 2004 2005'))).digits;
    assert.ok([...digits.x, ...digits.y].some((d) => Number(d) < 0), `${digits.x} ${digits.y}`);
    assert.deepEqual(await page.$$eval('#exact tbody tr', (list) => list.map((row) => row.cells[3].textContent)),
        Array(8).fill('0'));
    await typeAndRun(example.toString('ascii'));
  });

  it('shows the exact coefficients beside the program\'s and draws the exact curve over the samples\' t', async () => {
    await typeAndRun(withT('2000 2001 2002 2003 2004 2005').toString('ascii'));
    const rows = await page.$$eval('#exact tbody tr', (list) => list.map((row) =>
      [row.dataset.coefficient, ...[...row.cells].map((c) => c.textContent)]));
    assert.equal(rows.length, 8);
    assert.deepEqual(rows[3].slice(0, 2), ['x0', 'x: t^0']);
    assert.equal(rows[3][3], '-29900372.240476318');
    assert.equal(rows[3][4], '0');
    assert.ok(await page.$('#messages li[data-warning="precision"]'));
    assert.ok(await page.$('#messages li[data-warning="span"]'));
    assert.match(await text('#messages'), /丸め誤差のため/);
    const curve = await page.$eval('#plot svg', (svg) => ({
      frame: JSON.parse(svg.dataset.frame),
      points: svg.querySelector('polyline.exact-curve').getAttribute('points').split(' ').map((p) => p.split(',').map(Number)),
      label: svg.querySelector('.exact-label').textContent,
      legend: (({y, height}) => ({y, height}))(svg.querySelector('.legend').getBBox()),
      height: svg.viewBox.baseVal.height,
      // Each mark of the legend, and what it stands for: a sample's dot and
      // the two lines as the plot draws them.
      marks: [...svg.querySelectorAll('.legend > :not(text)')].map((e) => (e.tagName === 'circle' ?
        ['circle', e.getAttribute('fill'), e.getAttribute('r')] :
        [e.tagName, e.getAttribute('stroke'), e.getAttribute('stroke-width'), e.getAttribute('y1') === e.getAttribute('y2')])),
      drawn: [['circle', ...['fill', 'r'].map((name) => svg.querySelector('circle.sample').getAttribute(name))],
        ...['polyline.curve', 'polyline.exact-curve'].map((selector) => svg.querySelector(selector)).map((e) =>
          ['line', e.getAttribute('stroke'), e.getAttribute('stroke-width'), true])],
    }));
    assert.deepEqual(curve.marks, curve.drawn, 'the legend\'s marks: a dot as the samples\', level lines as the curves\'');
    assert.deepEqual(await legendOverlaps(), [], 'the legend\'s entries apart');
    assert.equal(curve.points.length, 101);
    assert.equal(curve.label, '正確な曲線（標本点のtの範囲、t = 2000～2005）');
    assert.ok(curve.legend.y + curve.legend.height <= curve.height,
        `the legend inside the picture: ${JSON.stringify(curve)}`);
    const inside = ([x, y]) => x >= curve.frame.left && x <= curve.frame.right && y >= curve.frame.top &&
        y <= curve.frame.bottom;
    assert.ok(curve.points.every(inside), 'the exact curve inside the frame');
    await page.click('#language');
    try {
      assert.equal(await page.$eval('#plot .exact-label', (e) => e.textContent),
          'exact curve over the samples\' t (t = 2000 … 2005)');
      assert.match(await text('#exact caption'), /exact least-squares/);
      assert.match(await text('#messages li[data-warning="span"]'), /1\.05/);
    } finally {
      await page.click('#language');
    }
    await typeAndRun('0 1 2 3 4 5\n5 4 3 2 1 0\n0 0 0.5 0.5 1 1\n');
    assert.equal(await page.$('#exact'), null);
    assert.match(await text('#curve'), /正確な係数はありません/);
    assert.equal(await page.$('#plot polyline.exact-curve'), null);
    assert.equal(await page.$('#plot .exact-label'), null, 'no legend entry for a curve not drawn');
    // Four distinct t, two of them 0 and 5e-324, where x is 0 and 1: the
    // exact cubic rises by 1 over 5e-324, a slope past the largest double,
    // so x's coefficients in powers of u are infinite and no point of the
    // exact curve has a number for x.  To the program's sums the two t are
    // one; its curve is finite.  The plot draws that curve alone, every
    // coordinate a number.
    await typeAndRun('0 0 0 1 0.5 0.5\n-0.7 -0.7 0 5e-324 0.9 0.9\n-0.7 -0.7 0 5e-324 0.9 0.9\n');
    assert.ok((await page.$$eval('#exact-u tbody tr[data-coefficient^="x"]', (list) =>
      list.map((row) => row.cells[1].textContent))).every((v) => /^-?Infinity$/.test(v)));
    const plotted = await page.$eval('#plot svg', (svg) => ({
      exact: svg.querySelector('polyline.exact-curve') !== null,
      curve: svg.querySelector('polyline.curve').getAttribute('points').split(/[ ,]/).map(Number),
      dots: [...svg.querySelectorAll('circle.sample')].flatMap((c) => [c.getAttribute('cx'), c.getAttribute('cy')]).map(Number),
    }));
    assert.equal(plotted.exact, false);
    assert.equal(plotted.curve.length, 42);
    assert.ok([...plotted.curve, ...plotted.dots].every(Number.isFinite), JSON.stringify(plotted));
    await typeAndRun(example.toString('ascii'));
  });

  it('warns of what the program cannot tell', async () => {
    for (const [name, data, codes] of warningCases) {
      assert.deepEqual((await runInPage(data)).warnings, codes, name);
    }
  });

  it('gives each warning at its condition and not past it', async () => {
    // Every case is tried, and each one missed is named.
    const missed = [];
    for (const [name, data, code, present] of edgeCases) {
      const {warnings} = await runInPage(data);
      if (warnings.includes(code) !== present) missed.push(`${name}: ${warnings}`);
    }
    assert.deepEqual(missed, []);
  });

  it('rearranges six pasted rows and runs them', async () => {
    await typeAndRun(spreadsheetRows.toString('ascii'));
    assert.match(await text('#status'), /警告/);
    assert.ok(await page.$('#messages li[data-warning="rows"]'));
    // An edit since the warning is kept: the mend works on the text as it
    // is now, and gives the focus back to it.
    await page.evaluate(() => {
      const area = document.getElementById('data');
      area.value = area.value.replace('5\t3.4\t1', '5\t3.5\t1');
    });
    await awaitRun(() => page.click('#fix-rows'));
    assert.equal(await page.$eval('#data', (e) => e.value),
        '0 1.1 2.3 3.2 4.1 5\n0 1.6 2.1 1.9 2.3 3.5\n0 0.2 0.4 0.6 0.8 1\n');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'data');
    assert.equal(await text('#status'), '終了コード0：正常に終了しました。');
    await typeAndRun(example.toString('ascii'));
  });

  it('says six lines of three can be read two ways, and runs a header\'s rows as samples', async () => {
    // The program's own order, two lines to a coordinate: right as it is.
    const ownOrder = '0.00 1.10 2.30\n3.20 4.10 5.00\n0.00 1.60 2.10\n1.90 2.30 3.40\n0.0 0.2 0.4\n0.6 0.8 1.0\n';
    await typeAndRun(ownOrder);
    const said = await text('#messages li[data-warning="rows"]');
    assert.match(said, /2通りに読めます/);
    // The program's reading is the samples it read; the other takes x, y
    // and t from the rows' columns, as they are written.
    const readings = await page.$$eval('#messages li[data-warning="rows"] p', (list) => list.map((e) => e.textContent));
    assert.deepEqual(readings.slice(-2), ['プログラムの読み方: x = 0 1.1 2.3 3.2 4.1 5; y = 0 1.6 2.1 1.9 2.3 3.4; ' +
      't = 0 0.2 0.4 0.6 0.8 1', '1行を1点とする読み方: x = 0.00 3.20 0.00 1.90 0.0 0.6; y = 1.10 4.10 1.60 2.30 0.2 0.8; ' +
      't = 2.30 5.00 2.10 3.40 0.4 1.0']);
    assert.equal(await text('#fix-rows'), '1行を1点（x、y、t）として実行');
    assert.equal(await text('#status'), '終了コード0：終了しましたが、下の警告を確認してください。');
    // A header line before spreadsheet rows: the mend drops it.
    await typeAndRun('x\ty\tt\n' + spreadsheetRows.toString('ascii'));
    assert.match(await text('#status'), /終了コード1/);
    await awaitRun(() => page.click('#fix-rows'));
    assert.equal(await page.$eval('#data', (e) => e.value),
        '0 1.1 2.3 3.2 4.1 5\n0 1.6 2.1 1.9 2.3 3.4\n0 0.2 0.4 0.6 0.8 1\n');
    assert.equal(await text('#status'), '終了コード0：正常に終了しました。');
    // A header with units, a units row, a footer and notes: the mend keeps
    // the rows' numbers alone.
    await typeAndRun('x [mm]\ty [mm]\tt\n[mm]\t[mm]\t[-]\n' +
        spreadsheetRows.toString('ascii').replace('\r\n', '\tfirst\r\n') + 'end of data\n');
    assert.ok(await page.$('#messages li[data-warning="rows"]'));
    await awaitRun(() => page.click('#fix-rows'));
    assert.equal(await page.$eval('#data', (e) => e.value),
        '0 1.1 2.3 3.2 4.1 5\n0 1.6 2.1 1.9 2.3 3.4\n0 0.2 0.4 0.6 0.8 1\n');
    // Seven rows: the program read across them, and no six samples stand
    // to be run or read two ways.
    await typeAndRun(spreadsheetRows.toString('ascii') + '6\t3.5\t1.2\r\n');
    assert.ok(await page.$('#messages li[data-warning="rows"]'));
    assert.equal(await page.$('#fix-rows'), null);
    assert.doesNotMatch(await text('#messages li[data-warning="rows"]'), /読み方:/);
    await typeAndRun(example.toString('ascii'));
  });

  it('shows UTF-16 without a mark as text, not NULs', async () => {
    for (const shown of [example.toString('ascii'), `データ（x、y、t）\n${example}`]) {
      await openFile('unmarked.dat', Buffer.from(shown, 'utf16le'));
      assert.equal(await page.$eval('#data', (e) => e.value), shown);
      assert.ok(await page.$('#messages li[data-warning="utf16"]'));
    }
    await typeAndRun(example.toString('ascii'));
  });

  it('shows UTF-16 with a mark as text, in either byte order, whatever its characters', async () => {
    // Japanese through: hardly a 0 byte to tell the encoding by, only its
    // mark.
    const shown = 'データの説明：標本点の座標と媒介変数の値を順に書きます。'.repeat(4);
    const le = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(shown, 'utf16le')]);
    for (const [name, bytes] of [['little-endian', le], ['big-endian', Buffer.from(le).swap16()]]) {
      await openFile('marked.dat', bytes);
      assert.equal(await page.$eval('#data', (e) => e.value), shown, name);
    }
    await typeAndRun(example.toString('ascii'));
  });

  it('converts a UTF-16 file and runs it', async () => {
    await openFile('korvanel.dat', utf16);
    assert.match(await text('#status'), /終了コード1/);
    assert.match(await text('#messages'), /UTF-16/);
    await awaitRun(() => page.click('#fix-utf16'));
    assert.equal(await text('#status'), '終了コード0：正常に終了しました。');
  });

  it('runs the file as it is on disk now, or nothing', async () => {
    // Each its own name: Firefox sees no change in a file input given
    // another file of the name it holds.
    for (const change of ['changed', 'deleted']) {
      const file = await openFile(`${change}.dat`, ascii('1 2 3'));
      assert.match(await text('#status'), /終了コード1/);
      if (change === 'changed') fs.writeFileSync(file, example);
      else fs.rmSync(file);
      await awaitRun(() => page.click('#run'));
      const status = await text('#status');
      if (/終了コード0/.test(status)) {
        // The engine read the new bytes: the text area and the note follow
        // what ran.
        assert.equal(change, 'changed', status);
        assert.equal(await page.$eval('#data', (e) => e.value), example.toString('ascii'));
        assert.match(await text('#file-note'), new RegExp(`（${example.length}バイト）`));
      } else {
        // The engine will not read it again: nothing ran, not the old text,
        // and nothing of the earlier run is shown.
        assert.match(status, /読み直せません.*何も実行していません/, `${change}: ${status}`);
        assert.equal(await text('#report'), '', 'no report of the earlier run');
      }
    }
    await typeAndRun(example.toString('ascii'));
  });

  it('shows the last run asked for, not a slower earlier one', async () => {
    // The earlier run's file read is held until the later run is shown, so
    // that it ends last, whatever the machine's speed.
    const release = await holdReads();
    try {
      const before = await shownRuns();
      await chooseHeld('earlier.dat', example);
      // While its file is being read, the page says the run is under way.
      assert.match(await text('#status'), /実行しています/);
      await page.evaluate(() => {
        const area = document.getElementById('data');
        area.value = '1 2 3';
        area.dispatchEvent(new Event('input'));
        document.getElementById('run').click();
      });
      await waitFor((n) => window.cubicfitRuns > n, before);
      await release();
      await waitFor(() => window.cubicfitPending === 0);
      assert.equal(await page.$eval('#data', (e) => e.value), '1 2 3');
      assert.match(await text('#status'), /終了コード1/);
      assert.match(await text('#report'), / 1\.00\t 2\.00\t 3\.00/);
    } finally {
      await release();
    }
    await typeAndRun(example.toString('ascii'));
  });

  it('shows nothing of an earlier run after a refused one, whatever draws the page again', async () => {
    // A new width, and the page drawn again for it once the resizing has
    // settled.
    const redrawnAt = async (width) => {
      await resize(width);
      await waitFor((w) => window.cubicfitDrawnWidth === w, width);
    };
    // What the page shows of a result, and the buttons that act on one.
    const seen = () => page.evaluate(() => ({
      messages: document.getElementById('messages').textContent,
      curve: document.getElementById('curve').textContent,
      report: document.getElementById('report').textContent,
      points: document.querySelectorAll('#points tbody tr').length,
      plot: document.getElementById('plot').childElementCount,
      enabled: [...document.querySelectorAll('button[id^="copy-"], button[id^="save-"]')]
          .filter((b) => !b.disabled).map((b) => b.id),
    }));
    const redraws = [['the language', () => page.click('#language')], ['the language back', () => page.click('#language')],
      ['equal scales', () => page.click('#equal')], ['equal scales off', () => page.click('#equal')],
      ['another width', () => redrawnAt(900)], ['the width back', () => redrawnAt(1000)]];
    // Chromium refuses a file changed since it was chosen, both engines one
    // deleted.
    for (const change of engine === 'chromium' ? ['changed', 'deleted'] : ['deleted']) {
      const file = await openFile(`refused-${change}.dat`, example);
      assert.equal(await text('#status'), '終了コード0：正常に終了しました。');
      if (change === 'changed') fs.writeFileSync(file, ascii('1 2 3'));
      else fs.rmSync(file);
      await awaitRun(() => page.click('#run'));
      for (const [what, redraw] of [['the refusal', async () => {}], ...redraws]) {
        await redraw();
        const lang = await page.$eval('html', (e) => e.lang);
        assert.match(await text('#status'), lang === 'ja' ? /読み直せません/ : /cannot be read again/, `${change}, ${what}`);
        assert.equal(await page.$eval('#status', (e) => e.className), 'failed', `${change}, ${what}`);
        assert.deepEqual(await seen(), {messages: '', curve: '', report: '', points: 0, plot: 0, enabled: []},
            `${change}, ${what}`);
      }
    }
    await typeAndRun(example.toString('ascii'));
  });

  it('says a run is under way until it ends, in either language', async () => {
    const release = await holdReads();
    try {
      await chooseHeld('held.dat', ascii('1 2 3'));
      // The file chosen is named, and its start shown, while it is read.
      assert.match(await text('#file-note'), /「held\.dat」/);
      assert.equal(await page.$eval('#data', (e) => e.value), '1 2 3');
      for (const want of ['Running…', '実行しています…']) {
        await page.click('#language');
        assert.equal(await text('#status'), want);
      }
    } finally {
      await release();
      if ((await page.$eval('html', (e) => e.lang)) !== 'ja') await page.click('#language');
    }
    await waitFor(() => window.cubicfitPending === 0);
    assert.match(await text('#status'), /終了コード1/);
    await typeAndRun(example.toString('ascii'));
  });

  it('keeps the text typed while a file is read, and drops that read', async () => {
    const release = await holdReads();
    try {
      await chooseHeld('typed-over.dat', ascii('1 2 3'));
      await page.$eval('#data', (e) => e.select());
      await page.keyboard.type('4 5 6');
    } finally {
      await release();
    }
    await waitFor(() => window.cubicfitPending === 0);
    assert.equal(await page.$eval('#data', (e) => e.value), '4 5 6');
    assert.match(await text('#file-note'), /入力欄の文字をUTF-8で/, 'the text is the input now');
    // The run shown before the file was chosen stays; the file's never came.
    assert.equal(await text('#status'), '終了コード0：正常に終了しました。');
    await awaitRun(() => page.click('#run'));
    assert.match(await text('#report'), / 4\.00\t 5\.00\t 6\.00/);
    await typeAndRun(example.toString('ascii'));
  });

  it('keeps a run of the text under way when more is typed, and shows it', async () => {
    // The program's run held until the test lets it go.
    await page.evaluate(() => {
      const run = window.cubicfit.run;
      const held = new Promise((release) => {
        window.releaseRun = release;
      });
      window.cubicfit.run = async (...args) => {
        await held;
        return run(...args);
      };
      window.restoreRun = () => {
        window.cubicfit.run = run;
      };
    });
    try {
      await awaitRun(async () => {
        await page.evaluate(() => {
          const area = document.getElementById('data');
          area.value = '1 2 3';
          area.dispatchEvent(new Event('input'));
          document.getElementById('run').click();
          area.value = '1 2 3 4';
          area.dispatchEvent(new Event('input'));
        });
        await page.evaluate(() => window.releaseRun());
      });
    } finally {
      await page.evaluate(() => window.restoreRun());
    }
    assert.match(await text('#report'), / 1\.00\t 2\.00\t 3\.00\t 0\.00/);
    await typeAndRun(example.toString('ascii'));
  });

  it('runs the text on Ctrl+Enter, typed in the text area', async () => {
    // The runs asked for, counted as the page asks the program (at once,
    // for the text).
    await page.evaluate(() => {
      const run = window.cubicfit.run;
      window.runsAsked = 0;
      window.cubicfit.run = (...args) => {
        window.runsAsked += 1;
        return run(...args);
      };
      window.restoreRun = () => {
        window.cubicfit.run = run;
      };
    });
    try {
      await page.$eval('#data', (e) => e.select());
      await page.keyboard.type('7 8 9');
      // Enter alone, and Control with another key, are the text area's.
      await page.keyboard.press('Enter');
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyA');
      await page.keyboard.up('Control');
      assert.equal(await page.evaluate(() => window.runsAsked), 0, 'no run before Ctrl+Enter');
      await page.$eval('#data', (e) => e.setSelectionRange(e.value.length, e.value.length));
      await page.keyboard.type('9');
      await awaitRun(async () => {
        await page.keyboard.down('Control');
        await page.keyboard.press('Enter');
        await page.keyboard.up('Control');
      });
      assert.equal(await page.evaluate(() => window.runsAsked), 1);
    } finally {
      await page.evaluate(() => window.restoreRun());
    }
    assert.equal(await page.$eval('#data', (e) => e.value), '7 8 9\n9', 'Ctrl+Enter is not typed');
    assert.match(await text('#report'), / 7\.00\t 8\.00\t 9\.00\t 9\.00/);
    await typeAndRun(example.toString('ascii'));
  });

  it('says the program could not be run, for the last run asked for only', async () => {
    // The page's runs go through window.cubicfit.run: here the first fails
    // at once, the second late, after a third has been shown.
    await page.evaluate(() => {
      const run = window.cubicfit.run;
      window.restoreRun = () => {
        window.cubicfit.run = run;
      };
      const late = new Promise((release) => {
        window.releaseFailure = release;
      });
      let calls = 0;
      window.cubicfit.run = async (bytes) => {
        ++calls;
        if (calls === 1) throw new Error('at once');
        if (calls === 2) {
          await late;
          throw new Error('late');
        }
        return run(bytes);
      };
    });
    try {
      await awaitRun(() => page.click('#run'));
      assert.deepEqual(await page.$eval('#status', (e) => [e.className, e.textContent]),
          ['failed', 'プログラムを実行できませんでした：Error: at once']);
      assert.equal(await text('#report'), '', 'nothing shown');
      const before = await shownRuns();
      await page.click('#run');
      await page.click('#run');
      await waitFor((n) => window.cubicfitRuns > n && window.cubicfitPending === 1, before);
      await page.evaluate(() => window.releaseFailure());
      await waitFor(() => window.cubicfitPending === 0);
      assert.deepEqual(await page.$eval('#status', (e) => [e.className, e.textContent]),
          ['', '終了コード0：正常に終了しました。'], 'the late failure of an earlier run');
      assert.match(await text('#report'), /ベクトルx/, 'the last run\'s report');
    } finally {
      await page.evaluate(() => {
        window.releaseFailure();
        window.restoreRun();
      });
    }
  });

  it('says nothing runs once text is typed over a file chosen before the program is ready', async () => {
    const first = page;
    // The program's compilation held: the first run, then the file's, wait
    // for it.
    page = await openWith(() => {
      const compile = WebAssembly.compile;
      const ready = new Promise((release) => {
        window.releaseCompile = release;
      });
      WebAssembly.compile = (bytes) => ready.then(() => compile.call(WebAssembly, bytes));
    });
    try {
      await waitFor(() => window.cubicfitPending === 1);
      const file = path.join(newFolder(), 'early.dat');
      fs.writeFileSync(file, example);
      await (await page.$('#file')).uploadFile(file);
      await waitFor(() => window.cubicfitPending === 2);
      assert.equal(await text('#status'), '実行しています…');
      await page.focus('#data');
      await page.$eval('#data', (e) => e.select());
      await page.keyboard.type('4 5 6');
      const status = () => page.$eval('#status', (e) => [e.className, e.textContent]);
      assert.deepEqual(await status(), ['', ''], 'nothing runs, and no run was shown');
      await page.evaluate(() => window.releaseCompile());
      await waitFor(() => window.cubicfitPending === 0);
      assert.deepEqual(await status(), ['', ''], 'neither run shown');
      assert.equal(await text('#report'), '');
      await awaitRun(() => page.click('#run'));
      assert.match(await text('#report'), / 4\.00\t 5\.00\t 6\.00/);
    } finally {
      await page.close();
      page = first;
    }
  });

  it('shows a file of 65 536 bytes whole while it is read, as after its run', async () => {
    // Shift_JIS whose last byte is the first of "デ": the file's end, which
    // leaves that character incomplete, not a cut.
    const bytes = Buffer.concat([cp932('データ'), Buffer.alloc(65536 - 7, 0x20), cp932('デ').subarray(0, 1)]);
    const shown = `データ${' '.repeat(65536 - 7)}\ufffd`;
    const release = await holdReads();
    try {
      await chooseHeld('whole.dat', bytes);
      assert.equal(await page.$eval('#data', (e) => e.value), shown, 'while it is read');
    } finally {
      await release();
    }
    await waitFor(() => window.cubicfitPending === 0);
    assert.equal(await page.$eval('#data', (e) => e.value), shown, 'once it ran');
    await typeAndRun(example.toString('ascii'));
  });

  it('takes the language the browser prefers first, and its own language where it lists none', async () => {
    const first = page;
    // The list the browser sends sites against the language of its own
    // menus, which may differ.
    for (const [languages, language, want] of [[['ja-JP'], 'en-US', 'ja'], [['en-US'], 'ja', 'en'],
      [[], 'en-US', 'en'], [[], 'ja', 'ja']]) {
      await open(languages, language);
      try {
        assert.equal(await page.$eval('html', (e) => e.lang), want, `${languages.join()} / ${language}`);
      } finally {
        await page.close();
      }
    }
    page = first;
  });

  it('draws the plot for the window\'s new width though the box\'s observer has not yet told it', async () => {
    const first = page;
    // The plot box's ResizeObserver silenced at will.
    page = await openWith(() => {
      const Observer = window.ResizeObserver;
      window.ResizeObserver = class extends Observer {
        constructor(callback) {
          super((...args) => {
            if (!window.observerHeld) callback(...args);
          });
        }
      };
    });
    try {
      await waitFor(() => window.cubicfitFirstResult !== undefined);
      const svgWidth = () => page.$eval('#plot svg', (e) => Number(e.getAttribute('width')));
      assert.ok(await svgWidth() > 600, String(await svgWidth()));
      await page.evaluate(() => {
        window.observerHeld = true;
      });
      await resize(500);
      await waitFor(() => window.cubicfitDrawnWidth === 500);
      const box = await page.$eval('#plot', (e) => e.clientWidth);
      assert.ok(box < 500, String(box));
      assert.equal(await svgWidth(), Math.max(280, box));
    } finally {
      await page.close();
      page = first;
    }
  });

  it('reads the same file again when it is chosen again', async () => {
    const file = await openFile('again.dat', ascii('1 2 3'));
    // As it was, and then changed on disk: each time it is chosen, it runs.
    for (const [bytes, status] of [[null, /終了コード1/], [example, /終了コード0/]]) {
      if (bytes) fs.writeFileSync(file, bytes);
      await awaitRun(async () => (await page.$('#file')).uploadFile(file));
      assert.match(await text('#status'), status);
      assert.equal(await page.$eval('#data', (e) => e.value), fs.readFileSync(file, 'ascii'));
    }
    await typeAndRun(example.toString('ascii'));
  });

  it('says at once that a file is too large for the browser', async () => {
    // Sparse files: Chromium reads none of 2 GiB or more whole, Firefox
    // reads one of 4 GiB or more short.
    for (const size of engine === 'chromium' ? [2 ** 31, 2 ** 32] : [2 ** 32]) {
      const file = path.join(newFolder(), 'large.dat');
      fs.closeSync(fs.openSync(file, 'w'));
      fs.truncateSync(file, size);
      await awaitRun(async () => (await page.$('#file')).uploadFile(file));
      assert.match(await text('#status'), new RegExp(`「large\\.dat」（${size}バイト）.*大きすぎて読めません。何も実行していません`));
      assert.equal(await text('#report'), '');
    }
    await typeAndRun(example.toString('ascii'));
  });

  it('says a folder is a folder, and takes dropped text as text', async () => {
    // A folder's File has no bytes: reading it fails, as the engines do.
    await page.evaluate(() => {
      class Folder extends File {
        slice() {
          return this;
        }
        arrayBuffer() {
          return Promise.reject(new DOMException('A folder', 'NotFoundError'));
        }
      }
      const files = new DataTransfer();
      files.items.add(new Folder([], 'data'));
      document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true}));
    });
    await waitFor(() => /フォルダー/.test(document.getElementById('file-note').textContent));
    assert.equal(await page.$eval('#data', (e) => e.value), example.toString('ascii'), 'the text stays');
    await awaitRun(() => page.evaluate(() => {
      const dropped = new DataTransfer();
      dropped.setData('text/plain', '1 2 3');
      document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: dropped, bubbles: true, cancelable: true}));
    }));
    assert.equal(await page.$eval('#data', (e) => e.value), '1 2 3');
    assert.match(await text('#status'), /終了コード1/);
    assert.doesNotMatch(await text('#file-note'), /フォルダー/, 'the note is the text\'s now');
    await typeAndRun(example.toString('ascii'));
  });

  it('reads a file dropped anywhere, and stays the page', async () => {
    // A file dragged over the page: the page takes the drop (the browser
    // would open the file in its place otherwise) and shows that it will.
    // Dragged out of the window again, it is no longer shown.
    const over = await page.evaluate(() => {
      const drag = (type) => {
        const event = new DragEvent(type, {dataTransfer: new DataTransfer(), bubbles: true, cancelable: true,
          relatedTarget: null});
        document.getElementById('report').dispatchEvent(event);
        return [event.defaultPrevented, document.body.classList.contains('dropping')];
      };
      return [drag('dragover'), drag('dragleave')];
    });
    assert.deepEqual(over, [[true, true], [false, false]], 'the drop taken, and shown ready for it until dragged away');
    await awaitRun(() => page.evaluate((text) => {
      const files = new DataTransfer();
      files.items.add(new File([text], 'korvanel.dat'));
      const target = document.getElementById('report');
      for (const type of ['dragover', 'drop']) {
        const event = new DragEvent(type, {dataTransfer: files, bubbles: true, cancelable: true});
        target.dispatchEvent(event);
        window.dropTaken = event.defaultPrevented;
      }
    }, '1 2 3'));
    assert.equal(await page.evaluate(() => window.dropTaken), true, 'the drop is the page\'s, not the browser\'s');
    assert.equal(page.url(), pageUrl);
    assert.match(await text('#file-note'), /korvanel\.dat/);
    assert.match(await text('#status'), /終了コード1/);
    // After the drop: the text area shows what was dropped, and the page
    // no longer looks ready for a drop.
    assert.equal(await page.$eval('#data', (e) => e.value), '1 2 3');
    assert.equal(await page.$eval('body', (e) => e.classList.contains('dropping')), false);
    await typeAndRun(example.toString('ascii'));
  });

  it('outlines the focus and draws control borders at 3:1 or more against the page', async () => {
    const colours = await page.evaluate(() => {
      const probe = document.createElement('div');
      document.body.append(probe);
      const rgb = (css) => {
        probe.style.color = css;
        return getComputedStyle(probe).color.match(/\d+/g).slice(0, 3).map(Number);
      };
      const root = getComputedStyle(document.documentElement);
      const found = {focus: rgb(root.getPropertyValue('--focus')),
        textarea: rgb(getComputedStyle(document.getElementById('data')).borderTopColor),
        background: rgb(getComputedStyle(document.body).backgroundColor)};
      probe.remove();
      return found;
    });
    const luminance = ([r, g, b]) => [r, g, b].map((c) => {
      const v = c / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    }).reduce((sum, v, k) => sum + v * [0.2126, 0.7152, 0.0722][k], 0);
    const contrast = (a, b) => {
      const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (hi + 0.05) / (lo + 0.05);
    };
    for (const name of ['focus', 'textarea']) {
      assert.ok(contrast(colours[name], colours.background) >= 3, `${name}: ${colours[name]}`);
    }
  });

  it('shows the exact curve, copyable, and how far it passes from each sample', async () => {
    await typeAndRun(example.toString('ascii'));
    const r = await runInPage(example);
    const formulas = await text('#curve pre');
    for (const v of [...r.coefficients.x, ...r.coefficients.y]) {
      assert.ok(formulas.includes(String(Math.abs(v))), `${v} in ${formulas}`);
    }
    const cells = await page.$$eval('#residuals tbody tr', (rows) => rows.map((row) =>
      [...row.cells].map((c) => c.textContent)));
    assert.equal(cells.length, 6);
    assert.deepEqual(cells.map((c) => c[0]), ['1', '2', '3', '4', '5', '6']);
    assert.deepEqual(cells.map((c) => c[1]), ['0', '0.2', '0.4', '0.6', '0.8', '1']);
    // The shape file's points, numbered, each at its t (0.05 apart).
    const points = await page.$$eval('#points tbody tr', (rows) => rows.map((row) => [...row.cells].map((c) => c.textContent)));
    const hundredths = (n) => `${Math.floor(n / 100)}.${String(n % 100).padStart(2, '0')}`;
    assert.deepEqual(points, exampleShape.toString('ascii').trimEnd().split('\n').map((line, k) =>
      [String(k + 1), hundredths(5 * (k + 1)), ...line.split('\t')]));
    assert.deepEqual(await page.$eval('#points', (e) => e.hidden), false);
    assert.deepEqual(await page.$eval('#no-points', (e) => e.hidden), true);
    const distances = cells.map((c) => Number(c[4]));
    assert.ok(distances.every((d) => d >= 0 && d < 0.2), String(distances));
    assert.match(await text('#residuals tfoot'), new RegExp(String(Math.max(...distances)).replace('.', '\\.')));
    // The foot spans the table, from its first column's left to its last's
    // right (to a layout unit).
    const footEnds = await page.$eval('#residuals', (table) => {
      const foot = table.tFoot.rows[0].cells[0].getBoundingClientRect();
      const cells = table.tBodies[0].rows[0].cells;
      return [foot.left - cells[0].getBoundingClientRect().left, foot.right - cells[cells.length - 1].getBoundingClientRect().right];
    });
    assert.ok(footEnds.every((d) => Math.abs(d) < 0.1), `the foot's ends off by ${footEnds}`);
    // After a plot, x too large for a double: y's fit stands, x's is not a
    // number, and no point of the shape file has both coordinates to plot.
    await typeAndRun('1e999 1 2 3 4 5\n0 1 2 3 4 5\n0 0.2 0.4 0.6 0.8 1\n');
    assert.equal(await page.$('#plot svg'), null);
    assert.equal(await text('#plot'), '描ける点がありません（output_shape.datがないか、値が非数（nan）か無限大です）。');
    // A run with no fit: no formulas, no distances, no points, and says so.
    await typeAndRun('1 2 3');
    assert.equal(await text('#curve'), '曲線は求められていません。');
    assert.equal(await page.$('#curve pre'), null);
    assert.deepEqual(await page.$eval('#points', (e) => e.hidden), true);
    assert.deepEqual(await page.$eval('#no-points', (e) => e.hidden), false);
    await typeAndRun(example.toString('ascii'));
  });

  it('marks the status by how the run ended, and lays out the warnings, the tables and the points', async () => {
    const status = () => page.$eval('#status', (e) => [e.className, e.textContent]);
    const clean = ['', '終了コード0：正常に終了しました。'];
    // A clean run, a warned one (a t below 0) and a failed one.
    await typeAndRun(example.toString('ascii'));
    assert.deepEqual(await status(), clean);
    await typeAndRun(withT('-0.25 0 0.25 0.5 0.75 1').toString('ascii'));
    assert.deepEqual(await status(), ['warned', '終了コード0：終了しましたが、下の警告を確認してください。']);
    // A warning of the page's own is named, with its code, in the page's
    // language.
    for (const [said, lang] of [['ページからの警告 (span)', 'ja'], ['Warning from the page (span)', 'en']]) {
      if ((await page.$eval('html', (e) => e.lang)) !== lang) await page.click('#language');
      assert.deepEqual(await page.$eval('#messages li[data-warning="span"] > code', (e) => [e.textContent, e.lang]),
          [said, ''], lang);
    }
    await page.click('#language');
    await typeAndRun('1 2 3');
    assert.deepEqual(await status(), ['failed', '終了コード1：失敗しました。下の対処を確認してください。']);
    // No shape points: the table hidden, the note in its place.
    assert.deepEqual(await page.evaluate(() => [document.getElementById('points').hidden,
      document.getElementById('no-points').hidden, document.querySelectorAll('#points tbody tr').length]),
    [true, false, 0]);
    // While a run is under way, the earlier failure is not marked.
    const release = await holdReads();
    try {
      await chooseHeld('held-status.dat', example);
      assert.deepEqual(await status(), ['', '実行しています…']);
    } finally {
      await release();
    }
    await waitFor(() => window.cubicfitPending === 0);
    assert.deepEqual(await status(), clean);

    // The example's shape points shown, no note; the formulas a region the
    // keyboard reaches; the tables in their order, each heading a column's,
    // each last line across every column, and the note on digits after
    // them.
    assert.deepEqual(await page.evaluate(() => [document.getElementById('points').hidden,
      document.getElementById('no-points').hidden]), [false, true]);
    assert.equal(await page.$eval('#curve pre', (e) => e.tabIndex), 0);
    assert.deepEqual(await page.$$eval('#curve table', (list) => list.map((table) => [table.id,
      [...table.tHead.rows[0].cells].map((th) => th.scope).join(),
      table.tFoot ? table.tFoot.rows[0].cells[0].colSpan : null])),
    [['exact', 'col,col,col,col', 4], ['exact-u', 'col,col', 2], ['residuals', 'col,col,col,col,col', 5],
      ['quality', 'col,col,col,col', null]]);
    assert.equal(await page.$eval('#curve', (e) => e.lastElementChild.textContent),
        '距離と当てはまりのよさは、プログラムの係数から有理数で正確に計算し、15桁に丸めて表示します。');

    // A refused run is marked as failed, and shows no note of missing
    // points: it shows nothing.
    const file = await openFile('refused-status.dat', example);
    assert.deepEqual(await status(), clean);
    fs.rmSync(file);
    await awaitRun(() => page.click('#run'));
    assert.equal((await status())[0], 'failed');
    assert.match((await status())[1], /読み直せません/);
    assert.deepEqual(await page.evaluate(() => [document.getElementById('points').hidden,
      document.getElementById('no-points').hidden]), [true, true]);
    await typeAndRun(example.toString('ascii'));
  });

  it('copies the formulas and the spreadsheet row from the program\'s own doubles', async () => {
    await page.evaluate(() => {
      window.copied = [];
      navigator.clipboard.writeText = async (text) => {
        window.copied.push(text);
      };
    });
    await typeAndRun(example.toString('ascii'));
    const r = await runInPage(example);
    const copied = async (button) => {
      await page.evaluate(() => {
        window.copied = [];
        document.getElementById('copy-note').textContent = '';
      });
      await page.click(button);
      await waitFor(() => window.copied.length > 0 && document.getElementById('copy-note').textContent !== '');
      assert.equal(await text('#copy-note'), 'コピーしました。', button);
      return page.evaluate(() => window.copied[0]);
    };
    const {x, y} = r.coefficients;
    // The row: x's then y's coefficients, t^0 first, tab-separated, each
    // in shortest round-trip form; x's constant term is negative.
    assert.ok(x[0] < 0);
    assert.equal(await copied('#copy-row'), [...x, ...y].map(String).join('\t') + '\n');
    // The formulas: a negative coefficient after the first as "- |c|".
    const term = (v, power) => `${v < 0 ? '-' : '+'} ${Math.abs(v)}*${power}`;
    const formula = (name, c) => `${name}(t) = ${c[0]} ${term(c[1], 't')} ${term(c[2], 't^2')} ${term(c[3], 't^3')}`;
    assert.equal(await copied('#copy-text'), `${formula('x', x)}\n${formula('y', y)}\n`);
    assert.match(await copied('#copy-text'), /- 1\.67\d*\*t\^2/);
    // As code: numpy ascending, Octave's polyval descending, gnuplot's **,
    // a spreadsheet formula of A1.
    // Then the exact fit in powers of u = (t - 0.5)/0.5, over t from 0 to 1.
    const [ux, uy] = [r.inU.x.u, r.inU.y.u];
    assert.equal(await copied('#copy-numpy'), `import numpy as np\nx = np.polynomial.Polynomial([${x.join(', ')}])\n` +
        `y = np.polynomial.Polynomial([${y.join(', ')}])\n` +
        `x_u = np.polynomial.Polynomial([${ux.join(', ')}], domain=[0, 1])\n` +
        `y_u = np.polynomial.Polynomial([${uy.join(', ')}], domain=[0, 1])\n`);
    assert.equal(await copied('#copy-octave'), `x = @(t) polyval([${[...x].reverse().join(' ')}], t);\n` +
        `y = @(t) polyval([${[...y].reverse().join(' ')}], t);\n` +
        `x_u = @(t) polyval([${[...ux].reverse().join(' ')}], t, [], [0.5 0.5]);\n` +
        `y_u = @(t) polyval([${[...uy].reverse().join(' ')}], t, [], [0.5 0.5]);\n`);
    assert.equal(await copied('#copy-gnuplot'), ['x', 'y'].map((name, k) => {
      const c = [x, y][k];
      return `${name}(t) = ${c[0]} + ${c[1]}*t + ${c[2]}*t**2 + ${c[3]}*t**3`;
    }).join('\n') + '\nu(t) = (t - 0.5)/0.5\n' + ['x', 'y'].map((name, k) => {
      const c = [ux, uy][k];
      return `${name}_u(t) = ${c[0]} + ${c[1]}*u(t) + ${c[2]}*u(t)**2 + ${c[3]}*u(t)**3`;
    }).join('\n') + '\n');
    assert.equal(await copied('#copy-sheet'), [[x, 'A1'], [y, 'A1'], [ux, '((A1-(0.5))/(0.5))'], [uy, '((A1-(0.5))/(0.5))']]
        .map(([c, w]) => `=${c[0]}+(${c[1]})*${w}+(${c[2]})*${w}^2+(${c[3]})*${w}^3`).join('\n') + '\n');
    // Zeros of either sign, x's alone: in the formula line and the plain
    // text with the signs the report gives them (a lower term "- |c|"
    // unless c > 0), in the code copies and the row as the doubles are.
    const firstLine = async (button) => (await copied(button)).split('\n').find((line) => /^=|x[ (=]/.test(line));
    for (const [data, want] of [
      // x all 0 at the example's t: the program's x3 is -0, the rest 0.
      ['0 0 0 0 0 0\n0 1.6 2.1 1.9 2.3 3.4\n0 0.2 0.4 0.6 0.8 1\n', {text: 'x(t) = -0 - 0*t - 0*t^2 - 0*t^3',
        row: '0\t0\t0\t-0', numpy: 'x = np.polynomial.Polynomial([0, 0, 0, -0.0])',
        octave: 'x = @(t) polyval([-0 0 0 0], t);', gnuplot: 'x(t) = 0.0 + 0.0*t + 0.0*t**2 + -0.0*t**3',
        sheet: '=0+(0)*A1+(0)*A1^2+(-0)*A1^3'}],
      // x all 0 at t = 0, 1, ..., 5: x1 is -0, the rest 0.
      ['0 0 0 0 0 0\n0 1.6 2.1 1.9 2.3 3.4\n0 1 2 3 4 5\n', {text: 'x(t) = -0 - 0*t - 0*t^2 + 0*t^3',
        row: '0\t-0\t0\t0', numpy: 'x = np.polynomial.Polynomial([0, -0.0, 0, 0])',
        octave: 'x = @(t) polyval([0 0 -0 0], t);', gnuplot: 'x(t) = 0.0 + -0.0*t + 0.0*t**2 + 0.0*t**3',
        sheet: '=0+(-0)*A1+(0)*A1^2+(0)*A1^3'}],
    ]) {
      await typeAndRun(data);
      assert.equal((await text('#curve pre')).split('\n')[0], want.text, data);
      for (const [format, line] of Object.entries(want)) {
        const button = `#copy-${format}`;
        const got = format === 'row' ? (await copied(button)).split('\t').slice(0, 4).join('\t') : await firstLine(button);
        assert.equal(got, line, `${data}: ${button}`);
      }
    }
    // Not a number: each tool's own name for it, the report's in the plain
    // text; a spreadsheet has none, and the page says so.
    await typeAndRun('1 2 3 4 5 6\n6 5 4 3 2 1\n1 1 1 1 1 1\n');
    assert.equal(await copied('#copy-row'), Array(8).fill('nan').join('\t') + '\n');
    assert.match(await copied('#copy-text'), /^x\(t\) = -nan - nan\*t - nan\*t\^2 \+ nan\*t\^3$/m);
    assert.match(await text('#plot'), /（output_shape\.datがないか/);
    assert.match(await copied('#copy-numpy'), /Polynomial\(\[np\.nan, np\.nan, np\.nan, np\.nan\]\)/);
    assert.match(await copied('#copy-octave'), /polyval\(\[NaN NaN NaN NaN\], t\)/);
    assert.match(await copied('#copy-gnuplot'), /^x\(t\) = NaN \+ NaN\*t \+ NaN\*t\*\*2 \+ NaN\*t\*\*3$/m);
    await page.evaluate(() => {
      window.copied = [];
    });
    await page.click('#copy-sheet');
    await waitFor(() => document.getElementById('copy-note').textContent !== '');
    assert.equal(await text('#copy-note'), 'この形式には無限大や非数（nan）を書く方法がないため、コピーできません。');
    assert.deepEqual(await page.evaluate(() => window.copied), []);
    // A new run's fit is not what the note spoke of.
    await typeAndRun(example.toString('ascii'));
    assert.equal(await text('#copy-note'), '');
  });

  it('signs each term of the formula line as the report the program wrote does', async () => {
    // The report's formula line, "...y=-0.00 x^3 -  0.00 x^2 +  1.10 x^1 -
    // 0.00 x^0 ": the leading number's own sign, then each term's.  The
    // page's, "x(t) = -0 - 0*t + 1.1*t^2 - 0*t^3": the first number's
    // sign, then each term's.  Both as [t^0, t^1, t^2, t^3].
    const reportSigns = (line) => {
      const m = line.match(/y= *(-?)\S+ x\^3 ([+-]) +\S+ x\^2 ([+-]) +\S+ x\^1 ([+-]) +\S+ x\^0 $/);
      assert.ok(m, line);
      return [m[4], m[3], m[2], m[1] || '+'];
    };
    const pageSigns = (line) => {
      const m = line.match(/^[xy]\(t\) = (-?)\S+ ([+-]) \S+\*t ([+-]) \S+\*t\^2 ([+-]) \S+\*t\^3$/);
      assert.ok(m, line);
      return [m[1] || '+', m[2], m[3], m[4]];
    };
    for (const data of [example.toString('ascii'),
      // Zeros: x3 -0 and the rest 0; x1 -0 and the rest 0 (y's not 0).
      '0 0 0 0 0 0\n0 1.6 2.1 1.9 2.3 3.4\n0 0.2 0.4 0.6 0.8 1\n', '0 0 0 0 0 0\n0 1.6 2.1 1.9 2.3 3.4\n0 1 2 3 4 5\n',
      // Not a number, everywhere; and samples on x = t^2 - t^3/2.
      '1 2 3 4 5 6\n6 5 4 3 2 1\n1 1 1 1 1 1\n', '0 0.1875 0.5 0.5625 0 0.5\n0 1 2 3 4 5\n0 0.5 1 1.5 2 1\n']) {
      await typeAndRun(data);
      const report = (await text('#report')).split('\n').filter((line) => / x\^0 $/.test(line));
      const formulas = (await text('#curve pre')).split('\n');
      assert.equal(report.length, 2, data);
      for (const k of [0, 1]) assert.deepEqual(pageSigns(formulas[k]), reportSigns(report[k]), `${data}: ${formulas[k]}`);
    }
    await typeAndRun(example.toString('ascii'));
  });

  it('gives the fit\'s quality and the distances exactly, the same in both engines', async () => {
    // On samples exactly on a cubic, the program's coefficients miss it by
    // rounding alone: residuals of the order of 10^-15 of the values, and
    // R^2 that rounds to 1.
    await typeAndRun('1 0.7890625 0.625 0.25 -0.5 -2\n150 149.875 149.390625 147.4375 144.328125 140.25\n' +
        '0 0.125 0.25 0.5 0.75 1\n');
    const rows = (selector) => page.$$eval(`${selector} tbody tr`, (list) => list.map((row) =>
      [...row.cells].map((c) => c.textContent)));
    for (const [name, rss, rms, r2] of await rows('#quality')) {
      assert.ok(Number(rss) < 1e-20 && Number(rms) < 1e-10 && r2 === '1', `${name}: ${rss} ${rms} ${r2}`);
    }
    assert.ok((await rows('#residuals')).every((r) => Number(r[4]) < 1e-10));
    // On the example: 15 significant digits at most.
    await typeAndRun(example.toString('ascii'));
    // The program's coefficients for it (the doubles the page test's shape
    // file holds) against the samples, worked by Python's fractions and
    // rounded to 15 digits.
    assert.deepEqual(await rows('#quality'), [['x', '0.00968253968253966', '0.0401715896344246', '0.999445709015407'],
      ['y', '0.0207142857142857', '0.0587569651393003', '0.996630910428688']]);
    assert.deepEqual((await rows('#residuals')).map((r) => r[4]), ['0.0184085928646575', '0.0634176150824303',
      '0.0921455572933609', '0.10534948257808', '0.0773147865266875', '0.0216624508951534']);
    for (const [, , , , d] of await rows('#residuals')) {
      assert.ok(d.replace(/^0\.0*|\./g, '').length <= 15, d);
    }
    const [xq] = await rows('#quality');
    assert.ok(Number(xq[3]) > 0.99 && Number(xq[3]) < 1, `R² ${xq[3]}`);
  });

  it('saves the program\'s bytes, and only what the run wrote', async () => {
    // A download is a click on a link in the page to a blob's URL, under
    // the name to save it as: each is taken here, in place of the browser.
    await page.evaluate(() => {
      window.savedBlobs = [];
      const blobs = new Map();
      const make = URL.createObjectURL;
      URL.createObjectURL = (blob) => {
        const url = make(blob);
        blobs.set(url, blob);
        return url;
      };
      // The URLs let go, and the page's timers, kept to be run when the
      // test says: a saved file's URL is let go some time after the save.
      window.savedUrls = [];
      window.revokedUrls = [];
      const revoke = URL.revokeObjectURL;
      URL.revokeObjectURL = (url) => {
        window.revokedUrls.push(url);
        revoke(url);
      };
      const later = window.setTimeout;
      window.pendingTimers = [];
      window.setTimeout = (fn, ms) => {
        window.pendingTimers.push(fn);
        return later(fn, ms);
      };
      window.restoreTimers = () => {
        window.setTimeout = later;
      };
      document.addEventListener('click', (e) => {
        if (!(e.target instanceof HTMLAnchorElement && e.target.download)) return;
        e.preventDefault();
        window.savedBlobs.push({name: e.target.download, blob: blobs.get(e.target.href)});
        window.savedUrls.push(e.target.href);
      }, true);
    });
    const saved = async (button, name) => {
      await page.evaluate(() => {
        window.savedBlobs = [];
      });
      await page.click(button);
      await waitFor(() => window.savedBlobs.length > 0);
      const [as, bytes] = await page.evaluate(async () => [window.savedBlobs[0].name,
        Array.from(new Uint8Array(await window.savedBlobs[0].blob.arrayBuffer()))]);
      assert.equal(as, name, button);
      return Buffer.from(bytes);
    };
    await typeAndRun(example.toString('ascii'));
    for (const crlf of [false, true]) {
      if ((await page.$eval('#crlf', (e) => e.checked)) !== crlf) await page.click('#crlf');
      const lineEnds = (b) => (crlf ? Buffer.from(b.toString('latin1').replace(/\n/g, '\r\n'), 'latin1') : b);
      assert.deepEqual(await saved('#save-report', 'output_curve.dat'), lineEnds(exampleReport));
      assert.deepEqual(await saved('#save-shape', 'output_shape.dat'), lineEnds(exampleShape));
    }
    await page.click('#crlf');
    const svg = (await saved('#save-svg', 'cubicfit.svg')).toString('utf8');
    assert.match(svg, /^<svg[^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
    assert.match(svg, /<title>標本の6点と、求めた曲線の21点の図<\/title>/, 'named where it is opened alone');
    const png = await saved('#save-png', 'cubicfit.png');
    assert.deepEqual([...png.subarray(1, 4)], [...Buffer.from('PNG')]);
    const shown = await page.$eval('#plot svg', (e) => [e.viewBox.baseVal.width, e.viewBox.baseVal.height]);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [shown[0] * 4, shown[1] * 4],
        'four pixels to each of the page\'s, both ways');
    assert.equal(firstPixel(png)[3], 255, 'an opaque background');
    // The picture covers the PNG to its last row and column: every pixel
    // opaque, as the browser reads the file back.
    assert.equal(await page.evaluate(async () => {
      const image = await createImageBitmap(window.savedBlobs[0].blob);
      const canvas = document.createElement('canvas');
      [canvas.width, canvas.height] = [image.width, image.height];
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const {data} = context.getImageData(0, 0, image.width, image.height);
      let clear = 0;
      for (let i = 3; i < data.length; i += 4) clear += data[i] === 255 ? 0 : 1;
      return clear;
    }), 0, 'pixels not opaque');

    // Each saved file's URL is let go once the browser has it: the page's
    // timers run now, as they would in a while.
    const [saves, held] = await page.evaluate(() => {
      window.restoreTimers();
      for (const fn of window.pendingTimers.splice(0)) fn();
      return [window.savedUrls.length, window.savedUrls.filter((url) => !window.revokedUrls.includes(url))];
    });
    assert.equal(saves, 6);
    assert.deepEqual(held, [], 'URLs never let go');
    await typeAndRun('1 2 3');
    assert.equal(await page.$eval('#save-shape', (e) => e.disabled), true, 'an emptied shape file');
    assert.equal(await page.$eval('#save-report', (e) => e.disabled), false, 'the echo was written');
    assert.equal(await page.$eval('#points', (e) => e.hidden), true, 'no empty table');
    assert.equal(await page.$eval('#save-svg', (e) => e.disabled), true);
  });

  it('draws the samples and the curve the right way up, inside the frame', async () => {
    // x and y in very different ranges, so that equal scales must widen one.
    const data = '0 1 2 3 4 5\n0 100 150 180 200 210\n0 0.2 0.4 0.6 0.8 1\n';
    // Each axis's pixels a unit and the value at the frame's middle, as the
    // first and last dots place them.
    const scales = ({frame, dots}) => {
      const [a, b] = [dots[0], dots[dots.length - 1]];
      const [px, py] = [(b.cx - a.cx) / (b.x - a.x), (b.cy - a.cy) / (b.y - a.y)];
      return {px, py, xc: a.x + ((frame.left + frame.right) / 2 - a.cx) / px, yc: a.y + ((frame.top + frame.bottom) / 2 - a.cy) / py};
    };
    const seen = [];
    for (const equal of [false, true]) {
      if ((await page.$eval('#equal', (e) => e.checked)) !== equal) await page.click('#equal');
      await typeAndRun(data);
      const geometry = await page.$eval('#plot svg', (svg) => ({
        frame: JSON.parse(svg.dataset.frame),
        dots: [...svg.querySelectorAll('circle.sample')].map((c) => ({
          x: Number(c.dataset.x), y: Number(c.dataset.y), cx: Number(c.getAttribute('cx')), cy: Number(c.getAttribute('cy'))})),
        curve: svg.querySelector('polyline.curve').getAttribute('points').split(' ').map((p) => p.split(',').map(Number)),
      }));
      const {frame, dots, curve} = geometry;
      seen.push(scales(geometry));
      for (let i = 1; i < dots.length; ++i) {
        assert.ok(dots[i].cx > dots[i - 1].cx, 'x grows to the right');
        assert.ok(dots[i].cy < dots[i - 1].cy, 'y grows upwards');
      }
      const inside = ([x, y]) => x >= frame.left && x <= frame.right && y >= frame.top && y <= frame.bottom;
      for (const point of [...curve, ...dots.map((d) => [d.cx, d.cy])]) {
        assert.ok(inside(point), `${point} inside ${JSON.stringify(frame)} (equal scales ${equal})`);
      }
    }
    // Equal scales: a unit as long across as up, y's range as it was and
    // x's widened about the same middle.
    const [unequal, equal] = seen;
    const near = (a, b) => Math.abs(a - b) <= 1e-9 * Math.max(Math.abs(a), Math.abs(b));
    assert.ok(near(equal.px, -equal.py), `${equal.px} and ${-equal.py} pixels a unit`);
    assert.ok(near(equal.py, unequal.py) && near(equal.xc, unequal.xc) && near(equal.yc, unequal.yc),
        `${JSON.stringify(equal)} from ${JSON.stringify(unequal)}`);
    await page.click('#equal');
  });

  it('draws the plot 960 pixels wide at most, however wide its box', async () => {
    // A larger font widens the page's column past 960 pixels.
    await page.evaluate(() => {
      document.documentElement.style.fontSize = '24px';
    });
    try {
      await resize(1600);
      await typeAndRun(example.toString('ascii'));
      const [box, drawn] = await page.$eval('#plot svg', (svg) => [svg.parentElement.clientWidth, svg.viewBox.baseVal.width]);
      assert.ok(box > 960, `the box ${box} px`);
      assert.equal(drawn, 960);
    } finally {
      await page.evaluate(() => {
        document.documentElement.style.fontSize = '';
      });
      await backToTheStart();
    }
  });

  it('draws the plot again at once when equal scales are ticked', async () => {
    await typeAndRun('0 1 2 3 4 5\n0 100 150 180 200 210\n0 0.2 0.4 0.6 0.8 1\n');
    const curve = () => page.$eval('#plot polyline.curve', (e) => e.getAttribute('points'));
    const unequal = await curve();
    await page.click('#equal');
    assert.notEqual(await curve(), unequal, 'equal scales');
    await page.click('#equal');
    assert.equal(await curve(), unequal, 'unequal again');
  });

  it('fits a phone\'s width: a tall enough plot, labels inside, nothing over the legend', async () => {
    await page.setViewport({width: 360, height: 800});
    try {
      await waitFor(() => window.innerWidth === 360);
      await typeAndRun(example.toString('ascii'));
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= 360);
      const layout = await page.$eval('#plot svg', (svg) => {
        const box = (e) => {
          const b = e.getBBox();
          return {left: b.x, top: b.y, right: b.x + b.width, bottom: b.y + b.height};
        };
        const labels = [...svg.querySelectorAll('text.sample-label')];
        const dots = [...svg.querySelectorAll('circle.sample')];
        const after = labels.every((l) => dots.every((d) =>
          d.compareDocumentPosition(l) & Node.DOCUMENT_POSITION_FOLLOWING));
        const titles = [...svg.querySelectorAll('text')].filter((t) => t.textContent === 'x');
        return {frame: JSON.parse(svg.dataset.frame), after,
          title: box(titles[0]), legend: box(svg.querySelector('.legend')),
          scale: svg.getBoundingClientRect().width / svg.viewBox.baseVal.width};
      });
      const {frame, after, title, legend, scale} = layout;
      assert.ok((frame.bottom - frame.top) * scale >= 240, `plot area ${(frame.bottom - frame.top) * scale} px`);
      assert.ok(after, 'labels are drawn over the dots');
      assert.deepEqual(await labelsAmiss(), [], 'labels inside the frame, beside their dots');
      assert.ok(title.bottom <= legend.top, 'the x title stays above the legend');
      for (const language of ['ja', 'en']) {
        if ((await page.$eval('html', (e) => e.lang)) !== language) await page.click('#language');
        const fits = await page.$eval('#plot svg', (svg) => {
          const b = svg.querySelector('.legend').getBBox();
          return b.x >= 0 && b.y >= 0 && b.x + b.width <= svg.viewBox.baseVal.width &&
              b.y + b.height <= svg.viewBox.baseVal.height;
        });
        assert.ok(fits, `the legend inside the picture (${language})`);
        // One entry under another, each label's bracketed part on a line
        // of its own.
        const lines = await page.$$eval('#plot .legend text', (list) => list.map((e) =>
          [...e.querySelectorAll('tspan')].map((span) => span.textContent)));
        assert.deepEqual(lines, {
          ja: [['標本点', '（korvanel.dat）'], ['曲線', '（output_shape.dat、t = 0.05～1.05）'],
            ['正確な曲線', '（標本点のtの範囲、t = 0～1）']],
          en: [['samples', '(korvanel.dat)'], ['fitted curve', '(output_shape.dat, t = 0.05 … 1.05)'],
            ['exact curve over the samples\' t', '(t = 0 … 1)']],
        }[language]);
        assert.deepEqual(await legendOverlaps(), [], `the legend's entries apart (${language})`);
      }

      for (const control of ['data', 'file', 'run', 'equal', 'crlf', 'save-report', 'save-shape']) {
        const right = await page.$eval(`#${control}`, (e) => e.getBoundingClientRect().right);
        assert.ok(right <= 360, control);
      }
    } finally {
      await backToTheStart();
    }
  });

  it('fits 320 and 360 pixels: every region, the legend and each control with its label', async () => {
    try {
      for (const width of [320, 360]) {
        await page.setViewport({width, height: 800});
        await waitFor((w) => window.innerWidth === w, width);
        for (const language of ['ja', 'en']) {
          if ((await page.$eval('html', (e) => e.lang)) !== language) await page.click('#language');
          await typeAndRun(withT('2000 2001 2002 2003 2004 2005').toString('ascii'));
          const outside = await page.evaluate((w) => {
            const over = [];
            // A table or formula wider than the page scrolls in its region.
            for (const e of document.querySelectorAll('.table-wrap, pre, label, input, button, .legend')) {
              const box = e.getBoundingClientRect();
              if (box.width > 0 && (box.left < 0 || box.right > w)) over.push(`${e.tagName} ${e.textContent.slice(0, 30)}`);
            }
            const crlf = document.getElementById('crlf');
            const label = crlf.closest('label') || document.querySelector('label[for="crlf"]');
            const box = crlf.getBoundingClientRect();
            const first = label ? label.getClientRects()[0] : box;
            if (box.top > first.bottom) over.push('the CRLF checkbox apart from its label');
            return over;
          }, width);
          assert.deepEqual(outside, [], `${width} px, ${language}`);
          // What scrolls sideways there is reached from the keyboard.
          const scrolling = await page.evaluate(() => [...document.querySelectorAll('body *')].filter((e) =>
            e.scrollWidth > e.clientWidth && ['auto', 'scroll'].includes(getComputedStyle(e).overflowX))
              .map((e) => [e.tagName, e.tabIndex >= 0]));
          assert.ok(scrolling.some(([tag]) => tag === 'PRE'), `the formulas scroll at ${width} px`);
          assert.deepEqual(scrolling.filter(([, reached]) => !reached), [], `${width} px, ${language}`);
        }
      }
    } finally {
      await backToTheStart();
    }
  });

  it('keeps the legend inside the picture, its entries apart, at the widths where it stacks them or not', async () => {
    const misplaced = [];
    try {
      for (const language of ['ja', 'en']) {
        if ((await page.$eval('html', (e) => e.lang)) !== language) await page.click('#language');
        for (let width = 560; width <= 800; width += 20) {
          await resize(width);
          await typeAndRun(example.toString('ascii'));
          const over = await page.$eval('#plot svg', (svg) => [...svg.querySelectorAll('.legend text')]
              .filter((e) => e.getBBox().x + e.getBBox().width > svg.viewBox.baseVal.width - 16)
              .map((e) => `${e.textContent} to ${e.getBBox().x + e.getBBox().width} of ${svg.viewBox.baseVal.width}`));
          misplaced.push(...over, ...await legendOverlaps());
        }
      }
    } finally {
      await backToTheStart();
    }
    assert.deepEqual(misplaced, []);
  });

  it('breaks no number or word inside at 320 and 360 pixels, and keeps the labels in the frame', async () => {
    // Long values of t, and a sample amid the plot with no room for its
    // label on either side of its dot at these widths.
    const data = '0 1 2 3 4 5\n0 1 4 9 16 25\n' +
        '0.1234567890123456 0.2234567890123456 0.3234567890123456 0.4234567890123456 0.5234567890123456 0.6234567890123456\n';
    try {
      for (const width of [320, 360]) {
        await resize(width, 800);
        for (const language of ['ja', 'en']) {
          if ((await page.$eval('html', (e) => e.lang)) !== language) await page.click('#language');
          await typeAndRun(data);
          // Every run of Latin letters, digits and the signs of numbers and
          // formulas in the page's text lies on one line, an exponent's
          // minus too; a word may break after a hyphen of its own.
          const broken = await page.evaluate(() => {
            const out = [];
            const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
              if (node.parentElement.closest('textarea, svg, [hidden]')) continue;
              for (const m of node.data.matchAll(/[\w.^=+]+(?:(?<=\de)-\d[\w.]*)*/g)) {
                const range = document.createRange();
                range.setStart(node, m.index);
                range.setEnd(node, m.index + m[0].length);
                if (new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size > 1) out.push(m[0]);
              }
            }
            return out;
          });
          assert.deepEqual(broken, [], `${width} px, ${language}`);
          assert.deepEqual(await labelsAmiss(), [], `labels inside the frame, beside their dots, ${width} px, ${language}`);
          // A label with room on neither side of its dot is centred on it
          // for the widest of the fonts (in a narrower one it ends short of
          // that on the right), unless the frame's left edge stops it: it
          // reaches at least half its width left of the dot.
          const over = await page.$eval('#plot svg', (svg) => {
            const frame = JSON.parse(svg.dataset.frame);
            const dots = [...svg.querySelectorAll('circle.sample')].map((c) => Number(c.getAttribute('cx')));
            return [...svg.querySelectorAll('text.sample-label')].map((l, i) => [l.textContent, l.getBBox(), dots[i]])
                .filter(([, b, cx]) => b.x < cx && cx < b.x + b.width && b.x > frame.left + 2.5)
                .map(([t, b, cx]) => [t, cx - b.x, b.width]);
          });
          assert.ok(over.length > 0, `a label over its dot at ${width} px`);
          for (const [t, leftOfDot, wide] of over) assert.ok(leftOfDot >= wide / 2, `${t}: ${leftOfDot} of ${wide} left of its dot`);
        }
      }
    } finally {
      await backToTheStart();
    }
  });

  it('puts a label right of its dot where it fits inside the frame, else left of it', async () => {
    // x = -t: the dots at x = 1.2, 1, ..., 0.2, the shape file's points at
    // x = -0.05 ... -1.05; the axis [-1.05, 1.2] widened by a twentieth
    // each way, so that t = -1's dot lies 0.3125/2.475 of the frame's width
    // from its right side.  The frame is made as wide as gives that label
    // 1 pixel too little room right of its dot (8 pixels from it, 2 from
    // the frame), then 3.5 pixels more than it needs.
    const data = '1.2 1 0.8 0.6 0.4 0.2\n0 1.6 2.1 1.9 2.3 3.4\n-1.2 -1 -0.8 -0.6 -0.4 -0.2\n';
    const probe = async () => {
      await typeAndRun(data);
      return page.$eval('#plot svg', (svg) => {
        const label = [...svg.querySelectorAll('text.sample-label')].find((l) => l.textContent === 't=-1');
        const dot = [...svg.querySelectorAll('circle.sample')].find((c) => c.dataset.x === '1');
        const b = label.getBBox();
        return {frame: JSON.parse(svg.dataset.frame), width: svg.viewBox.baseVal.width, cx: Number(dot.getAttribute('cx')),
          from: b.x, to: b.x + b.width};
      });
    };
    try {
      await resize(400);
      const first = await probe();
      const beyond = 400 - first.width;
      const wide = first.to - first.from;
      const share = (first.frame.right - first.cx) / (first.frame.right - first.frame.left);
      for (const [room, side] of [[wide - 1, 'left'], [wide + 3.5, 'right']]) {
        const w = Math.round((room + 10) / share);
        await resize(w + 80 + beyond);
        const {frame, cx, from, to} = await probe();
        const given = frame.right - 2 - (cx + 8);
        assert.ok(Math.abs(given - room) < 0.5, `room ${given}, not ${room}`);
        assert.ok(side === 'left' ? to <= cx : from >= cx, `t=-1 at ${from}..${to}, its dot at ${cx}, room ${given}: ${side}`);
        assert.deepEqual(await labelsAmiss(), [], `${given} pixels of room`);
      }
    } finally {
      await backToTheStart();
    }
  });

  it('names every region that takes the focus', async () => {
    await typeAndRun(example.toString('ascii'));
    const unnamed = await page.evaluate(() => [...document.querySelectorAll('[tabindex="0"]')].filter((e) => {
      const by = e.getAttribute('aria-labelledby');
      const name = e.getAttribute('aria-label') || (by && document.getElementById(by)?.textContent);
      return !name || name.trim() === '';
    }).map((e) => e.id || e.className));
    assert.deepEqual(unnamed, []);
  });

  it('speaks the browser\'s language, Japanese first, and the button redraws the result', async () => {
    const first = page;
    for (const [languages, want] of [[['ja'], 'ja'], [['ja-JP', 'en'], 'ja'], [['en-US'], 'en'],
      [['de'], 'en'], [['zh-CN', 'ja'], 'en']]) {
      await open(languages);
      assert.equal(await page.$eval('html', (e) => e.lang), want, languages.join());
      // Before anything is chosen, the text is the input.
      assert.match(await text('#file-note'), /UTF-8/, languages.join());
      await page.close();
    }
    page = first;
    await typeAndRun('1 2 3');
    assert.match(await text('#messages'), /対処：/);
    assert.deepEqual(await page.$eval('#language', (e) => [e.lang, e.textContent]), ['en', 'English']);
    await page.click('#language');
    try {
      assert.deepEqual(await page.$eval('#language', (e) => [e.lang, e.textContent]), ['ja', '日本語']);
      assert.match(await text('#messages'), /What to do: /);
      assert.match(await text('#status'), /Exit status 1/);
      assert.match(await text('#file-note'), /^The text above/);
      assert.equal(await page.$eval('#messages code', (e) => e.lang), 'ja');
      assert.equal(await page.$eval('#report', (e) => e.lang), 'ja');
    } finally {
      await page.click('#language');
    }
    assert.equal(await text('#input-heading'), '入力：korvanel.dat');
  });

  it('keeps to its security policy', async () => {
    const csp = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (e) => e.content);
    const inline = await page.$$eval('script:not([type]), style', (list) =>
      list.map((e) => [e.tagName, e.textContent]));
    const hash = (body) => `'sha256-${createHash('sha256').update(body, 'utf8').digest('base64')}'`;
    const scripts = inline.filter(([tag]) => tag === 'SCRIPT').map(([, body]) => hash(body));
    const styles = inline.filter(([tag]) => tag === 'STYLE').map(([, body]) => hash(body));
    assert.equal(csp, ["default-src 'none'", `script-src ${scripts.join(' ')} 'wasm-unsafe-eval'`,
      `style-src ${styles.join(' ')}`, 'img-src data:', "base-uri 'none'", "form-action 'none'"].join('; '));
  });

  it('has no accessibility fault that axe-core finds, in either language, after a success and a failure', async () => {
    await page.evaluate(fs.readFileSync(axePath, 'utf8'));
    for (const data of [example.toString('ascii'), '1 2 3']) {
      for (let k = 0; k < 2; ++k) {
        await typeAndRun(data);
        const found = await page.evaluate(async () => (await window.axe.run(document, {
          runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice']})).violations
            .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
        assert.deepEqual(found, [], `${data} in ${await page.$eval('html', (e) => e.lang)}`);
        await page.click('#language');
      }
    }
  });

  it('shows the start of a long file in its own encoding, cut between characters', async () => {
    // Each file is one encoding through, "データ" first; the display's
    // limit, 65536 bytes, falls inside a later character: after the second
    // byte of "あ" in UTF-8, after the first of "デ" in Shift_JIS.
    const file = (start, cut) => Buffer.concat([start, Buffer.alloc(65536 - start.length - cut, 0x20), ...
      [start, ascii(' 1\n')]]);
    for (const [name, start, cut] of [['UTF-8', Buffer.from('データ', 'utf8'), 2], ['Shift_JIS', cp932('データ'), 1]]) {
      await openFile('long.dat', file(start, cut));
      const shown = await page.$eval('#data', (e) => e.value);
      assert.ok(!shown.includes('\ufffd'), `${name}: no replacement character at ${shown.length}`);
      assert.ok(shown.startsWith('データ'), `${name}: decoded as ${name}`);
      assert.equal(shown.trimEnd(), 'データ', `${name}: the cut character left out`);
    }
    await typeAndRun(example.toString('ascii'));
  });

  it('shows a file of 65 536 bytes whole, and says where a longer one is cut', async () => {
    for (const [size, cut] of [[65536, false], [65537, true]]) {
      const bytes = Buffer.alloc(size, 0x20);
      example.copy(bytes);
      await openFile('sized.dat', bytes);
      assert.equal(/先頭65536バイト/.test(await text('#file-note')), cut, `${size} bytes`);
      assert.equal(await page.$eval('#data', (e) => e.value.length), 65536, `${size} bytes`);
    }
    await typeAndRun(example.toString('ascii'));
  });

  it('shows a UTF-8 file cut inside a character, or with a byte-order mark, and runs its samples', async () => {
    const note = Buffer.from('データの説明\n', 'utf8');
    const start = Buffer.concat([example, note]);
    // "あ" (three bytes) begins at the last byte shown.
    const long = Buffer.concat([start, Buffer.alloc(65535 - start.length, 0x20), Buffer.from('あ\n', 'utf8')]);
    const marked = Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), start]);
    for (const [name, bytes, shown] of [['cut', long, start.toString('utf8') + ' '.repeat(65535 - start.length)],
      ['marked', marked, start.toString('utf8')]]) {
      await openFile(`${name}.dat`, bytes);
      assert.equal(await page.$eval('#data', (e) => e.value), shown, name);
      assert.equal(await text('#status'), '終了コード0：正常に終了しました。', name);
      const samples = await page.$$eval('#residuals tbody tr', (list) => list.map((row) =>
        [...row.cells].slice(1, 4).map((c) => c.textContent)));
      assert.deepEqual(samples, [['0', '0', '0'], ['0.2', '1.1', '1.6'], ['0.4', '2.3', '2.1'], ['0.6', '3.2', '1.9'],
        ['0.8', '4.1', '2.3'], ['1', '5', '3.4']], name);
    }
    await typeAndRun(example.toString('ascii'));
  });

  it('plots x over its range widened a little, with round ticks up to each end', async () => {
    // Each case: its data, and the x axis's ends worked by hand.
    for (const [data, lo, hi, yLabels] of [
      // x = -2 throughout: the range is -2 widened by a tenth of its size
      // each way, [-2.2, -1.8], then by a twentieth of that, [-2.22, -1.78].
      ['-2 -2 -2 -2 -2 -2\n0 1.6 2.1 1.9 2.3 3.4\n0 0.2 0.4 0.6 0.8 1\n', -2.22, -1.78],
      // x = e - t at t = 0.05, 0.25, ..., 1.05: the samples, the shape file's
      // points (t = 0.05 ... 1.05) and the exact curve span [e - 1.05,
      // e - 0.05], widened by a twentieth each way to [e - 1.1, e]: the end
      // is a round value, and a tick, for every step of 1, 2 or 5 times a
      // power of ten down to 0.1 (0 and 100 are; the steps to 100 add up
      // past it in the last bit).
      ['-0.05 -0.25 -0.45 -0.65 -0.85 -1.05\n0 1.6 2.1 1.9 2.3 3.4\n0.05 0.25 0.45 0.65 0.85 1.05\n', -1.1, 0],
      ['99.95 99.75 99.55 99.35 99.15 98.95\n0 1.6 2.1 1.9 2.3 3.4\n0.05 0.25 0.45 0.65 0.85 1.05\n', 98.9, 100],
      // x = 0 throughout: no tenth of 0 to widen by, so 1 each way, [-1, 1],
      // then a twentieth of that, [-1.1, 1.1].
      ['0 0 0 0 0 0\n0 1.6 2.1 1.9 2.3 3.4\n0 0.2 0.4 0.6 0.8 1\n', -1.1, 1.1],
      // x = -100 t over t = 0.05 ... 1.05: [-105, -5] widened to [-110, 0],
      // ticks some tens apart, written without a decimal point.
      ['-5 -25 -45 -65 -85 -105\n0 1.6 2.1 1.9 2.3 3.4\n0.05 0.25 0.45 0.65 0.85 1.05\n', -110, 0],
      // y from 0 to 7.272727272727273, the double nearest 8/1.1, the shape
      // file's points between: widened by a twentieth each way its range is
      // 8 exactly, in doubles too, and a plot area 460 pixels high wants a
      // tick every 60 pixels, about 8: a step of 1, each whole number in it.
      ['-0.05 -0.25 -0.45 -0.65 -0.85 -1.05\n0 3.6 3.6 3.6 3.6 7.272727272727273\n0.05 0.25 0.45 0.65 0.85 1.05\n',
        -1.1, 0, ['0', '1', '2', '3', '4', '5', '6', '7']],
    ]) {
      await typeAndRun(data);
      const {frame, dots, ticks, yTicks, yDots, picture, titles, outline} = await page.$eval('#plot svg', (svg) => {
        const box = JSON.parse(svg.dataset.frame);
        const sides = (e) => {
          const b = e.getBBox();
          return {left: b.x, right: b.x + b.width, top: b.y, bottom: b.y + b.height};
        };
        return {frame: box, dots: [...svg.querySelectorAll('circle.sample')].map((c) =>
          [Number(c.dataset.x), Number(c.getAttribute('cx'))]),
        yDots: [...svg.querySelectorAll('circle.sample')].map((c) => [Number(c.dataset.y), Number(c.getAttribute('cy'))]),
        picture: [svg.viewBox.baseVal.width, svg.viewBox.baseVal.height],
        titles: [...svg.querySelectorAll('text[font-style="italic"]')].map((e) => [e.textContent, sides(e)]),
        outline: [...svg.querySelectorAll('rect')].filter((r) => r.getAttribute('stroke'))
            .map((r) => ['x', 'y', 'width', 'height'].map((name) => Number(r.getAttribute(name)))),
        ticks: [...svg.querySelectorAll('text')].filter((e) => Number(e.getAttribute('y')) === box.bottom + 18)
            .map((e) => [e.textContent, Number(e.getAttribute('x'))]),
        yTicks: [...svg.querySelectorAll('text[text-anchor="end"]')].map((e) => {
          const b = e.getBBox();
          return [e.textContent, b.x, b.x + b.width, b.y, b.y + b.height];
        })};
      });
      // The frame inside the picture, drawn; x's title centred under it,
      // y's left of it, at half its height.
      assert.ok(frame.left >= 0 && frame.top >= 0 && frame.right <= picture[0] && frame.bottom <= picture[1],
          `${JSON.stringify(frame)} in ${picture}`);
      assert.deepEqual(outline, [[frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top]]);
      const [[xName, xTitle], [yName, yTitle]] = titles;
      assert.deepEqual([xName, yName], ['x', 'y']);
      assert.ok(xTitle.left < (frame.left + frame.right) / 2 && xTitle.right > (frame.left + frame.right) / 2 && xTitle.top > frame.bottom &&
          xTitle.bottom <= picture[1], `x's title at ${JSON.stringify(xTitle)}`);
      assert.ok(yTitle.left >= 0 && yTitle.right <= frame.left && yTitle.top < (frame.top + frame.bottom) / 2 &&
          yTitle.bottom > (frame.top + frame.bottom) / 2, `y's title at ${JSON.stringify(yTitle)}`);
      const at = (x) => frame.left + (x - lo) / (hi - lo) * (frame.right - frame.left);
      for (const [x, cx] of dots) assert.ok(Math.abs(cx - at(x)) < 0.01, `${data}: dot ${x} at ${cx}, not ${at(x)}`);
      const values = ticks.map(([label]) => Number(label));
      const step = values[1] - values[0];
      const steps = [1, 2, 5].flatMap((m) => [0.01, 0.1, 1, 10].map((p) => m * p));
      const round = steps.find((s) => Math.abs(step - s) < 1e-12);
      assert.ok(round, `${data}: step ${step}`);
      // Each label with as many decimals as the step has, and no more.
      const decimals = (String(round).split('.')[1] || '').length;
      for (const [label] of ticks) assert.equal(label, Number(label).toFixed(decimals), `${data}: ${label}, step ${round}`);
      values.forEach((v, k) => assert.ok(Math.abs(v - (values[0] + k * step)) < 1e-12, `${data}: ${values}`));
      // Every multiple of the step in the range, and no other.
      assert.ok(values[0] >= lo && values[0] - step < lo, `${data}: first of ${values}`);
      assert.ok(values[values.length - 1] <= hi && values[values.length - 1] + step > hi, `${data}: last of ${values}`);
      // Each label where its value lies on the axis.
      for (const [label, x] of ticks) {
        assert.ok(Math.abs(x - at(Number(label))) < 0.01, `${data}: ${label} at ${x}, not ${at(Number(label))}`);
      }
      // y's labels in the picture, left of the frame, each beside its value
      // on the axis (placed as two samples' dots give it) inside the frame.
      assert.ok(yTicks.length > 0);
      const [[ya, cya], [yb, cyb]] = [yDots[0], yDots[yDots.length - 1]];
      const atY = (y) => cya + (y - ya) * (cyb - cya) / (yb - ya);
      for (const [label, from, to, top, bottom] of yTicks) {
        assert.ok(from >= 0 && to <= frame.left, `${data}: y's ${label} at ${from}..${to}`);
        const y = atY(Number(label));
        assert.ok(y >= frame.top && y <= frame.bottom && top <= y && y <= bottom, `${data}: y's ${label} at ${top}..${bottom}, not ${y}`);
      }
      if (yLabels) assert.deepEqual(yTicks.map(([label]) => label), yLabels, data);
    }
    await typeAndRun(example.toString('ascii'));
  });

  it('answers a large file at once and stays responsive', async () => {
    // 200 MB where the limit is checked (Chromium), 20 MB elsewhere.
    const size = engine === 'chromium' ? 200e6 : 20e6;
    const bytes = Buffer.alloc(size, 0x20);
    example.copy(bytes);
    const started = Date.now();
    await openFile('large.dat', bytes);
    const took = Date.now() - started;
    assert.equal(await text('#status'), '終了コード0：正常に終了しました。');
    assert.ok(await page.$eval('#data', (e) => e.value.length) <= 65536, 'the text area holds the start only');
    assert.match(await text('#file-note'), /先頭65536バイト/);
    assert.equal(await page.evaluate(() => 1 + 1), 2);
    console.log(`${size / 1e6} MB: result shown ${took} ms after choosing the file`);
    await typeAndRun(example.toString('ascii'));
  });

  it('makes no network request, and shows the Japanese page as a user first sees it', async () => {
    assert.deepEqual(requests.filter((url) => !(url === pageUrl || /^(data|blob):/.test(url))), []);
    if (engine !== 'chromium' || !screenshot) return;
    await page.reload();
    await waitFor(() => window.cubicfitFirstResult !== undefined);
    const height = await page.$eval('#report', (e) => Math.ceil(e.getBoundingClientRect().bottom + 20));
    await page.setViewport({width: 1000, height});
    fs.mkdirSync(path.dirname(path.resolve(screenshot)), {recursive: true});
    await page.screenshot({path: screenshot});
  });
});
