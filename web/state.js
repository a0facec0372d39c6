// The page's state, in one place: every panel is drawn from it alone
// (panels.js), and only a run or the user changes it (page.js).  Contract:
//   state.lang        'ja' or 'en', the page's language.
//   state.file        the File that is the input while its text is not
//                     edited; null where the text area's text is.
//   state.fileSize    that file's size when it was last read.
//   state.running     true while the run last asked for is under way.
//   state.refusal     [key, ...args] of the text (texts.js) that says why
//                     the last run asked for ran nothing; null where it ran.
//   state.shown       {input, result} of the last run: its input's bytes
//                     and window.cubicfit.run's result; null where no run
//                     is shown (before the first, and after a refusal).
//   state.drawnWidth  the window's width when the result was last drawn.
//   files             the program's file names by role (src/texts.json).
//   say(key, ...)     the text `key` of texts.js in the page's language,
//                     called with the values it names where it is a
//                     function, with the program's file names filled in.
//   withNames(text)   text with {input}, {report} and {shape} filled in.
//   $(id)             the page's element of that id.
import cubicfitTexts from '../src/texts.json' with {type: 'json'};
import {pageTexts} from './texts.js';

// Japanese where the browser prefers Japanese first.
const preferred = (navigator.languages && navigator.languages[0]) || navigator.language || 'ja';

export const state = {
  lang: /^ja\b/i.test(preferred) ? 'ja' : 'en',
  file: null,
  fileSize: 0,
  running: false,
  refusal: null,
  shown: null,
  drawnWidth: 0,
};

export const files = cubicfitTexts.files;

export function withNames(text) {
  return text.replace(/\{(input|report|shape)\}/g, (all, role) => files[role]);
}

export function say(key, ...args) {
  const v = pageTexts[state.lang][key];
  return withNames(typeof v === 'function' ? v(...args) : v);
}

export const $ = (id) => document.getElementById(id);
