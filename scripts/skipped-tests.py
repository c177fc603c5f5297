#!/usr/bin/env python3
"""Prints every skipped test of a CTest run with the reason it gave.

CTest's own summary names the skipped tests but not why they skipped, and
--output-on-failure shows the output of failures only. This reads the JUnit
report that `ctest --output-junit FILE` wrote and prints, for each skipped
test, the message of its GTEST_SKIP (the lines between GoogleTest's
"Skipped" line and its "[  SKIPPED ]" line), or CTest's reason when the
test printed none. Prints nothing when no test skipped.

Usage: skipped-tests.py JUNIT_FILE
"""

import sys
import xml.etree.ElementTree as ElementTree


def gtest_skip_message(output):
    """The message GoogleTest printed for GTEST_SKIP, or None."""
    lines = output.splitlines()
    for start, line in enumerate(lines):
        if line.rstrip().endswith(": Skipped"):
            message = []
            for following in lines[start + 1 :]:
                if following.startswith("[  SKIPPED ]"):
                    break
                message.append(following.strip())
            text = " ".join(part for part in message if part)
            if text:
                return text
    return None


def main():
    tests = ElementTree.parse(sys.argv[1]).getroot().iter("testcase")
    skipped = []
    for test in tests:
        skip = test.find("skipped")
        if skip is None:
            continue
        output = test.findtext("system-out") or ""
        reason = gtest_skip_message(output) or skip.get("message") or "no reason given"
        skipped.append((test.get("name"), reason))
    if skipped:
        print(f"==> {len(skipped)} skipped:")
        for name, reason in skipped:
            print(f"    {name}: {reason}")


if __name__ == "__main__":
    main()
