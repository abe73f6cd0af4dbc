#!/usr/bin/env python3
"""Seeds for fuzz_tables: the first byte picks the reader (0 key table, 1 definition text, 2 event CG
list, 3 animation table, 4 thumbnail overlays, 5 eye-animation file, 6 scrambled definition text,
7 system-button table, 8 the title's scrambled items, 9 a paged extras list, 10 a plain list file)."""
import struct

from seedlib import corpus_dir, write_seeds


def text(s):
    return s.encode("cp932")


def key_table():
    names = ["ログ", "", "決定", "取消", "決定", "ウィンドウ消去", "スキップ２", "", "", "ウィンドウ消去"]
    lines = ["slot,action"] + ["k%d,%s" % (i, n) for i, n in enumerate(names)] + ["no comma"]
    return text("\r\n".join(lines) + "\r\n")


def definitions():
    return text("name,x,y,w,h\r\n\r\nstart,100,200,300,40,1,2,3\r\nload,,240,,40\r\n" + "x," * 40 + "\r\n")


def eye_file():
    # 40 frames of (x, y, w, h, wait) words, then the trailer bytes the reader looks at.
    body = b"".join(struct.pack("<iiiii", i * 10, 0, 10, 8, 2) for i in range(40))
    return (body + b"\x00" * 1392)[:1392]


def system_buttons():
    lines = ["system buttons,1", "slot,picture", "p0,sheet.png", "p1,×", "□画像定義終了"] + ["//"] * 9
    blocks = [("×", "ダミー", "×", "絶対", ""), ("×", "バー", "○", "絶対", "非表示"), ("○", "スキップ", "×", "1", ""),
              ("○", "オート", "○", "9", ""), ("○", "メモ", "×", "-1", ""), ("○", "リプレイ", "×", "0", "")]
    for k, head in enumerate(blocks):
        lines.append("b%d,%s" % (k, ",".join(head)))
        lines += ["s%d,%d,%d,4,0,%d,20,20" % (s, k % 3 - 1, 10 * k, 20 * s) for s in range(5)]
    return text("\r\n".join(lines + ["□定義終了"]) + "\r\n")


def scrambled(data):
    """Adds the first byte of the default .lib key, as nvx-arc scramble does."""
    key = "鍵定義".encode("cp932")[0]
    return bytes((b + key) & 0xFF for b in data)


SEEDS = {
    "keys": b"\x00" + key_table(),
    "definitions": b"\x01" + definitions(),
    "event_cgs": b"\x02" + text("name\r\nev01.png\r\nev02.png\r\n\r\nafter.png\r\n"),
    "animation": b"\x03" + text("file,wait\r\nstar1.png,3\r\nkey_star,2\r\nSTOP\r\n"),
    "overlays": b"\x04" + text("picture,overlay\r\nchr_a.png,hl_a.png\r\nchr_b.png\r\n"),
    "eye": b"\x05" + eye_file(),
    "scrambled": b"\x06" + definitions(),
    "system_buttons": b"\x07" + system_buttons(),
    "title_items": b"\x08" + scrambled(definitions()),
    "paged_list": b"\x09" + text("list,1\r\nnote\r\nlabel,n,target,kind,names\r\n"
                                  "a,1,ev.png,ＣＳＶ参照,ev.png\r\nb,2,全部,ＣＳＶ参照,ev.png,ev2.png\r\n"
                                  "c,3,s.txt,フラグ,G_a,,G_b\r\nd,0,×,フラグ\r\n\r\n【2】\r\ne,-1,t,x\r\n【3】\r\n"),
    "plain_list": b"\x0a" + text("サウンド,2\r\nno,file\r\n1,bgm01.ogg\r\n2,op.mpg\r\nno comma\r\n\r\n3,drama.txt,x\r\n"),
}


def main():
    write_seeds(corpus_dir("tables"), SEEDS)


if __name__ == "__main__":
    main()
