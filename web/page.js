// The page's wiring: reads the input (the text area, or a file chosen or
// dropped), runs the program on it (run.js) and keeps what it shows in the
// page's state (state.js), which panels.js draws: what the program wrote
// and said, the exact fit beside its own (exact.js), what the page notices
// (warnings.js) and the plot (plot.js), in the language of texts.js; saves
// the files and the plot and copies the fit (saving.js).  Nothing leaves
// the computer: the program is inlined, and the page's security policy
// forbids every connection.  The samples and coefficients it shows are the
// program's own doubles.
//   window.cubicfit.run(bytes)  one run, as the tests call it (below)
// The program's loader, emscripten's, is a script of its own before this
// one: it defines createCubicfit.
import {makeCubicfitRunner} from './run.js';
import {exactOf} from './exact.js';
import {forDisplay, readStart, readWhole, shownBytes} from './input.js';
import {drawInputNote, drawResult, drawStatus, drawTexts, fixes, measurePlot} from './panels.js';
import {copyFormats} from './copies.js';
import {copyFit, saveFile, savePng, saveSvg} from './saving.js';
import {$, say, state} from './state.js';
import {pageWarnings} from './warnings.js';

// --- The program ---------------------------------------------------------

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

// --- Running ---------------------------------------------------------------

// Runs asked for: a run that ends after a later one was asked for, or
// after the user typed, is not shown.
let asked = 0;
let pending = 0;

// For the tests and the benchmark: how many runs the page has shown (or
// refused), how many are under way, and when the first was on the page,
// in milliseconds from the start of the page's navigation.
function counted() {
  window.cubicfitRuns = (window.cubicfitRuns || 0) + 1;
  if (window.cubicfitFirstResult === undefined) {
    window.cubicfitFirstResult = performance.now();
  }
}

// The last run asked for ran nothing, for the reason refusal says: no
// result is shown, an earlier one least of all.
function refuse(refusal) {
  Object.assign(state, {running: false, refusal, shown: null});
  drawResult();
  counted();
}

async function runNow() {
  const mine = ++asked;
  ++pending;
  window.cubicfitPending = pending;
  state.running = true;
  drawStatus();
  const file = state.file;
  try {
    let input;
    try {
      input = file ? await readWhole(file) : new TextEncoder().encode($('data').value);
    } catch (refusal) {
      // The file is not read (changed, deleted, too large): nothing runs,
      // neither the file's old bytes nor the text area's.
      if (mine === asked) refuse(refusal);
      return;
    }
    // A run asked for since, or text typed, supersedes this one.
    if (mine !== asked) return;
    if (file) showFile(input);
    const result = await window.cubicfit.run(input);
    if (mine === asked) {
      Object.assign(state, {running: false, refusal: null, shown: {input, result}});
      drawResult();
      counted();
    }
  } catch (e) {
    if (mine === asked) refuse(['statusError', e]);
  } finally {
    --pending;
    window.cubicfitPending = pending;
  }
}

// --- Input -----------------------------------------------------------------

// A file read anew shows its new start and size.
function showFile(bytes) {
  $('data').value = forDisplay(bytes.subarray(0, shownBytes), bytes.length <= shownBytes);
  state.fileSize = bytes.length;
  drawInputNote();
}

// Text typed wins: a run of the file under way is dropped, its bytes never
// shown, and the page says again what it shows.
function typed() {
  if (state.file && state.running) {
    ++asked;
    state.running = false;
    drawStatus();
  }
  state.file = null;
  drawInputNote();
}

async function openFile(file) {
  let start;
  try {
    start = await readStart(file);
  } catch {
    // A folder chosen or dropped has no bytes to read.
    drawInputNote(say('folder', file.name));
    return;
  }
  Object.assign(state, {file, fileSize: file.size});
  $('data').value = forDisplay(start, file.size <= shownBytes);
  drawInputNote();
  await runNow();
}

function useText(text) {
  state.file = null;
  $('data').value = text;
  drawInputNote();
  return runNow();
}

// A mend of the text as it is now, run, with the focus back in the text.
async function mend(change) {
  const ran = useText(change($('data').value));
  $('data').focus();
  await ran;
}

const mends = {
  rows: (text) => {
    const rows = pageWarnings.rowsOf(new TextEncoder().encode(text));
    return rows && rows.length === 6 ? pageWarnings.threeRows(rows) : text;
  },
  utf16: (text) => text.replace(/^\ufeff/, ''),
};

// --- Wiring ----------------------------------------------------------------

$('run').addEventListener('click', runNow);
document.addEventListener('keydown', (e) => {
  if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
    e.preventDefault();
    runNow();
  }
});
$('data').addEventListener('input', typed);
$('file').addEventListener('change', (e) => {
  const file = e.target.files[0];
  // Emptied, so that the same file chosen again is a change, and read
  // again: the engines tell of none where the input holds it already.
  e.target.value = '';
  if (file) openFile(file);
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
$('messages').addEventListener('click', (e) => {
  const code = Object.keys(fixes).find((c) => e.target.id === `fix-${c}`);
  if (code) mend(mends[code]);
});
$('equal').addEventListener('change', drawResult);
$('language').addEventListener('click', () => {
  state.lang = state.lang === 'ja' ? 'en' : 'ja';
  drawTexts();
  drawInputNote();
  drawResult();
});
$('save-report').addEventListener('click', () => saveFile('report'));
$('save-shape').addEventListener('click', () => saveFile('shape'));
$('save-svg').addEventListener('click', saveSvg);
$('save-png').addEventListener('click', savePng);
for (const name of copyFormats) $(`copy-${name}`).addEventListener('click', () => copyFit(name));
new ResizeObserver(measurePlot).observe($('plot'));
// A new width redraws the result once the resizing has settled, and only
// if it was drawn for another width: a result shown since is not
// replaced under whoever is reading it.
let resizing = 0;
window.addEventListener('resize', () => {
  clearTimeout(resizing);
  resizing = setTimeout(() => {
    if (state.drawnWidth !== window.innerWidth) drawResult();
  }, 150);
});

drawTexts();
drawInputNote();
runNow();
