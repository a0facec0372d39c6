// What leaves the page, always from the run shown (state.shown) and
// nothing where none is: the program's two files, the plot as SVG or PNG,
// and the copies of the fit.  Contract:
//   saveFile(role)    saves the shown run's report or shape file, with
//                     CRLF line ends where #crlf is ticked.
//   saveSvg(), savePng()  save the plot drawn.
//   copyFit(format)   copies the shown run's fit in a format of
//                     copies.js; says in #copy-note whether it could, or
//                     that the format cannot write its numbers.
import {copyOf} from './copies.js';
import {$, files, say, state} from './state.js';

function download(name, blob) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

export function saveFile(role) {
  const bytes = state.shown && state.shown.result[role];
  if (!bytes) return;
  let out = bytes;
  if ($('crlf').checked) {
    const crlf = [];
    for (const b of bytes) {
      if (b === 0x0a) crlf.push(0x0d);
      crlf.push(b);
    }
    out = Uint8Array.from(crlf);
  }
  download(files[role], new Blob([out], {type: 'application/octet-stream'}));
}

// The plot drawn, which is the shown run's (or none).
const plotted = () => $('plot').querySelector('svg');
const plotSvg = (svg) => new XMLSerializer().serializeToString(svg);

export function saveSvg() {
  const svg = plotted();
  if (svg) download('cubicfit.svg', new Blob([plotSvg(svg)], {type: 'image/svg+xml'}));
}

// The PNG at print resolution: four pixels to each of the page's.
const pngScale = 4;
export function savePng() {
  const svg = plotted();
  if (!svg) return;
  const image = new Image();
  image.onload = () => {
    const canvas = document.createElement('canvas');
    canvas.width = svg.viewBox.baseVal.width * pngScale;
    canvas.height = svg.viewBox.baseVal.height * pngScale;
    canvas.getContext('2d').drawImage(image, 0, 0, canvas.width, canvas.height);
    canvas.toBlob((blob) => download('cubicfit.png', blob), 'image/png');
  };
  // A data: URL, which the page's security policy allows for images.
  const utf8 = new TextEncoder().encode(plotSvg(svg));
  let binary = '';
  for (const b of utf8) binary += String.fromCharCode(b);
  image.src = 'data:image/svg+xml;base64,' + btoa(binary);
}

export async function copyFit(format) {
  const r = state.shown && state.shown.result;
  if (!r || !r.coefficients) return;
  const text = copyOf(format, r.coefficients, r.inU);
  if (text === null) {
    $('copy-note').textContent = say('copyNone');
    return;
  }
  try {
    await navigator.clipboard.writeText(text);
    $('copy-note').textContent = say('copied');
  } catch {
    $('copy-note').textContent = say('copyFailed');
  }
}
