// Runs the program compiled to WebAssembly, as the native program runs:
// the given files are put in the current folder of a fresh instance, main
// runs once, and the exit status, everything written to stdout and the two
// output files are read back as bytes.  Used by the page and by the
// node runner of the tests.
'use strict';

// factory: the emscripten module factory (createCubicfit).
// wasm: the compiled WebAssembly.Module, shared by every instance.
// Returns runFiles(files, args) -> Promise<{status, stdout, report, shape}>,
// where files maps a file name to its bytes (Uint8Array, or null for no
// such file), args are main's arguments (none by default), and report and
// shape are Uint8Array, or null when the run left no such file.
function makeCubicfitRunner(factory, wasm) {
  const reportName = 'output_curve.dat';
  const shapeName = 'output_shape.dat';
  return async function runFiles(files, args = []) {
    const stdout = [];
    let status = null;
    const instance = await factory({
      noInitialRun: true,
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(wasm, imports).then((i) => done(i));
        return {};
      },
      preRun: [
        (m) => {
          // Byte by byte: Shift_JIS must not pass through a text decoder.
          m.FS.init(null, (c) => {
            if (c !== null) stdout.push(c);
          }, () => {});
        },
      ],
      print() {},
      printErr() {},
      onExit(code) {
        status = code;
      },
      // Under node the default ends the whole process.
      quit(code, toThrow) {
        throw toThrow;
      },
    });
    for (const [name, bytes] of Object.entries(files)) {
      if (bytes !== null) instance.FS.writeFile(name, bytes);
    }
    try {
      const returned = instance.callMain(args);
      if (status === null) status = returned;
    } catch (e) {
      if (!(e && e.name === 'ExitStatus')) throw e;
      status = e.status;
    }
    const read = (name) => {
      try {
        return instance.FS.readFile(name);
      } catch (e) {
        return null;
      }
    };
    return {
      status,
      stdout: Uint8Array.from(stdout),
      report: read(reportName),
      shape: read(shapeName),
    };
  };
}

if (typeof module !== 'undefined') module.exports = {makeCubicfitRunner};
