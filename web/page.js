// The page: runs the program on korvanel.dat's bytes and shows what it
// wrote, with a plot of the samples and the fitted curve.  Nothing leaves
// the computer: the program is inlined, and the page's security policy
// forbids every connection.
'use strict';

(function () {
  const texts = {
    ja: {
      subtitle: '6個の点に最小二乗法で3次のパラメーター曲線を当てはめます。',
      privacy: '計算はすべてこのコンピューターの中で行います。データはどこにも送られません。',
      inputHeading: '入力：korvanel.dat',
      inputHelp: '数値を18個、空白か改行で区切って書きます。xの値6個、yの値6個、tの値6個の順です。',
      dataLabel: 'korvanel.dat の内容',
      fileLabel: 'ファイルを開く：',
      run: '実行',
      runHint: 'Ctrl+Enter でも実行できます。ファイルはここにドロップしても開けます。',
      fileNote: (name, size) => `開いたファイル「${name}」（${size}バイト）の内容を、そのままプログラムに渡します。文字を編集すると、編集した文字を使います。`,
      textNote: '入力欄の文字をUTF-8でプログラムに渡します。',
      resultHeading: '結果',
      statusOk: '終了コード 0：正常に終了しました。',
      statusWarned: '終了コード 0：終了しましたが、警告があります。',
      statusFailed: (code) => `終了コード ${code}：失敗しました。下の対処を確認してください。`,
      statusRunning: '実行しています…',
      statusError: (e) => `プログラムを実行できませんでした：${e}`,
      meaning: '意味',
      remedy: '対処',
      plotHeading: '図',
      equalScales: 'x軸とy軸の目盛りをそろえる',
      plotLabel: '標本の6点と、求めた曲線の21点の図',
      samples: '標本点（korvanel.dat）',
      curve: '曲線（output_shape.dat、t = 0.05～1.05）',
      noPlot: '描ける点がありません（曲線のファイルがないか、値が数ではありません）。',
      reportHeading: 'レポート：output_curve.dat',
      noReport: '（ファイルはありません）',
      pointsHeading: '曲線の21点：output_shape.dat',
      pointNumber: '番号',
      saveHeading: '保存',
      saveReport: 'output_curve.dat を保存',
      saveShape: 'output_shape.dat を保存',
      crlf: 'Windowsの改行（CRLF）で保存する（Windows版の出力と同じ）',
      language: 'English',
      languageCode: 'en',
    },
    en: {
      subtitle: 'Fits a parametric cubic curve to six points by least squares.',
      privacy: 'Everything is computed on this computer; no data leaves it.',
      inputHeading: 'Input: korvanel.dat',
      inputHelp: '18 numbers separated by blanks or line ends: six x values, six y values, then six parameter values t.',
      dataLabel: 'Contents of korvanel.dat',
      fileLabel: 'Open a file:',
      run: 'Run',
      runHint: 'Ctrl+Enter runs it too. A file can also be dropped here.',
      fileNote: (name, size) => `The bytes of the file "${name}" (${size} bytes) go to the program unchanged. Editing the text uses the text instead.`,
      textNote: 'The text above goes to the program as UTF-8.',
      resultHeading: 'Result',
      statusOk: 'Exit status 0: the whole job was done.',
      statusWarned: 'Exit status 0: done, with a warning.',
      statusFailed: (code) => `Exit status ${code}: the run failed. See below for what to do.`,
      statusRunning: 'Running…',
      statusError: (e) => `The program could not be run: ${e}`,
      meaning: 'Meaning',
      remedy: 'What to do',
      plotHeading: 'Plot',
      equalScales: 'Equal scales on both axes',
      plotLabel: 'The six samples and the 21 points of the fitted curve',
      samples: 'samples (korvanel.dat)',
      curve: 'fitted curve (output_shape.dat, t = 0.05 … 1.05)',
      noPlot: 'Nothing to plot (no shape file, or its values are not numbers).',
      reportHeading: 'Report: output_curve.dat',
      noReport: '(no such file)',
      pointsHeading: 'The 21 points of the curve: output_shape.dat',
      pointNumber: 'No.',
      saveHeading: 'Save',
      saveReport: 'Save output_curve.dat',
      saveShape: 'Save output_shape.dat',
      crlf: 'Save with Windows line ends (CRLF), as the Windows build writes them',
      language: '日本語',
      languageCode: 'ja',
    },
  };

  // The program's messages, by their Japanese text, as its guide explains
  // them.
  const messages = [
    {
      text: 'ファイルが見つかりません',
      ja: ['入力ファイルを開けません。', 'korvanel.dat の内容を入力してから実行します。'],
      en: ['File not found: the input cannot be opened.', 'Enter the contents of korvanel.dat, then run.'],
    },
    {
      text: 'ファイルが作成できません',
      ja: ['出力ファイルを作れないか、最後まで書き込めません。', 'ページを読み込み直して、もう一度実行します。'],
      en: ['File cannot be created, or not written in full.', 'Reload the page and run again.'],
    },
    {
      text: 'データが読み込めません',
      ja: ['18個の数値を読み込めません。読めた値はレポートに残り、読めなかった値は 0.00 と表示されます。',
        '数値が18個あるか確かめます。カンマ、見出し、NA、全角の数字や全角スペースは使えません。ファイルはUTF-8（BOM付きも可）かShift_JISで保存します。UTF-16（Unicode）は読めません。'],
      en: ['Data cannot be read: fewer than 18 numbers could be read. The report shows what was read; unread values appear as 0.00.',
        'Check that there are 18 numbers. Commas, a header, NA, full-width digits or spaces cannot be read. Save the file as UTF-8 (with or without a BOM) or Shift_JIS, not UTF-16 ("Unicode").'],
    },
    {
      text: '入力した行列は正則ではない!!',
      ja: ['警告：正規方程式の行列が特異に近く、結果は信頼できません。nan や inf が出ることがあります。',
        '6個の点に、それぞれ異なるtの値を与えます。tは0から1の範囲に広げます。'],
      en: ['Warning: the matrix of the normal equations is (nearly) singular; the results cannot be trusted and may be nan or inf.',
        'Give each of the six samples its own parameter value t, spread over [0, 1].'],
    },
  ];

  const $ = (id) => document.getElementById(id);
  const sjis = new TextDecoder('shift_jis');
  let lang = (navigator.languages && navigator.languages[0]) || navigator.language || 'ja';
  lang = /^ja\b/i.test(lang) || lang === '' ? 'ja' : 'en';
  let fileBytes = null;
  let fileName = '';
  let last = null;   // the last run's result and its input

  // --- The program -------------------------------------------------------

  const wasmText = $('wasm').textContent.trim();
  const wasmBytes = Uint8Array.from(atob(wasmText), (c) => c.charCodeAt(0));
  const ready = WebAssembly.compile(wasmBytes).then(
      (module) => makeCubicfitRunner(createCubicfit, module));

  // run(bytes): korvanel.dat's bytes in; {status, stdout, report, shape}
  // out, the last three Uint8Array (null for a file the run did not make).
  window.cubicfit = {
    run: async (bytes) => (await ready)({'korvanel.dat': bytes}),
  };

  // --- Texts -------------------------------------------------------------

  function t(key, ...args) {
    const v = texts[lang][key];
    return typeof v === 'function' ? v(...args) : v;
  }

  function applyLanguage() {
    document.documentElement.lang = lang;
    for (const el of document.querySelectorAll('[data-text]')) el.textContent = t(el.dataset.text);
    $('language').textContent = t('language');
    $('language').lang = t('languageCode');
    showInputNote();
    if (last) show(last.input, last.result);
  }

  function showInputNote() {
    $('file-note').textContent = fileBytes ? t('fileNote', fileName, fileBytes.length) : t('textNote');
  }

  // --- Input -------------------------------------------------------------

  function inputBytes() {
    return fileBytes || new TextEncoder().encode($('data').value);
  }

  // For showing a file in the text area only; the program gets its bytes.
  function decodeForDisplay(bytes) {
    if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes);
    if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes);
    try {
      return new TextDecoder('utf-8', {fatal: true}).decode(bytes);
    } catch (e) {
      return sjis.decode(bytes);
    }
  }

  async function openFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    $('data').value = decodeForDisplay(bytes);
    fileBytes = bytes;
    fileName = file.name;
    showInputNote();
    await runNow();
  }

  // --- Running and showing -----------------------------------------------

  async function runNow() {
    const input = inputBytes();
    $('status').className = '';
    $('status').textContent = t('statusRunning');
    try {
      const result = await window.cubicfit.run(input);
      last = {input, result};
      show(input, result);
    } catch (e) {
      $('status').className = 'failed';
      $('status').textContent = t('statusError', e);
    }
    // For the tests and the benchmark: how many runs the page has shown,
    // and when the first was on the page, in milliseconds from the start
    // of the page's navigation.
    window.cubicfitRuns = (window.cubicfitRuns || 0) + 1;
    if (window.cubicfitFirstResult === undefined) {
      window.cubicfitFirstResult = performance.now();
    }
  }

  let drawnWidth = 0;
  function show(input, r) {
    drawnWidth = window.innerWidth;
    const lines = sjis.decode(r.stdout).split('\n').filter((l) => l !== '');
    const warned = lines.length > 0;
    $('status').className = r.status === 0 ? '' : 'failed';
    $('status').textContent = r.status === 0 ? t(warned ? 'statusWarned' : 'statusOk') : t('statusFailed', r.status);
    const list = $('messages');
    list.replaceChildren();
    for (const line of lines) {
      const li = document.createElement('li');
      const code = document.createElement('code');
      code.textContent = line;
      li.append(code);
      const known = messages.find((m) => line.startsWith(m.text));
      if (known) {
        const [meaning, remedy] = known[lang];
        const separator = lang === 'ja' ? '：' : ': ';
        for (const [label, body] of [[t('meaning'), meaning], [t('remedy'), remedy]]) {
          const p = document.createElement('p');
          p.textContent = label + separator + body;
          li.append(p);
        }
      }
      list.append(li);
    }
    $('report').textContent = r.report ? sjis.decode(r.report) : t('noReport');
    const points = parseShape(r.shape);
    showTable(points);
    plot(parseSamples(input), points);
    $('save-report').disabled = r.report === null;
    $('save-shape').disabled = r.shape === null;
  }

  // The shape file's lines as [x text, y text] pairs.
  function parseShape(bytes) {
    if (!bytes) return [];
    return new TextDecoder('ascii').decode(bytes).split('\n').filter((l) => l !== '')
        .map((l) => l.split('\t'));
  }

  // The six samples for the plot, read from the input as the program reads
  // it: the first 18 numbers, after a UTF-8 byte-order mark.  Only the
  // plot uses them; what the program read is in its report.
  function parseSamples(bytes) {
    const text = new TextDecoder('utf-8').decode(bytes);   // drops a BOM
    const words = text.trim().split(/[ \t\r\n\v\f]+/).slice(0, 18).map(Number);
    if (words.length < 18) return [];
    return [0, 1, 2, 3, 4, 5].map((i) => ({x: words[i], y: words[i + 6], t: words[i + 12]}));
  }

  function showTable(points) {
    const body = $('points').tBodies[0];
    body.replaceChildren();
    points.forEach(([x, y], k) => {
      const tr = document.createElement('tr');
      for (const cell of [String(k + 1), ((k + 1) * 5 / 100).toFixed(2), x, y]) {
        const td = document.createElement('td');
        td.textContent = cell;
        tr.append(td);
      }
      body.append(tr);
    });
  }

  // --- The plot, in SVG --------------------------------------------------

  const svgNS = 'http://www.w3.org/2000/svg';
  function el(name, attrs, parent) {
    const e = document.createElementNS(svgNS, name);
    for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
    if (parent) parent.append(e);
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

  function plot(samples, shape) {
    const box = $('plot');
    box.replaceChildren();
    const curve = shape.map(([x, y]) => ({x: parseFloat(x), y: parseFloat(y)}))
        .filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
    const dots = samples.filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
    const all = curve.concat(dots);
    if (curve.length === 0 || all.length === 0) {
      const p = document.createElement('p');
      p.textContent = t('noPlot');
      box.append(p);
      return;
    }
    const width = Math.max(280, Math.min(box.clientWidth || 640, 960));
    const height = Math.round(Math.min(width * 0.7, 520));
    // The legend's two entries stand side by side where there is room.
    const narrow = width < 560;
    const pad = {left: 64, right: 16, top: 16, bottom: narrow ? 92 : 72};
    const w = width - pad.left - pad.right;
    const h = height - pad.top - pad.bottom;
    let [x0, x1] = extent(all.map((p) => p.x));
    let [y0, y1] = extent(all.map((p) => p.y));
    if ($('equal').checked) {
      // One unit is as long on both axes: the narrower range widens.
      const perPixel = Math.max((x1 - x0) / w, (y1 - y0) / h);
      const xc = (x0 + x1) / 2;
      const yc = (y0 + y1) / 2;
      [x0, x1] = [xc - perPixel * w / 2, xc + perPixel * w / 2];
      [y0, y1] = [yc - perPixel * h / 2, yc + perPixel * h / 2];
    }
    const sx = (v) => pad.left + (v - x0) / (x1 - x0) * w;
    const sy = (v) => pad.top + (y1 - v) / (y1 - y0) * h;
    const svg = el('svg', {viewBox: `0 0 ${width} ${height}`, role: 'img', 'aria-label': t('plotLabel')}, box);
    el('title', {}, svg).textContent = t('plotLabel');

    const grid = el('g', {class: 'grid'}, svg);
    const axes = el('g', {class: 'axis'}, svg);
    const xt = ticks(x0, x1, Math.max(3, Math.round(w / 90)));
    const yt = ticks(y0, y1, Math.max(3, Math.round(h / 60)));
    for (const v of xt.values) {
      el('line', {x1: sx(v), x2: sx(v), y1: pad.top, y2: pad.top + h}, grid);
      el('line', {x1: sx(v), x2: sx(v), y1: pad.top + h, y2: pad.top + h + 5}, axes);
      el('text', {x: sx(v), y: pad.top + h + 18, 'text-anchor': 'middle'}, axes).textContent = v.toFixed(xt.decimals);
    }
    for (const v of yt.values) {
      el('line', {x1: pad.left, x2: pad.left + w, y1: sy(v), y2: sy(v)}, grid);
      el('line', {x1: pad.left - 5, x2: pad.left, y1: sy(v), y2: sy(v)}, axes);
      el('text', {x: pad.left - 8, y: sy(v) + 4, 'text-anchor': 'end'}, axes).textContent = v.toFixed(yt.decimals);
    }
    el('rect', {x: pad.left, y: pad.top, width: w, height: h, fill: 'none', stroke: '#333'}, axes);
    el('text', {x: pad.left + w / 2, y: height - 40, 'text-anchor': 'middle'}, axes).textContent = 'x';
    el('text', {x: 14, y: pad.top + h / 2, 'text-anchor': 'middle'}, axes).textContent = 'y';

    el('polyline', {
      class: 'curve',
      points: curve.map((p) => `${sx(p.x).toFixed(2)},${sy(p.y).toFixed(2)}`).join(' '),
    }, svg);
    const marks = el('g', {}, svg);
    for (const p of dots) {
      const c = el('circle', {class: 'sample', cx: sx(p.x), cy: sy(p.y), r: 5}, marks);
      c.dataset.x = p.x;
      c.dataset.y = p.y;
      el('text', {x: sx(p.x) + 7, y: sy(p.y) - 7}, marks).textContent = `t=${p.t}`;
    }
    const legend = el('g', {class: 'legend'}, svg);
    const ly = height - (narrow ? 34 : 14);
    const lx = narrow ? 16 : pad.left;
    el('circle', {class: 'sample', cx: lx + 6, cy: ly - 4, r: 5}, legend);
    el('text', {x: lx + 16, y: ly}, legend).textContent = t('samples');
    const cx = narrow ? lx : lx + 240;
    const cy = narrow ? ly + 20 : ly;
    el('line', {x1: cx, x2: cx + 14, y1: cy - 4, y2: cy - 4, class: 'curve'}, legend);
    el('text', {x: cx + 16, y: cy}, legend).textContent = t('curve');
  }

  // --- Saving ------------------------------------------------------------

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
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([out], {type: 'application/octet-stream'}));
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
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
    fileBytes = null;
    showInputNote();
  });
  $('file').addEventListener('change', (e) => {
    if (e.target.files.length > 0) openFile(e.target.files[0]);
  });
  const area = $('data');
  area.addEventListener('dragover', (e) => {
    e.preventDefault();
    area.classList.add('dropping');
  });
  area.addEventListener('dragleave', () => area.classList.remove('dropping'));
  area.addEventListener('drop', (e) => {
    e.preventDefault();
    area.classList.remove('dropping');
    if (e.dataTransfer.files.length > 0) openFile(e.dataTransfer.files[0]);
  });
  $('equal').addEventListener('change', () => last && show(last.input, last.result));
  $('language').addEventListener('click', () => {
    lang = lang === 'ja' ? 'en' : 'ja';
    applyLanguage();
  });
  $('save-report').addEventListener('click', () => last && save('output_curve.dat', last.result.report));
  $('save-shape').addEventListener('click', () => last && save('output_shape.dat', last.result.shape));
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
})();
