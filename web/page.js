// The page's wiring: reads the input (the text area, or a file chosen or
// dropped), runs the program on it (run.js), and shows what the program
// wrote and said, the exact fit beside its own (exact.js), what the page
// notices (warnings.js) and the plot (plot.js), in the language of
// texts.js; saves the files and the plot.  Nothing leaves the computer: the
// program is inlined, and the page's security policy forbids every
// connection.  The samples and coefficients it shows are the program's own
// doubles.
//   window.cubicfit.run(bytes)  one run, as the tests call it (below)
// The program's loader, emscripten's, is a script of its own before this
// one: it defines createCubicfit.
import cubicfitTexts from '../src/texts.json' with {type: 'json'};
import {makeCubicfitRunner} from './run.js';
import {alongU, exactOf, fitQuality, hypotenuse} from './exact.js';
import {copyFormats, copyOf, formula, spelt} from './copies.js';
import {pageTexts, warningTexts} from './texts.js';
import {pageWarnings} from './warnings.js';
import {drawPlot} from './plot.js';

// The program's console lines, with their meaning and what to do in
// both languages: from src/texts.json, their one home.
const files = cubicfitTexts.files;
const messages = cubicfitTexts.lines.map((line) => ({
  text: cubicfitTexts.texts[line.text] + (line.file ? ` : ${files[line.file]}` : ''),
  ja: line.ja,
  en: line.en,
}));

const $ = (id) => document.getElementById(id);
const sjis = new TextDecoder('shift_jis');
// The page's language: Japanese where the browser prefers Japanese first.
let lang = (navigator.languages && navigator.languages[0]) || navigator.language || 'ja';
lang = /^ja\b/i.test(lang) ? 'ja' : 'en';
// The file that is the input, while its text is not edited.
let inputFile = null;
let shownSize = 0;  // its size when it was last read
let last = null;   // the last run's input and result
// A file's bytes shown in the text area, at most.
const shownBytes = 65536;
// Segments of the exact curve drawn over the samples' span of t.
const exactSegments = 100;

// --- The program -------------------------------------------------------

const wasmText = $('wasm').textContent.trim();
const wasmBytes = Uint8Array.from(atob(wasmText), (c) => c.charCodeAt(0));
const ready = WebAssembly.compile(wasmBytes).then(
    (module) => makeCubicfitRunner(createCubicfit, module));

// run(bytes): the input file's bytes in (null: no such file);
// {status, stdout, report, shape, samples, coefficients, fits, exact,
// digits, inU, warnings} out: run.js's, with exact.js's exactOf of the
// samples and coefficients (exact and digits {x, y}, Float64Array(4)
// each or null for a coordinate with no unique fit; all null where the
// program fitted nothing or neither fit is unique).
// warnings are the codes of what the page notices.  makeRunner is run.js's,
// for the tests.
window.cubicfit = {
  makeRunner: makeCubicfitRunner,
  run: async (bytes) => {
    const r = await (await ready)({input: bytes});
    const result = {...r, ...exactOf(r.samples, r.coefficients)};
    return {...result, warnings: pageWarnings.of(bytes, result)};
  },
};

// --- Texts -------------------------------------------------------------

// The text `key` in the page's language, {input}, {report} and {shape}
// standing for the program's file names.
function say(key, ...args) {
  const v = pageTexts[lang][key];
  return withNames(typeof v === 'function' ? v(...args) : v);
}

function withNames(text) {
  return text.replace(/\{(input|report|shape)\}/g, (all, role) => files[role]);
}

function applyLanguage() {
  document.documentElement.lang = lang;
  for (const e of document.querySelectorAll('[data-text]')) e.textContent = say(e.dataset.text);
  $('language').textContent = say('language');
  $('language').lang = say('languageCode');
  showInputNote();
  if (last) show(last.input, last.result);
}

function showInputNote(cut) {
  const notes = [inputFile ? say('fileNote', inputFile.name, shownSize) : say('textNote')];
  if (inputFile && shownSize > shownBytes) notes.push(say('fileCut', shownBytes));
  if (cut) notes.push(cut);
  $('file-note').textContent = notes.join(' ');
}

// --- Input -------------------------------------------------------------

// For showing a file in the text area only; the program gets its bytes.
// A start cut from a longer file (whole false) may end inside a
// character: decoded as a stream, its last bytes wait for the rest and
// show as nothing, in the encoding of the start.
function decodeForDisplay(bytes, whole) {
  const stream = {stream: !whole};
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes, stream);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes, stream);
  const markless = pageWarnings.markless16(bytes);
  if (markless) return new TextDecoder(markless).decode(bytes, stream);
  try {
    return new TextDecoder('utf-8', {fatal: true}).decode(bytes, stream);
  } catch {
    return new TextDecoder('shift_jis').decode(bytes, stream);
  }
}

