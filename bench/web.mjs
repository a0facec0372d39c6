// Measures browser pages in headless Chromium and Firefox ESR: each page's
// size, the time from opening it in a fresh browser to the first result on
// the page, and the time of a later run.  Not a test; prints the figures
// beside the targets.
//   node bench/web.mjs [PAGE]...
// PAGE is build/web/cubicfit.html by default.  Several pages are measured
// in one run, the same way, in alternating rounds, so that the machine's
// noise falls on all alike.  puppeteer-core comes from the web workflow's
// tree (build/web/npm, installed by its build).
import {createRequire} from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const pages = (process.argv.length > 2 ? process.argv.slice(2) : [path.join(root, 'build', 'web', 'cubicfit.html')])
    .map((p) => path.resolve(p));
const rounds = 8;
const require = createRequire(path.join(root, 'build', 'web', 'npm', 'x.js'));
const puppeteer = require('puppeteer-core');
const targets = {size: 400e3, first: 300, later: 5};  // bytes, ms, ms
const engines = {
  chromium: {browser: 'chrome', executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu']},
  // Firefox rounds performance.now() to whole milliseconds unless told not
  // to, which would hide the very differences measured here.
  firefox: {browser: 'firefox', executablePath: '/usr/bin/firefox-esr', args: [],
    extraPrefsFirefox: {'privacy.reduceTimerPrecision': false}},
};
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

for (const page of pages) {
  console.log(`${page}: ${fs.statSync(page).size} bytes (target at most ${targets.size})`);
}
for (const [name, options] of Object.entries(engines)) {
  const firsts = pages.map(() => []);
  const laters = pages.map(() => []);
  for (let round = 0; round < rounds; ++round) {
    for (const [k, page] of pages.entries()) {
      // Each first result in a browser started afresh, with nothing cached.
      const browser = await puppeteer.launch({...options, headless: true});
      const tab = await browser.newPage();
      await tab.goto(pathToFileURL(page).href);
      await tab.waitForFunction(() => window.cubicfitFirstResult !== undefined);
      firsts[k].push(await tab.evaluate(() => window.cubicfitFirstResult));
      // Runs through the page's button, as a user makes them: the program
      // and everything it shows, until the page has shown it.  The end is
      // seen by a MutationObserver, at the change of the page itself, not
      // by polling with timers, which browsers clamp to 4 ms and more; any
      // page that counts its runs in cubicfitRuns is measured the same way.
      laters[k].push(...await tab.evaluate(async () => {
        const times = [];
        for (let i = 0; i < 5; ++i) {
          const runs = window.cubicfitRuns;
          const shown = new Promise((done) => {
            const observer = new MutationObserver(() => {
              if (window.cubicfitRuns !== runs) {
                observer.disconnect();
                done(performance.now());
              }
            });
            observer.observe(document.body, {childList: true, subtree: true, characterData: true, attributes: true});
          });
          const start = performance.now();
          document.getElementById('run').click();
          times.push(await shown - start);
        }
        return times;
      }));
      await browser.close();
    }
  }
  for (const [k, page] of pages.entries()) {
    console.log(`${name}, ${path.relative(process.cwd(), page)}: first result ${median(firsts[k]).toFixed(0)} ms ` +
        `after opening, median of ${rounds} fresh browsers (target at most ${targets.first}); a later run ` +
        `shown in ${median(laters[k]).toFixed(1)} ms, median of ${laters[k].length} (target at most ${targets.later})`);
  }
}
