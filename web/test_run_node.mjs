// The page's batch runner, run-node.js, on folders it must cope with:
//   node test_run_node.mjs LOADER SOURCE_DIR
// LOADER is the module's cubicfit.js.  Expected results are worked out by
// hand; the Japanese texts come from the build machine's iconv.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {describe, it} from 'node:test';

const [loader, source] = process.argv.slice(2);
const cp932 = (text) => execFileSync('iconv', ['-f', 'UTF-8', '-t', 'CP932'], {input: text});

// Runs run-node.js on the folders; what each left: its status and stdout.
function run(...folders) {
  execFileSync(process.execPath, [path.join(source, 'web', 'run-node.js'), loader, ...folders]);
  return folders.map((dir) => [fs.readFileSync(path.join(dir, '.status'), 'utf8'),
    fs.readFileSync(path.join(dir, '.stdout'))]);
}

describe('run-node.js', () => {
  it('runs a folder whose korvanel.dat is a directory as one without the file', () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'cubicfit-run-node-'));
    const other = fs.mkdtempSync(path.join(os.tmpdir(), 'cubicfit-run-node-'));
    try {
      fs.mkdirSync(path.join(folder, 'korvanel.dat'));
      fs.writeFileSync(path.join(other, 'korvanel.dat'), '1 2 3');
      const [[status, stdout], [next]] = run(folder, other);
      assert.equal(status, '1\n');
      assert.deepEqual(stdout, cp932('ファイルが見つかりません : korvanel.dat \n'));
      assert.equal(fs.statSync(path.join(folder, 'korvanel.dat')).isDirectory(), true);
      assert.equal(next, '1\n', 'the next folder is run too');
    } finally {
      fs.rmSync(folder, {recursive: true});
      fs.rmSync(other, {recursive: true});
    }
  });
});
