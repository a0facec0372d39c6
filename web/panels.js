// The page's panels, each drawn by its own function from the state
// (state.js) alone: whatever draws the page again (a run, the language,
// the scales, the window's width) shows the run shown or, where none is,
// nothing of any earlier one.  Contract:
//   drawTexts()      the page's fixed texts and the language button.
//   drawInputNote(extra)  what the input is (file or text), and extra, a
//                    text of the moment, after it.
//   drawStatus()     the status line: a run under way, a refusal, or the
//                    shown run's exit status.
//   drawResult()     the status and every panel of the shown run: the
//                    messages, the curve, the report, the points, the plot
//                    and the save buttons.
//   measurePlot()    takes the plot box's width (for a ResizeObserver).
//   fixes            the warning codes whose buttons #fix-CODE mend the
//                    input, with each button's text key.
// The status's text and a run's other parts are built apart and put in
// whole: the page changes once a part, not at every element.
import cubicfitTexts from '../src/texts.json' with {type: 'json'};
import {alongU, fitQuality, hypotenuse} from './exact.js';
import {copyFormats, formula, spelt} from './copies.js';
import {shownBytes} from './input.js';
import {drawPlot} from './plot.js';
import {$, files, say, state, withNames} from './state.js';
import {warningTexts} from './texts.js';
import {pageWarnings} from './warnings.js';

// The program's console lines, with their meaning and what to do in both
// languages: from src/texts.json, their one home.
const messages = cubicfitTexts.lines.map((line) => ({
  text: cubicfitTexts.texts[line.text] + (line.file ? ` : ${files[line.file]}` : ''),
  ja: line.ja,
  en: line.en,
}));
const sjis = new TextDecoder('shift_jis');
// Segments of the exact curve drawn over the samples' span of t.
const exactSegments = 100;

export const fixes = {rows: 'rowsFix', utf16: 'utf16Fix'};

export function drawTexts() {
  document.documentElement.lang = state.lang;
  for (const e of document.querySelectorAll('[data-text]')) e.textContent = say(e.dataset.text);
  $('language').textContent = say('language');
  $('language').lang = say('languageCode');
}

export function drawInputNote(extra) {
  const notes = [state.file ? say('fileNote', state.file.name, state.fileSize) : say('textNote')];
  if (state.file && state.fileSize > shownBytes) notes.push(say('fileCut', shownBytes));
  if (extra) notes.push(extra);
  $('file-note').textContent = notes.join(' ');
}

// The shown run's console lines.
const linesOf = (r) => sjis.decode(r.stdout).split('\n').filter((l) => l !== '');

export function drawStatus() {
  const status = $('status');
  const r = state.shown && state.shown.result;
  if (state.running) {
    status.className = '';
    status.textContent = say('statusRunning');
  } else if (state.refusal) {
    status.className = 'failed';
    status.textContent = say(...state.refusal);
  } else if (r) {
    const warned = linesOf(r).length > 0 || r.warnings.length > 0;
    status.className = r.status !== 0 ? 'failed' : warned ? 'warned' : '';
    status.textContent = r.status === 0 ? say(warned ? 'statusWarned' : 'statusOk') : say('statusFailed', r.status);
  } else {
    status.className = '';
    status.textContent = '';
  }
}

// An element with its text, and a language of its own where the page's
// is another.
function textElement(name, text, language) {
  const e = document.createElement(name);
  e.textContent = text;
  if (language && language !== state.lang) e.lang = language;
  return e;
}