// The input as the program gets it: the file as it is on disk now, or
// the text area's text in UTF-8.
async function inputBytes(file) {
  if (!file) return new TextEncoder().encode($('data').value);
  return new Uint8Array(await file.arrayBuffer());
}

// A file read anew shows its new start and size.
function showFile(bytes) {
  $('data').value = decodeForDisplay(bytes.subarray(0, shownBytes), bytes.length <= shownBytes);
  shownSize = bytes.length;
  showInputNote();
}

async function openFile(file) {
  let start;
  try {
    start = new Uint8Array(await file.slice(0, shownBytes).arrayBuffer());
  } catch {
    // A folder chosen or dropped has no bytes to read.
    showInputNote(say('folder', file.name));
    return;
  }
  inputFile = file;
  shownSize = file.size;
  $('data').value = decodeForDisplay(start, file.size <= shownBytes);
  showInputNote();
  await runNow();
}

function useText(text) {
  inputFile = null;
  $('data').value = text;
  showInputNote();
  return runNow();
}

// A mend of the text as it is now, run, with the focus back in the text.
async function mend(change) {
  const ran = useText(change($('data').value));
  $('data').focus();
  await ran;
}

// --- Running and showing -----------------------------------------------

// Runs asked for, and the one whose result is shown: a run that ends
// after a later one was asked for is not shown.
let asked = 0;
let pending = 0;

async function runNow() {
  const mine = ++asked;
  ++pending;
  window.cubicfitPending = pending;
  $('status').className = '';
  $('status').textContent = say('statusRunning');
  // Says why nothing is shown for this run, unless a later one was asked.
  const refuse = (text) => {
    if (mine !== asked) return;
    $('status').className = 'failed';
    $('status').textContent = text;
    shown();
  };
  const file = inputFile;
  try {
    let input;
    try {
      input = await inputBytes(file);
    } catch {
      // The browser will not read the file again (changed or deleted):
      // nothing runs, neither the file's old bytes nor the text area's.
      refuse(say('fileGone', file.name));
      return;
    }
    // A run asked for since supersedes this one.
    if (mine !== asked) return;
    if (file) showFile(input);
    const result = await window.cubicfit.run(input);
    if (mine === asked) {
      last = {input, result};
      show(input, result);
      shown();
    }
  } catch (e) {
    refuse(say('statusError', e));
  } finally {
    --pending;
    window.cubicfitPending = pending;
  }
}

// For the tests and the benchmark: how many runs the page has shown, how
// many are under way, and when the first was on the page, in
// milliseconds from the start of the page's navigation.
function shown() {
  window.cubicfitRuns = (window.cubicfitRuns || 0) + 1;
  if (window.cubicfitFirstResult === undefined) {
    window.cubicfitFirstResult = performance.now();
  }
}

// An element with its text, and a language of its own where the page's
// is another.
function textElement(name, text, language) {
  const e = document.createElement(name);
  e.textContent = text;
  if (language && language !== lang) e.lang = language;
  return e;
}

