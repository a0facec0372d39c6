// The page's texts against the code that uses them, without a browser:
//   node test_texts.mjs SOURCE_DIR
// Both languages have the same keys; every key the page's code and
// page.html ask for exists; every warning code that warnings.js can give
// has its meaning and remedy in both languages; every console line of
// src/texts.json names a text there and has both languages.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {describe, it} from 'node:test';
import {pathToFileURL} from 'node:url';

const source = process.argv[2];
const web = path.resolve(source, 'web');
const read = (file) => fs.readFileSync(path.join(web, file), 'utf8');
const program = JSON.parse(fs.readFileSync(path.join(source, 'src', 'texts.json'), 'utf8'));
const {pageTexts, warningTexts} = await import(pathToFileURL(path.join(web, 'texts.js')));
const languages = ['ja', 'en'];

// The keys a file asks for: say('key', ...).
const asked = (text) => [...text.matchAll(/\bsay\('([A-Za-z]+)'/g)].map((m) => m[1]);

describe('the page\'s texts', () => {
  it('has the same keys in both languages', () => {
    assert.deepEqual(Object.keys(pageTexts.ja).sort(), Object.keys(pageTexts.en).sort());
  });

  it('has every key that the code and page.html ask for', () => {
    const keys = new Set(Object.keys(pageTexts.ja));
    // The page's modules; texts.js itself defines them.
    const modules = fs.readdirSync(web).filter((file) => file.endsWith('.js') && file !== 'texts.js');
    for (const file of modules) {
      for (const key of asked(read(file))) assert.ok(keys.has(key), `${file} asks for ${key}`);
    }
    for (const [, key] of read('page.html').matchAll(/data-text="([A-Za-z]+)"/g)) {
      assert.ok(keys.has(key), `page.html asks for ${key}`);
    }
  });

  it('has both languages for every warning code that warnings.js gives', () => {
    const codes = [...read('warnings.js').matchAll(/found\.push\('([a-z0-9-]+)'\)/g)].map((m) => m[1]);
    assert.ok(codes.length > 0, 'no code found in warnings.js');
    assert.deepEqual(Object.keys(warningTexts).sort(), [...codes].sort(), 'texts for the codes, and no others');
    for (const code of codes) {
      for (const lang of languages) {
        const said = warningTexts[code][lang];
        assert.ok(Array.isArray(said) && said.length === 2 && said.every((s) => s.length > 0), `${code} ${lang}`);
      }
    }
  });

  it('has both languages for every console line of the program', () => {
    for (const line of program.lines) {
      assert.ok(line.text in program.texts, line.text);
      if ('file' in line) assert.ok(line.file in program.files, line.file);
      for (const lang of languages) assert.equal(line[lang].length, 2, `${line.text} ${lang}`);
    }
  });
});
