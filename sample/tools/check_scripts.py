#!/usr/bin/env python3
"""Checks the sample scripts before packing: tags, command names, jump targets and the files and
aliases they name, so that a typo fails the build instead of writing to the game error log."""

import argparse
import os
import sys

COMMANDS = """
Mov Add Sub Mul Div Mod Inc Dec Rnd If Jump JumpR JumpClear Return
ImageCreate ImageInit BgInit ChrInit Image ImageLoad ImageLoadInit ImageLoadEye ImagePos ImageVisible
ImageRGBA ImageReverse ImageNegaposi ImageMono ImageRate ImageMove ImageMoveRate ImageFade ImageShake
ImageShake2 ImagePry ImageParts ImagePartsDel ImageMoveRotate ImageScroll Update
ZoomCreate ZoomInit ZoomVisible ZoomDst ZoomSrc ZoomMove ZoomFade
ImageMovieLoad ImageMovieStop ImageMoviePause ImageMovieRun ImageMovieLoop
EasyRain EasyRainPow EasyRainSpeed EasyRainAngle EasyRainRand EasySnow EasySnowPow EasySnowSpeed
EasySnowAngle EasySnowRand EasyLeaf EasyLeafPow EasyLeafSpeed EasyLeafAngle EasyLeafRand
SoundInit SoundLoad SoundPlay Bgm Se Voice SysSoundPlay SoundRun SoundLoop SoundDir SoundMute
SoundVolume SoundLoopPos SoundFade
WinCurrent WinImage WinMsgLength WinDefFontColor WinDefFontSize WinFrame WinPos WinMsgHome WinClear
WinFontColor /WinFontColor WinFontSize /WinFontSize WinNumber WinString WinRubi WinEmo WinAlign WinOn
WinOff KW TW
SltAdd SltDel SltRun SltRunCD3 SltRunCD5 SltMaskHitSet SltMaskOverSet SltMaskDel SltMaskAdd SltMaskRun
ZapAdd ZapDel ZapRun ZapEnd
SceneSet TitleReturn SystemIcon DemoRun DemoEnd RkoScope Face SaveRun WebJump SystemR SystemUseCut
"""
KNOWN = {c.lower() for c in COMMANDS.split()}
BLANKS = " \t\r\n\u3000"
# commands whose second argument (index 1) is a picture or data file
FILE_ARG = {"imageload": "picture-or-table", "imageloadinit": "picture-or-table", "imageloadeye": "eye"}


def strip_comments(text):
    """Blanks out comments, keeping offsets (line numbers) intact."""
    out, i, n = [], 0, len(text)
    while i < n:
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(c if c == "\n" else " " for c in text[i:j]))
            i = j
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def split_args(body):
    args, cur, paren = [], "", False
    for c in body:
        if c == "(":
            paren = True
        elif c == ")":
            paren = False
        if c == "," and not paren:
            args.append(cur)
            cur = ""
        else:
            cur += c
    args.append(cur)
    return [a.strip(BLANKS) for a in args]


def parse(path):
    """Labels (name -> line) and tags (line, name, args) of one script."""
    with open(path, encoding="utf-8") as f:
        text = strip_comments(f.read())
    labels, tags, errors = {}, [], []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        line = text.count("\n", 0, i) + 1
        if c == "[":
            j = text.find("]", i)
            if j < 0:
                errors.append("%s:%d: label without ]" % (path, line))
                break
            labels.setdefault(text[i + 1:j].lower(), line)
            i = j + 1
        elif c == "<":
            paren, j = False, i + 1
            while j < n and (text[j] != ">" or paren):
                paren = True if text[j] == "(" else False if text[j] == ")" else paren
                j += 1
            if j >= n:
                errors.append("%s:%d: tag without >" % (path, line))
                break
            tag = text[i:j + 1]
            if len(tag.encode("cp932", "replace")) > 259:
                errors.append("%s:%d: tag longer than 259 bytes" % (path, line))
            inner = tag[1:-1].lstrip(BLANKS)
            k = 0
            while k < len(inner) and inner[k] not in BLANKS:
                k += 1
            name, rest = inner[:k], inner[k:]
            tags.append((line, name, split_args(rest) if rest else []))
            i = j + 1
        elif c == ">":
            errors.append("%s:%d: > outside a tag" % (path, line))
            i += 1
        else:
            i += 1
    return labels, tags, errors


# The action names a key table may give a slot (an empty name: no action).
ACTIONS = set("""
決定 決定2 取消 ウィンドウ消去 フロー マップ オート スキップ スキップ２ セーブ ロード クイックセーブ
クイックロード メニュー メニューを閉じる コンフィグ 履歴スクロール ログ 履歴上へ 履歴下へ タイトルへ戻る
ゲーム終了 パニックボタン サーフェイスビュア サウンドビュア スクリプトビュア タスクビュア 直前選択肢へ
画面変更 最小化 ボイス再生 リプレイ
""".split())
KEY_SLOTS = 36


