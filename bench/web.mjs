// Measures the browser page in headless Chromium and Firefox ESR: its size,
// the time from opening it in a fresh browser to the first result on the
// page, and the time of a later run.  Not a test; prints the figures
// beside the targets.
//   node bench/web.mjs [PAGE]
// PAGE is build/web/cubicfit.html by default; puppeteer-core comes from
// the web workflow's tree (build/web/npm, installed by its tests).
import {createRequire} from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const page = path.resolve(process.argv[2] || path.join(root, 'build', 'web', 'cubicfit.html'));
const require = createRequire(path.join(root, 'build', 'web', 'npm', 'x.js'));
const puppeteer = require('puppeteer-core');
const targets = {size: 400e3, first: 300, later: 20};  // bytes, ms, ms
const engines = {
  chromium: {browser: 'chrome', executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu']},
  firefox: {browser: 'firefox', executablePath: '/usr/bin/firefox-esr', args: []},
};
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

console.log(`page size: ${fs.statSync(page).size} bytes (target at most ${targets.size})`);
for (const [name, options] of Object.entries(engines)) {
  // Each first result in a browser started afresh, with nothing cached.
  const firsts = [];
  let later = [];
  for (let k = 0; k < 5; ++k) {
    const browser = await puppeteer.launch({...options, headless: true});
    const tab = await browser.newPage();
    await tab.goto(pathToFileURL(page).href);
    await tab.waitForFunction(() => window.cubicfitFirstResult !== undefined);
    firsts.push(await tab.evaluate(() => window.cubicfitFirstResult));
    if (k === 0) {
      // A run through the page's button, as a user makes it: the program
      // and everything it shows.
      later = await tab.evaluate(async () => {
        const times = [];
        for (let i = 0; i < 20; ++i) {
          const runs = window.cubicfitRuns;
          const start = performance.now();
          document.getElementById('run').click();
          while (window.cubicfitRuns === runs) await new Promise((done) => setTimeout(done, 0));
          times.push(performance.now() - start);
        }
        return times;
      });
    }
    await browser.close();
  }
  console.log(`${name}: first result ${median(firsts).toFixed(0)} ms after opening, median of 5 fresh ` +
      `browsers (target at most ${targets.first}); a later run shown in ${median(later).toFixed(1)} ms, ` +
      `median of 20 (target at most ${targets.later})`);
}