// A list item: what was said, then its meaning and what to do.
function explained(said, saidLang, [meaning, remedy]) {
  const li = document.createElement('li');
  li.append(textElement('code', said, saidLang));
  const separator = state.lang === 'ja' ? '：' : ': ';
  for (const [label, body] of [[say('meaning'), meaning], [say('remedy'), remedy]]) {
    // Code is marked as in the documents; the page shows it plain.
    li.append(textElement('p', label + separator + withNames(body).replace(/`/g, '')));
  }
  return li;
}

function drawMessages() {
  const list = document.createDocumentFragment();
  const {input, result: r} = state.shown || {};
  for (const code of r ? r.warnings : []) {
    const li = explained(`${say('pageWarning')} (${code})`, state.lang, warningTexts[code][state.lang]);
    li.dataset.warning = code;
    // Six rows can be run as the samples they are, and read both ways.
    const rows = code === 'rows' && pageWarnings.rowsOf(input);
    const six = rows && rows.length === 6;
    if (six) {
      for (const [key, reading] of [['readAsProgram', r.samples], ['readAsRows', pageWarnings.asSamples(rows)]]) {
        li.append(textElement('p', `${say(key)}: x = ${reading.x.join(' ')}; y = ${reading.y.join(' ')}; ` +
            `t = ${reading.t.join(' ')}`));
      }
    }
    if (fixes[code] && (code !== 'rows' || six)) {
      const button = textElement('button', say(fixes[code]));
      button.type = 'button';
      button.id = `fix-${code}`;
      li.append(button);
    }
    list.append(li);
  }
  for (const line of r ? linesOf(r) : []) {
    const known = messages.find((m) => line.startsWith(m.text));
    if (known) {
      list.append(explained(line, 'ja', known[state.lang]));
    } else {
      const li = document.createElement('li');
      li.append(textElement('code', line, 'ja'));
      list.append(li);
    }
  }
  $('messages').replaceChildren(list);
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

function drawCurve() {
  const r = state.shown && state.shown.result;
  for (const name of copyFormats) $(`copy-${name}`).disabled = !(r && r.coefficients);
  $('copy-note').textContent = '';
  if (!r) {
    $('curve').replaceChildren();
    return;
  }
  if (!r.coefficients) {
    $('curve').replaceChildren(textElement('p', say('noCurve')));
    return;
  }
  const box = document.createDocumentFragment();
  const {x: cx, y: cy} = r.coefficients;
  // A region of its own, which scrolls where the page is narrower than a
  // formula: a number is never broken across lines.
  const formulas = textElement('pre', `${formula('x', cx)}\n${formula('y', cy)}`);
  formulas.tabIndex = 0;
  formulas.setAttribute('aria-label', say('formulas'));
  box.append(formulas);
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

function drawReport() {
  const r = state.shown && state.shown.result;
  const report = $('report');
  report.lang = r && r.report ? 'ja' : state.lang;
  report.textContent = !r ? '' : r.report ? sjis.decode(r.report) : say('noReport');
}

// The shown run's shape file as [x text, y text] pairs.
function shapePoints() {
  const shape = state.shown && state.shown.result.shape;
  if (!shape) return [];
  return new TextDecoder('ascii').decode(shape).split('\n').filter((l) => l !== '')
      .map((l) => l.split('\t'));
}

function drawPoints(points) {
  const body = document.createDocumentFragment();
  $('points').hidden = points.length === 0;
  $('no-points').hidden = points.length > 0 || !state.shown;
  points.forEach(([x, y], k) => {
    const tr = document.createElement('tr');
    for (const cell of [String(k + 1), ((k + 1) * 5 / 100).toFixed(2), x, y]) {
      tr.append(textElement('td', cell));
    }
    body.append(tr);
  });
  $('points').tBodies[0].replaceChildren(body);
}

// The plot box's width, kept by a ResizeObserver, which is told it after
// each layout: reading it from the box as a run is shown would force a
// layout of the whole page first.  Measured anew only where the window
// has another width than when it was last told, as when the observer
// has not yet been told of a resize.
const plotBox = {width: 0, window: -1};
export function measurePlot() {
  plotBox.width = $('plot').clientWidth;
  plotBox.window = window.innerWidth;
}
function plotWidth() {
  if (plotBox.window !== window.innerWidth) measurePlot();
  return plotBox.width;
}

// The exact curve at exactSegments + 1 parameter values over the
// samples' span of t, from the exact cubics in powers of u: in double
// arithmetic, good to far below a pixel wherever t lies.  A plot is drawn
// only where the shape file's points, and so both coordinates' samples,
// are finite: then both exact fits are unique, or neither.  The u form's
// coefficients can still pass the largest double (two t a denormal apart),
// and a point without both coordinates is left out.
function exactCurve(r) {
  if (!r.inU) return [];
  const [xs, ys] = [alongU(r.inU.x.u, exactSegments), alongU(r.inU.y.u, exactSegments)];
  return xs.map((x, j) => ({x, y: ys[j]})).filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
}

// The plot of the shown run, and the buttons that save it.
function drawFigure(shape, width) {
  const r = state.shown && state.shown.result;
  const box = $('plot');
  const curve = shape.map(([x, y]) => ({x: parseFloat(x), y: parseFloat(y)}))
      .filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
  $('save-svg').disabled = $('save-png').disabled = curve.length === 0;
  if (curve.length === 0) {
    box.replaceChildren(...(r ? [textElement('p', say('noPlot'))] : []));
    return;
  }
  const dots = [0, 1, 2, 3, 4, 5].map((i) => ({x: r.samples.x[i], y: r.samples.y[i], t: r.samples.t[i]}))
      .filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
  drawPlot(box, {curve, dots, exact: exactCurve(r),
    span: [Math.min(...r.samples.t), Math.max(...r.samples.t)], equal: $('equal').checked, width}, say);
}

// Only what the run wrote can be saved: an emptied file is not.
function drawSaving() {
  const r = state.shown && state.shown.result;
  $('save-report').disabled = !(r && r.report && r.report.length > 0);
  $('save-shape').disabled = !(r && r.shape && r.shape.length > 0);
}

export function drawResult() {
  state.drawnWidth = window.innerWidth;
  // For the tests: a redraw for a new width comes after the resizing has
  // settled, and this says it has come.
  window.cubicfitDrawnWidth = state.drawnWidth;
  const width = plotWidth();
  drawStatus();
  drawMessages();
  drawCurve();
  drawReport();
  const points = shapePoints();
  drawPoints(points);
  drawFigure(points, width);
  drawSaving();
}