def check_key_table(path):
    """The key table: a header, then one line per input slot, "label,action"; the label must not hold a
    comma, since everything after the first one is the action's name."""
    with open(path, encoding="utf-8") as f:
        rows = f.read().splitlines()[1:]
    errors = []
    if len(rows) != KEY_SLOTS:
        errors.append("%s: %d slot lines, want %d" % (path, len(rows), KEY_SLOTS))
    for slot, row in enumerate(rows[:KEY_SLOTS]):
        label, comma, action = row.partition(",")
        if not comma:
            errors.append("%s:%d: no comma (slot %d)" % (path, slot + 2, slot))
        elif action and action not in ACTIONS:
            errors.append("%s:%d: unknown action %r (slot %d)" % (path, slot + 2, action, slot))
    return errors


def read_csv_column(path, skip, column):
    with open(path, encoding="utf-8") as f:
        rows = f.read().splitlines()[skip:]
    out = []
    for r in rows:
        if not r:
            break
        fields = r.split(",")
        out.append(fields[column] if column < len(fields) else "")
    return out


def check_window_tag(at, low, a, pictures, icons):
    """The message-window tags that name a picture (WinImage, Face) or an icon of iconlist.csv (WinEmo)."""
    if low in ("winimage", "face") and a and a[0].upper() != "OFF" and a[0].lower() not in pictures:
        return ["%s: %s is not in the packed data" % (at, a[0])]
    if low == "winemo" and (not a or a[0] not in icons):
        return ["%s: icon %s is not in iconlist.csv" % (at, a[0] if a else "(none)")]
    return []


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--src", required=True, help="sample/src")
    ap.add_argument("--pictures", required=True, help="file with one picture name a line")
    ap.add_argument("--stamp")
    args = ap.parse_args()

    msg, dat = os.path.join(args.src, "msg"), os.path.join(args.src, "dat")
    with open(args.pictures, encoding="utf-8") as f:
        pictures = {p.strip().lower() for p in f if p.strip()}
    tables = {n.lower() for n in os.listdir(dat)}
    eyes = {os.path.splitext(n)[0].lower() + ".dat" for n in os.listdir(os.path.join(args.src, "eye"))}
    aliases = set(read_csv_column(os.path.join(dat, "省略.csv"), 1, 0))
    preload = {k.lower() for k in read_csv_column(os.path.join(dat, "先読みアニメリスト.csv"), 3, 1)}
    errors = []
    # (table, header lines, column, may be empty) whose entries must be packed pictures
    for table, skip, column, optional in (("先読みアニメリスト.csv", 3, 0, False), ("省略.csv", 1, 2, False),
                                          ("省略.csv", 1, 3, True), ("イベントＣＧリスト.csv", 3, 0, False),
                                          ("highlight.csv", 1, 0, False), ("highlight.csv", 1, 1, False)):
        for f in read_csv_column(os.path.join(dat, table), skip, column):
            if f.lower() not in pictures and not (optional and not f):
                errors.append("%s: no picture %s" % (os.path.join(dat, table), f or "(empty)"))

    icons = set(read_csv_column(os.path.join(dat, "iconlist.csv"), 1, 1))
    for f in read_csv_column(os.path.join(dat, "iconlist.csv"), 1, 2):
        if f.lower() not in pictures:
            errors.append("%s: no picture %s" % (os.path.join(dat, "iconlist.csv"), f or "(empty)"))

    key_table = os.path.join(args.src, "sys", "system2.csv")
    if os.path.exists(key_table):
        errors += check_key_table(key_table)

    scripts = {n.lower(): parse(os.path.join(msg, n)) for n in os.listdir(msg) if n.lower().endswith(".txt") and n.lower() != "ver.txt"}
    for sname, (labels, tags, errs) in sorted(scripts.items()):
        errors += errs
        where = os.path.join(msg, sname)
        for line, name, a in tags:
            low = name.lower()
            at = "%s:%d: <%s>" % (where, line, name)
            if low not in KNOWN:
                errors.append("%s: unknown command" % at)
                continue
            target = None
            if low in ("jump", "jumpr") and a:
                target = (a[0], a[1]) if len(a) > 1 and a[1] else (sname, a[0])
            elif low == "if" and a:
                target = (a[0], a[1]) if a[0].lower().endswith(".txt") else (sname, a[0])
            if target:
                tfile, tlabel = target[0].lower(), target[1].lower()
                if tfile not in scripts:
                    errors.append("%s: no script %s" % (at, target[0]))
                elif tlabel not in scripts[tfile][0]:
                    errors.append("%s: no label %s in %s" % (at, target[1], target[0]))
            kind = FILE_ARG.get(low)
            if kind and len(a) > 1 and a[1].upper() != "OFF":
                f = a[1].lower()
                if kind == "eye":
                    ok = f in eyes
                elif f.endswith(".csv"):
                    ok = f in tables and all(
                        x.lower() in pictures or x.lower() in preload
                        for x in read_csv_column(os.path.join(dat, a[1]), 1, 2))
                else:
                    ok = f in pictures
                if not ok:
                    errors.append("%s: %s is not in the packed data (or names a missing frame)" % (at, a[1]))
            if low == "image" and len(a) > 1 and a[1] not in aliases:
                errors.append("%s: alias %s is not in 省略.csv" % (at, a[1]))
            errors += check_window_tag(at, low, a, pictures, icons)
    for e in errors:
        print(e)
    if errors:
        return 1
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
