#!/usr/bin/env python3
"""Prints one 'N passed, N failed' line for a ctest run of GoogleTest programs.

Counts test cases from each program's GoogleTest XML report; a program that ctest saw fail
without a failing case in its report (a crash, a time-out, no report at all) counts as one failure.
Usage: summary.py <label> <build dir> [<label> <build dir> ...]; prints a line per tree and a total,
exits 1 when anything failed.
"""
import glob
import os
import sys
import xml.etree.ElementTree as ET


def count(build):
    passed = failed = 0
    failing_reports = set()
    for path in glob.glob(os.path.join(build, "gtest", "*.xml")):
        name = os.path.splitext(os.path.basename(path))[0]
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError:
            continue
        for case in root.iter("testcase"):
            if case.get("result") == "skipped" or case.get("status") == "notrun":
                continue
            if case.find("failure") is not None or case.find("error") is not None:
                failed += 1
                failing_reports.add(name)
            else:
                passed += 1
    log = os.path.join(build, "Testing", "Temporary", "LastTestsFailed.log")
    if os.path.exists(log):
        with open(log, encoding="utf-8", errors="replace") as f:
            for line in f:
                program = line.strip().split(":", 1)[-1]
                if program and program not in failing_reports:
                    failed += 1
    return passed, failed


def main():
    args = sys.argv[1:]
    total_passed = total_failed = 0
    for label, build in zip(args[0::2], args[1::2]):
        passed, failed = count(build)
        print(f"{label}: {passed} passed, {failed} failed")
        total_passed += passed
        total_failed += failed
    print(f"total: {total_passed} passed, {total_failed} failed")
    return 1 if total_failed else 0


if __name__ == "__main__":
    sys.exit(main())
