#!/usr/bin/env python3
"""The rule that a screen or record reads a reply's list only through the list
reader (net/json/ReplyList.h), as the build holds it.

1. Every file of the floors above the server client (common/, game/, the screen
   folders, app/) is compiled with the rule on, as the build's
   compile_commands.json says, none of them with the rule taken back.
2. With a screen's own flags, a list walked by JSONNode::size() or members()
   fails to compile, naming the file and line and the reader; the same list
   read through ReplyList or shownReplyEntries compiles, and so does the walk
   with the flags of the server client's own files.

Usage: reply_lists_check_test.py REPO BUILD_DIR OUT_DIR
"""
import json
import os
import re
import shlex
import subprocess
import sys

FLOORS = ("common/", "game/", "missions/", "battle/", "cards/", "screens/", "social/", "app/")
RULE = "-DQM_REPLY_LISTS_BOUNDED"
AS_ERROR = "-Werror=deprecated-declarations"
WHOLE = "-UQM_REPLY_LISTS_BOUNDED"  # the rule taken back for one file


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def sources_of(entry, repo):
    """The checkout's files one compile entry compiles (a batch's members)."""
    path = entry["file"]
    if os.path.basename(os.path.dirname(path)) == "Unity":
        with open(path, encoding="utf-8") as batch:
            members = re.findall(r'^#include "([^"]+)"', batch.read(), re.MULTILINE)
    else:
        members = [path]
    return [os.path.relpath(m, repo) for m in members]


def syntax_command(entry, source):
    """The entry's command compiling `source` for its syntax only."""
    args = shlex.split(entry["command"])
    out = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg == "-o":
            skip = True
            continue
        if arg == entry["file"]:
            arg = source
        out.append(arg)
    return out + ["-fsyntax-only"]


PLANTED = """#include <cstddef>
#include "net/json/JSONNode.h"
#include "net/json/ReplyList.h"

constexpr size_t kPlantedBound = 10;

long long planted(const JSONNode& list) {
    long long sum = 0;
%s
    return sum;
}
"""

# name | the lines planted | compiles with a screen's flags
CASES = [
    ("walk by size", "    for (size_t i = 0; i < list.size(); ++i)\n        sum += list.at(i).asInt();", False),
    ("walk by members", "    for (const JSONMember& member : list.members())\n        sum += member.value.asInt();",
     False),
    ("count by size", "    sum = static_cast<long long>(list.size());", False),
    ("ReplyList", "    for (JSONNode entry : ReplyList(list, \"planted\", kPlantedBound))\n        sum += entry.asInt();",
     True),
    ("shownReplyEntries",
     "    for (size_t i = 0, n = shownReplyEntries(list, \"planted\", kPlantedBound); i < n; ++i)\n"
     "        sum += list.at(i).asInt();", True),
    ("a held count", "    sum = static_cast<long long>(heldReplyEntries(list));", True),
]


def main():
    repo, build, out = (os.path.abspath(a) for a in sys.argv[1:4])
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)

    screen_entry = net_entry = None
    checked = 0
    for entry in entries:
        command = entry["command"]
        for source in sources_of(entry, repo):
            if source.startswith("net/") and net_entry is None:
                net_entry = entry
            if not source.startswith(FLOORS):
                continue
            checked += 1
            if RULE not in command or WHOLE in command or AS_ERROR not in command:
                fail(f"{source} is compiled without the list rule ({RULE} {AS_ERROR})")
            if screen_entry is None and source.startswith("missions/"):
                screen_entry = entry
    if checked == 0:
        fail("no file of the screens' floors in " + build)
    if screen_entry is None or net_entry is None:
        fail("no screen file or server client file to take the flags of")
    print(f"reply lists: {checked} files of the screens' floors compiled with the rule")

    work = os.path.join(out, "reply-lists-check")
    os.makedirs(work, exist_ok=True)
    for name, lines, compiles in CASES:
        planted = os.path.join(work, "planted_" + re.sub(r"\W+", "_", name) + ".cpp")
        with open(planted, "w", encoding="utf-8") as f:
            f.write(PLANTED % lines)
        for floor, entry, expect in (("screen", screen_entry, compiles), ("server client", net_entry, True)):
            run = subprocess.run(syntax_command(entry, planted), cwd=entry["directory"], capture_output=True,
                                 text=True)
            got = run.returncode == 0
            if got != expect:
                print(run.stderr)
                fail(f"{name} with a {floor}'s flags: {'compiles' if got else 'fails'}, expected the other")
            if not got:
                planted_line = PLANTED.split("\n").index("%s") + 1
                named = f"{os.path.basename(planted)}:{planted_line}:"
                if named not in run.stderr or "ReplyList" not in run.stderr:
                    print(run.stderr)
                    fail(f"{name}: the error names neither the line ({named}) nor the reader")
    print("reply lists: every planted list judged as expected")


if __name__ == "__main__":
    main()
