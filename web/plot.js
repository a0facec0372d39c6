// The plot, in SVG: the samples as dots labelled with their t, the shape
// file's points as a line, and the exact curve over the samples' span of t
// as a lighter line beneath it.  Contract:
//   drawPlot(box, picture, say)  draws into the element box, in place of
//     what it held, as wide as picture.width (280 to 960 pixels).  picture holds dots
//     ([{x, y, t}]), curve and exact ([{x, y}], every value finite; curve
//     not empty), span ([lo, hi] of the samples' t), equal (true for
//     equal scales on both axes) and width (the box's, as the caller
//     keeps it, so that drawing forces no layout).  say(key, ...) gives a
//     text of texts.js.
//     The svg element's data-frame holds the plot area's box.
// Drawn with presentation attributes only, so that a saved SVG looks as the
// page shows it.
'use strict';

const drawPlot = (() => {
  const svgNS = 'http://www.w3.org/2000/svg';
  const ink = {axis: '#333333', grid: '#e4e6ea', curve: '#1f5fa8', exact: '#9cc3ee', sample: '#b4501a',
    text: '#222222'};
  const font = 'system-ui, "Segoe UI", "Yu Gothic UI", "Meiryo", sans-serif';
  function el(name, attrs, parent) {
    const e = document.createElementNS(svgNS, name);
    for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
    if (parent) parent.append(e);
    return e;
  }
  // A label's width, at most, in the fonts of `font` (DejaVu Sans, the
  // widest, sets each character's width in em; past Latin-1, as the
  // Japanese legend, a full em): known without a layout of the page or a
  // canvas's font, which would delay the first result.
  const em = {'.': 0.32, '-': 0.37, 't': 0.4, '=': 0.84, '+': 0.84};
  const textWidth = (text, size) => [...text].reduce((sum, c) => sum + (em[c] || (c > '\u00ff' ? 1 : 0.64)), 0) * size;
  function label(parent, x, y, text, attrs = {}) {
    const e = el('text', {x, y, fill: ink.text, 'font-family': font, 'font-size': 12, ...attrs}, parent);
    e.textContent = text;
    return e;
  }

  // Round tick values from 1, 2 or 5 times a power of ten, about `count`
  // of them over [lo, hi].
  function ticks(lo, hi, count) {
    const raw = (hi - lo) / count;
    const power = Math.pow(10, Math.floor(Math.log10(raw)));
    const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw);
    const out = [];
    for (let v = Math.ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) {
      out.push(Math.abs(v) < step * 1e-9 ? 0 : v);
    }
    return {values: out, decimals: Math.max(0, -Math.floor(Math.log10(step)))};
  }

  // [lo, hi] of the values, widened a little, never empty.
  function extent(values) {
    let lo = Math.min(...values);
    let hi = Math.max(...values);
    if (lo === hi) {
      const pad = lo === 0 ? 1 : Math.abs(lo) * 0.1;
      lo -= pad;
      hi += pad;
    }
    const margin = (hi - lo) * 0.05;
    return [lo - margin, hi + margin];
  }

  function drawPlot(box, picture, say) {
    const {curve, dots, exact} = picture;
    const all = curve.concat(dots, exact);
    const width = Math.max(280, Math.min(picture.width || 640, 960));
    // The legend: where there is room, the samples and the shape file side
    // by side and the exact curve below; where the plot is narrow, one entry
    // under another, each label's bracketed part on a line of its own.  The
    // shape file's entry, beside, starts 240 pixels in from the frame's
    // left and must end inside the picture's right margin.
    const left = 64;
    const narrow = left + 240 + 18 + textWidth(say('curve'), 13) > width - 16;
    const split = (text) => {
      const m = narrow && text.match(/^(.*?) ?([（(].*)$/);
      return m ? [m[1], m[2]] : [text];
    };
    const entries = [];
    let line = 0;
    for (const [mark, text, className, beside] of [['dot', say('samples'), '', false],
      ['curve', say('curve'), '', !narrow], ...(exact.length > 0 ? [['exact', say('exactCurve', ...picture.span), 'exact-label', false]] : [])]) {
      if (entries.length > 0 && !beside) line += entries[entries.length - 1].text.length;
      const parts = split(text);
      entries.push({mark, text: parts, className, x: beside ? left + 240 : (narrow ? 16 : left), line});
    }
    const lines = line + entries[entries.length - 1].text.length;
    const pad = {left, right: 16, top: 16, bottom: 76 + 22 * (lines - 1)};
    const w = width - pad.left - pad.right;
    const h = Math.max(240, Math.round(Math.min(w * 0.65, 460)));
    const height = pad.top + h + pad.bottom;
    let [x0, x1] = extent(all.map((p) => p.x));
    let [y0, y1] = extent(all.map((p) => p.y));
    if (picture.equal) {
      // One unit is as long on both axes: the narrower range widens.
      const perPixel = Math.max((x1 - x0) / w, (y1 - y0) / h);
      const xc = (x0 + x1) / 2;
      const yc = (y0 + y1) / 2;
      [x0, x1] = [xc - perPixel * w / 2, xc + perPixel * w / 2];
      [y0, y1] = [yc - perPixel * h / 2, yc + perPixel * h / 2];
    }
    const sx = (v) => pad.left + (v - x0) / (x1 - x0) * w;
    const sy = (v) => pad.top + (y1 - v) / (y1 - y0) * h;
    const svg = el('svg', {xmlns: svgNS, viewBox: `0 0 ${width} ${height}`, width, height,
      role: 'img', 'aria-label': say('plotLabel')});
    el('title', {}, svg).textContent = say('plotLabel');
    el('rect', {x: 0, y: 0, width, height, fill: '#ffffff'}, svg);
    svg.dataset.frame = JSON.stringify({left: pad.left, top: pad.top, right: pad.left + w, bottom: pad.top + h});

    // The grid lines are one path and the ticks another, beneath the
    // labels: a few elements to make, however many lines.
    const xt = ticks(x0, x1, Math.max(3, Math.round(w / 90)));
    const yt = ticks(y0, y1, Math.max(3, Math.round(h / 60)));
    const grid = [...xt.values.map((v) => `M${sx(v)} ${pad.top}V${pad.top + h}`),
      ...yt.values.map((v) => `M${pad.left} ${sy(v)}H${pad.left + w}`)];
    const tickMarks = [...xt.values.map((v) => `M${sx(v)} ${pad.top + h}V${pad.top + h + 5}`),
      ...yt.values.map((v) => `M${pad.left - 5} ${sy(v)}H${pad.left}`)];
    el('path', {d: grid.join(''), stroke: ink.grid, fill: 'none'}, svg);
    el('path', {d: tickMarks.join(''), stroke: ink.axis, fill: 'none'}, svg);
    for (const v of xt.values) label(svg, sx(v), pad.top + h + 18, v.toFixed(xt.decimals), {'text-anchor': 'middle'});
    for (const v of yt.values) label(svg, pad.left - 8, sy(v) + 4, v.toFixed(yt.decimals), {'text-anchor': 'end'});
    el('rect', {x: pad.left, y: pad.top, width: w, height: h, fill: 'none', stroke: ink.axis}, svg);
    label(svg, pad.left + w / 2, pad.top + h + 36, 'x', {'text-anchor': 'middle', 'font-style': 'italic'});
    label(svg, 14, pad.top + h / 2, 'y', {'text-anchor': 'middle', 'font-style': 'italic'});

    if (exact.length > 0) {
      el('polyline', {
        class: 'exact-curve', fill: 'none', stroke: ink.exact, 'stroke-width': 4,
        'stroke-linejoin': 'round', points: exact.map((p) => `${sx(p.x).toFixed(2)},${sy(p.y).toFixed(2)}`).join(' '),
      }, svg);
    }
    el('polyline', {
      class: 'curve', fill: 'none', stroke: ink.curve, 'stroke-width': 2,
      points: curve.map((p) => `${sx(p.x).toFixed(2)},${sy(p.y).toFixed(2)}`).join(' '),
    }, svg);
    const marks = el('g', {}, svg);
    for (const p of dots) {
      const c = el('circle', {class: 'sample', cx: sx(p.x), cy: sy(p.y), r: 5,
        fill: ink.sample, stroke: '#ffffff', 'stroke-width': 1.5}, marks);
      c.dataset.x = p.x;
      c.dataset.y = p.y;
    }
    // Each label beside its dot, right of it or else left of it, or where
    // neither side has room as near it as the frame allows; drawn over dots
    // and curve with a white edge so that none hides another.
    const [inLeft, inRight] = [pad.left + 2, pad.left + w - 2];
    for (const p of dots) {
      const text = `t=${p.t}`;
      const wide = textWidth(text, 12);
      const [right, leftOf] = [sx(p.x) + 8, sx(p.x) - 8 - wide];
      const x = right + wide <= inRight ? right : leftOf >= inLeft ? leftOf :
        Math.max(inLeft, Math.min(sx(p.x) - wide / 2, inRight - wide));
      const above = sy(p.y) - 20 >= pad.top;
      label(marks, x, above ? sy(p.y) - 8 : sy(p.y) + 18, text, {
        stroke: '#ffffff', 'stroke-width': 3, 'paint-order': 'stroke', class: 'sample-label',
      });
    }
    const legend = el('g', {class: 'legend'}, svg);
    entries.forEach(({mark, text, className, x, line}) => {
      const y = pad.top + h + 62 + 22 * line;
      if (mark === 'dot') el('circle', {cx: x + 6, cy: y - 4, r: 5, fill: ink.sample}, legend);
      else el('line', {x1: x, x2: x + 14, y1: y - 4, y2: y - 4, stroke: ink[mark], 'stroke-width': mark === 'exact' ? 4 : 2}, legend);
      const e = label(legend, x + 18, y, '', {'font-size': 13, ...(className ? {class: className} : {})});
      text.forEach((part, k) => {
        const span = el('tspan', k === 0 ? {} : {x: x + 18, dy: 22}, e);
        span.textContent = part;
      });
    });
    // Built apart and put in whole: the page changes once, not at every
    // element.
    box.replaceChildren(svg);
  }

  return drawPlot;
})();

export {drawPlot};
