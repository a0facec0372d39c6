// Runs the program compiled to WebAssembly, as the native program runs:
// the given files are put in the current folder of a fresh instance, main
// runs once, and the exit status, everything written to stdout and the two
// output files are read back as bytes.  Used by the page and by the
// node runner of the tests.
'use strict';

// factory: the emscripten module factory (createCubicfit).
// wasm: the compiled WebAssembly.Module, shared by every instance.
// Returns runFiles(files, args) -> Promise<{status, stdout, report, shape,
// samples, coefficients, names}>, where files maps a file's role, input,
// report or shape, to its bytes (Uint8Array; null or missing for no such
// file), names maps each role to the file's name as the program has it,
// and args are main's arguments
// (none by default); the promise is rejected when the module cannot be
// instantiated.  report and shape are Uint8Array, or null when the
// run left no such file.  samples is {x, y, t}, three Float64Array(6) of
// what the program's reader reads (0 where a conversion fails);
// coefficients is {x, y}, two Float64Array(4) of the doubles the program
// fitted, element k of t^k, or null when it fitted nothing (the data
// could not be read, or the run failed).
function makeCubicfitRunner(factory, wasm) {
  const roles = ['input', 'report', 'shape'];
  return async function runFiles(files, args = []) {
    const stdout = [];
    let status = null;
    // A module that cannot be instantiated, or whose instance the loader
    // cannot take (a loader and a .wasm of two builds), rejects the run at
    // once: the factory's own promise would wait for ever.
    let refuse;
    const refused = new Promise((resolve, reject) => {
      refuse = reject;
    });
    const instance = await Promise.race([refused, factory({
      noInitialRun: true,
      // At once, from the module compiled already: a run then takes no
      // turn of the event loop, in which the browser would first draw the
      // page as it was.
      instantiateWasm(imports, done) {
        try {
          done(new WebAssembly.Instance(wasm, imports));
        } catch (e) {
          refuse(e);
        }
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
    })]);
    const names = {};
    roles.forEach((role, k) => {
      names[role] = instance.UTF8ToString(instance._cubicfit_file_name(k));
    });
    for (const role of roles) {
      if (files[role]) instance.FS.writeFile(names[role], files[role]);
    }
    // The samples are read before main runs, by the program's own reader;
    // the coefficients are where the program's fit leaves them.
    const allRead = instance._cubicfit_read_samples() === 1;
    const doubles = (pointer, n) => Float64Array.from(
        instance.HEAPF64.subarray(pointer / 8, pointer / 8 + n));
    const read = doubles(instance._cubicfit_samples(), 18);
    const coefX = instance._cubicfit_coef_x();
    const coefY = instance._cubicfit_coef_y();
    try {
      const returned = instance.callMain(args);
      if (status === null) status = returned;
    } catch (e) {
      if (!(e && e.name === 'ExitStatus')) throw e;
      status = e.status;
    }
    const file = (name) => {
      try {
        return instance.FS.readFile(name);
      } catch {
        return null;
      }
    };
    return {
      status,
      stdout: Uint8Array.from(stdout),
      report: file(names.report),
      shape: file(names.shape),
      names,
      samples: {x: read.slice(0, 6), y: read.slice(6, 12), t: read.slice(12, 18)},
      coefficients: allRead && status === 0 ?
          {x: doubles(coefX, 4), y: doubles(coefY, 4)} : null,
    };
  };
}

export {makeCubicfitRunner};
