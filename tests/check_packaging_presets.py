#!/usr/bin/env python3
"""Fails, naming the preset, when a package of CMakePresets.json would be
made unchecked or without the page: the configure preset of every package
preset must turn the package checks on and leave the page and the tests
on (CUBICFIT_PAGE follows CUBICFIT_PACKAGE_CHECKS, CUBICFIT_TESTS is on,
unless a preset turns them off), and every workflow that packages must
run its tests, the package checks among them, first.

  check_packaging_presets.py CMakePresets.json
"""
import json
import pathlib
import sys

# Each option, and whether a packaging preset may leave it unset.
OPTIONS = {"CUBICFIT_PACKAGE_CHECKS": False, "CUBICFIT_PAGE": True, "CUBICFIT_TESTS": True}
TRUE = {"1", "ON", "YES", "TRUE", "Y"}


def cache(configure, name):
    """The cache variables a configure preset sets, its own and those it
    inherits (an earlier parent's over a later one's), each as a string."""
    preset = configure[name]
    parents = preset.get("inherits", [])
    values = {}
    for parent in reversed([parents] if isinstance(parents, str) else parents):
        values.update(cache(configure, parent))
    for variable, value in preset.get("cacheVariables", {}).items():
        if isinstance(value, dict):
            value = value.get("value")
        if value is None:
            values.pop(variable, None)
        else:
            values[variable] = ("ON" if value else "OFF") if isinstance(value, bool) else str(value)
    return values


def faults(presets):
    configure = {p["name"]: p for p in presets.get("configurePresets", [])}
    out = []
    for package in presets.get("packagePresets", []):
        name = package["configurePreset"]
        values = cache(configure, name)
        for option, may_be_unset in OPTIONS.items():
            value = values.get(option)
            if value is None and may_be_unset:
                continue
            if value is None or value.upper() not in TRUE:
                out.append(f"the package preset {package['name']} makes its package with "
                           f"{option} {value or 'unset'}: the configure preset {name} must turn it on")
    for workflow in presets.get("workflowPresets", []):
        kinds = [step["type"] for step in workflow["steps"]]
        if "package" in kinds and ("test" not in kinds or kinds.index("test") > kinds.index("package")):
            out.append(f"the workflow {workflow['name']} packages without its tests before: "
                       "the package checks are among them")
    return out


if __name__ == "__main__":
    said = faults(json.loads(pathlib.Path(sys.argv[1]).read_text()))
    for fault in said:
        print(fault)
    sys.exit(1 if said else 0)
