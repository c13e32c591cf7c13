#!/usr/bin/python3
"""The game's art and sound kit: writes the whole resource folder from the inventory.

  artgen.py [--out DIR] [--cards cards.json] [--jobs N] [--force]
      Generates every image, sprite sheet, card picture, sound and data file into
      DIR, skipped when the tool and the card catalogue are unchanged since the last
      run into DIR. Prints the folder's size.
  artgen.py --check SRC_DIR... [--resources DIR]
      Fails, naming each, when a resource name written in the code is missing from
      the inventory, with the file and line that asked for it.
  artgen.py --contact-sheet PAGES_DIR [--out DIR]
      Renders every generated image and sheet of DIR into PNG contact pages.
"""
import argparse
import hashlib
import multiprocessing
import os
import sys
import time

# The build runs the tool from the source tree, which it must leave untouched.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import inventory  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
DEFAULT_CARDS = os.path.join(REPO, "tools", "game-server", "content", "cards.json")
STAMP = ".artgen-stamp"
MANIFEST = ".artgen-manifest"


def _write(out_dir, name, data):
    path = os.path.join(out_dir, name)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return name


# --- tasks (run in worker processes) -------------------------------------------------

def task_image(args):
    image, out_dir = args
    import painters
    import pixels
    written = [_write(out_dir, image.name, pixels.encode_for(image.name, painters.render(image, 0.5 if image.hd else 1.0)))]
    if image.hd:
        hd = pixels.hd_name(image.name)
        written.append(_write(out_dir, hd, pixels.encode_for(image.name, painters.render(image, 1.0))))
    return written


def task_sheet(args):
    sheet, frames, out_dir = args
    import painters
    import sheets
    written = []
    for hd in (False, True):
        surfaces = [(f.name, painters.render(f, 1.0 if hd or not f.hd else 0.5)) for f in frames]
        for name, data in sheets.build(sheet, surfaces, hd).items():
            written.append(_write(out_dir, name, data))
    return written


def task_card(args):
    card, out_dir = args
    import cards
    import pixels
    thumb_name, large_name, enemy_name = card.names
    written = [_write(out_dir, large_name, pixels.encode_for(large_name, cards.card_surface(card, 512)))]
    written.append(_write(out_dir, thumb_name, pixels.encode_for(thumb_name, cards.card_surface(card, 128, True))))
    width, height = inventory.enemy_picture_size(card.size)
    written.append(_write(out_dir, enemy_name, pixels.png_bytes(cards.enemy_surface(card, width, height))))
    return written


def task_placeholders(out_dir):
    import cards
    import pixels
    thumb, large, enemy = inventory.PLACEHOLDER_NAMES
    width, height = inventory.enemy_picture_size(1)
    return [_write(out_dir, large, pixels.encode_for(large, cards.placeholder_surface(512))),
            _write(out_dir, thumb, pixels.encode_for(thumb, cards.placeholder_surface(128))),
            _write(out_dir, enemy, pixels.png_bytes(cards.placeholder_surface(width, transparent=True, height=height)))]


def task_sound(args):
    (name, kind, cue, _screen), out_dir = args
    import sounds
    sounds.make_sound(name, kind, cue, out_dir)
    return [name]


def run_task(task):
    function, args = task
    return function(args)


# --- generation ------------------------------------------------------------------------

def fingerprint(cards_path):
    digest = hashlib.sha256()
    for name in sorted(os.listdir(HERE)):
        if name.endswith(".py"):
            with open(os.path.join(HERE, name), "rb") as f:
                digest.update(name.encode() + b"\0" + f.read())
    if cards_path and os.path.exists(cards_path):
        with open(cards_path, "rb") as f:
            digest.update(b"cards\0" + f.read())
    else:
        digest.update(b"no catalogue")
    return digest.hexdigest()


def folder_size(out_dir, names):
    return sum(os.path.getsize(os.path.join(out_dir, n)) for n in names if os.path.exists(os.path.join(out_dir, n)))


def generate(out_dir, cards_path, jobs, force):
    os.makedirs(out_dir, exist_ok=True)
    stamp_path = os.path.join(out_dir, STAMP)
    manifest_path = os.path.join(out_dir, MANIFEST)
    stamp = fingerprint(cards_path)
    previous = []
    if os.path.exists(manifest_path):
        with open(manifest_path, encoding="utf-8") as f:
            previous = [line.rstrip("\n") for line in f if line.strip()]
    if not force and os.path.exists(stamp_path) and previous:
        with open(stamp_path) as f:
            if f.read().strip() == stamp and all(os.path.exists(os.path.join(out_dir, n)) for n in previous):
                print(f"artgen: {out_dir} is up to date ({len(previous)} files, "
                      f"{folder_size(out_dir, previous) / 1e6:.1f} MB)")
                return 0
    started = time.time()
    card_list = inventory.load_cards(cards_path)
    source = cards_path if cards_path and os.path.exists(cards_path) else "built-in picture numbers 1..200"
    tasks = [(task_card, (c, out_dir)) for c in card_list]  # the slowest first
    tasks += [(task_sound, (s, out_dir)) for s in inventory.sounds()]
    tasks += [(task_sheet, (sheet, frames, out_dir)) for sheet, frames in inventory.sheet_frames().items() if frames]
    tasks += [(task_image, (image, out_dir)) for image in inventory.images()]
    tasks.append((task_placeholders, out_dir))
    written = []
    with multiprocessing.Pool(jobs) as pool:
        for names in pool.imap_unordered(run_task, tasks, chunksize=4):
            written.extend(names)
    import datafiles
    for name, data in datafiles.files().items():
        written.append(_write(out_dir, name, data))
    # Files an older inventory wrote and this one does not are stale.
    for name in set(previous) - set(written):
        path = os.path.join(out_dir, name)
        if os.path.exists(path):
            os.remove(path)
    with open(manifest_path, "w", encoding="utf-8") as f:
        f.write("\n".join(sorted(written)) + "\n")
    with open(stamp_path, "w") as f:
        f.write(stamp + "\n")
    print(f"artgen: wrote {len(written)} files ({len(card_list)} cards from {source}) into {out_dir}: "
          f"{folder_size(out_dir, written) / 1e6:.1f} MB in {time.time() - started:.1f} s")
    return 0


# --- the inventory check ------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.join(REPO, "build", "art"))
    parser.add_argument("--cards", default=DEFAULT_CARDS)
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 2))
    parser.add_argument("--force", action="store_true")
    parser.add_argument("--check", nargs="+", metavar="SRC_DIR")
    parser.add_argument("--resources", default=os.path.join(REPO, "resources"),
                        help="the repository's own resource folder: names found there need no inventory line")
    parser.add_argument("--contact-sheet", metavar="PAGES_DIR")
    args = parser.parse_args()
    if args.check:
        import check
        return check.run(args.check, args.resources, args.cards)
    if args.contact_sheet:
        import contact
        return contact.run(args.out, args.contact_sheet, args.cards)
    return generate(args.out, args.cards, max(1, args.jobs), args.force)


if __name__ == "__main__":
    sys.exit(main())
