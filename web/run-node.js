// The end-to-end harness's batch runner for the page's program: one node
// process runs it in many folders.
//   node run-node.js [--arg WORD]... LOADER DIR...
// LOADER is the module's cubicfit.js, with cubicfit.wasm beside it.  For
// each DIR in turn, the three files of the folder go into a fresh
// instance's file system, main runs once, the output files it made come
// back into the folder, and its standard output goes to DIR/.stdout and
// its exit status to DIR/.status.  Exits with 0, or 2 for a usage error.
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {makeCubicfitRunner} from './run.js';

// The loader is emscripten's CommonJS module.
const require = createRequire(import.meta.url);

async function main(argv) {
  const args = [];
  let i = 0;
  for (; i + 1 < argv.length && argv[i].startsWith('--'); i += 2) {
    if (argv[i] !== '--arg') {
      console.error(`run-node.js: cannot ${argv[i]} here`);
      return 2;
    }
    args.push(argv[i + 1]);
  }
  if (i >= argv.length) {
    console.error('run-node.js: no loader');
    return 2;
  }
  const loader = path.resolve(argv[i]);
  const wasm = await WebAssembly.compile(
      fs.readFileSync(loader.replace(/\.js$/, '.wasm')));
  const run = makeCubicfitRunner(require(loader), wasm);
  // The program's file names, as a run with no files reports them.
  const {names} = await run({});
  for (const dir of argv.slice(i + 1)) {
    const files = {};
    for (const [role, name] of Object.entries(names)) {
      const file = path.join(dir, name);
      files[role] = fs.existsSync(file) && fs.statSync(file).isFile() ?
          fs.readFileSync(file) : null;
    }
    const r = await run(files, args);
    for (const role of ['report', 'shape']) {
      if (r[role] !== null) fs.writeFileSync(path.join(dir, names[role]), r[role]);
    }
    fs.writeFileSync(path.join(dir, '.stdout'), r.stdout);
    fs.writeFileSync(path.join(dir, '.status'), `${r.status}\n`);
  }
  return 0;
}

main(process.argv.slice(2)).then((code) => {
  process.exitCode = code;
}, (e) => {
  console.error(e);
  process.exitCode = 125;
});