// A list item: what was said, then its meaning and what to do.
function explained(said, saidLang, [meaning, remedy]) {
  const li = document.createElement('li');
  li.append(textElement('code', said, saidLang));
  const separator = lang === 'ja' ? '：' : ': ';
  for (const [label, body] of [[say('meaning'), meaning], [say('remedy'), remedy]]) {
    // Code is marked as in the documents; the page shows it plain.
    li.append(textElement('p', label + separator + withNames(body).replace(/`/g, '')));
  }
  return li;
}

// The plot box's width, kept by a ResizeObserver, which is told it after
// each layout: reading it from the box as a run is shown would force a
// layout of the whole page first.  Measured anew only where the window
// has another width than when it was last told, as when the observer
// has not yet been told of a resize.
const plotBox = {width: 0, window: -1};
function measurePlot() {
  plotBox.width = $('plot').clientWidth;
  plotBox.window = window.innerWidth;
}
function plotWidth() {
  if (plotBox.window !== window.innerWidth) measurePlot();
  return plotBox.width;
}
new ResizeObserver(measurePlot).observe($('plot'));

let drawnWidth = 0;
function show(input, r) {
  drawnWidth = window.innerWidth;
  const width = plotWidth();
  const lines = sjis.decode(r.stdout).split('\n').filter((l) => l !== '');
  const warned = lines.length > 0 || r.warnings.length > 0;
  $('status').className = r.status !== 0 ? 'failed' : warned ? 'warned' : '';
  $('status').textContent = r.status === 0 ? say(warned ? 'statusWarned' : 'statusOk') : say('statusFailed', r.status);
  // Each part is built apart and put in whole: the page changes once a
  // part, not at every element.
  const list = document.createDocumentFragment();
  for (const code of r.warnings) {
    const li = explained(`${say('pageWarning')} (${code})`, lang, warningTexts[code][lang]);
    li.dataset.warning = code;
    // Six rows can be run as the samples they are, and read both ways.
    const rows = code === 'rows' && pageWarnings.rowsOf(input);
    const six = rows && rows.length === 6;
    const fix = {rows: six && ['rowsFix', () => mend((text) => {
      const mended = pageWarnings.rowsOf(new TextEncoder().encode(text));
      return mended && mended.length === 6 ? pageWarnings.threeRows(mended) : text;
    })], utf16: ['utf16Fix', () => mend((text) => text.replace(/^\ufeff/, ''))]}[code];
    if (six) {
      for (const [key, reading] of [['readAsProgram', r.samples], ['readAsRows', pageWarnings.asSamples(rows)]]) {
        li.append(textElement('p', `${say(key)}: x = ${reading.x.join(' ')}; y = ${reading.y.join(' ')}; ` +
            `t = ${reading.t.join(' ')}`));
      }
    }
    if (fix) {
      const button = textElement('button', say(fix[0]));
      button.type = 'button';
      button.id = `fix-${code}`;
      button.addEventListener('click', fix[1]);
      li.append(button);
    }
    list.append(li);
  }
  for (const line of lines) {
    const known = messages.find((m) => line.startsWith(m.text));
    if (known) {
      list.append(explained(line, 'ja', known[lang]));
    } else {
      const li = document.createElement('li');
      li.append(textElement('code', line, 'ja'));
      list.append(li);
    }
  }
  $('messages').replaceChildren(list);
  showCurve(r);
  const report = $('report');
  report.lang = r.report ? 'ja' : lang;
  report.textContent = r.report ? sjis.decode(r.report) : say('noReport');
  const points = parseShape(r.shape);
  showTable(points);
  plot(r, points, width);
  // Only what the run wrote can be saved: an emptied file is not.
  $('save-report').disabled = !(r.report && r.report.length > 0);
  $('save-shape').disabled = !(r.shape && r.shape.length > 0);
}

function showCurve(r) {
  const box = document.createDocumentFragment();
  for (const button of copyFormats) {
    $(`copy-${button}`).disabled = r.coefficients === null;
  }
  $('copy-note').textContent = '';
  if (!r.coefficients) {
    $('curve').replaceChildren(textElement('p', say('noCurve')));
    return;
  }
  const {x: cx, y: cy} = r.coefficients;
  box.append(textElement('pre', `${formula('x', cx)}\n${formula('y', cy)}`));
  box.append(exactTable(r));
  const quality = {x: fitQuality(cx, r.samples.t, r.samples.x), y: fitQuality(cy, r.samples.t, r.samples.y)};
  const distances = [0, 1, 2, 3, 4, 5].map((i) =>
    (quality.x && quality.y ? hypotenuse(quality.x.residuals[i], quality.y.residuals[i]) : NaN));
  const {body, wrap} = captionedTable('residuals', say('residualHeading'),
      [say('residualNumber'), 't', 'x', 'y', say('residualDistance')], say('residualMax', shown15(Math.max(...distances))));
  distances.forEach((d, i) => {
    const row = body.insertRow();
    for (const cell of [String(i + 1), String(r.samples.t[i]), String(r.samples.x[i]), String(r.samples.y[i]),
      shown15(d)]) {
      row.insertCell().textContent = cell;
    }
  });
  box.append(wrap, qualityTable(quality), textElement('p', say('digitsHelp')));
  $('curve').replaceChildren(box);
}

// A table with its caption and column headings, in a region that scrolls
// sideways where the page is too narrow for it and is named by the
// caption; rows go into body, a last line into foot (one cell across).
function captionedTable(id, caption, headings, footText) {
  const table = document.createElement('table');
  table.id = id;
  table.createCaption().textContent = caption;
  const head = table.createTHead().insertRow();
  for (const label of headings) {
    const th = textElement('th', label);
    th.scope = 'col';
    head.append(th);
  }
  const body = table.createTBody();
  if (footText !== undefined) {
    const foot = table.createTFoot().insertRow().insertCell();
    foot.colSpan = headings.length;
    foot.textContent = footText;
  }
  const wrap = document.createElement('div');
  wrap.className = 'table-wrap';
  wrap.tabIndex = 0;
  wrap.setAttribute('aria-label', caption);
  wrap.append(table);
  return {body, wrap};
}

// A double worked out to within a unit in its last place, shown to the
// 15 significant digits that are right.
const shown15 = (v) => (Number.isFinite(v) ? String(Number(v.toPrecision(15))) : spelt(v));

// The fit's quality per coordinate, from the program's coefficients.
function qualityTable(quality) {
  const {body, wrap} = captionedTable('quality', say('qualityCaption'),
      [say('qualityCoordinate'), say('rss'), say('rms'), say('r2')]);
  for (const c of ['x', 'y']) {
    const row = body.insertRow();
    const q = quality[c];
    for (const cell of [c, ...(q ? [q.rss, q.rms, q.r2].map((v) => (Number.isNaN(v) ? '—' : shown15(v))) : ['—', '—', '—'])]) {
      row.insertCell().textContent = cell;
    }
  }
  return wrap;
}

// The program's coefficients beside the exact ones, with how many of
// their digits are right; the exact fit in powers of u; and which form to
// copy where the powers of t lose digits.
function exactTable(r) {
  if (!r.exact) return textElement('p', say('exactNone'));
  const box = document.createDocumentFragment();
  const {body, wrap} = captionedTable('exact', say('exactCaption'),
      [say('exactCoefficient'), say('exactProgram'), say('exactValue'), say('exactDigits')], say('exactHelp'));
  const coordinates = ['x', 'y'].filter((c) => r.exact[c]);
  for (const c of ['x', 'y']) {
    for (let k = 3; k >= 0; --k) {
      const row = body.insertRow();
      row.dataset.coefficient = `${c}${k}`;
      const digits = r.exact[c] && r.digits[c][k];
      const right = !r.exact[c] ? '—' : digits === Infinity ? say('exactAll') : String(Math.max(0, Math.floor(digits)));
      for (const cell of [`${c}: t^${k}`, String(r.coefficients[c][k]), r.exact[c] ? String(r.exact[c][k]) : '—', right]) {
        row.insertCell().textContent = cell;
      }
    }
  }
  box.append(wrap);
  for (const c of ['x', 'y'].filter((name) => !r.exact[name])) box.append(textElement('p', say('exactNoneFor', c)));
  const u = captionedTable('exact-u', say('uCaption', String(r.inU.m), String(r.inU.h)),
      [say('exactCoefficient'), say('exactValue')], say('uHelp'));
  for (const c of coordinates) {
    for (let k = 3; k >= 0; --k) {
      const row = u.body.insertRow();
      row.dataset.coefficient = `${c}${k}`;
      for (const cell of [`${c}: u^${k}`, String(r.inU[c].u[k])]) row.insertCell().textContent = cell;
    }
  }
  box.append(u.wrap);
  for (const c of coordinates.filter((name) => r.inU[name].copyU)) {
    const advice = textElement('p', say('copyU', c, shown15(r.inU[c].rssT), shown15(r.inU[c].rssU)));
    advice.className = 'form-advice';
    advice.dataset.coordinate = c;
    box.append(advice);
  }
  return box;
}

// The exact curve at exactSegments + 1 parameter values over the
// samples' span of t, from the exact cubics in powers of u: in double
// arithmetic, good to far below a pixel wherever t lies.
function exactCurve(r) {
  if (!r.inU || !r.inU.x || !r.inU.y) return [];
  const [xs, ys] = [alongU(r.inU.x.u, exactSegments), alongU(r.inU.y.u, exactSegments)];
  return xs.map((x, j) => ({x, y: ys[j]})).filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
}

async function copy(text) {
  try {
    await navigator.clipboard.writeText(text);
    $('copy-note').textContent = say('copied');
  } catch {
    $('copy-note').textContent = say('copyFailed');
  }
}

// The shape file's lines as [x text, y text] pairs.
function parseShape(bytes) {
  if (!bytes) return [];
  return new TextDecoder('ascii').decode(bytes).split('\n').filter((l) => l !== '')
      .map((l) => l.split('\t'));
}

function showTable(points) {
  const body = document.createDocumentFragment();
  $('points').hidden = points.length === 0;
  $('no-points').hidden = points.length > 0;
  points.forEach(([x, y], k) => {
    const tr = document.createElement('tr');
    for (const cell of [String(k + 1), ((k + 1) * 5 / 100).toFixed(2), x, y]) {
      tr.append(textElement('td', cell));
    }
    body.append(tr);
  });
  $('points').tBodies[0].replaceChildren(body);
}

// The plot of the run, and the buttons that save it.
function plot(r, shape, width) {
  const box = $('plot');
  const curve = shape.map(([x, y]) => ({x: parseFloat(x), y: parseFloat(y)}))
      .filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
  const dots = [0, 1, 2, 3, 4, 5].map((i) => ({x: r.samples.x[i], y: r.samples.y[i], t: r.samples.t[i]}))
      .filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
  $('save-svg').disabled = $('save-png').disabled = curve.length === 0;
  if (curve.length === 0) {
    box.replaceChildren(textElement('p', say('noPlot')));
    return;
  }
  drawPlot(box, {curve, dots, exact: exactCurve(r),
    span: [Math.min(...r.samples.t), Math.max(...r.samples.t)], equal: $('equal').checked, width}, say);
}

// --- Saving ------------------------------------------------------------

function download(name, blob) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

function save(name, bytes) {
  let out = bytes;
  if ($('crlf').checked) {
    const crlf = [];
    for (const b of bytes) {
      if (b === 0x0a) crlf.push(0x0d);
      crlf.push(b);
    }
    out = Uint8Array.from(crlf);
  }
  download(name, new Blob([out], {type: 'application/octet-stream'}));
}

function plotSvg() {
  return new XMLSerializer().serializeToString($('plot').querySelector('svg'));
}

// The PNG at print resolution: four pixels to each of the page's.
const pngScale = 4;
function savePng() {
  const svg = $('plot').querySelector('svg');
  const image = new Image();
  image.onload = () => {
    const canvas = document.createElement('canvas');
    canvas.width = svg.viewBox.baseVal.width * pngScale;
    canvas.height = svg.viewBox.baseVal.height * pngScale;
    canvas.getContext('2d').drawImage(image, 0, 0, canvas.width, canvas.height);
    canvas.toBlob((blob) => download('cubicfit.png', blob), 'image/png');
  };
  // A data: URL, which the page's security policy allows for images.
  const utf8 = new TextEncoder().encode(plotSvg());
  let binary = '';
  for (const b of utf8) binary += String.fromCharCode(b);
  image.src = 'data:image/svg+xml;base64,' + btoa(binary);
}

// --- Wiring ------------------------------------------------------------

$('run').addEventListener('click', runNow);
document.addEventListener('keydown', (e) => {
  if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
    e.preventDefault();
    runNow();
  }
});
$('data').addEventListener('input', () => {
  inputFile = null;
  showInputNote();
});
$('file').addEventListener('change', (e) => {
  if (e.target.files.length > 0) openFile(e.target.files[0]);
});
// A file dropped anywhere is read; nothing dropped replaces the page.
document.addEventListener('dragover', (e) => {
  e.preventDefault();
  document.body.classList.add('dropping');
});
document.addEventListener('dragleave', (e) => {
  if (e.relatedTarget === null) document.body.classList.remove('dropping');
});
document.addEventListener('drop', (e) => {
  e.preventDefault();
  document.body.classList.remove('dropping');
  if (e.dataTransfer.files.length > 0) {
    openFile(e.dataTransfer.files[0]);
  } else if (e.dataTransfer.getData('text/plain') !== '') {
    // Text dragged from another program goes into the text area.
    useText(e.dataTransfer.getData('text/plain'));
  }
});
$('equal').addEventListener('change', () => last && show(last.input, last.result));
$('language').addEventListener('click', () => {
  lang = lang === 'ja' ? 'en' : 'ja';
  applyLanguage();
});
$('save-report').addEventListener('click', () => last && save(files.report, last.result.report));
$('save-shape').addEventListener('click', () => last && save(files.shape, last.result.shape));
$('save-svg').addEventListener('click', () => download('cubicfit.svg', new Blob([plotSvg()], {type: 'image/svg+xml'})));
$('save-png').addEventListener('click', savePng);
for (const format of copyFormats) {
  $(`copy-${format}`).addEventListener('click', () => {
    if (!last || !last.result.coefficients) return;
    const text = copyOf(format, last.result.coefficients, last.result.inU);
    if (text === null) $('copy-note').textContent = say('copyNone');
    else copy(text);
  });
}
// A new width redraws the result once the resizing has settled, and only
// if it was drawn for another width: a result shown since is not
// replaced under whoever is reading it.
let resizing = 0;
window.addEventListener('resize', () => {
  clearTimeout(resizing);
  resizing = setTimeout(() => {
    if (last && drawnWidth !== window.innerWidth) show(last.input, last.result);
  }, 150);
});

applyLanguage();
runNow();
