#!/usr/bin/env python3
"""Runs clang-tidy over Source/ with the profile in .clang-tidy, each file with its own flags from a
configured build (its compile_commands.json), as many at a time as there are cores.

    scripts/tidy.py BUILD_DIR

Prints every finding and exits 1 when there is one, 2 when the build names no file of Source/. A
file whose analysis passed is not analysed again while everything the analysis read stays the
same: the file as the preprocessor expands it (every header it includes), its flags, the profile
and clang-tidy's version. Those that passed are listed in BUILD_DIR/clang-tidy-passed."""

import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys

# The compile commands may be GCC's: clang-tidy parses them as clang, which needs the language
# standard GCC takes by default and passes over GCC's own warning options. The compiler's warnings
# are the build's to stop on; here only the checks of the profile count.
EXTRA_ARGS = ["--extra-arg=-std=gnu++17", "--extra-arg=-Wno-unknown-warning-option", "--extra-arg=-Wno-error"]


def compile_arguments(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def preprocess_command(arguments):
    """The compile command that writes the expanded file to standard output instead."""
    expanded = []
    skip_next = False
    for argument in arguments:
        if skip_next:
            skip_next = False
        elif argument in ("-o", "-MF", "-MT", "-MQ"):
            skip_next = True
        elif argument in ("-c", "-MD", "-MMD"):
            pass
        else:
            expanded.append(argument)
    return expanded + ["-E"]


def fingerprint(entry, context):
    arguments = compile_arguments(entry)
    expanded = subprocess.run(preprocess_command(arguments), cwd=entry["directory"],
                              capture_output=True, check=False)
    if expanded.returncode != 0:
        return None  # clang-tidy says why
    digest = hashlib.sha256(context)
    digest.update("\0".join(arguments).encode())
    digest.update(expanded.stdout)
    return digest.hexdigest()


def analyse(entry, build_dir, context, passed):
    key = fingerprint(entry, context)
    if key is not None and key in passed:
        return entry["file"], key, True, ""
    result = subprocess.run(["clang-tidy", "-p", build_dir, "--quiet", *EXTRA_ARGS, entry["file"]],
                            capture_output=True, text=True, check=False)
    findings = "\n".join(line for line in result.stdout.splitlines() + result.stderr.splitlines()
                         if not line.endswith(" warnings generated.") and not line.endswith(" warning generated."))
    return entry["file"], key, result.returncode == 0, findings


def main():
    if len(sys.argv) != 2:
        print("usage: tidy.py BUILD_DIR", file=sys.stderr)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    source = os.path.join(root, "Source") + os.sep

    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as database:
        entries = [e for e in json.load(database) if os.path.abspath(e["file"]).startswith(source)]
    if not entries:
        print(f"tidy.py: {build_dir}/compile_commands.json names no file of Source/", file=sys.stderr)
        return 2

    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, check=True).stdout
    with open(os.path.join(root, ".clang-tidy"), "rb") as profile:
        context = version + profile.read() + "\0".join(EXTRA_ARGS).encode()

    record = os.path.join(build_dir, "clang-tidy-passed")
    passed = set()
    if os.path.exists(record):
        with open(record, encoding="utf-8") as listed:
            passed = set(listed.read().split())

    failures, analysed, now_passed = 0, 0, set()
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        results = pool.map(lambda e: analyse(e, build_dir, context, passed), entries)
        for file, key, ok, findings in results:
            if findings:
                print(findings, flush=True)
            if ok:
                if key is not None:
                    now_passed.add(key)
                if key not in passed:
                    analysed += 1
            else:
                failures += 1
                print(f"clang-tidy: findings in {os.path.relpath(file, root)}", flush=True)

    with open(record, "w", encoding="utf-8") as listed:
        listed.write("\n".join(sorted(now_passed)) + "\n")

    print(f"clang-tidy: {len(entries)} files of Source/, {analysed} analysed, "
          f"{len(entries) - analysed - failures} unchanged since they passed, {failures} with findings")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
