#!/usr/bin/python3
"""Cuts the faces the game uses down to the glyphs its texts need, for the phone build.

Every face is named <Family without spaces>-<weight>.otf|ttf in the output folder, where the
web font matcher looks for it. The glyphs kept are those of the string literals in the game's
code, the translation tables (content/loc) and the letters every Latin, Greek and Cyrillic
language of the game needs; the CJK and Thai faces keep only what their language's texts use.
"""
import argparse
import json
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

SYSTEM = "/usr/share/fonts"
FACES = [
    # family, weight, file, index in a collection, script
    ("Inter Display", 700, "opentype/inter/InterDisplay-Bold.otf", 0, "latin"),
    ("Inter", 400, "opentype/inter/Inter-Regular.otf", 0, "latin"),
    ("Inter", 500, "opentype/inter/Inter-Medium.otf", 0, "latin"),
    ("Inter", 700, "opentype/inter/Inter-Bold.otf", 0, "latin"),
    ("JetBrains Mono", 400, "truetype/jetbrains-mono/JetBrainsMono-Regular.ttf", 0, "latin"),
    ("JetBrains Mono", 500, "truetype/jetbrains-mono/JetBrainsMono-Medium.ttf", 0, "latin"),
    ("JetBrains Mono", 700, "truetype/jetbrains-mono/JetBrainsMono-Bold.ttf", 0, "latin"),
    ("Noto Sans", 400, "truetype/noto/NotoSans-Regular.ttf", 0, "latin"),
    ("Noto Sans", 700, "truetype/noto/NotoSans-Bold.ttf", 0, "latin"),
    ("Noto Sans Thai", 400, "truetype/noto/NotoSansThai-Regular.ttf", 0, "th"),
    ("Noto Sans Thai", 700, "truetype/noto/NotoSansThai-Bold.ttf", 0, "th"),
    ("Noto Sans CJK JP", 400, "opentype/noto/NotoSansCJK-Regular.ttc", 0, "ja"),
    ("Noto Sans CJK JP", 700, "opentype/noto/NotoSansCJK-Bold.ttc", 0, "ja"),
    ("Noto Sans CJK KR", 400, "opentype/noto/NotoSansCJK-Regular.ttc", 1, "ko"),
    ("Noto Sans CJK KR", 700, "opentype/noto/NotoSansCJK-Bold.ttc", 1, "ko"),
    ("Noto Sans CJK SC", 400, "opentype/noto/NotoSansCJK-Regular.ttc", 2, "zh-Hans"),
    ("Noto Sans CJK SC", 700, "opentype/noto/NotoSansCJK-Bold.ttc", 2, "zh-Hans"),
    ("Noto Sans CJK TC", 400, "opentype/noto/NotoSansCJK-Regular.ttc", 3, "zh-Hant"),
    ("Noto Sans CJK TC", 700, "opentype/noto/NotoSansCJK-Bold.ttc", 3, "zh-Hant"),
]

# Latin-1, Latin Extended-A, general punctuation, Greek and Cyrillic, arrows and a few symbols.
LATIN_RANGES = [(0x20, 0x7E), (0xA0, 0x17F), (0x218, 0x21B), (0x370, 0x3FF), (0x400, 0x45F),
                (0x2010, 0x2044), (0x20AC, 0x20AC), (0x2190, 0x2199), (0x2212, 0x2212),
                (0x2022, 0x2022), (0x25A0, 0x25CF), (0xFFFD, 0xFFFD)]
STRING = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def code_texts(root):
    chars = set()
    for base, _, files in os.walk(os.path.join(root, "src", "game")):
        for name in files:
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                    for m in STRING.finditer(f.read()):
                        chars.update(m.group(1))
    return chars


def table_texts(root):
    """Characters per language code of content/loc/<code>.txt."""
    out = {}
    loc = os.path.join(root, "content", "loc")
    if os.path.isdir(loc):
        for name in os.listdir(loc):
            code = os.path.splitext(name)[0]
            with open(os.path.join(loc, name), encoding="utf-8", errors="replace") as f:
                out[code] = set(f.read())
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--root", required=True)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)

    code = code_texts(args.root)
    tables = table_texts(args.root)
    latin = set(code)
    for lo, hi in LATIN_RANGES:
        latin.update(chr(c) for c in range(lo, hi + 1))
    for codes, chars in tables.items():
        if codes.split("-")[0] not in ("ja", "ko", "zh", "th"):
            latin.update(chars)
    names = {"ja": "日本語", "ko": "한국어", "zh-Hans": "简体中文", "zh-Hant": "繁體中文", "th": "ไทย"}

    index = []
    for family, weight, rel, number, script in FACES:
        src = os.path.join(SYSTEM, rel)
        if not os.path.exists(src):
            print(f"warning: {src} is missing; the web build goes without {family} {weight}", file=sys.stderr)
            continue
        if script == "latin":
            text = latin
        else:
            text = set(code) | set(names[script])
            for lo, hi in LATIN_RANGES[:1]:
                text.update(chr(c) for c in range(lo, hi + 1))
            for codes, chars in tables.items():
                if codes == script or codes.split("-")[0] == script.split("-")[0] and script in ("ja", "ko", "th"):
                    text |= chars
        font = TTCollection(src).fonts[number] if src.endswith(".ttc") else TTFont(src)
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.notdef_outline = True
        options.hinting = False
        options.desubroutinize = False
        sub = subset.Subsetter(options)
        sub.populate(unicodes={ord(c) for c in text if c.isprintable() or c == " "})
        sub.subset(font)
        ext = ".otf" if "CFF " in font else ".ttf"
        name = family.replace(" ", "") + f"-{weight}{ext}"
        font.save(os.path.join(args.out, name))
        index.append({"family": family, "weight": weight, "file": name})
    with open(os.path.join(args.out, "fonts.json"), "w", encoding="utf-8") as f:
        json.dump(index, f, indent=1)


if __name__ == "__main__":
    main()
