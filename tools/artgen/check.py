"""The inventory check: every resource name written in the code must be one the
generator makes (or one the repository's own resource folder holds)."""
import os
import re

import inventory

LITERAL = re.compile(r'"([^"\\]*\.(?:png|jpg|plist|pvr|ccz|gz|mp3|ttf|json))"')
SOURCE_SUFFIXES = (".cpp", ".h", ".mm", ".hpp")
# A frame asked of a named sheet: getSpriteFrameWithPlist("frame.png", "Sheet.plist").
FRAME_OF_SHEET = re.compile(r'getSpriteFrameWithPlist\(\s*"([^"]+)"\s*,\s*"([^"]+)\.plist"')
# Names that are not bundle resources the generator owes: the server's download
# index, and the tutorial boards authored by hand elsewhere.
NOT_OURS = {"meta.json", "DNoviceItemConfig.plist"}


def generated_names(cards_path):
    names = set()
    for image in inventory.images():
        names.add(image.name)
    for sheet, frames in inventory.sheet_frames().items():
        if frames:
            names.add(sheet + ".plist")
            names.add(sheet + ".png")
    names.update(s[0] for s in inventory.sounds())
    names.update(inventory.DATA_FILES)
    names.update(inventory.PLACEHOLDER_NAMES)
    for card in inventory.load_cards(cards_path):
        names.update(card.names)
    return names


def asked_names(roots, pattern=LITERAL):
    """(match, file, line) of every match of pattern in the sources under the roots."""
    found = []
    for root in roots:
        for folder, _dirs, files in os.walk(root):
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, file_name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        for name in pattern.findall(line):
                            found.append((name, path, number))
    return found


def is_template(name):
    # Format strings, placeholders and suffixes ("%d.pvr", "<n>.mp3", ".png") are
    # built into names at run time.
    return "%" in name or "<" in name or name.startswith(".") or is_sentence(name)


def is_sentence(name):
    # A log or message text that ends in a file name is not a name ("no frame x.png in y.plist").
    return ": " in name or name.count(" ") > 1


def run(roots, resources_dir, cards_path):
    names = generated_names(cards_path)
    missing = []
    for name, path, number in asked_names(roots):
        if is_template(name) or name in NOT_OURS or name in names:
            continue
        if resources_dir and os.path.exists(os.path.join(resources_dir, name)):
            continue
        if "/" in name and os.path.exists(os.path.join(os.path.dirname(resources_dir), name)):
            continue  # a path into the repository itself, not a resource name
        missing.append(f"{name} (asked for by {os.path.relpath(path)}:{number})")
    sheets = {sheet: {f.name for f in frames} for sheet, frames in inventory.sheet_frames().items()}
    for (frame, sheet), path, number in asked_names(roots, FRAME_OF_SHEET):
        if frame not in sheets.get(sheet, set()):
            missing.append(f"frame {frame} of {sheet}.plist (asked for by {os.path.relpath(path)}:{number})")
    for line in missing:
        print(f"artgen check: missing from the inventory: {line}")
    if missing:
        print(f"artgen check: {len(missing)} names missing")
        return 1
    print(f"artgen check: every resource name in {', '.join(roots)} is in the inventory ({len(names)} names)")
    return 0
