#!/usr/bin/env python3
"""Fails, naming what is missing, when .ci/run does not run every workflow
preset of CMakePresets.json (a new build's workflow must run in CI), or
when it runs one that is not there.

  check_workflows.py SOURCE_DIR
"""
import json
import pathlib
import re
import sys

source = pathlib.Path(sys.argv[1])
presets = {p["name"] for p in json.loads((source / "CMakePresets.json").read_text())["workflowPresets"]}
ci = (source / ".ci" / "run").read_text()
# Named as "--workflow --preset NAME", or in a "for preset in A B ...; do"
# loop around "--workflow --preset "$preset"".
run = set(re.findall(r"--workflow --preset ([a-z0-9-]+)", ci))
for names in re.findall(r"for preset in ([a-z0-9 -]+); do\n[^\n]*--workflow --preset \"\$preset\"", ci):
    run |= set(names.split())
missing = sorted(presets - run)
unknown = sorted(run - presets)
for name in missing:
    print(f".ci/run does not run the workflow preset {name}: start it there")
for name in unknown:
    print(f".ci/run runs a workflow preset that CMakePresets.json lacks: {name}")
sys.exit(1 if missing or unknown else 0)
