// The browser page's program under node, started like the native one:
//   node run-node.js /path/to/cubicfit.js
// in a folder with korvanel.dat.  The three files of the folder go into
// the module's file system, the program runs, its output files come back
// into the folder, its stdout bytes go to stdout and its status is this
// process's.  The end-to-end comparison drives the web build through it.
'use strict';
const fs = require('fs');
const path = require('path');
const {makeCubicfitRunner} = require(path.join(__dirname, 'run.js'));

const names = ['korvanel.dat', 'output_curve.dat', 'output_shape.dat'];

async function main() {
  const loader = path.resolve(process.argv[2]);
  const factory = require(loader);
  const wasm = await WebAssembly.compile(
      fs.readFileSync(loader.replace(/\.js$/, '.wasm')));
  const files = {};
  for (const name of names) {
    files[name] = fs.existsSync(name) ? fs.readFileSync(name) : null;
  }
  const r = await makeCubicfitRunner(factory, wasm)(files);
  for (const [name, bytes] of [[names[1], r.report], [names[2], r.shape]]) {
    if (bytes !== null) fs.writeFileSync(name, bytes);
  }
  fs.writeSync(1, r.stdout);
  process.exitCode = r.status;
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 125;
});
