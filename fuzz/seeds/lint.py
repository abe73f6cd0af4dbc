#!/usr/bin/env python3
"""Seeds for fuzz_lint: scripts with every kind of problem nvx-lint reports; after the byte pair 00 01,
the second script other.txt."""
import seedlib

OTHER = b"\x00\x01"

SEEDS = {
    "flow": "[start]\r\n<Mov a, 1>\r\n<If went, a==1, &, (b>=2), |, c!=3>\r\n<JumpR other.txt, sub>\r\n"
            "<JumpR other.txt, lost>\r\n<Jump end>\r\n[island]\r\n<KW>\r\n[went]\r\n[end]\r\n<TW 100>\r\n"
            .encode("cp932") + OTHER + b"[sub]\r\n<Return>\r\n[lost]\r\n<TitleReturn>\r\n[sub]\r\n",
    "arguments": "<ImageLoad 0, bg.png, 左, 3>\r\n<ImageLoad 1, anim.csv, STOP, 10>\r\n<ImagePos 2, -, 5, ->\r\n"
                 "<ImageFade 0, 30>\r\n<ImageVisible 0, yes>\r\n<ImageRGBA 1, OFF>\r\n<ImageRGBA 1, 1, -, 3, 4>\r\n"
                 "<ImageScroll 1, ON, -0.5, x>\r\n<ImageMoveRotate 6, 振り子, 8, 20, 60, 0, 角度維持>\r\n"
                 "<Update MaskCrossR, 500, mask.bmp>\r\n<Update Crosss, 5>\r\n<SoundRun 0, Pause>\r\n"
                 "<Bgm 2, a.ogg, ON, 100>\r\n<SltMaskAdd 0, other.txt, l, 1, 2, 3>\r\n<Image 0, キー>\r\n"
                 "<ImageLod 0>\r\n<WinAlign 中>\r\n<Face OFF>\r\n<Face>\r\n",
    "choices": "<SltAdd 0, a, (はい, いいえ)>\r\n<SltAdd 1, other.txt, b, x>\r\n<SltRunCD3 a>\r\n<ZapAdd 0, 1, ON, a>\r\n"
               "<DemoRun other.txt, b>\r\n<DemoEnd>\r\n[a]\r\n<SltRun>\r\n".encode("cp932") + OTHER + b"[b]\r\n<KW>\r\n",
    "limits": b"<Mov s, " + b"x" * 300 + b">\r\n" + b"\x82\xa0" * 600 + b"<KW>\r\n[" + b"L" * 80 + b"]\r\n<KW",
    "labels": "[a]\r\n[A]\r\n[lab\r\nel]\r\ntext [unclosed\r\n【名前\r\n>\r\n<KW>".encode("cp932"),
    "empty_other": OTHER,
}


def main():
    seedlib.write_seeds(seedlib.corpus_dir("lint"), SEEDS, ".txt")


if __name__ == "__main__":
    main()
