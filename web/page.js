// The page: runs the program on korvanel.dat's bytes and shows what it
// wrote, the exact curve it fitted, what it cannot tell by itself, and a
// plot of the samples and the fitted curve.  Nothing leaves the computer:
// the program is inlined, and the page's security policy forbids every
// connection.  The page adds to the program and never redoes its work:
// the samples and coefficients it shows are the program's own doubles.
'use strict';

(function () {
  const texts = {
    ja: {
      subtitle: '6個の点に最小二乗法で3次のパラメーター曲線を当てはめます。',
      privacy: '計算はすべてこのコンピューターの中で行います。データはどこにも送られません。',
      inputHeading: '入力：{input}',
      inputHelp: '数値を18個、空白か改行で区切って書きます。xの値6個、yの値6個、tの値6個の順です。',
      dataLabel: '{input}の内容',
      fileLabel: 'ファイルから読み込む：',
      dropHint: 'ファイルは、このページのどこにドロップしても読み込めます。',
      run: '実行',
      runHint: 'Ctrl+Enterでも実行できます。',
      fileNote: (name, size) => `ファイル「${name}」（${size}バイト）を、実行のたびにディスクから読み直して、そのままプログラムに渡します。入力欄の文字を編集すると、編集した文字を使います。`,
      fileCut: (shown) => `入力欄には、ファイルの先頭${shown}バイトだけを表示しています。プログラムにはファイル全体を渡します。`,
      fileGone: (name) => `ファイル「${name}」を読み直せません（移動されたか、変更された可能性があります）。もう一度ファイルを読み込んでください。`,
      textNote: '入力欄の文字をUTF-8でプログラムに渡します。',
      resultHeading: '結果',
      statusOk: '終了コード0：正常に終了しました。',
      statusWarned: '終了コード0：終了しましたが、下の警告を確認してください。',
      statusFailed: (code) => `終了コード${code}：失敗しました。下の対処を確認してください。`,
      statusRunning: '実行しています…',
      statusError: (e) => `プログラムを実行できませんでした：${e}`,
      meaning: '意味',
      remedy: '対処',
      pageWarning: 'ページからの警告',
      rowsFix: '3行（x、y、t）に並べ替えて実行',
      utf16Fix: 'UTF-8に変換して実行',
      curveHeading: '求めた曲線',
      curveHelp: '係数は、プログラムが計算したdouble値を、元の値に戻せる最短の10進数で表したものです。',
      exactCaption: 'プログラムの係数と、有理数で正確に計算した最小2乗法の係数',
      exactCoefficient: '係数',
      exactProgram: 'プログラム',
      exactValue: '正確な値',
      exactDigits: '正しい桁数',
      exactAll: 'すべて',
      exactNone: '3次式が一つに決まらないため、正確な係数はありません。',
      exactHelp: '正確な値は、プログラムが読んだ標本点のdouble値から有理数で計算した係数を、最も近いdouble値に丸めたものです。',
      copyText: '式をコピー',
      copyRow: '表計算ソフト用の1行をコピー',
      copied: 'コピーしました。',
      copyFailed: 'コピーできませんでした。式を選択してコピーしてください。',
      residualHeading: '各標本点から曲線までの距離',
      residualNumber: '番号',
      residualDistance: '距離',
      residualMax: (d) => `最大：${d}`,
      noCurve: '曲線は求められていません。',
      plotHeading: '図',
      equalScales: 'x軸とy軸の目盛りをそろえる',
      plotLabel: '標本の6点と、求めた曲線の21点の図',
      samples: '標本点（{input}）',
      curve: '曲線（{shape}、t = 0.05～1.05）',
      exactCurve: (lo, hi) => `正確な曲線（標本点のtの範囲、t = ${lo}～${hi}）`,
      noPlot: '描ける点がありません（曲線のファイルがないか、値が数ではありません）。',
      saveSvg: '図をSVGで保存',
      savePng: '図をPNGで保存',
      reportHeading: 'レポート：{report}',
      noReport: '（ファイルはありません）',
      pointsHeading: '曲線の21点：{shape}',
      noPoints: '（点はありません）',
      pointNumber: '番号',
      saveHeading: '保存',
      saveReport: '{report}を保存',
      saveShape: '{shape}を保存',
      crlf: 'Windowsの改行（CRLF）で保存する（Windows版の出力と同じ）',
      language: 'English',
      languageCode: 'en',
    },
    en: {
      subtitle: 'Fits a parametric cubic curve to six points by least squares.',
      privacy: 'Everything is computed on this computer; no data leaves it.',
      inputHeading: 'Input: {input}',
      inputHelp: '18 numbers separated by blanks or line ends: six x values, six y values, then six parameter values t.',
      dataLabel: 'Contents of {input}',
      fileLabel: 'Read a file:',
      dropHint: 'A file dropped anywhere on this page is read too.',
      run: 'Run',
      runHint: 'Ctrl+Enter runs it too.',
      fileNote: (name, size) => `The file "${name}" (${size} bytes) is read again from disk for each run and goes to the program unchanged. Editing the text uses the text instead.`,
      fileCut: (shown) => `The text area shows the file's first ${shown} bytes only; the program gets the whole file.`,
      fileGone: (name) => `The file "${name}" cannot be read again (it may have been moved or changed). Read the file again.`,
      textNote: 'The text above goes to the program as UTF-8.',
      resultHeading: 'Result',
      statusOk: 'Exit status 0: the whole job was done.',
      statusWarned: 'Exit status 0: done, but see the warnings below.',
      statusFailed: (code) => `Exit status ${code}: the run failed. See below for what to do.`,
      statusRunning: 'Running…',
      statusError: (e) => `The program could not be run: ${e}`,
      meaning: 'Meaning',
      remedy: 'What to do',
      pageWarning: 'Warning from the page',
      rowsFix: 'Rearrange as three rows (x, y, t) and run',
      utf16Fix: 'Convert to UTF-8 and run',
      curveHeading: 'The fitted curve',
      curveHelp: 'Each coefficient is the double the program computed, in the shortest decimal that reads back as the same double.',
      exactCaption: 'The program\'s coefficients and the exact least-squares ones',
      exactCoefficient: 'coefficient',
      exactProgram: 'program',
      exactValue: 'exact',
      exactDigits: 'right digits',
      exactAll: 'all',
      exactNone: 'No cubic is determined, so there are no exact coefficients.',
      exactHelp: 'The exact coefficients are worked out in rational arithmetic from the doubles the program read, and rounded to the nearest double.',
      copyText: 'Copy the formulas',
      copyRow: 'Copy as a spreadsheet row',
      copied: 'Copied.',
      copyFailed: 'Could not copy; select the formulas and copy them.',
      residualHeading: 'Distance from each sample to the curve',
      residualNumber: 'No.',
      residualDistance: 'distance',
      residualMax: (d) => `largest: ${d}`,
      noCurve: 'No curve was fitted.',
      plotHeading: 'Plot',
      equalScales: 'Equal scales on both axes',
      plotLabel: 'The six samples and the 21 points of the fitted curve',
      samples: 'samples ({input})',
      curve: 'fitted curve ({shape}, t = 0.05 … 1.05)',
      exactCurve: (lo, hi) => `exact curve over the samples' t (t = ${lo} … ${hi})`,
      noPlot: 'Nothing to plot (no shape file, or its values are not numbers).',
      saveSvg: 'Save the plot as SVG',
      savePng: 'Save the plot as PNG',
      reportHeading: 'Report: {report}',
      noReport: '(no such file)',
      pointsHeading: 'The 21 points of the curve: {shape}',
      noPoints: '(no points)',
      pointNumber: 'No.',
      saveHeading: 'Save',
      saveReport: 'Save {report}',
      saveShape: 'Save {shape}',
      crlf: 'Save with Windows line ends (CRLF), as the Windows build writes them',
      language: '日本語',
      languageCode: 'ja',
    },
  };

  // The program's console lines, with their meaning and what to do in
  // both languages: from src/texts.json, their one home, which the build
  // puts in the page as cubicfitTexts.
  const files = cubicfitTexts.files;
  const messages = cubicfitTexts.lines.map((line) => ({
    text: cubicfitTexts.texts[line.text] + (line.file ? ` : ${files[line.file]}` : ''),
    ja: line.ja,
    en: line.en,
  }));

  // What the program cannot tell by itself, by the code run() gives.
  const warnings = {
    'rows': {
      ja: ['入力は、数値が3個ずつ6行に並んだ形です。表計算ソフトから1行に1点（x、y、t）を貼り付けた形に見えます。プログラムは最初の6個をx、次の6個をy、最後の6個をtとして読むため、別のデータに曲線を当てはめています。',
        '下のボタンで、xの行、yの行、tの行の3行に並べ替えて実行します。'],
      en: ['The input is six lines of three numbers, as a spreadsheet gives one sample (x, y, t) a row. The program takes the first six numbers as x, the next six as y and the last six as t, so it fitted other data than you meant.',
        'Use the button below to rearrange it as three rows, x, y and t, and run.'],
    },
    'utf16': {
      ja: ['ファイルはUTF-16（メモ帳の「Unicode」）で保存されています。プログラムはUTF-16を読めません。入力欄には正しく表示されますが、プログラムには読めない形で渡ります。',
        '下のボタンでUTF-8に変換して実行します。メモ帳では「名前を付けて保存」で文字コードに「UTF-8」を選んで保存し直します。'],
      en: ['The file is saved as UTF-16 (Notepad\'s "Unicode"), which the program cannot read, although the text area shows it right.',
        'Use the button below to convert it to UTF-8 and run. In Notepad, use Save As with the encoding UTF-8.'],
    },
    'distinct-t': {
      ja: ['tの値が4種類より少ないため、3次式は決まりません。プログラムは警告を出さないことがありますが、係数には意味がありません。',
        '6個の点に、それぞれ異なるtの値を与えます。'],
      en: ['Fewer than four distinct values of t: no cubic is determined, and the coefficients mean nothing, even where the program gives no warning.',
        'Give each of the six samples its own parameter value t.'],
    },
    'not-finite': {
      ja: ['標本点か係数に、無限大または数でない値（inf、nan）があります。1e999のように大きすぎる数は無限大として読まれます。',
        '数値を確かめます。値の大きさは、おおよそ10の100乗より小さくします。'],
      en: ['A sample or a coefficient is infinite or not a number (inf, nan); a number too large for a double, such as 1e999, is read as infinity.',
        'Check the numbers; keep their magnitudes well below 1e100.'],
    },
    'precision': {
      ja: ['プログラムは、出力した数値が丸め誤差で正しくない可能性があると警告しました。「求めた曲線」に、正確な係数と、プログラムの係数の正しい桁数を示します。',
        'すべてのtから最初のtを引くか、tを0から1の範囲に変換して、もう一度実行します。'],
      en: ['The program warned that a printed number may be wrong through rounding errors. "The fitted curve" shows the exact coefficients beside its own, and how many of its digits are right.',
        'Subtract the first t from every t, or scale t to [0, 1], and run again.'],
    },
    'span': {
      ja: ['tが0より小さいか1.05より大きい標本点があります。{shape}の点はt = 0.05～1.05の範囲だけなので、その標本点のあたりの曲線は出力されません。図には、標本点のtの範囲の正確な曲線を薄い線で描きます。',
        'tを0から1の範囲に変換して、もう一度実行します。'],
      en: ['A sample\'s t is below 0 or above 1.05, and the points of {shape} run from t = 0.05 to 1.05 only: the shape file does not show the curve where that sample is. The plot draws the exact curve over the samples\' t in a lighter line.',
        'Scale t to [0, 1] and run again.'],
    },
  };

  const $ = (id) => document.getElementById(id);
  const sjis = new TextDecoder('shift_jis');
  // The page's language: Japanese where the browser prefers Japanese first.
  let lang = (navigator.languages && navigator.languages[0]) || navigator.language || 'ja';
  lang = /^ja\b/i.test(lang) ? 'ja' : 'en';
  // The file that is the input, while its text is not edited.
  let inputFile = null;
  let last = null;   // the last run's input and result
  // A file's bytes shown in the text area, at most.
  const shownBytes = 65536;
  // A six-row paste is short; a longer input is not looked at for one.
  const rowsLimit = 4096;
  // The parameter value of the shape file's last point.
  const lastPoint = 1.05;
  // How the program's line on rounding errors begins.
  const imprecise = '丸め誤差のため';
  // Segments of the exact curve drawn over the samples' span of t.
  const exactSegments = 100;

  // --- The program -------------------------------------------------------

  const wasmText = $('wasm').textContent.trim();
  const wasmBytes = Uint8Array.from(atob(wasmText), (c) => c.charCodeAt(0));
  const ready = WebAssembly.compile(wasmBytes).then(
      (module) => makeCubicfitRunner(createCubicfit, module));

  // run(bytes): the input file's bytes in (null: no such file);
  // {status, stdout, report, shape, samples, coefficients, exact, digits,
  // warnings} out (see run.js).  exact is {x, y}, two Float64Array(4) of
  // the exact least-squares coefficients of the samples read, each the
  // double nearest, element k of t^k; null where the program fitted
  // nothing or the fit is not unique.  digits is {x, y}, two
  // Float64Array(4): for each of the program's coefficients, -log10 of its
  // relative error against the exact one (see exact.js); null with exact.
  // warnings are the codes of what the page notices.
  window.cubicfit = {
    run: async (bytes) => {
      const r = await (await ready)({input: bytes});
      const fits = r.coefficients &&
          {x: exactFit(r.samples.t, r.samples.x), y: exactFit(r.samples.t, r.samples.y)};
      const found = fits && fits.x && fits.y ? fits : null;
      const each = (f) => found && {x: Float64Array.from(f('x')), y: Float64Array.from(f('y'))};
      const result = {...r, fits: found,
        exact: each((c) => found[c].map(nearestDouble)),
        digits: each((c) => found[c].map((q, k) => rightDigits(r.coefficients[c][k], q)))};
      return {...result, warnings: warningsOf(bytes, result)};
    },
  };

  // The six rows of three number words, if the input is six lines of
  // three numbers and nothing else; null otherwise.
  function rowsOf(bytes) {
    if (!bytes || bytes.length > rowsLimit) return null;
    const number = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
    const lines = new TextDecoder('utf-8').decode(bytes).split(/\r?\n/)
        .map((l) => l.trim()).filter((l) => l !== '');
    const rows = lines.map((l) => l.split(/[ \t,;]+/));
    const fits = rows.length === 6 && rows.every((r) => r.length === 3 && r.every((w) => number.test(w)));
    return fits ? rows : null;
  }

  function warningsOf(bytes, r) {
    const found = [];
    if (rowsOf(bytes)) found.push('rows');
    if (bytes && bytes.length >= 2 &&
        ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff))) {
      found.push('utf16');
    }
    if (r.coefficients) {
      if (new Set(r.samples.t).size < 4) found.push('distinct-t');
      const values = [...r.samples.x, ...r.samples.y, ...r.samples.t,
        ...r.coefficients.x, ...r.coefficients.y];
      if (!values.every(Number.isFinite)) found.push('not-finite');
      if (sjis.decode(r.stdout).split('\n').some((l) => l.startsWith(imprecise))) found.push('precision');
      if (r.samples.t.some((u) => u < 0 || u > lastPoint)) found.push('span');
    }
    return found;
  }

  // --- Texts -------------------------------------------------------------

  // The text `key` in the page's language, {input}, {report} and {shape}
  // standing for the program's file names.
  function t(key, ...args) {
    const v = texts[lang][key];
    return withNames(typeof v === 'function' ? v(...args) : v);
  }

  function withNames(text) {
    return text.replace(/\{(input|report|shape)\}/g, (all, role) => files[role]);
  }

  function applyLanguage() {
    document.documentElement.lang = lang;
    for (const e of document.querySelectorAll('[data-text]')) e.textContent = t(e.dataset.text);
    $('language').textContent = t('language');
    $('language').lang = t('languageCode');
    showInputNote();
    if (last) show(last.input, last.result);
  }

  function showInputNote(cut) {
    const notes = [inputFile ? t('fileNote', inputFile.name, inputFile.size) : t('textNote')];
    if (inputFile && inputFile.size > shownBytes) notes.push(t('fileCut', shownBytes));
    if (cut) notes.push(cut);
    $('file-note').textContent = notes.join(' ');
  }

  // --- Input -------------------------------------------------------------

  // For showing a file in the text area only; the program gets its bytes.
  function decodeForDisplay(bytes, whole) {
    if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes);
    if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes);
    try {
      return new TextDecoder('utf-8', {fatal: whole}).decode(bytes);
    } catch (e) {
      return sjis.decode(bytes);
    }
  }

  // The input as the program gets it: the file as it is on disk now, or
  // the text area's text in UTF-8.
  async function inputBytes() {
    if (!inputFile) return new TextEncoder().encode($('data').value);
    return new Uint8Array(await inputFile.arrayBuffer());
  }

  async function openFile(file) {
    inputFile = file;
    const start = new Uint8Array(await file.slice(0, shownBytes).arrayBuffer());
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

  // --- Running and showing -----------------------------------------------

  async function runNow() {
    $('status').className = '';
    $('status').textContent = t('statusRunning');
    let input;
    try {
      input = await inputBytes();
    } catch (e) {
      const name = inputFile.name;
      inputFile = null;
      showInputNote(t('fileGone', name));
      input = await inputBytes();
    }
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
    for (const [label, body] of [[t('meaning'), meaning], [t('remedy'), remedy]]) {
      // Code is marked as in the documents; the page shows it plain.
      li.append(textElement('p', label + separator + withNames(body).replace(/`/g, '')));
    }
    return li;
  }

  let drawnWidth = 0;
  function show(input, r) {
    drawnWidth = window.innerWidth;
    const lines = sjis.decode(r.stdout).split('\n').filter((l) => l !== '');
    const warned = lines.length > 0 || r.warnings.length > 0;
    $('status').className = r.status !== 0 ? 'failed' : warned ? 'warned' : '';
    $('status').textContent = r.status === 0 ? t(warned ? 'statusWarned' : 'statusOk') : t('statusFailed', r.status);
    const list = $('messages');
    list.replaceChildren();
    for (const code of r.warnings) {
      const li = explained(`${t('pageWarning')} (${code})`, lang, warnings[code][lang]);
      li.dataset.warning = code;
      const fix = {rows: ['rowsFix', () => useText(threeRows(rowsOf(input)))],
        utf16: ['utf16Fix', () => useText(decodeForDisplay(input, true).replace(/^\ufeff/, ''))]}[code];
      if (fix) {
        const button = textElement('button', t(fix[0]));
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
    showCurve(r);
    const report = $('report');
    report.lang = r.report ? 'ja' : lang;
    report.textContent = r.report ? sjis.decode(r.report) : t('noReport');
    const points = parseShape(r.shape);
    showTable(points);
    plot(r, points);
    // Only what the run wrote can be saved: an emptied file is not.
    $('save-report').disabled = !(r.report && r.report.length > 0);
    $('save-shape').disabled = !(r.shape && r.shape.length > 0);
  }

  // The six rows rearranged as the program reads them: x, y, t.
  function threeRows(rows) {
    return [0, 1, 2].map((k) => rows.map((r) => r[k]).join(' ')).join('\n') + '\n';
  }

  // c0 + c1 t + c2 t^2 + c3 t^3 with every coefficient in shortest
  // round-trip form.
  function formula(name, c) {
    let text = `${name}(t) = ${c[0]}`;
    ['t', 't^2', 't^3'].forEach((power, k) => {
      const v = c[k + 1];
      const negative = v < 0 || Object.is(v, -0);
      text += ` ${negative ? '-' : '+'} ${negative ? -v : v}*${power}`;
    });
    return text;
  }

  // The cubic with coefficients c at t.
  const cubic = (c, u) => c[0] + c[1] * u + c[2] * u * u + c[3] * u * u * u;

  function showCurve(r) {
    const box = $('curve');
    box.replaceChildren();
    $('copy-text').disabled = $('copy-row').disabled = r.coefficients === null;
    $('copy-note').textContent = '';
    if (!r.coefficients) {
      box.append(textElement('p', t('noCurve')));
      return;
    }
    const {x: cx, y: cy} = r.coefficients;
    box.append(textElement('pre', `${formula('x', cx)}\n${formula('y', cy)}`));
    box.append(exactTable(r));
    const table = document.createElement('table');
    table.id = 'residuals';
    const caption = table.createCaption();
    caption.textContent = t('residualHeading');
    const head = table.createTHead().insertRow();
    for (const label of [t('residualNumber'), 't', 'x', 'y', t('residualDistance')]) {
      const th = textElement('th', label);
      th.scope = 'col';
      head.append(th);
    }
    const body = table.createTBody();
    let largest = 0;
    for (let i = 0; i < 6; ++i) {
      const {x, y, t: u} = {x: r.samples.x[i], y: r.samples.y[i], t: r.samples.t[i]};
      const d = Math.hypot(cubic(cx, u) - x, cubic(cy, u) - y);
      largest = Math.max(largest, d);
      const row = body.insertRow();
      for (const cell of [i + 1, u, x, y, d]) row.insertCell().textContent = String(cell);
    }
    const foot = table.createTFoot().insertRow().insertCell();
    foot.colSpan = 5;
    foot.textContent = t('residualMax', String(largest));
    // Scrolled sideways, not past the page's width, where it is narrow.
    const wrap = document.createElement('div');
    wrap.className = 'table-wrap';
    wrap.tabIndex = 0;
    wrap.append(table);
    box.append(wrap);
  }

  // The program's coefficients beside the exact ones, with how many of
  // their digits are right.
  function exactTable(r) {
    if (!r.exact) return textElement('p', t('exactNone'));
    const table = document.createElement('table');
    table.id = 'exact';
    table.createCaption().textContent = t('exactCaption');
    const head = table.createTHead().insertRow();
    for (const label of [t('exactCoefficient'), t('exactProgram'), t('exactValue'), t('exactDigits')]) {
      const th = textElement('th', label);
      th.scope = 'col';
      head.append(th);
    }
    const body = table.createTBody();
    for (const c of ['x', 'y']) {
      for (let k = 3; k >= 0; --k) {
        const row = body.insertRow();
        row.dataset.coefficient = `${c}${k}`;
        const digits = r.digits[c][k];
        const right = digits === Infinity ? t('exactAll') : String(Math.max(0, Math.floor(digits)));
        for (const cell of [`${c}: t^${k}`, String(r.coefficients[c][k]), String(r.exact[c][k]), right]) {
          row.insertCell().textContent = cell;
        }
      }
    }
    const foot = table.createTFoot().insertRow().insertCell();
    foot.colSpan = 4;
    foot.textContent = t('exactHelp');
    const wrap = document.createElement('div');
    wrap.className = 'table-wrap';
    wrap.tabIndex = 0;
    wrap.append(table);
    return wrap;
  }

  // The exact curve at exactSegments + 1 parameter values over the
  // samples' span of t, each point the double nearest the exact value.
  function exactCurve(r) {
    if (!r.fits) return [];
    const lo = Math.min(...r.samples.t);
    const hi = Math.max(...r.samples.t);
    const points = [];
    for (let j = 0; j <= exactSegments; ++j) {
      const u = lo + (hi - lo) * j / exactSegments;
      points.push({x: exactValue(r.fits.x, u), y: exactValue(r.fits.y, u)});
    }
    return points.filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
  }

  async function copy(text) {
    try {
      await navigator.clipboard.writeText(text);
      $('copy-note').textContent = t('copied');
    } catch (e) {
      $('copy-note').textContent = t('copyFailed');
    }
  }

  // The shape file's lines as [x text, y text] pairs.
  function parseShape(bytes) {
    if (!bytes) return [];
    return new TextDecoder('ascii').decode(bytes).split('\n').filter((l) => l !== '')
        .map((l) => l.split('\t'));
  }

  function showTable(points) {
    const body = $('points').tBodies[0];
    body.replaceChildren();
    $('points').hidden = points.length === 0;
    $('no-points').hidden = points.length > 0;
    points.forEach(([x, y], k) => {
      const tr = document.createElement('tr');
      for (const cell of [String(k + 1), ((k + 1) * 5 / 100).toFixed(2), x, y]) {
        tr.append(textElement('td', cell));
      }
      body.append(tr);
    });
  }

  // --- The plot, in SVG --------------------------------------------------

  // Drawn with presentation attributes only, so that a saved SVG looks as
  // the page shows it.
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

  function plot(r, shape) {
    const box = $('plot');
    box.replaceChildren();
    const curve = shape.map(([x, y]) => ({x: parseFloat(x), y: parseFloat(y)}))
        .filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
    const dots = [0, 1, 2, 3, 4, 5].map((i) => ({x: r.samples.x[i], y: r.samples.y[i], t: r.samples.t[i]}))
        .filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
    $('save-svg').disabled = $('save-png').disabled = curve.length === 0;
    if (curve.length === 0) {
      box.append(textElement('p', t('noPlot')));
      return;
    }
    const exact = exactCurve(r);
    const all = curve.concat(dots, exact);
    const width = Math.max(280, Math.min(box.clientWidth || 640, 960));
    // The legend's two entries stand side by side where there is room.
    const narrow = width < 560;
    // The exact curve's legend entry takes a line of its own.
    const pad = {left: 64, right: 16, top: 16, bottom: (narrow ? 96 : 76) + (exact.length > 0 ? 22 : 0)};
    const w = width - pad.left - pad.right;
    const h = Math.max(240, Math.round(Math.min(w * 0.65, 460)));
    const height = pad.top + h + pad.bottom;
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
    const svg = el('svg', {xmlns: svgNS, viewBox: `0 0 ${width} ${height}`, width, height,
      role: 'img', 'aria-label': t('plotLabel')}, box);
    el('title', {}, svg).textContent = t('plotLabel');
    el('rect', {x: 0, y: 0, width, height, fill: '#ffffff'}, svg);
    svg.dataset.frame = JSON.stringify({left: pad.left, top: pad.top, right: pad.left + w, bottom: pad.top + h});

    const grid = el('g', {stroke: ink.grid}, svg);
    const axes = el('g', {stroke: ink.axis}, svg);
    const xt = ticks(x0, x1, Math.max(3, Math.round(w / 90)));
    const yt = ticks(y0, y1, Math.max(3, Math.round(h / 60)));
    for (const v of xt.values) {
      el('line', {x1: sx(v), x2: sx(v), y1: pad.top, y2: pad.top + h}, grid);
      el('line', {x1: sx(v), x2: sx(v), y1: pad.top + h, y2: pad.top + h + 5}, axes);
      label(svg, sx(v), pad.top + h + 18, v.toFixed(xt.decimals), {'text-anchor': 'middle'});
    }
    for (const v of yt.values) {
      el('line', {x1: pad.left, x2: pad.left + w, y1: sy(v), y2: sy(v)}, grid);
      el('line', {x1: pad.left - 5, x2: pad.left, y1: sy(v), y2: sy(v)}, axes);
      label(svg, pad.left - 8, sy(v) + 4, v.toFixed(yt.decimals), {'text-anchor': 'end'});
    }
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
    // Each label beside its dot, inside the frame, drawn over dots and
    // curve with a white edge so that none hides another.
    for (const p of dots) {
      const text = `t=${p.t}`;
      const room = text.length * 7 + 10;
      const right = sx(p.x) + room <= pad.left + w;
      const above = sy(p.y) - 20 >= pad.top;
      label(marks, right ? sx(p.x) + 8 : sx(p.x) - 8, above ? sy(p.y) - 8 : sy(p.y) + 18, text, {
        'text-anchor': right ? 'start' : 'end', stroke: '#ffffff', 'stroke-width': 3,
        'paint-order': 'stroke', class: 'sample-label',
      });
    }
    const legend = el('g', {class: 'legend'}, svg);
    const ly = pad.top + h + (narrow ? 62 : 62);
    const lx = narrow ? 16 : pad.left;
    el('circle', {cx: lx + 6, cy: ly - 4, r: 5, fill: ink.sample}, legend);
    label(legend, lx + 16, ly, t('samples'), {'font-size': 13});
    const cx = narrow ? lx : lx + 240;
    const cy = narrow ? ly + 22 : ly;
    el('line', {x1: cx, x2: cx + 14, y1: cy - 4, y2: cy - 4, stroke: ink.curve, 'stroke-width': 2}, legend);
    label(legend, cx + 18, cy, t('curve'), {'font-size': 13});
    if (exact.length > 0) {
      const ey = cy + 22;
      el('line', {x1: lx, x2: lx + 14, y1: ey - 4, y2: ey - 4, stroke: ink.exact, 'stroke-width': 4}, legend);
      label(legend, lx + 18, ey, t('exactCurve', Math.min(...r.samples.t), Math.max(...r.samples.t)),
          {'font-size': 13, class: 'exact-label'});
    }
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
    if (e.dataTransfer.files.length > 0) openFile(e.dataTransfer.files[0]);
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
  $('copy-text').addEventListener('click', () => last && last.result.coefficients &&
      copy(`${formula('x', last.result.coefficients.x)}\n${formula('y', last.result.coefficients.y)}\n`));
  $('copy-row').addEventListener('click', () => last && last.result.coefficients &&
      copy([...last.result.coefficients.x, ...last.result.coefficients.y].map(String).join('\t') + '\n'));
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
